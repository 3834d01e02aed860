#include "AffineDraw.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Kernels.h"
#include "ParallelRows.h"
#include "Pixels.h"
#include "RowConverter.h"

namespace imaging {
namespace {

// Coordinate spaces, numbered as referred to below:
//  (1) target space: target pixel (x, y) covers [x, x + 1) × [y, y + 1), y pointing down, so its
//      centre is (x + ½, y + ½). With y down, the points of a positive angle (as the editor turns)
//      describe a picture turned clockwise on screen; the kernel sees only the parallelogram.
//  (2) source space (u, v): the source's corners at (0, 0), (w, 0), (0, h) and (w, h); the
//      points put (0, 0), (w, 0) and (0, h) on points[0], points[1] and points[2].
//  (3) sample space (s, t) = (u − ½, v − ½): source pixel (i, j) has its centre at (i, j), and the
//      bilinear weights are the fractions of s and t.
// Every target pixel centre in (1) is mapped back through the inverse of (2) → (1) into (3).
struct InverseMap {
  double s0, t0;      // (3) of the centre of target pixel (0, 0)
  double dsdx, dtdx;  // change per target column
  double dsdy, dtdy;  // change per target row
};

std::optional<InverseMap> Invert(const QPointF (&p)[3], int w, int h) {
  const double e1x = (p[1].x() - p[0].x()) / w, e1y = (p[1].y() - p[0].y()) / w;
  const double e2x = (p[2].x() - p[0].x()) / h, e2y = (p[2].y() - p[0].y()) / h;
  const double det = e1x * e2y - e2x * e1y;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
  InverseMap m;
  m.dsdx = e2y / det;
  m.dsdy = -e2x / det;
  m.dtdx = -e1y / det;
  m.dtdy = e1x / det;
  const double cx = 0.5 - p[0].x(), cy = 0.5 - p[0].y();
  m.s0 = m.dsdx * cx + m.dsdy * cy - 0.5;
  m.t0 = m.dtdx * cx + m.dtdy * cy - 0.5;
  if (!std::isfinite(m.s0) || !std::isfinite(m.t0)) return std::nullopt;
  return m;
}

// A mapping onto the pixel grid: each target pixel centre lands on a source pixel centre.
struct GridMap {
  int s0, t0, dsdx, dtdx, dsdy, dtdy;
};

std::optional<GridMap> OnGrid(const InverseMap& m, int targetWidth, int targetHeight) {
  // Near enough that no sample anywhere on the target strays by a thousandth of a pixel: the
  // editor's points for ±90° carry float noise of that kind.
  const double extent = std::max(targetWidth, targetHeight) + 1.0;
  auto whole = [](double value, double scale, int& out) {
    const double r = std::round(value);
    if (std::abs(r) > 1e9 || std::abs(value - r) * scale > 1e-3) return false;
    out = int(r);
    return true;
  };
  GridMap g;
  if (!whole(m.dsdx, extent, g.dsdx) || !whole(m.dtdx, extent, g.dtdx) ||
      !whole(m.dsdy, extent, g.dsdy) || !whole(m.dtdy, extent, g.dtdy) || !whole(m.s0, 1.0, g.s0) ||
      !whole(m.t0, 1.0, g.t0))
    return std::nullopt;
  if (std::abs(g.dsdx) + std::abs(g.dsdy) != 1 || std::abs(g.dtdx) + std::abs(g.dtdy) != 1 ||
      g.dsdx * g.dtdy - g.dsdy * g.dtdx == 0)
    return std::nullopt;
  return g;
}

// 32-bit source pixels as the kernels read them: the window [left, right) × [top, bottom) of a
// source of width × height (the whole of it where the source is read in place); alphaOr makes
// RGB32's undefined top byte opaque.
struct SourceView {
  const std::uint32_t* bits;  // pixel (left, top)
  qsizetype stride;           // in pixels
  int width, height;
  int left, top, right, bottom;
  std::uint32_t alphaOr;

  const std::uint32_t* At(int x, int y) const {
    return bits + qsizetype(y - top) * stride + (x - left);
  }
};

// Whether every pixel whose bits were ANDed into taps is opaque.
inline bool AllOpaque(std::uint32_t taps) { return taps >= 0xFF000000u; }

// The source in the 32-bit form a kernel reads: in place where it has that form already (RGB32
// with its top byte made opaque on the way), otherwise converted a window at a time by each
// thread, so that a draw never holds a converted copy of the whole picture.
class SourcePixels {
 public:
  // Straight pixels, for the exact grid copy.
  static SourcePixels Straight(const QImage& source) {
    switch (source.format()) {
      case QImage::Format_ARGB32:
        return {source, QImage::Format_ARGB32, true, 0};
      case QImage::Format_RGB32:
        return {source, QImage::Format_ARGB32, true, 0xFF000000u};
      default:
        return {source, QImage::Format_ARGB32, false, 0};
    }
  }

