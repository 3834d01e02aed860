// Measuring the tilt of A4 scans beside decoding their JPEG, the step every caller takes first:
// 300 dpi (2480 × 3508, 8.7 MP) for each kind of page, and the largest scan taken, 1200 dpi
// (9921 × 14031, 139 MP), with the memory the measurement needs beside the picture. The CPU time
// is the whole process's, on every core.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include "TGPBitmap.h"
#include "TiltMeasure.h"
#include "TiltPages.h"

// The memory the measurement takes: every allocation through new is counted while it lives.
std::atomic<std::size_t> gLiveBytes{0}, gPeakBytes{0};

void* Counted(void* block) {
  if (!block) throw std::bad_alloc();
  const std::size_t live = gLiveBytes += malloc_usable_size(block);
  for (std::size_t peak = gPeakBytes; live > peak && !gPeakBytes.compare_exchange_weak(peak, live);)
    ;
  return block;
}

void Uncounted(void* block) noexcept {
  if (!block) return;
  gLiveBytes -= malloc_usable_size(block);
  std::free(block);
}

void* operator new(std::size_t bytes) { return Counted(std::malloc(bytes ? bytes : 1)); }
void* operator new[](std::size_t bytes) { return Counted(std::malloc(bytes ? bytes : 1)); }
void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete[](void* block) noexcept { Uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { Uncounted(block); }

namespace {

constexpr double kTilt = 3.7;

// A tilted A4 page of that kind as a JPEG (quality 85) in the temporary folder, written on first
// use.
QString PageJpeg(tiltpages::TContent content, int dpi) {
  const QString path = QDir::temp().filePath(
      QStringLiteral("levelora-bench-tilt-%1-%2dpi.jpg").arg(int(content)).arg(dpi));
  if (!QFileInfo::exists(path)) {
    tiltpages::TScan scan;
    scan.Content = content;
    scan.Dpi = dpi;
    scan.PageMm[0] = 210;
    scan.PageMm[1] = 297;
    scan.Tilt = kTilt;
    scan.Lid = 0xFF303030;
    scan.Noise = 3;
    QImage page = tiltpages::Scanned(scan);
    // The frame around the paper is trimmed to A4 itself, as a scanner's bed would.
    const QSize a4(int(210 / 25.4 * dpi), int(297 / 25.4 * dpi));
    page = page.copy(QRect(QPoint(0, 0), a4)
                         .translated((page.width() - a4.width()) / 2,
                                     (page.height() - a4.height()) / 2));
    page.save(path, "JPEG", 85);
  }
  return path;
}

void DecodeJpeg(benchmark::State& state) {
  const QString path = PageJpeg(tiltpages::TContent(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    auto bitmap = imaging::TGPBitmap::FromFile(path);
    if (!bitmap) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bitmap->Image().constBits());
  }
}

void MeasureTilt(benchmark::State& state) {
  const auto bitmap = imaging::TGPBitmap::FromFile(
      PageJpeg(tiltpages::TContent(state.range(0)), int(state.range(1))));
  if (!bitmap) return state.SkipWithError("decode failed");
  const std::size_t before = gLiveBytes;
  gPeakBytes = before;
  for (auto _ : state) {
    const auto tilt = tilt::MeasureTilt(bitmap->Image());
    if (!tilt || std::abs(tilt->Angle - kTilt) > 0.05) state.SkipWithError("measured wrong");
    benchmark::DoNotOptimize(tilt);
  }
  state.counters["picture_MB"] = double(bitmap->Image().sizeInBytes()) / (1 << 20);
  state.counters["peak_beside_MB"] = double(gPeakBytes - before) / (1 << 20);
}

const int kText = int(tiltpages::TContent::LatinText);
const int kVertical = int(tiltpages::TContent::VerticalJapanese);
const int kPhoto = int(tiltpages::TContent::PhotoWithCaption);

}  // namespace

BENCHMARK(DecodeJpeg)
    ->Args({kText, 300})
    ->Args({kText, 1200})
    ->ArgNames({"content", "dpi"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);
BENCHMARK(MeasureTilt)
    ->Args({kText, 300})
    ->Args({kVertical, 300})
    ->Args({kPhoto, 300})
    ->Args({kText, 1200})
    ->ArgNames({"content", "dpi"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

int main(int argc, char** argv) {
  // The pages are drawn with the installed fonts, which need a (windowless) application.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
