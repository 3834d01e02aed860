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
// Strengths are kept in a byte: every edge above that is as strong as any.
constexpr int kStrengthLevels = 256;

struct Gradient {
  int Gx4, Gy4;  // four times the Sobel gradient per pixel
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

// The edge strength (|gx| + |gy| of the Sobel gradient) of the row's inner pixels, in a form the
// compiler turns into vector code.
void RowStrengths(const TGreyImage& g, int y, std::uint8_t* __restrict out) {
  const std::uint8_t* __restrict up = g.Row(y - 1);
  const std::uint8_t* __restrict mid = g.Row(y);
  const std::uint8_t* __restrict down = g.Row(y + 1);
  for (int x = 1; x < g.Width - 1; ++x) {
    const int gx =
        (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) - (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
    const int gy = (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
    out[x] = std::uint8_t(std::min((std::abs(gx) + std::abs(gy)) >> 2, kStrengthLevels - 1));
  }
}

// The weakest strength that counts: above the picture's noise, and high enough that at most
// maxPoints pixels reach it.
int ThresholdOf(const std::array<std::int64_t, kStrengthLevels>& histogram, std::size_t maxPoints) {
  std::int64_t total = 0;
  for (auto n : histogram) total += n;
  int median = 0;
  for (std::int64_t seen = 0; median < kStrengthLevels - 1 && seen + histogram[median] <= total / 2;
       ++median)
    seen += histogram[median];
  int threshold = std::min(kStrengthLevels - 1, std::max(kWeakestEdge, kAboveTypical * median));
  std::int64_t above = 0;
  for (int i = threshold; i < kStrengthLevels; ++i) above += histogram[i];
  while (above > std::int64_t(maxPoints) && threshold < kStrengthLevels - 1)
    above -= histogram[threshold++];
  return threshold;
}

}  // namespace

std::vector<TEdgePoint> EdgePointsOf(const TGreyImage& grey, std::size_t MaxPoints) {
  if (grey.Width < 3 || grey.Height < 3) return {};
  // One pass for the strengths and their histogram, a second for the pixels that count.
  std::vector<std::uint8_t> strengths(grey.Pixels.size());
  std::array<std::int64_t, kStrengthLevels> histogram{};
  std::mutex lock;
  imaging::ParallelRows(grey.Height - 2, [&](int begin, int end) {
    std::array<std::int64_t, kStrengthLevels> band{};
    for (int y = begin + 1; y < end + 1; ++y) {
      std::uint8_t* row = strengths.data() + std::size_t(y) * grey.Width;
      RowStrengths(grey, y, row);
      for (int x = 1; x < grey.Width - 1; ++x) ++band[row[x]];
    }
    std::lock_guard guard(lock);
    for (int i = 0; i < kStrengthLevels; ++i) histogram[i] += band[i];
  });
  const int threshold = ThresholdOf(histogram, MaxPoints);
  // Bands are joined in their order so that the result does not depend on the scheduling.
  std::map<int, std::vector<TEdgePoint>> bands;
  imaging::ParallelRows(grey.Height - 2, [&](int begin, int end) {
    std::vector<TEdgePoint> band;
    for (int y = begin + 1; y < end + 1; ++y) {
      const std::uint8_t* row = strengths.data() + std::size_t(y) * grey.Width;
      for (int x = 1; x < grey.Width - 1; ++x) {
        if (row[x] < threshold) continue;
        const Gradient g = GradientAt(grey, x, y);
        band.push_back({x + 0.5f, y + 0.5f, g.Gx4 * 0.25f, g.Gy4 * 0.25f});
      }
    }
    std::lock_guard guard(lock);
    bands.emplace(begin, std::move(band));
  });
  std::vector<TEdgePoint> points;
  for (auto& [begin, band] : bands) points.insert(points.end(), band.begin(), band.end());
  return points;
}

}  // namespace tilt
