#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>

namespace bench {

// An opaque picture with the texture of a photograph (gradients, edges and grain), so that
// codecs and kernels do the work a real photo makes them do.
QImage PhotoLike(int width, int height, QImage::Format format = QImage::Format_ARGB32);

// A 24-megapixel photo-like JPEG (quality 90) in the temporary folder, written on first use.
const QString& PhotoJpeg24();

// A 1200-dpi A4 scan of a printed page (9921 × 14031, 139 megapixels: paper grain and lines of
// dark print) as a JPEG (quality 90) in the temporary folder, written on first use; a grey one
// (8 bits a pixel, as document scanners deliver) when asked.
const QString& ScanJpeg1200(bool grey = false);

// The most memory the process has held above what it held at construction, from then on (the
// kernel's peak resident size, started afresh).
class PeakMemory {
 public:
  PeakMemory();
  double Megabytes() const;

 private:
  double FStartKb;
};

// Sets the counter cpu_s, when it goes, to the processor seconds of all the process's threads per
// iteration: on a busy machine the fairer measure of work done, beside the time the user waits.
class ProcessCpu {
 public:
  explicit ProcessCpu(benchmark::State& state);
  ~ProcessCpu();

 private:
  benchmark::State& FState;
  double FStart;
};

}  // namespace bench
