/*
 * Checks that RowConverter::Span, which reads a run of pixels from one row starting at any column,
 * gives exactly the 32-bit words that Qt's own convertToFormat produces for that stretch. Nine
 * source images in different formats are crossed with two targets, straight and premultiplied
 * ARGB32. Each of the eighteen pairs compares every row, reading from four start columns up to the
 * right edge.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "RowConverter.h"
#include "TestImages.h"

namespace imaging {
namespace {

struct SpanCase {
  const char* name;
  QImage image;
};

// Every format the span reader treats its own way, and some it leaves to Qt.
const SpanCase& SpanCases(int index) {
  // Built once, on the first call, by a lambda. In the straight image only row 2 is given alpha,
  // rising by 7 per column (0 at column 0, 252 at column 36). The palette, grey, one-bit and other
  // cases are converted from that image.
  static const std::array<SpanCase, 9> cases = [] {
    QImage straight = test::Marked(37, 5);
    for (int x = 0; x < straight.width(); ++x)
      straight.setPixel(x, 2, (straight.pixel(x, 2) & 0x00FFFFFFu) | uint(x * 7) << 24);
    QImage palette = straight.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> colours = palette.colorTable();
    // Masks the alpha byte of the first table colour with 0x40, so palette index 0 carries at most
    // that much alpha.
    colours[0] &= 0x40FFFFFFu;
    colours.resize(colours.size() - 1);  // an index past the table's end
    palette.setColorTable(colours);
    // Alpha8 holds only alpha. Each byte is x * 7 + y, and the uchar cast wraps: column 36 of row
    // 4 gives 256, which is stored as 0.
    QImage alpha(37, 5, QImage::Format_Alpha8);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 37; ++x) alpha.scanLine(y)[x] = uchar(x * 7 + y);
    return std::array<SpanCase, 9>{{
        {"ARGB32", straight},
        {"RGB32", straight.convertToFormat(QImage::Format_RGB32)},
        {"premultiplied", straight.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"RGB888", straight.convertToFormat(QImage::Format_RGB888)},
        {"grey", straight.convertToFormat(QImage::Format_Grayscale8)},
        {"palette", palette},
        {"alpha", alpha},
        {"16-bit grey", straight.convertToFormat(QImage::Format_Grayscale16)},
        {"one bit", straight.convertToFormat(QImage::Format_MonoLSB)},
    }};
  }();
  // std::array's operator[] does no bounds check. The instantiation only passes indices 0 to 8.
  return cases[std::size_t(index)];
}

// The parameter is an index into SpanCases and the target format.
class SpanConversion : public testing::TestWithParam<std::tuple<int, QImage::Format>> {};

TEST_P(SpanConversion, GivesQtsPixelsFromAnyColumn) {
  const auto [index, target] = GetParam();
  const SpanCase& c = SpanCases(index);
  // Qt's whole-image conversion is the expected result. Its scan lines are read as packed 32-bit
  // words, which both target formats are.
  const QImage expected = c.image.convertToFormat(target);
  RowConverter rows(c.image, target);
  for (int y = 0; y < c.image.height(); ++y)
    for (const int x : {0, 3, 9, 36}) {
      const int n = c.image.width() - x;
      std::vector<std::uint32_t> span(static_cast<std::size_t>(n));
      rows.Span(y, x, n, span.data());
      const auto* want = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y)) + x;
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(span[std::size_t(i)], want[i])
            << c.name << " as format " << target << ", row " << y << ", column " << x + i;
    }
}

// testing::Range(0, 9) is half open, so it gives indices 0 to 8, matching the nine cases.
INSTANTIATE_TEST_SUITE_P(
    FormatsAndTargets, SpanConversion,
    testing::Combine(testing::Range(0, 9), testing::Values(QImage::Format_ARGB32,
                                                           QImage::Format_ARGB32_Premultiplied)));

}  // namespace
}  // namespace imaging
