#include "LineScore.h"

#include <cmath>
#include <numbers>

#include "ParallelRows.h"

namespace tilt {
namespace {

// Each point is spread over its bins by a Gaussian of this width (in bins): a sharp split, as
// linear sharing gives, scores a line landing on one bin far above the same line landing between
// two, and that ripple pulls the peak away from the true angle.
constexpr double kSpread = 0.8;
constexpr int kTaps = 6;      // bins from floor(position) − 2 to floor(position) + 3
constexpr int kPhases = 128;  // positions between two bins the weights are tabled for

struct SpreadTable {
  float Weights[kPhases + 1][kTaps];
  SpreadTable() {
    for (int phase = 0; phase <= kPhases; ++phase)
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
      : Bins(std::size_t(std::ceil(highest - lowest)) + kTaps + 2), Offset(3 - lowest) {}

  void Add(double at, float weight) {
    const double position = at + Offset;
    const auto bin = std::size_t(position);
    const float* spread = kSpreadTable.Weights[int((position - double(bin)) * kPhases + 0.5)];
    float* out = Bins.data() + bin - 2;
    for (int tap = 0; tap < kTaps; ++tap) out[tap] += weight * spread[tap];
  }

  double Energy() const {
    double sum = 0;
    for (float bin : Bins) sum += double(bin) * bin;
    return sum;
  }
};

double ScoreAt(const std::vector<TEdgePoint>& points, int width, int height, double degrees) {
  // With y pointing down, a level line turned clockwise by the angle runs along (c, s); its
  // normal is (−s, c). Across-coordinate of the lines: −s·x + c·y; of the plumb lines: c·x + s·y.
  const double r = degrees * std::numbers::pi / 180;
  const double s = std::sin(r), c = std::cos(r);
  const double cornersX[4] = {0, double(width), 0, double(width)};
  const double cornersY[4] = {0, 0, double(height), double(height)};
  double lowRow = 1e300, highRow = -1e300, lowColumn = 1e300, highColumn = -1e300;
  for (int i = 0; i < 4; ++i) {
    const double row = -s * cornersX[i] + c * cornersY[i];
    const double column = c * cornersX[i] + s * cornersY[i];
    lowRow = std::min(lowRow, row);
    highRow = std::max(highRow, row);
    lowColumn = std::min(lowColumn, column);
    highColumn = std::max(highColumn, column);
  }
  Projection rows(lowRow, highRow), columns(lowColumn, highColumn);
  const float fs = float(s), fc = float(c);
  for (const TEdgePoint& p : points) {
    rows.Add(-s * p.X + c * p.Y, -fs * p.Gx + fc * p.Gy);
    columns.Add(c * p.X + s * p.Y, fc * p.Gx + fs * p.Gy);
  }
  return rows.Energy() + columns.Energy();
}

}  // namespace

std::vector<double> LineScores(const std::vector<TEdgePoint>& points, int width, int height,
                               const std::vector<double>& angles) {
  std::vector<double> scores(angles.size());
  imaging::ParallelRows(int(angles.size()), [&](int begin, int end) {
    for (int i = begin; i < end; ++i) scores[i] = ScoreAt(points, width, height, angles[i]);
  });
  return scores;
}

}  // namespace tilt
