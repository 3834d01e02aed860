#include "LineScore.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "ParallelRows.h"

namespace tilt {
namespace {

// Each point is spread over its bins by a Gaussian of this width (in bins): a sharp split, as
// linear sharing gives, scores a line landing on one bin far above the same line landing between
// two, and that ripple pulls the peak away from the true angle.
constexpr double kSpread = 0.8;
constexpr int kTaps = 6;      // bins from floor(position) − 2 to floor(position) + 3
constexpr int kPhases = 128;  // positions between two bins the weights are tabled for
// The weights of a point are stored for this many bins, the last ones zero, so that adding them
// takes two four-wide vector additions.
constexpr int kLanes = 8;
typedef float TFour __attribute__((vector_size(16)));

struct SpreadTable {
  alignas(32) float Weights[kPhases][kLanes] = {};
  SpreadTable() {
    for (int phase = 0; phase < kPhases; ++phase)
      for (int tap = 0; tap < kTaps; ++tap) {
        const double distance = tap - 2 - double(phase) / kPhases;
        Weights[phase][tap] = float(std::exp(-distance * distance / (2 * kSpread * kSpread)));
      }
  }
};
const SpreadTable kSpreadTable;

// Bins of one projection: Offset moves the smallest coordinate to bin 2, leaving room for the
// spread on either side.
struct Projection {
  std::vector<float> Bins;
  double Offset;

  Projection(double lowest, double highest)
      : Bins(std::size_t(std::ceil(highest - lowest)) + kLanes + 2), Offset(3 - lowest) {}

  void Add(double at, float weight) {
    // The nearest of the tabled positions, in kPhases-ths of a bin.
    const auto tabled = unsigned((at + Offset) * kPhases + 0.5);
    const float* spread = kSpreadTable.Weights[tabled % kPhases];
    float* out = Bins.data() + tabled / kPhases - 2;
    for (int lane = 0; lane < kLanes; lane += 4) {
      TFour bins, weights;
      std::memcpy(&bins, out + lane, sizeof bins);
      std::memcpy(&weights, spread + lane, sizeof weights);
      bins += weight * weights;
      std::memcpy(out + lane, &bins, sizeof bins);
    }
  }

  double Energy() const {
    double sum = 0;
    for (float bin : Bins) sum += double(bin) * bin;
    return sum;
  }

  void Merge(const Projection& other) {
    for (std::size_t i = 0; i < Bins.size(); ++i) Bins[i] += other.Bins[i];
  }
};

// Both projections of the points for one angle.
class AngleProjections {
 public:
  AngleProjections(int width, int height, double degrees) {
    // With y pointing down, a level line turned clockwise by the angle runs along (c, s); its
    // normal is (−s, c). Across-coordinate of the lines: −s·x + c·y; of the plumb lines: c·x + s·y.
    const double r = degrees * std::numbers::pi / 180;
    FSin = std::sin(r);
    FCos = std::cos(r);
    const double cornersX[4] = {0, double(width), 0, double(width)};
    const double cornersY[4] = {0, 0, double(height), double(height)};
    double lowRow = 1e300, highRow = -1e300, lowColumn = 1e300, highColumn = -1e300;
    for (int i = 0; i < 4; ++i) {
      const double row = -FSin * cornersX[i] + FCos * cornersY[i];
      const double column = FCos * cornersX[i] + FSin * cornersY[i];
      lowRow = std::min(lowRow, row);
      highRow = std::max(highRow, row);
      lowColumn = std::min(lowColumn, column);
      highColumn = std::max(highColumn, column);
    }
    FRows.emplace(lowRow, highRow);
    FColumns.emplace(lowColumn, highColumn);
  }

  void Add(const TEdgePoint* points, std::size_t count) {
    const double s = FSin, c = FCos;
    const float fs = float(s), fc = float(c);
    Projection& rows = *FRows;
    Projection& columns = *FColumns;
    const auto add = [&](const TEdgePoint& p) {
      rows.Add(-s * p.X + c * p.Y, -fs * p.Gx + fc * p.Gy);
      columns.Add(c * p.X + s * p.Y, fc * p.Gx + fs * p.Gy);
    };
    // Neighbouring points fall into the same bins, so each addition would wait for the one
    // before; points from two distant parts of the picture taken in turn keep them independent.
    const std::size_t half = count / 2, rest = count - half;
    for (std::size_t i = 0; i < half; ++i) {
      add(points[i]);
      add(points[rest + i]);
    }
    if (half != rest) add(points[half]);
  }

  void Merge(const AngleProjections& other) {
    FRows->Merge(*other.FRows);
    FColumns->Merge(*other.FColumns);
  }

  double Energy() const { return FRows->Energy() + FColumns->Energy(); }

 private:
  double FSin, FCos;
  std::optional<Projection> FRows, FColumns;
};

// Few angles are scored in parts of the points each, so that every core has its share.
constexpr int kFewestTasks = 16;

}  // namespace

std::vector<double> LineScores(const std::vector<TEdgePoint>& points, int width, int height,
                               const std::vector<double>& angles) {
  const int count = int(angles.size());
  const int parts = std::max(1, (kFewestTasks + count - 1) / std::max(count, 1));
  std::vector<std::optional<AngleProjections>> projected(std::size_t(count) * parts);
  imaging::ParallelRows(count * parts, [&](int begin, int end) {
    for (int task = begin; task < end; ++task) {
      const std::size_t first = points.size() * (task % parts) / parts;
      const std::size_t last = points.size() * (task % parts + 1) / parts;
      projected[task].emplace(width, height, angles[task / parts]);
      projected[task]->Add(points.data() + first, last - first);
    }
  });
  std::vector<double> scores(count);
  for (int i = 0; i < count; ++i) {
    AngleProjections& sum = *projected[std::size_t(i) * parts];
    for (int part = 1; part < parts; ++part) sum.Merge(*projected[std::size_t(i) * parts + part]);
    scores[i] = sum.Energy();
  }
  return scores;
}

}  // namespace tilt
