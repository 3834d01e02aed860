#include "EdgePoints.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <mutex>

#include "ParallelRows.h"

namespace tilt {
namespace {

// Below this strength an edge is paper texture or scanner noise even on a clean picture.
constexpr int kWeakestEdge = 24;
// An edge must also stand this many times above the typical strength of the picture's pixels.
constexpr int kAboveTypical = 4;
constexpr int kStrengthLevels = 4 * 255 + 1;

struct Gradient {
  int Gx4, Gy4;  // four times the Sobel gradient per pixel
  int Strength() const { return (std::abs(Gx4) + std::abs(Gy4)) >> 2; }
};

Gradient GradientAt(const TGreyImage& g, int x, int y) {
  const std::uint8_t* up = g.Row(y - 1);
  const std::uint8_t* mid = g.Row(y);
  const std::uint8_t* down = g.Row(y + 1);
  const int gx =
      (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) - (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
  const int gy = (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
  return {gx, gy};
}

int ThresholdOf(const TGreyImage& grey, std::size_t maxPoints) {
  std::array<std::int64_t, kStrengthLevels> histogram{};
  std::mutex lock;
  imaging::ParallelRows(grey.Height - 2, [&](int begin, int end) {
    std::array<std::int64_t, kStrengthLevels> band{};
    for (int y = begin + 1; y < end + 1; ++y)
      for (int x = 1; x < grey.Width - 1; ++x) ++band[GradientAt(grey, x, y).Strength()];
    std::lock_guard guard(lock);
    for (int i = 0; i < kStrengthLevels; ++i) histogram[i] += band[i];
  });
  std::int64_t total = 0;
  for (auto n : histogram) total += n;
  if (total == 0) return kStrengthLevels;
  int median = 0;
  for (std::int64_t seen = 0; seen + histogram[median] <= total / 2; ++median)
    seen += histogram[median];
  int threshold = std::max(kWeakestEdge, kAboveTypical * median);
  // Raise the threshold until at most maxPoints of the strongest pixels remain.
  std::int64_t above = 0;
  for (int i = threshold; i < kStrengthLevels; ++i) above += histogram[i];
  const auto cap = std::int64_t(maxPoints);
  while (above > cap && threshold < kStrengthLevels) above -= histogram[threshold++];
  return threshold;
}

}  // namespace

std::vector<TEdgePoint> EdgePointsOf(const TGreyImage& grey, std::size_t MaxPoints) {
  if (grey.Width < 5 || grey.Height < 5) return {};
  const int threshold = ThresholdOf(grey, MaxPoints);
  // Bands are joined in their order so that the result does not depend on the scheduling.
  std::map<int, std::vector<TEdgePoint>> bands;
  std::mutex lock;
  imaging::ParallelRows(grey.Height - 4, [&](int begin, int end) {
    std::vector<TEdgePoint> band;
    for (int y = begin + 2; y < end + 2; ++y)
      for (int x = 2; x < grey.Width - 2; ++x) {
        const Gradient g = GradientAt(grey, x, y);
        if (g.Strength() < threshold) continue;
        band.push_back({x + 0.5f, y + 0.5f, g.Gx4 * 0.25f, g.Gy4 * 0.25f});
      }
    std::lock_guard guard(lock);
    bands.emplace(begin, std::move(band));
  });
  std::vector<TEdgePoint> points;
  for (auto& [begin, band] : bands) points.insert(points.end(), band.begin(), band.end());
  return points;
}

}  // namespace tilt