  // Premultiplied pixels, for bilinear sampling. Opaque straight pixels are premultiplied as they
  // are, so a straight image is read in place, and whatever was sampled from a translucent pixel
  // is sampled again from a premultiplied window (Converted): a picture that is opaque, as most
  // are, costs no pass of its own to find that out.
  static SourcePixels Premultiplied(const QImage& source) {
    switch (source.format()) {
      case QImage::Format_RGB32:
        return {source, QImage::Format_ARGB32_Premultiplied, true, 0xFF000000u};
      case QImage::Format_ARGB32_Premultiplied:
        return {source, QImage::Format_ARGB32_Premultiplied, true, 0};
      case QImage::Format_ARGB32:
        return {source, QImage::Format_ARGB32_Premultiplied, true, 0, true};
      default:
        return Converted(source);
    }
  }

  // Premultiplied pixels converted a window at a time.
  static SourcePixels Converted(const QImage& source) {
    return {source, QImage::Format_ARGB32_Premultiplied, false, 0};
  }

  const QImage& Image() const { return FImage; }
  QImage::Format Format() const { return FFormat; }
  bool InPlace() const { return FInPlace; }
  // Whether pixels read in place are straight, so that only opaque ones count as premultiplied.
  bool Straight() const { return FStraight; }

  // The view of the whole source; its bits only where the source is read in place.
  SourceView Whole() const {
    const int w = FImage.width(), h = FImage.height();
    const auto* bits =
        FInPlace ? reinterpret_cast<const std::uint32_t*>(FImage.constBits()) : nullptr;
    return {bits, FInPlace ? FImage.bytesPerLine() / 4 : w, w, h, 0, 0, w, h, FAlphaOr};
  }

 private:
  SourcePixels(const QImage& image, QImage::Format format, bool inPlace, std::uint32_t alphaOr,
               bool straight = false)
      : FImage(image), FFormat(format), FInPlace(inPlace), FAlphaOr(alphaOr), FStraight(straight) {}

  const QImage& FImage;
  QImage::Format FFormat;
  bool FInPlace;
  std::uint32_t FAlphaOr;
  bool FStraight;
};

// One thread's view of the source over the area it draws from next.
class SourceWindow {
 public:
  explicit SourceWindow(const SourcePixels& pixels)
      : FPixels(pixels), FRows(pixels.Image(), pixels.Format()), FView(pixels.Whole()) {}

  // A view holding every source pixel of area.
  const SourceView& Covering(QRect area) {
    if (FPixels.InPlace()) return FView;
    area &= FPixels.Image().rect();
    FView.left = area.left();
    FView.top = area.top();
    FView.right = area.left() + area.width();
    FView.bottom = area.top() + area.height();
    FView.stride = area.width();
    FBuffer.resize(std::size_t(area.width()) * std::size_t(area.height()));
    for (int y = 0; y < area.height(); ++y)
      FRows.Span(area.top() + y, area.left(), area.width(),
                 FBuffer.data() + std::size_t(y) * std::size_t(area.width()));
    FView.bits = FBuffer.data();
    return FView;
  }

