/*
 * Generates repeatable synthetic test pictures, writes them as JPEGs in the temporary folder once
 * per process, and measures a process's peak memory and processor time for benchmarks. PhotoLike
 * and WriteScanJpeg draw from a fixed-seed linear congruential sequence, so every run yields the
 * same pixels. The two file writers keep their path in function-local statics. PeakMemory and
 * ProcessCpu read the kernel's counters at construction and again when asked or destroyed.
 */
#include "BenchImages.h"

#include <sys/resource.h>

#include <QDir>
#include <QImageWriter>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace bench {

QImage PhotoLike(int width, int height, QImage::Format format) {
  // Drawn in ARGB32 whatever format is asked, so every row can be written as QRgb words; the
  // conversion to the requested format happens once at the end.
  QImage image(width, height, QImage::Format_ARGB32);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top four bits of the state, 0 to 15, shifted to a grain of −8 to 7.
      const int grain = int(noise >> 28) - 8;
      const double u = double(x) / width, v = double(y) / height;
      // Diagonal bands of 97 × 61-pixel tiles where red gains 60 and blue loses 60; x = 0, y = 0
      // gives 0 % 5 == 0, so the first tile is one of them.
      const int edge = ((x / 97 + y / 61) % 5 == 0) ? 60 : 0;
      auto clamp = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
      row[x] = qRgb(clamp(int(40 + 160 * u) + grain + edge),
                    clamp(int(128 + 90 * std::sin(9.0 * v + 4.0 * u)) + grain),
                    clamp(int(120 + 80 * std::cos(7.0 * u * v + 3.0 * v)) + grain - edge));
    }
  }
  return image.convertToFormat(format);
}

const QString& PhotoJpeg24() {
  // The lambda runs on the first call only, so a process writes the file once, and a new run
  // writes it again.
  static const QString path = [] {
    const QString p = QDir::temp().filePath("levelora-bench-24mp.jpg");
    QImageWriter writer(p, "jpeg");
    writer.setQuality(90);
    writer.write(PhotoLike(6000, 4000, QImage::Format_RGB32));
    return p;
  }();
  return path;
}

namespace {

QString WriteScanJpeg(bool grey) {
  const QString p = QDir::temp().filePath(grey ? "levelora-bench-a4-1200dpi-grey.jpg"
                                               : "levelora-bench-a4-1200dpi.jpg");
  QImage page(9921, 14031, QImage::Format_RGB32);
  std::uint32_t noise = 54321;
  for (int y = 0; y < page.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
    // Lines of print 40 pixels high every 90 rows, broken into words.
    const bool printRow = y % 90 < 40 && y > 1200 && y < 12800;
    for (int x = 0; x < page.width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 29) - 4;
      const bool ink = printRow && x > 1000 && x < 8900 && (x / 37) % 7 != 0 && (x + y) % 5 != 0;
      // Grain is −4 to 3 here, so paper stays at 232 to 239 and ink at 26 to 33; with the channel
      // offsets every value lies in 20 to 243 and needs no clamp.
      const int level = (ink ? 30 : 236) + grain;
      row[x] = qRgb(level + 4, level + 2, level - 6);
    }
  }
  QImageWriter writer(p, "jpeg");
  writer.setQuality(90);
  writer.write(grey ? page.convertToFormat(QImage::Format_Grayscale8) : page);
  return p;
}

}  // namespace

const QString& ScanJpeg1200(bool grey) {
  // Each branch has its own static, so the colour scan and the grey scan are each written once,
  // and only when first asked for.
  if (grey) {
    static const QString path = WriteScanJpeg(true);
    return path;
  }
  static const QString path = WriteScanJpeg(false);
  return path;
}

namespace {

// Kilobytes of one line of /proc/self/status.
double StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
  return 0;
}

double ProcessSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // User plus system time of all the process's threads; the microsecond parts are summed before
  // scaling, so 1 s 600000 µs user and 0 s 700000 µs system give 2.3 s.
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

PeakMemory::PeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  // Subtracting the resident size at the reset leaves only what is taken after construction.
  FStartKb = StatusKb("VmRSS");
}

double PeakMemory::Megabytes() const { return (StatusKb("VmHWM") - FStartKb) / 1024; }

ProcessCpu::ProcessCpu(benchmark::State& state) : FState(state), FStart(ProcessSeconds()) {}

ProcessCpu::~ProcessCpu() {
  // Averages the processor time over the run's iterations, taken when the object leaves scope
  // after the timing loop.
  FState.counters["cpu_s"] = (ProcessSeconds() - FStart) / double(FState.iterations());
}

}  // namespace bench
