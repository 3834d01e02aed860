/*
 * Filters one PNG row. With adaptive set, it first sums every filter's output as signed-byte
 * magnitudes, then writes the winning type byte and the filtered bytes. Both the summing and the
 * writing run an AVX2 loop over whole 32-byte blocks when the kernel set is not Portable. The
 * portable loop then finishes from the byte where the vector loop stopped, so the two paths share
 * one result. Reads at i - bpp land in the zero lead bytes before row and prior for the first
 * pixel.
 */
#include "PngRowFilter.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "Kernels.h"

namespace imaging {
namespace {

// The five PNG filter types, in the order of their type bytes.
enum Filter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilters };

// x is the byte filtered, a the byte one pixel to its left, b the one above it, c above-left.
inline std::uint8_t PaethPredictor(int a, int b, int c) {
  // pa, pb and pc are the distances of p = a + b - c from a, b and c. Ties go to a, then b: with
  // a=10, b=20, c=15 the distances are 5, 5 and 0, so c (15) is returned.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return std::uint8_t(a);
  return std::uint8_t(pb <= pc ? b : c);
}

// The arithmetic is modulo 256 through the uint8_t casts. Average adds a and b as int first, so
// 255 and 255 give 255 with no overflow.
inline std::uint8_t Filtered(Filter f, std::uint8_t x, std::uint8_t a, std::uint8_t b,
                             std::uint8_t c) {
  switch (f) {
    case kSub:
      return std::uint8_t(x - a);
    case kUp:
      return std::uint8_t(x - b);
    case kAverage:
      return std::uint8_t(x - ((a + b) >> 1));
    case kPaeth:
      return std::uint8_t(x - PaethPredictor(a, b, c));
    default:
      return x;
  }
}

// The magnitude of a filtered byte read as signed.
inline unsigned Magnitude(std::uint8_t v) { return v < 128 ? v : 256u - v; }

// One 64-bit total per filter, indexed by type byte, None included.
struct Sums {
  std::uint64_t of[kFilters] = {};
};

// Sums over bytes [from, n) of the row.
void SumsPortable(const std::uint8_t* x, const std::uint8_t* b, std::size_t from, std::size_t n,
                  int bpp, Sums& sums) {
  for (std::size_t i = from; i < n; ++i) {
    const std::uint8_t a = x[i - bpp], c = b[i - bpp];
    // None is summed too, so an adaptive row can still pick None.
    for (int f = kNone; f < kFilters; ++f)
      sums.of[f] += Magnitude(Filtered(Filter(f), x[i], a, b[i], c));
  }
}

void ApplyPortable(Filter f, const std::uint8_t* x, const std::uint8_t* b, std::size_t from,
                   std::size_t n, int bpp, std::uint8_t* out) {
  for (std::size_t i = from; i < n; ++i) out[i] = Filtered(f, x[i], x[i - bpp], b[i], b[i - bpp]);
}

// The target attribute compiles only these functions for AVX2. FilterPngRow calls them only when
// the kernel set is not Portable.
#define LEVELORA_AVX2 __attribute__((target("avx2")))

// The five filtered forms of 32 bytes.
struct Forms {
  __m256i of[kFilters];
};

// Paeth's predictor on 16 bytes widened to 16-bit lanes.
LEVELORA_AVX2 inline __m256i PaethWide(__m256i a, __m256i b, __m256i c) {
  const __m256i pa = _mm256_abs_epi16(_mm256_sub_epi16(b, c));
  const __m256i pb = _mm256_abs_epi16(_mm256_sub_epi16(a, c));
  const __m256i pc =
      _mm256_abs_epi16(_mm256_add_epi16(_mm256_sub_epi16(b, c), _mm256_sub_epi16(a, c)));
  // notA is set exactly where the scalar test pa <= pb && pa <= pc fails. The 16-bit compare masks
  // are all-ones or all-zeros per lane, so the byte-wise blends move whole lanes.
  const __m256i notA = _mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc));
  const __m256i bOrC = _mm256_blendv_epi8(b, c, _mm256_cmpgt_epi16(pb, pc));
  return _mm256_blendv_epi8(a, bOrC, notA);
}

LEVELORA_AVX2 inline __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