 private:
  const SourcePixels& FPixels;
  RowConverter FRows;
  std::vector<std::uint32_t> FBuffer;
  SourceView FView;
};

// Bilinear blend of four premultiplied pixels with weights wx, wy in 0..256 (256 = all of the
// right or lower pixel). The four weights sum to 256 exactly, so a fraction of 0 gives back the
// pixel and a constant image stays constant. Two channels share each 32-bit product.
inline std::uint32_t Bilinear(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                              std::uint32_t br, std::uint32_t wx, std::uint32_t wy) {
  const std::uint32_t w11 = (wx * wy + 128) >> 8;
  const std::uint32_t w01 = wx - w11, w10 = wy - w11, w00 = 256 - wx - wy + w11;
  constexpr std::uint32_t m = 0x00FF00FFu;
  const std::uint32_t rb =
      (((tl & m) * w00 + (tr & m) * w01 + (bl & m) * w10 + (br & m) * w11 + 0x00800080u) >> 8) & m;
  const std::uint32_t ag = ((tl >> 8 & m) * w00 + (tr >> 8 & m) * w01 + (bl >> 8 & m) * w10 +
                            (br >> 8 & m) * w11 + 0x00800080u) &
                           ~m;
  return rb | ag;
}

inline std::uint32_t Weight(float fraction) {
  return std::uint32_t(std::clamp(int(std::lrint(fraction * 256.0f)), 0, 256));
}

// Asks for the `count` pixels from p that lie `rows` source rows below it. Along a target row the
// samples cross the source's rows on a slant, a pattern no hardware prefetcher follows, so every
// group's first read of the row below waited on main memory; the next target row reads that row,
// so it is fetched one target row ahead. A prefetch never faults, even past the picture's end.
inline void PrefetchBelow(const std::uint32_t* p, qsizetype stride, int rows, int count) {
  const auto at = reinterpret_cast<std::uintptr_t>(p) + std::uintptr_t(rows * stride * 4);
  for (std::uintptr_t line = at & ~std::uintptr_t(63); line < at + std::uintptr_t(count) * 4;
       line += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// Samples at (s + i·ds, t + i·dt), i < n, all of whose four pixels lie inside the source. Each
// interior sampler returns the AND of every pixel it read (alphaOr applied), so that the caller
// can tell whether a translucent one was among them.
std::uint32_t SampleInteriorScalar(const SourceView& src, float s, float t, float ds, float dt,
                                   int n, std::uint32_t* out) {
  std::uint32_t taps = ~0u;
  for (int i = 0; i < n; ++i) {
    const float fs = s + float(i) * ds, ft = t + float(i) * dt;
    const int is = std::clamp(int(fs), 0, src.width - 2),
              it = std::clamp(int(ft), 0, src.height - 2);
    const std::uint32_t* p = src.At(is, it);
    if (i % 16 == 0) PrefetchBelow(p, src.stride, 2, 16);
    const std::uint32_t tl = p[0] | src.alphaOr, tr = p[1] | src.alphaOr,
                        bl = p[src.stride] | src.alphaOr, br = p[src.stride + 1] | src.alphaOr;
    taps &= tl & tr & bl & br;
    out[i] = Bilinear(tl, tr, bl, br, Weight(fs - float(is)), Weight(ft - float(it)));
  }
  return taps;
}

#define LEVELORA_AVX2 __attribute__((target("avx2,fma")))

// Both 16-bit halves of each lane carry the weight.
LEVELORA_AVX2 inline __m256i Paired(__m256i w) {
  return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

// The fraction f − whole as a weight in 0..256.
LEVELORA_AVX2 inline __m256i Weights(__m256 f, __m256i whole) {
  const __m256i w = _mm256_cvtps_epi32(
      _mm256_mul_ps(_mm256_sub_ps(f, _mm256_cvtepi32_ps(whole)), _mm256_set1_ps(256.0f)));
  return _mm256_min_epi32(_mm256_max_epi32(w, _mm256_setzero_si256()), _mm256_set1_epi32(256));
}

// Σ channel × weight + ½ in 16-bit lanes; the four weights sum to 256, so nothing overflows.
LEVELORA_AVX2 inline __m256i Blend(__m256i a, __m256i b, __m256i c, __m256i d, __m256i w00,
                                   __m256i w01, __m256i w10, __m256i w11) {
  const __m256i sum =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, w00), _mm256_mullo_epi16(b, w01)),
                       _mm256_add_epi16(_mm256_mullo_epi16(c, w10), _mm256_mullo_epi16(d, w11)));
  return _mm256_add_epi16(sum, _mm256_set1_epi32(0x00800080));
}

// The pixel pairs at row + a, b (lower half) and row + c, d (upper half), 64 bits each.
LEVELORA_AVX2 inline __m256 Pairs(const int* row, int a, int b, int c, int d) {
  auto pair = [](const int* p) {
    return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
  };
  const __m128 low = _mm_loadh_pi(pair(row + a), reinterpret_cast<const __m64*>(row + b));
  const __m128 high = _mm_loadh_pi(pair(row + c), reinterpret_cast<const __m64*>(row + d));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}
LEVELORA_AVX2 inline __m256i Lefts(__m256 a, __m256 b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
}
LEVELORA_AVX2 inline __m256i Rights(__m256 a, __m256 b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The same samples eight at a time with AVX2, as Bilinear computes them.
LEVELORA_AVX2 std::uint32_t SampleInteriorAvx2(const SourceView& src, float s, float t, float ds,
                                               float dt, int n, std::uint32_t* out) {
  __m256i taps = _mm256_set1_epi32(-1);
  const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 vds = _mm256_set1_ps(ds), vdt = _mm256_set1_ps(dt);
  const __m256 vs = _mm256_set1_ps(s), vt = _mm256_set1_ps(t);
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(256);
  const __m256i maxS = _mm256_set1_epi32(src.width - 2), maxT = _mm256_set1_epi32(src.height - 2);
  const __m256i stride = _mm256_set1_epi32(int(src.stride));
  const __m256i left = _mm256_set1_epi32(src.left), top = _mm256_set1_epi32(src.top);
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i alphaOr = _mm256_set1_epi32(int(src.alphaOr));
  const int* upper = reinterpret_cast<const int*>(src.bits);
  const int* lower = upper + src.stride;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256 x = _mm256_add_ps(_mm256_set1_ps(float(i)), lane);
    const __m256 fs = _mm256_fmadd_ps(x, vds, vs), ft = _mm256_fmadd_ps(x, vdt, vt);
    const __m256i is = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(fs), zero), maxS);
    const __m256i it = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(ft), zero), maxT);
    const __m256i wx = Weights(fs, is), wy = Weights(ft, it);
    const __m256i w11 =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(wx, wy), _mm256_set1_epi32(128)), 8);
    const __m256i w01 = Paired(_mm256_sub_epi32(wx, w11)), w10 = Paired(_mm256_sub_epi32(wy, w11));
    const __m256i w00 =
        Paired(_mm256_add_epi32(_mm256_sub_epi32(_mm256_sub_epi32(full, wx), wy), w11));
    const __m256i w11p = Paired(w11);
    alignas(32) int index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                       _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(it, top), stride),
                                        _mm256_sub_epi32(is, left)));
    // Each sample's left and right pixels lie side by side: one 64-bit load per row fetches both,
    // which beats gathers. Pixels 0, 1, 4, 5 and 2, 3, 6, 7 share a register so that the shuffles
    // below give every tap in sample order.
    PrefetchBelow(src.bits + index[0], src.stride, 2, 9);
    const __m256 top0 = Pairs(upper, index[0], index[1], index[4], index[5]);
    const __m256 top1 = Pairs(upper, index[2], index[3], index[6], index[7]);
    const __m256 bottom0 = Pairs(lower, index[0], index[1], index[4], index[5]);
    const __m256 bottom1 = Pairs(lower, index[2], index[3], index[6], index[7]);
    const __m256i tl = _mm256_or_si256(Lefts(top0, top1), alphaOr);
    const __m256i tr = _mm256_or_si256(Rights(top0, top1), alphaOr);
    const __m256i bl = _mm256_or_si256(Lefts(bottom0, bottom1), alphaOr);
    const __m256i br = _mm256_or_si256(Rights(bottom0, bottom1), alphaOr);
    taps = _mm256_and_si256(taps,
                            _mm256_and_si256(_mm256_and_si256(tl, tr), _mm256_and_si256(bl, br)));
    const __m256i rb = _mm256_srli_epi16(
        Blend(_mm256_and_si256(tl, low), _mm256_and_si256(tr, low), _mm256_and_si256(bl, low),
              _mm256_and_si256(br, low), w00, w01, w10, w11p),
        8);
    const __m256i ag = _mm256_andnot_si256(
        low, Blend(_mm256_and_si256(_mm256_srli_epi32(tl, 8), low),
                   _mm256_and_si256(_mm256_srli_epi32(tr, 8), low),
                   _mm256_and_si256(_mm256_srli_epi32(bl, 8), low),
                   _mm256_and_si256(_mm256_srli_epi32(br, 8), low), w00, w01, w10, w11p));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(rb, ag));
  }
  alignas(32) std::uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), taps);
  std::uint32_t all = ~0u;
  for (const std::uint32_t lane : lanes) all &= lane;
  if (i < n)
    all &= SampleInteriorScalar(src, s + float(i) * ds, t + float(i) * dt, ds, dt, n - i, out + i);
  return all;
}

