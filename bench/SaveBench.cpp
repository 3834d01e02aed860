// Saving a 24-megapixel photo as PNG with the program's encoder, beside Qt's PNG writer (libpng
// with zlib at its default level) on the same picture in the same run; each reports the size of
// the file it wrote.
#include <benchmark/benchmark.h>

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

// Reports the file's size and the processor time per write of all threads.
class Measured {
 public:
  Measured(benchmark::State& state, QString path)
      : FState(state), FPath(std::move(path)), FCpu(state) {}
  ~Measured() { FState.counters["bytes"] = double(QFileInfo(FPath).size()); }
  const QString& Path() const { return FPath; }

 private:
  benchmark::State& FState;
  QString FPath;
  bench::ProcessCpu FCpu;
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
