#pragma once

#include <QImage>
#include <array>
#include <cstdint>

namespace imaging {

// Reads rows of an image of any format as 32-bit pixels of one target format (ARGB32 or
// ARGB32_Premultiplied), converted exactly as Qt converts; rows already in the target format are
// returned in place. One converter per thread.
class RowConverter {
 public:
  RowConverter(const QImage& source, QImage::Format target);
  // Row y from pixel x on; valid until the next call.
  const std::uint32_t* Row(int y, int x);
  // Pixels [x, x + n) of row y into out, converting only those: the common formats by table or
  // by formula, the others through Qt one span at a time.
  void Span(int y, int x, int n, std::uint32_t* out);

 private:
  enum class TSpanRule { srCopy, srLookup, srRgb888, srOpaque, srPremultiply, srQt };
  static TSpanRule RuleFor(QImage::Format source, QImage::Format target);

  const QImage& FSource;
  QImage::Format FTarget;
  bool FDirect;
  TSpanRule FRule;
  // For 8-bit sources: each byte value's pixel, as Qt converts it.
  std::array<std::uint32_t, 256> FLookup{};
  QImage FConverted;
};

// Converts the area of the source into target, an image of the area's size in ARGB32 or
// ARGB32_Premultiplied, on every core.
void ConvertArea(const QImage& source, const QRect& area, QImage& target);

}  // namespace imaging
