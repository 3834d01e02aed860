/*
 * Converts rows or spans of a source image into 32-bit pixels of a target format. The constructor
 * chooses a rule once per source and target pair, and for 8-bit sources it has Qt convert all 256
 * byte values into a table. Span handles the common formats by table or formula and otherwise goes
 * through Qt. Row converts a whole row into FConverted, which is per-object state, so ConvertArea
 * builds one converter per parallel range.
 */
#include "RowConverter.h"

#include <cstring>

#include "ParallelRows.h"

namespace imaging {

// RGB888 and RGB32 pixels are opaque, and opaque pixels are the same straight or premultiplied, so
// those rules ignore the target.
RowConverter::TSpanRule RowConverter::RuleFor(QImage::Format source, QImage::Format target) {
  if (source == target) return TSpanRule::srCopy;
  switch (source) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
      return TSpanRule::srLookup;
    case QImage::Format_RGB888:
      return TSpanRule::srRgb888;
    case QImage::Format_RGB32:
      return TSpanRule::srOpaque;
    case QImage::Format_ARGB32:
      return target == QImage::Format_ARGB32_Premultiplied ? TSpanRule::srPremultiply
                                                           : TSpanRule::srQt;
    default:
      return TSpanRule::srQt;
  }
}

RowConverter::RowConverter(const QImage& source, QImage::Format target)
    : FSource(source),
      FTarget(target),
      FDirect(source.format() == target),
      FRule(RuleFor(source.format(), target)) {
  if (FRule != TSpanRule::srLookup) return;
  // Qt's own conversion of every byte value, so the table cannot differ from it.
  QImage values(256, 1, source.format());
  // A 256-wide row holds byte values 0..255, one per pixel.
  for (int i = 0; i < 256; ++i) values.scanLine(0)[i] = uchar(i);
  // For Indexed8 the source's palette decides each index's colour.
  if (!source.colorTable().isEmpty()) values.setColorTable(source.colorTable());
  const QImage converted = values.convertToFormat(target);
  // This copies 1024 bytes, one 32-bit target pixel per byte value.
  std::memcpy(FLookup.data(), converted.constScanLine(0), sizeof FLookup);
}

const std::uint32_t* RowConverter::Row(int y, int x) {
  // The source is already in the target format, so the pointer goes into its own pixels.
  if (FDirect) return reinterpret_cast<const std::uint32_t*>(FSource.constScanLine(y)) + x;
  // A one-row view of the source (a bit-packed row cannot start mid-byte, so the whole row).
  QImage row(FSource.constScanLine(y), FSource.width(), 1, FSource.bytesPerLine(),
             FSource.format());
  if (!FSource.colorTable().isEmpty()) row.setColorTable(FSource.colorTable());
  // FConverted keeps the converted row alive, which is why the pointer lasts only until the next
  // call.
  FConverted = row.convertToFormat(FTarget);
  return reinterpret_cast<const std::uint32_t*>(FConverted.constScanLine(0)) + x;
}

void RowConverter::Span(int y, int x, int n, std::uint32_t* out) {
  const uchar* line = FSource.constScanLine(y);
  // pixels is read only by the rules for 32-bit sources.
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(line) + x;
  switch (FRule) {
    case TSpanRule::srCopy:
      std::memcpy(out, pixels, std::size_t(n) * 4);
      return;
    case TSpanRule::srLookup:
      for (int i = 0; i < n; ++i) out[i] = FLookup[line[x + i]];
      return;
    case TSpanRule::srRgb888:
      for (int i = 0; i < n; ++i) {
        const uchar* p = line + 3 * qsizetype(x + i);
        // Bytes 0x12, 0x34, 0x56 become 0xFF123456.
        out[i] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
      }
      return;
    case TSpanRule::srOpaque:
      for (int i = 0; i < n; ++i) out[i] = pixels[i] | 0xFF000000u;
      return;
    case TSpanRule::srPremultiply:
      for (int i = 0; i < n; ++i) out[i] = qPremultiply(pixels[i]);
      return;
    case TSpanRule::srQt:
      break;
  }
  const int depth = FSource.depth();
  // At 1 bit per pixel, x = 3 starts mid-byte, so the whole row is converted and n pixels are
  // copied from x.
  if (depth < 8) {
    std::memcpy(out, Row(y, x), std::size_t(n) * 4);
    return;
  }
  // The span starts at byte x * depth / 8: for RGB888, x = 10 gives byte 30.
  QImage span(line + qsizetype(x) * depth / 8, n, 1, FSource.bytesPerLine(), FSource.format());
  if (!FSource.colorTable().isEmpty()) span.setColorTable(FSource.colorTable());
  const QImage converted = span.convertToFormat(FTarget);
  std::memcpy(out, converted.constScanLine(0), std::size_t(n) * 4);
}

void ConvertArea(const QImage& source, const QRect& area, QImage& target) {
  uchar* const bits = target.bits();
  const qsizetype bytesPerLine = target.bytesPerLine();
  // y counts target rows, and source row area.top() + y goes to target row y.
  ParallelRows(area.height(), [&](int begin, int end) {
    RowConverter rows(source, target.format());
    for (int y = begin; y < end; ++y)
      rows.Span(area.top() + y, area.left(), area.width(),
                reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine));
  });
}

}  // namespace imaging