#define LEVELORA_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,fma")))
// GCC 12's AVX-512 headers start some intrinsics from an undefined vector and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

LEVELORA_AVX512 inline __m512i Paired512(__m512i w) {
  return _mm512_or_si512(w, _mm512_slli_epi32(w, 16));
}

LEVELORA_AVX512 inline __m512i Weights512(__m512 f, __m512i whole) {
  const __m512i w = _mm512_cvtps_epi32(
      _mm512_mul_ps(_mm512_sub_ps(f, _mm512_cvtepi32_ps(whole)), _mm512_set1_ps(256.0f)));
  return _mm512_min_epi32(_mm512_max_epi32(w, _mm512_setzero_si512()), _mm512_set1_epi32(256));
}

LEVELORA_AVX512 inline __m512i Blend512(__m512i a, __m512i b, __m512i c, __m512i d, __m512i w00,
                                        __m512i w01, __m512i w10, __m512i w11) {
  const __m512i sum =
      _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, w00), _mm512_mullo_epi16(b, w01)),
                       _mm512_add_epi16(_mm512_mullo_epi16(c, w10), _mm512_mullo_epi16(d, w11)));
  return _mm512_add_epi16(sum, _mm512_set1_epi32(0x00800080));
}

LEVELORA_AVX512 inline int Lane(__m512i v, int lane) {
  alignas(64) int lanes[16];
  _mm512_store_si512(lanes, v);
  return lanes[lane];
}

// Each lane's tap from rows[offset], [offset + 1] or [offset + 2] as the lane's row lies 0, 1 or 2
// below the window's top.
LEVELORA_AVX512 inline __m512i Picked(const __m512i* rows, int offset, __mmask16 second,
                                      __mmask16 third, __m512i alphaOr) {
  const __m512i p = _mm512_mask_blend_epi32(second, rows[offset], rows[offset + 1]);
  return _mm512_or_si512(_mm512_mask_blend_epi32(third, p, rows[offset + 2]), alphaOr);
}

