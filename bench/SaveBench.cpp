// Saving a 24-megapixel photo as PNG with the program's encoder, beside Qt's PNG writer (libpng
// with zlib at its default level) on the same picture in the same run; each reports the size of
// the file it wrote.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include "BenchImages.h"
#include "TGPBitmap.h"

namespace {

const QImage& Photo() {
  static const QImage photo = bench::PhotoLike(6000, 4000, QImage::Format_RGB32);
  return photo;
}

QString Target(const char* name) {
  return QDir::temp().filePath(QString("levelora-bench-") + name);
}

// Processor seconds of every thread of the process: on a busy machine the fairer comparison of
// work done, beside the wall-clock time the user waits.
double ProcessSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Reports the file's size and the processor time per write of all threads.
class Measured {
 public:
  Measured(benchmark::State& state, QString path)
      : FState(state), FPath(std::move(path)), FStart(ProcessSeconds()) {}
  ~Measured() {
    FState.counters["bytes"] = double(QFileInfo(FPath).size());
    FState.counters["cpu_s"] = (ProcessSeconds() - FStart) / double(FState.iterations());
  }
  const QString& Path() const { return FPath; }

 private:
  benchmark::State& FState;
  QString FPath;
  double FStart;
};

void OurPng(benchmark::State& state) {
  const imaging::TGPBitmap bitmap(Photo());
  const Measured measured(state, Target("ours.png"));
  for (auto _ : state) bitmap.Save(measured.Path(), QString::fromUtf16(imaging::kEncoderPng));
}

void QtPng(benchmark::State& state) {
  const QImage& photo = Photo();
  const Measured measured(state, Target("qt.png"));
  for (auto _ : state) {
    QImageWriter writer(measured.Path(), "png");
    if (!writer.write(photo)) state.SkipWithError("Qt could not write");
  }
}

}  // namespace

BENCHMARK(OurPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(QtPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
