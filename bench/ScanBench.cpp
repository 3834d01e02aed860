// A picture through the editor as the user takes it: open to the first painted view, a turn by
// 1.5°, undo, save as PNG and as JPEG. Once for a 24-megapixel photo and for a 1200-dpi A4 scan
// (139 megapixels) in colour and in grey, each step run once, with its time and the most memory the process held
// above what it held before the step. The program keeps at most the picture, its new canvas and
// the undo snapshot (the old picture itself) at once: picture_MB and canvas_MB show those sizes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <string>

#include "BenchImages.h"
#include "TGPBitmap.h"
#include "BenchHost.h"
#include "untEdit.h"

namespace {

// Time and peak memory of one step, as counters named after it.
template <typename Step>
void Measure(benchmark::State& state, const std::string& name, Step step) {
  const bench::PeakMemory peak;
  QElapsedTimer clock;
  clock.start();
  step();
  state.counters[name + "_s"] = double(clock.nsecsElapsed()) * 1e-9;
  state.counters[name + "_peak_MB"] = peak.Megabytes();
}

void Render(TfrmEdit* Editor) {
  QImage target(Editor->pnlFrame()->size(), QImage::Format_ARGB32_Premultiplied);
  Editor->pnlFrame()->render(&target);
}

void Steps(benchmark::State& state) {
  const QString& path =
      state.range(0) == 24 ? bench::PhotoJpeg24() : bench::ScanJpeg1200(state.range(1) == 8);
  QMdiArea area;
  area.resize(1000, 800);
  area.show();
  BenchHost host;
  const QString png = QDir::temp().filePath("levelora-bench-steps.png");
  const QString jpeg = QDir::temp().filePath("levelora-bench-steps.jpg");
  for (auto _ : state) {
    TfrmEdit* editor = nullptr;
    Measure(state, "open", [&] {
      editor = new TfrmEdit(&area, host);
      editor->SetFileName(path);
      Render(editor);
    });
    if (!editor->Bitmap()) {
      state.SkipWithError("the picture did not open");
      break;
    }
    const QSize size(editor->Bitmap()->Width(), editor->Bitmap()->Height());
    Measure(state, "rotate", [&] { editor->Rotate(1.5); });
    const QSize canvas(editor->Bitmap()->Width(), editor->Bitmap()->Height());
    Measure(state, "undo", [&] { editor->Undo(); });
    Measure(state, "png",
            [&] { editor->Bitmap()->Save(png, QString::fromUtf16(imaging::kEncoderPng)); });
    Measure(state, "jpeg",
            [&] { editor->Bitmap()->Save(jpeg, QString::fromUtf16(imaging::kEncoderJpeg)); });
    state.counters["picture_MB"] = double(size.width()) * size.height() * 4 / (1 << 20);
    state.counters["canvas_MB"] = double(canvas.width()) * canvas.height() * 4 / (1 << 20);
    delete editor;
  }
  QFile::remove(png);
  QFile::remove(jpeg);
}

}  // namespace

// Megapixels and bits per pixel of the file.
BENCHMARK(Steps)->Args({24, 24})->Args({139, 24})->Args({139, 8})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