// Sixteen samples at a time, as Bilinear computes them. A turn by a modest angle reads sixteen
// neighbouring samples from a window of at most 32 columns and four rows: those rows are loaded
// whole and each tap is picked from them by lane, in place of a load per tap. Where the samples
// spread wider (steep angles, scaling down) the AVX2 sampler takes the group.
LEVELORA_AVX512 std::uint32_t SampleInteriorAvx512(const SourceView& src, float s, float t,
                                                   float ds, float dt, int n, std::uint32_t* out) {
  std::uint32_t spread = ~0u;  // the taps of the groups the AVX2 sampler takes
  __m512i taps = _mm512_set1_epi32(-1);
  const __m512 lane = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512 vds = _mm512_set1_ps(ds), vdt = _mm512_set1_ps(dt);
  const __m512 vs = _mm512_set1_ps(s), vt = _mm512_set1_ps(t);
  const __m512i zero = _mm512_setzero_si512(), full = _mm512_set1_epi32(256);
  const __m512i maxS = _mm512_set1_epi32(src.width - 2), maxT = _mm512_set1_epi32(src.height - 2);
  const __m512i low = _mm512_set1_epi32(0x00FF00FF), one = _mm512_set1_epi32(1);
  const __m512i alphaOr = _mm512_set1_epi32(int(src.alphaOr));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512 x = _mm512_add_ps(_mm512_set1_ps(float(i)), lane);
    const __m512 fs = _mm512_fmadd_ps(x, vds, vs), ft = _mm512_fmadd_ps(x, vdt, vt);
    const __m512i is = _mm512_min_epi32(_mm512_max_epi32(_mm512_cvttps_epi32(fs), zero), maxS);
    const __m512i it = _mm512_min_epi32(_mm512_max_epi32(_mm512_cvttps_epi32(ft), zero), maxT);
    // The coordinates run linearly along the lanes: the ends hold their extremes.
    const int s0 = Lane(is, 0), s15 = Lane(is, 15), t0 = Lane(it, 0), t15 = Lane(it, 15);
    const int left = std::min(s0, s15), top = std::min(t0, t15);
    if (std::abs(s15 - s0) > 30 || std::abs(t15 - t0) > 2 || left + 32 > src.width ||
        top + 3 >= src.height) {
      spread &= SampleInteriorAvx2(src, s + float(i) * ds, t + float(i) * dt, ds, dt, 16, out + i);
      continue;
    }
    const std::uint32_t* window = src.At(left, top);
    // The sixteen samples and their right neighbours, one row below the window.
    PrefetchBelow(window, src.stride, 4, std::abs(s15 - s0) + 2);
    const __m512i k = _mm512_sub_epi32(is, _mm512_set1_epi32(left)), k1 = _mm512_add_epi32(k, one);
    __m512i lefts[4], rights[4];
    for (int r = 0; r < 4; ++r) {
      const std::uint32_t* row = window + qsizetype(r) * src.stride;
      const __m512i a = _mm512_loadu_si512(row), b = _mm512_loadu_si512(row + 16);
      lefts[r] = _mm512_permutex2var_epi32(a, k, b);
      rights[r] = _mm512_permutex2var_epi32(a, k1, b);
    }
    const __m512i d = _mm512_sub_epi32(it, _mm512_set1_epi32(top));
    const __mmask16 second = _mm512_cmpeq_epi32_mask(d, one);
    const __mmask16 third = _mm512_cmpeq_epi32_mask(d, _mm512_set1_epi32(2));
    const __m512i tl = Picked(lefts, 0, second, third, alphaOr),
                  tr = Picked(rights, 0, second, third, alphaOr),
                  bl = Picked(lefts, 1, second, third, alphaOr),
                  br = Picked(rights, 1, second, third, alphaOr);
    taps = _mm512_and_si512(taps,
                            _mm512_and_si512(_mm512_and_si512(tl, tr), _mm512_and_si512(bl, br)));
    const __m512i wx = Weights512(fs, is), wy = Weights512(ft, it);
    const __m512i w11 =
        _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(wx, wy), _mm512_set1_epi32(128)), 8);
    const __m512i w01 = Paired512(_mm512_sub_epi32(wx, w11)),
                  w10 = Paired512(_mm512_sub_epi32(wy, w11));
    const __m512i w00 =
        Paired512(_mm512_add_epi32(_mm512_sub_epi32(_mm512_sub_epi32(full, wx), wy), w11));
    const __m512i w11p = Paired512(w11);
    const __m512i rb = _mm512_srli_epi16(
        Blend512(_mm512_and_si512(tl, low), _mm512_and_si512(tr, low), _mm512_and_si512(bl, low),
                 _mm512_and_si512(br, low), w00, w01, w10, w11p),
        8);
    const __m512i ag = _mm512_andnot_si512(
        low, Blend512(_mm512_and_si512(_mm512_srli_epi32(tl, 8), low),
                      _mm512_and_si512(_mm512_srli_epi32(tr, 8), low),
                      _mm512_and_si512(_mm512_srli_epi32(bl, 8), low),
                      _mm512_and_si512(_mm512_srli_epi32(br, 8), low), w00, w01, w10, w11p));
    _mm512_storeu_si512(out + i, _mm512_or_si512(rb, ag));
  }
  if (i < n)
    spread &= SampleInteriorAvx2(src, s + float(i) * ds, t + float(i) * dt, ds, dt, n - i, out + i);
  return spread & std::uint32_t(_mm512_reduce_and_epi32(taps));
}

#pragma GCC diagnostic pop

