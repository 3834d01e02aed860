// The editor's rotation of a 24-megapixel photo by −5.71° onto its 6368 × 4577 canvas (on the
// vector path the processor takes and on the portable one, and of the same photo in grey, which
// the kernel converts as it reads), beside the memory floor (every pixel of a fresh canvas written
// once and the source read once, on both cores), pixman doing the same bilinear composite on one
// core and OpenCV's warpAffine on two threads, each peer writing into the same fresh canvas the
// program's rotation gets. peak_MB is the most memory a turn held beyond what was held before.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchImages.h"
#include "Kernels.h"
#include "ParallelRows.h"
#include "PixelMemory.h"
#include "TGPBitmap.h"
#include "TurnedCanvas.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kAngle = -5.710593137499643;
constexpr std::uint32_t kBackground = 0xFFFFFFFFu;

// The photo in the program's pixel memory, as a decoded picture or an earlier canvas lies.
imaging::TGPBitmap InPixelMemory(const QImage& image) {
  QImage copy = imaging::PixelMemory::Allocate(image.width(), image.height(), image.format());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(copy.scanLine(y), image.constScanLine(y), std::size_t(image.bytesPerLine()));
  return imaging::TGPBitmap(std::move(copy));
}

const imaging::TGPBitmap& Source() {
  static const imaging::TGPBitmap source = InPixelMemory(bench::PhotoLike(kWidth, kHeight));
  return source;
}

const imaging::TGPBitmap& GreySource() {
  static const imaging::TGPBitmap source =
      InPixelMemory(bench::PhotoLike(kWidth, kHeight, QImage::Format_Grayscale8));
  return source;
}

// The editor's canvas and corner points for the turn.
const imaging::TTurn& Turn() {
  static const imaging::TTurn turn = imaging::TurnedCanvas(QSize(kWidth, kHeight), kAngle);
  return turn;
}

void Rotation(benchmark::State& state) {
  imaging::ForcePortableKernels(state.range(0) == 0);
  const bool grey = state.range(1) == 8;
  const imaging::TGPBitmap& source = grey ? GreySource() : Source();
  const bench::ProcessCpu cpu(state);
  const bench::PeakMemory peak;
  for (auto _ : state) {
    const auto canvas = imaging::TurnedPicture(source, kAngle, kBackground);
    benchmark::DoNotOptimize(canvas->Image().constBits());
  }
  state.counters["peak_MB"] = peak.Megabytes();
  imaging::ForcePortableKernels(false);
  state.SetLabel(std::string(state.range(0) == 0 ? "portable" : "vector") + (grey ? ", grey" : ""));
}

void MemoryFloor(benchmark::State& state) {
  const QImage& source = Source().Image();
  const int canvasWidth = Turn().canvas.width(), canvasHeight = Turn().canvas.height();
  const bench::ProcessCpu cpu(state);
  for (auto _ : state) {
    QImage canvas =
        imaging::PixelMemory::Allocate(canvasWidth, canvasHeight, QImage::Format_ARGB32);
    uchar* const bits = canvas.bits();
    const qsizetype bytesPerLine = canvas.bytesPerLine();
    // Each canvas row once: a source row copied where there is one, the background after it.
    imaging::ParallelRows(canvasHeight, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
        const int copied = y < kHeight ? kWidth : 0;
        if (copied) std::memcpy(row, source.constScanLine(y), std::size_t(copied) * 4);
        std::fill(row + copied, row + canvasWidth, kBackground);
      }
    });
    benchmark::DoNotOptimize(canvas.constBits());
  }
}

void Pixman(benchmark::State& state) {
  const QImage& source = Source().Image();
  const imaging::TTurn& turn = Turn();
  const int canvasWidth = turn.canvas.width(), canvasHeight = turn.canvas.height();
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                               reinterpret_cast<uint32_t*>(const_cast<uchar*>(source.constBits())),
                               int(source.bytesPerLine()));
  // pixman maps target coordinates to source ones: the inverse of the corners' mapping.
  const double ax = (turn.points[1].x() - turn.points[0].x()) / kWidth;
  const double ay = (turn.points[1].y() - turn.points[0].y()) / kWidth;
  const double bx = (turn.points[2].x() - turn.points[0].x()) / kHeight;
  const double by = (turn.points[2].y() - turn.points[0].y()) / kHeight;
  const double det = ax * by - bx * ay;
  pixman_f_transform inverse = {{{by / det, -bx / det, 0}, {-ay / det, ax / det, 0}, {0, 0, 1}}};
  inverse.m[0][2] = -(inverse.m[0][0] * turn.points[0].x() + inverse.m[0][1] * turn.points[0].y());
  inverse.m[1][2] = -(inverse.m[1][0] * turn.points[0].x() + inverse.m[1][1] * turn.points[0].y());
  pixman_transform_t transform;
  pixman_transform_from_pixman_f_transform(&transform, &inverse);
  pixman_image_set_transform(src, &transform);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const pixman_rectangle16_t whole = {0, 0, static_cast<uint16_t>(canvasWidth),
                                      static_cast<uint16_t>(canvasHeight)};
  const bench::ProcessCpu cpu(state);
  for (auto _ : state) {
    // The same fresh, huge-page canvas the program's own rotation gets.
    QImage canvas =
        imaging::PixelMemory::Allocate(canvasWidth, canvasHeight, QImage::Format_ARGB32);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, canvasWidth, canvasHeight,
                                                   reinterpret_cast<uint32_t*>(canvas.bits()),
                                                   int(canvas.bytesPerLine()));
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &white, 1, &whole);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, canvasWidth,
                             canvasHeight);
    pixman_image_unref(dst);
    benchmark::DoNotOptimize(canvas.constBits());
  }
  pixman_image_unref(src);
}

void OpenCv(benchmark::State& state) {
  const QImage& source = Source().Image();
  const imaging::TTurn& turn = Turn();
  const int canvasWidth = turn.canvas.width(), canvasHeight = turn.canvas.height();
  cv::setNumThreads(2);
  const cv::Mat src(kHeight, kWidth, CV_8UC4, const_cast<uchar*>(source.constBits()),
                    std::size_t(source.bytesPerLine()));
  // OpenCV maps source pixel centres to target ones; the corners' mapping shifted by half a pixel.
  const QPointF* p = turn.points;
  const double e1x = (p[1].x() - p[0].x()) / kWidth, e1y = (p[1].y() - p[0].y()) / kWidth;
  const double e2x = (p[2].x() - p[0].x()) / kHeight, e2y = (p[2].y() - p[0].y()) / kHeight;
  const cv::Matx23d forward(e1x, e2x, p[0].x() + 0.5 * (e1x + e2x) - 0.5, e1y, e2y,
                            p[0].y() + 0.5 * (e1y + e2y) - 0.5);
  const bench::ProcessCpu cpu(state);
  for (auto _ : state) {
    QImage canvas =
        imaging::PixelMemory::Allocate(canvasWidth, canvasHeight, QImage::Format_ARGB32);
    cv::Mat dst(canvasHeight, canvasWidth, CV_8UC4, canvas.bits(),
                std::size_t(canvas.bytesPerLine()));
    cv::warpAffine(src, dst, forward, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(255, 255, 255, 255));
    benchmark::DoNotOptimize(canvas.constBits());
  }
}

}  // namespace

// The kernels (1: vector, 0: portable) and the source's bits per pixel.
BENCHMARK(Rotation)->Args({1, 32})->Args({0, 32})->Args({1, 8})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(MemoryFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Pixman)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(OpenCv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