LEVELORA_AVX2 inline __m256i PaethPredictors(__m256i a, __m256i b, __m256i c) {
  const __m256i zero = _mm256_setzero_si256();
  // Unpacking against zero widens bytes inside each 128-bit half, and packus repacks in the same
  // half-wise order, so the bytes come back in place. The values stay 0..255, so saturation never
  // alters them.
  const __m256i low = PaethWide(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                _mm256_unpacklo_epi8(c, zero));
  const __m256i high = PaethWide(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                 _mm256_unpackhi_epi8(c, zero));
  return _mm256_packus_epi16(low, high);
}

// ⌊(a + b) / 2⌋: the rounding-up average less the bit it rounded up.
LEVELORA_AVX2 inline __m256i FloorAverage(__m256i a, __m256i b) {
  // With a=3, b=4: avg gives 4, the xor's low bit is 1, and the result is 3.
  return _mm256_sub_epi8(_mm256_avg_epu8(a, b),
                         _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

LEVELORA_AVX2 inline __m256i FilteredAvx2(Filter f, __m256i x, __m256i a, __m256i b, __m256i c) {
  switch (f) {
    case kSub:
      return _mm256_sub_epi8(x, a);
    case kUp:
      return _mm256_sub_epi8(x, b);
    case kAverage:
      return _mm256_sub_epi8(x, FloorAverage(a, b));
    case kPaeth:
      return _mm256_sub_epi8(x, PaethPredictors(a, b, c));
    default:
      return x;
  }
}

// Returns how many bytes it covered; the rest is left to the portable path.
LEVELORA_AVX2 std::size_t SumsAvx2(const std::uint8_t* x, const std::uint8_t* b, std::size_t n,
                                   int bpp, Sums& sums) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i total[kFilters];
  for (auto& t : total) t = zero;
  std::size_t i = 0;
  // Only whole 32-byte blocks are done here. For rowBytes 100 this covers bytes 0..95 and returns
  // 96.
  for (; i + 32 <= n; i += 32) {
    const __m256i vx = Load(x + i), va = Load(x + i - bpp), vb = Load(b + i),
                  vc = Load(b + i - bpp);
    for (int f = kNone; f < kFilters; ++f)
      total[f] = _mm256_add_epi64(
          total[f],
          _mm256_sad_epu8(_mm256_abs_epi8(FilteredAvx2(Filter(f), vx, va, vb, vc)), zero));
  }
  // The four lanes are added into sums, which the portable tail then adds to.
  for (int f = kNone; f < kFilters; ++f) {
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total[f]);
    sums.of[f] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
  }
  return i;
}

LEVELORA_AVX2 std::size_t ApplyAvx2(Filter f, const std::uint8_t* x, const std::uint8_t* b,
                                    std::size_t n, int bpp, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + i),
        FilteredAvx2(f, Load(x + i), Load(x + i - bpp), Load(b + i), Load(b + i - bpp)));
  return i;
}

}  // namespace

void FilterPngRow(const std::uint8_t* row, const std::uint8_t* prior, std::size_t rowBytes,
                  int bytesPerPixel, bool adaptive, std::uint8_t* out) {
  const bool vector = ActiveKernels() != KernelSet::Portable;
  Filter chosen = kNone;
  if (adaptive) {
    Sums sums;
    // done is a multiple of 32 no greater than rowBytes, so the portable loop sums exactly the
    // rest.
    const std::size_t done = vector ? SumsAvx2(row, prior, rowBytes, bytesPerPixel, sums) : 0;
    SumsPortable(row, prior, done, rowBytes, bytesPerPixel, sums);
    // The strict < keeps the earlier filter on a tie: with None 500, Sub 300 and Up 300, Sub is
    // chosen.
    for (int f = kSub; f < kFilters; ++f)
      if (sums.of[f] < sums.of[chosen]) chosen = Filter(f);
  }
  // The enum values equal PNG's type numbers. out must hold rowBytes + 1 bytes.
  out[0] = chosen;
  std::uint8_t* filtered = out + 1;
  const std::size_t done =
      vector ? ApplyAvx2(chosen, row, prior, rowBytes, bytesPerPixel, filtered) : 0;
  ApplyPortable(chosen, row, prior, done, rowBytes, bytesPerPixel, filtered);
}

}  // namespace imaging