using InteriorSampler = std::uint32_t (*)(const SourceView&, float, float, float, float, int,
                                          std::uint32_t*);

InteriorSampler ChooseInteriorSampler(const SourcePixels& pixels) {
  // Gathers index with 32 bits; a converted window is always small enough.
  const SourceView whole = pixels.Whole();
  const bool indexable = !pixels.InPlace() || double(whole.stride) * whole.height < 2147483647.0;
  if (!indexable) return SampleInteriorScalar;
  switch (ActiveKernels()) {
    case KernelSet::Avx512:
      return SampleInteriorAvx512;
    case KernelSet::Avx2:
      return SampleInteriorAvx2;
    default:
      return SampleInteriorScalar;
  }
}

// A sample anywhere: pixels outside the source count as transparent. The source pixels read are
// ANDed into taps.
std::uint32_t SampleAnywhere(const SourceView& src, double s, double t, std::uint32_t& taps) {
  const double fs = std::floor(s), ft = std::floor(t);
  const int is = int(fs), it = int(ft);
  auto at = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0;
    const std::uint32_t pixel = *src.At(x, y) | src.alphaOr;
    taps &= pixel;
    return pixel;
  };
  return Bilinear(at(is, it), at(is + 1, it), at(is, it + 1), at(is + 1, it + 1),
                  Weight(float(s - fs)), Weight(float(t - ft)));
}

struct Span {
  int first, last;  // columns [first, last)
  bool Empty() const { return first >= last; }
  Span Within(Span other) const {
    return {std::max(first, other.first), std::min(last, other.last)};
  }
};

// The columns x in [0, n) where a + x·slope lies strictly between lo and hi, widened outwards by
// `widen` columns (negative: narrowed), so rounding can only err to the safe side.
Span Where(double a, double slope, double lo, double hi, int n, int widen) {
  if (std::abs(slope) < 1e-12) return (a > lo && a < hi) ? Span{0, n} : Span{0, 0};
  double x1 = (lo - a) / slope, x2 = (hi - a) / slope;
  if (x1 > x2) std::swap(x1, x2);
  const double first = std::clamp(std::floor(x1) + 1 - widen, 0.0, double(n));
  const double last = std::clamp(std::ceil(x2) + widen, 0.0, double(n));
  return {int(first), int(last)};
}

// Writes finished pixels onto the target over what lies under the picture.
class TargetRows {
 public:
  TargetRows(QImage& target, const Underlay& underlay)
      : FBits(reinterpret_cast<std::uint32_t*>(target.bits())),
        FStride(target.bytesPerLine() / 4),
        FWidth(target.width()),
        FUnderlay(underlay) {
    if (!underlay.uniform) return;
    const std::uint32_t under = qPremultiply(*underlay.uniform);
    for (std::uint32_t a = 0; a < 256; ++a) FUnderTerm[a] = Pixels::Scale(under, 255 - a);
  }

  std::uint32_t* Row(int y) const { return FBits + y * FStride; }

  // Columns [first, last) that the picture does not reach.
  void Uncovered(std::uint32_t* row, int first, int last) const {
    if (!FUnderlay.uniform || FUnderlay.inMemory) return;
    std::fill(row + first, row + last, *FUnderlay.uniform);
  }
  void Uncovered(std::uint32_t* row, Span covered) const {
    Uncovered(row, 0, std::max(0, covered.first));
    Uncovered(row, std::max(0, std::min(FWidth, covered.last)), FWidth);
  }

  // Whether samples may be written into the target row and finished there: over a uniform
  // underlay no target pixel needs reading.
  bool FinishesInPlace() const { return FUnderlay.uniform.has_value(); }

  // Premultiplied samples sampled into row[0..n) become their final straight pixels over the
  // uniform underlay. Opaque runs, the bulk of a picture, are left as they are.
  void FinishInPlace(std::uint32_t* row, int n) const {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint32_t opaque = 0xFF000000u;
      for (int k = 0; k < 8; ++k) opaque &= row[i + k];
      if (opaque != 0xFF000000u)
        for (int k = 0; k < 8; ++k) row[i + k] = OverUniform(row[i + k]);
    }
    for (; i < n; ++i) row[i] = OverUniform(row[i]);
  }

  // n premultiplied samples over row[0..n).
  void Composite(std::uint32_t* row, const std::uint32_t* samples, int n) const {
    if (FinishesInPlace()) {
      std::copy(samples, samples + n, row);
      FinishInPlace(row, n);
      return;
    }
    for (int i = 0; i < n; ++i) {
      const std::uint32_t s = samples[i], a = Pixels::Alpha(s);
      if (a == 255)
        row[i] = s;
      else if (a != 0)
        row[i] = Pixels::ToStraight(Pixels::OverPremultiplied(s, qPremultiply(row[i])));
    }
  }

  // One straight source pixel over row[i].
  void CompositeStraight(std::uint32_t* row, int i, std::uint32_t s) const {
    row[i] = Pixels::OverStraight(s, FUnderlay.uniform ? *FUnderlay.uniform : row[i]);
  }

 private:
  std::uint32_t OverUniform(std::uint32_t s) const {
    const std::uint32_t a = Pixels::Alpha(s);
    if (a == 255) return s;
    return a == 0 ? *FUnderlay.uniform : Pixels::ToStraight(s + FUnderTerm[a]);
  }

  std::uint32_t* FBits;
  qsizetype FStride;
  int FWidth;
  Underlay FUnderlay;
  // Premultiplied underlay times (1 − α) for each sample alpha α.
  std::array<std::uint32_t, 256> FUnderTerm{};
};

