#include "EdgePoints.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ParallelRows.h"

namespace tilt {
namespace {

// Below this strength an edge is paper texture or scanner noise even on a clean picture.
constexpr int kWeakestEdge = 24;
// An edge must also stand this many times above the typical strength of the picture's pixels.
constexpr int kAboveTypical = 4;
// Strengths are kept in a byte: every edge above that is as strong as any.
constexpr int kStrengthLevels = 256;
// Rows are read and counted in blocks of this many.
constexpr int kBlockRows = 32;

using THistogram = std::array<std::uint32_t, kStrengthLevels>;

// The edge strength (|gx| + |gy| of the Sobel gradient, a quarter of it) of a row's inner pixels,
// in a form the compiler turns into vector code.
void RowStrengths(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                  const std::uint8_t* __restrict down, int width, std::uint8_t* __restrict out) {
  for (int x = 1; x < width - 1; ++x) {
    const int gx =
        (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) - (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
    const int gy = (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
    out[x] = std::uint8_t(std::min((std::abs(gx) + std::abs(gy)) >> 2, kStrengthLevels - 1));
  }
}

// The weakest strength that counts: above the picture's noise, and high enough that at most
// maxPoints pixels reach it.
int ThresholdOf(const THistogram& histogram, std::size_t maxPoints) {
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

// The inner rows (all but the first and the last) of a picture in blocks, each block's grey read
// with the rows above and below it.
class TBlocks {
 public:
  explicit TBlocks(const QImage& picture)
      : FRows(picture), FCount((FRows.Height() - 2 + kBlockRows - 1) / kBlockRows) {}
  int Count() const { return FCount; }
  int Width() const { return FRows.Width(); }

  // Calls each(block, y, up, mid, down, strengths) for the rows of blocks begin .. end − 1 in order.
  template <typename Each>
  void Visit(int begin, int end, Each&& each) const {
    const int width = Width();
    std::vector<std::uint8_t> grey(std::size_t(width) * (kBlockRows + 2));
    std::vector<std::uint8_t> strengths(width);
    for (int block = begin; block < end; ++block) {
      const int first = 1 + block * kBlockRows;
      const int last = std::min(FRows.Height() - 1, first + kBlockRows);
      FRows.Read(first - 1, last - first + 2, grey.data());
      for (int y = first; y < last; ++y) {
        const std::uint8_t* up = grey.data() + std::size_t(y - first) * width;
        const std::uint8_t* mid = up + width;
        const std::uint8_t* down = mid + width;
        RowStrengths(up, mid, down, width, strengths.data());
        each(block, y, up, mid, down, strengths.data());
      }
    }
  }

 private:
  TGreyRows FRows;
  int FCount;
};

}  // namespace

std::vector<TEdgePoint> EdgePointsOf(const QImage& picture, std::size_t MaxPoints) {
  if (picture.width() < 3 || picture.height() < 3) return {};
  // Two passes, each reading the grey again rather than keeping it: the first counts the
  // strengths of each block, the second writes the points that count where their block's share
  // begins, so the result does not depend on the scheduling.
  const TBlocks blocks(picture);
  const int width = blocks.Width();
  std::vector<THistogram> counted(blocks.Count());
  imaging::ParallelRows(blocks.Count(), [&](int begin, int end) {
    blocks.Visit(begin, end, [&](int block, int, auto, auto, auto, const std::uint8_t* strengths) {
      THistogram& histogram = counted[block];
      for (int x = 1; x < width - 1; ++x) ++histogram[strengths[x]];
    });
  });
  THistogram histogram{};
  for (const THistogram& block : counted)
    for (int i = 0; i < kStrengthLevels; ++i) histogram[i] += block[i];
  const int threshold = ThresholdOf(histogram, MaxPoints);

  std::vector<std::size_t> starts(blocks.Count() + 1);
  for (int block = 0; block < blocks.Count(); ++block) {
    std::size_t above = 0;
    for (int i = threshold; i < kStrengthLevels; ++i) above += counted[block][i];
    starts[block + 1] = starts[block] + above;
  }
  std::vector<TEdgePoint> points(starts.back());
  imaging::ParallelRows(blocks.Count(), [&](int begin, int end) {
    TEdgePoint* out = points.data() + starts[begin];
    blocks.Visit(begin, end,
                 [&](int, int y, const std::uint8_t* up, const std::uint8_t* mid,
                     const std::uint8_t* down, const std::uint8_t* strengths) {
                   for (int x = 1; x < width - 1; ++x) {
                     if (strengths[x] < threshold) continue;
                     // Four times the Sobel gradient.
                     const int gx = (up[x + 1] + 2 * mid[x + 1] + down[x + 1]) -
                                    (up[x - 1] + 2 * mid[x - 1] + down[x - 1]);
                     const int gy = (down[x - 1] + 2 * down[x] + down[x + 1]) -
                                    (up[x - 1] + 2 * up[x] + up[x + 1]);
                     *out++ = {x + 0.5f, y + 0.5f, gx * 0.25f, gy * 0.25f};
                   }
                 });
  });
  return points;
}

}  // namespace tilt
