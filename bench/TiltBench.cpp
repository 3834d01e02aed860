// Measuring the tilt of a 300-dpi A4 scan (2480 × 3508, 8.7 MP) beside decoding its JPEG, the
// step every caller takes first.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include "TGPBitmap.h"
#include "TiltMeasure.h"
#include "TiltPages.h"

namespace {

// A tilted page of that kind as a JPEG (quality 85) in the temporary folder, written on first use.
QString PageJpeg(tiltpages::TContent content) {
  const QString path =
      QDir::temp().filePath(QStringLiteral("levelora-bench-tilt-%1.jpg").arg(int(content)));
  if (!QFileInfo::exists(path)) {
    tiltpages::TScan scan;
    scan.Content = content;
    scan.Dpi = 300;
    scan.PageMm[0] = 210;
    scan.PageMm[1] = 297;
    scan.Tilt = 3.7;
    scan.Lid = 0xFF303030;
    scan.Noise = 3;
    QImage page = tiltpages::Scanned(scan);
    // The frame around the paper is trimmed to A4 itself, as a scanner's bed would.
    page = page.copy(QRect(QPoint(0, 0), QSize(2480, 3508))
                         .translated((page.width() - 2480) / 2, (page.height() - 3508) / 2));
    page.save(path, "JPEG", 85);
  }
  return path;
}

void DecodeJpeg(benchmark::State& state) {
  const QString path = PageJpeg(tiltpages::TContent(state.range(0)));
  for (auto _ : state) {
    auto bitmap = imaging::TGPBitmap::FromFile(path);
    if (!bitmap) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bitmap->Image().constBits());
  }
}

void MeasureTilt(benchmark::State& state) {
  const auto bitmap = imaging::TGPBitmap::FromFile(PageJpeg(tiltpages::TContent(state.range(0))));
  if (!bitmap) return state.SkipWithError("decode failed");
  for (auto _ : state) {
    const auto tilt = tilt::MeasureTilt(bitmap->Image());
    if (!tilt || std::abs(tilt->Angle - 3.7) > 0.05) state.SkipWithError("measured wrong");
    benchmark::DoNotOptimize(tilt);
  }
}

const int kText = int(tiltpages::TContent::LatinText);
const int kVertical = int(tiltpages::TContent::VerticalJapanese);
const int kPhoto = int(tiltpages::TContent::PhotoWithCaption);

}  // namespace

BENCHMARK(DecodeJpeg)->Arg(kText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(MeasureTilt)
    ->Arg(kText)
    ->Arg(kVertical)
    ->Arg(kPhoto)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

int main(int argc, char** argv) {
  // The pages are drawn with the installed fonts, which need a (windowless) application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