// The columns a converted source is drawn in at a time: a band's rows by this many columns read a
// window of the source small enough for the caches.
constexpr int kChunk = 512;

void DrawGrid(const TargetRows& rows, const SourcePixels& pixels, const GridMap& g, int width,
              int height, TWorkProgress* progress) {
  const SourceView whole = pixels.Whole();
  // Columns where a + x·slope (slope −1, 0 or 1) falls inside [0, limit).
  auto inside = [width](int a, int slope, int limit) -> Span {
    if (slope == 0) return a >= 0 && a < limit ? Span{0, width} : Span{0, 0};
    Span span = slope > 0 ? Span{-a, limit - a} : Span{a - limit + 1, a + 1};
    return span.Within({0, width});
  };
  auto spanOf = [&](int y) {
    return inside(g.s0 + y * g.dsdy, g.dsdx, whole.width)
        .Within(inside(g.t0 + y * g.dtdy, g.dtdx, whole.height));
  };
  const int block = pixels.InPlace() ? std::max(width, 1) : kChunk;
  ParallelRows(height, [&](int begin, int end) {
    SourceWindow window(pixels);
    for (int y = begin; y < end; ++y) {
      const Span span = spanOf(y);
      if (span.Empty())
        rows.Uncovered(rows.Row(y), 0, width);
      else
        rows.Uncovered(rows.Row(y), span);
    }
    for (int x0 = 0; x0 < width; x0 += block) {
      const int x1 = std::min(width, x0 + block);
      // The source pixels the block's corners come from bound those of the whole block.
      QRect area;
      for (const int x : {x0, x1 - 1})
        for (const int y : {begin, end - 1})
          area |= QRect(g.s0 + x * g.dsdx + y * g.dsdy, g.t0 + x * g.dtdx + y * g.dtdy, 1, 1);
      const SourceView& src = window.Covering(area);
      const qsizetype step = g.dtdx * src.stride + g.dsdx;
      for (int y = begin; y < end; ++y) {
        const Span span = spanOf(y).Within({x0, x1});
        if (span.Empty()) continue;
        std::uint32_t* row = rows.Row(y);
        const std::uint32_t* p = src.At(g.s0 + y * g.dsdy + span.first * g.dsdx,
                                        g.t0 + y * g.dtdy + span.first * g.dtdx);
        for (int x = span.first; x < span.last; ++x, p += step)
          rows.CompositeStraight(row, x, *p | src.alphaOr);
      }
    }
    if (progress) progress->Advance(end - begin);
  });
}

// How one target row meets the picture: the columns whose samples touch it and, within those,
// the interior ones whose four pixels all lie inside it.
struct RowPlan {
  double s, t;  // (3) of the row's pixel 0
  Span touched, inner;

  // The row is drawn in pieces: piece k holds the interior columns from inner.first + k·kChunk,
  // the first piece also the edge before them and the last one the edge after them.
  int Pieces() const {
    return touched.Empty() ? 0 : std::max(1, (inner.last - inner.first + kChunk - 1) / kChunk);
  }
  Span Piece(int k) const {
    return {k == 0 ? touched.first : inner.first + k * kChunk,
            k == Pieces() - 1 ? touched.last : inner.first + (k + 1) * kChunk};
  }
};

RowPlan PlanRow(const InverseMap& m, const SourceView& src, int width, int y) {
  RowPlan plan;
  plan.s = m.s0 + y * m.dsdy;
  plan.t = m.t0 + y * m.dtdy;
  plan.touched = Where(plan.s, m.dsdx, -1, src.width, width, 1)
                     .Within(Where(plan.t, m.dtdx, -1, src.height, width, 1));
  plan.inner = Where(plan.s, m.dsdx, 0, src.width - 1, width, -1)
                   .Within(Where(plan.t, m.dtdx, 0, src.height - 1, width, -1))
                   .Within(plan.touched);
  if (plan.inner.Empty()) plan.inner = {plan.touched.last, plan.touched.last};
  return plan;
}

// The source pixels that piece k of the rows can read, with room for what the vector sampler
// loads past its samples (32 columns and four rows from the group's first pixel).
QRect WindowFor(const std::vector<RowPlan>& plans, int k, const InverseMap& m) {
  double s0 = HUGE_VAL, s1 = -HUGE_VAL, t0 = HUGE_VAL, t1 = -HUGE_VAL;
  for (const RowPlan& plan : plans) {
    if (k >= plan.Pieces()) continue;
    const Span piece = plan.Piece(k);
    for (const int x : {piece.first, piece.last - 1}) {
      const double s = plan.s + x * m.dsdx, t = plan.t + x * m.dtdx;
      s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
  }
  auto whole = [](double v) { return int(std::clamp(std::floor(v), -1e9, 1e9)); };
  return QRect(QPoint(whole(s0) - 1, whole(t0) - 1), QPoint(whole(s1) + 34, whole(t1) + 5));
}

void DrawBilinear(const TargetRows& rows, const SourcePixels& pixels, const InverseMap& m,
                  int width, int height, TWorkProgress* progress) {
  const InteriorSampler interior = ChooseInteriorSampler(pixels);
  // Where straight pixels read in place meet a translucent one, the same samples come again from
  // premultiplied windows.
  const SourcePixels converted = SourcePixels::Converted(pixels.Image());
  const InteriorSampler convertedInterior = ChooseInteriorSampler(converted);
  const SourceView whole = pixels.Whole();
  ParallelRows(height, [&](int begin, int end) {
    SourceWindow window(pixels);
    std::optional<SourceWindow> fallback;
    std::uint32_t samples[kChunk];
    std::vector<RowPlan> plans;
    int pieces = 0;
    for (int y = begin; y < end; ++y) {
      plans.push_back(PlanRow(m, whole, width, y));
      const RowPlan& plan = plans.back();
      if (plan.touched.Empty())
        rows.Uncovered(rows.Row(y), 0, width);
      else
        rows.Uncovered(rows.Row(y), plan.touched);
      pieces = std::max(pieces, plan.Pieces());
    }
    for (int k = 0; k < pieces; ++k) {
      const SourceView& src = window.Covering(WindowFor(plans, k, m));
      const SourceView* premultiplied = nullptr;  // piece k's converted window, once needed
      auto again = [&]() -> const SourceView& {
        if (!premultiplied) {
          if (!fallback) fallback.emplace(converted);
          premultiplied = &fallback->Covering(WindowFor(plans, k, m));
        }
        return *premultiplied;
      };
      auto redo = [&](std::uint32_t taps) { return pixels.Straight() && !AllOpaque(taps); };
      for (int y = begin; y < end; ++y) {
        const RowPlan& plan = plans[std::size_t(y - begin)];
        if (k >= plan.Pieces()) continue;
        std::uint32_t* row = rows.Row(y);
        const Span piece = plan.Piece(k);
        auto edge = [&](int first, int last) {
          for (int x = first; x < last; x += kChunk) {
            const int n = std::min(kChunk, last - x);
            auto sample = [&](const SourceView& from) {
              std::uint32_t taps = ~0u;
              for (int i = 0; i < n; ++i)
                samples[i] = SampleAnywhere(from, plan.s + (x + i) * m.dsdx,
                                            plan.t + (x + i) * m.dtdx, taps);
              return taps;
            };
            if (redo(sample(src))) sample(again());
            rows.Composite(row + x, samples, n);
          }
        };
        const Span inside = piece.Within(plan.inner);
        // Without an interior the whole piece is edge.
        edge(piece.first, inside.Empty() ? piece.last : inside.first);
        if (!inside.Empty()) {
          const int x = inside.first, n = inside.last - inside.first;
          const float s0 = float(plan.s + x * m.dsdx), t0 = float(plan.t + x * m.dtdx);
          std::uint32_t* out = rows.FinishesInPlace() ? row + x : samples;
          std::uint32_t taps = interior(src, s0, t0, float(m.dsdx), float(m.dtdx), n, out);
          if (redo(taps))
            taps = convertedInterior(again(), s0, t0, float(m.dsdx), float(m.dtdx), n, out);
          // Interior samples of opaque pixels are opaque and final as they are.
          if (!rows.FinishesInPlace())
            rows.Composite(row + x, samples, n);
          else if (!AllOpaque(taps))
            rows.FinishInPlace(out, n);
        }
        if (!inside.Empty()) edge(inside.last, piece.last);
      }
    }
    if (progress) progress->Advance(end - begin);
  });
}

}  // namespace

void DrawAffine(QImage& target, const QImage& source, const QPointF (&points)[3],
                const Underlay& underlay, TWorkProgress* progress) {
  const TargetRows rows(target, underlay);
  const int width = target.width(), height = target.height();
  const std::optional<InverseMap> map =
      source.isNull() ? std::nullopt : Invert(points, source.width(), source.height());
  if (!map) {
    ParallelRows(height, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) rows.Uncovered(rows.Row(y), 0, width);
    });
    return;
  }
  if (const std::optional<GridMap> grid = OnGrid(*map, width, height)) {
    if (progress) progress->SetTotal(height);
    DrawGrid(rows, SourcePixels::Straight(source), *grid, width, height, progress);
    return;
  }
  const SourcePixels pixels = SourcePixels::Premultiplied(source);
  if (progress) progress->SetTotal(height);
  DrawBilinear(rows, pixels, *map, width, height, progress);
}

}  // namespace imaging
