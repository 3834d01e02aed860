/*
 * Checks drawing one TGPBitmap onto a canvas through three target points, which are where the
 * source's top-left, top-right and bottom-left corners land, as the mirror and shifted cases show.
 * Quarter turns, mirrors and shifts must copy pixels exactly; free angles are checked against a
 * bilinear reference in premultiplied channels, against a constant picture, and against converted
 * copies of each source, with both the vector and the portable sampler chosen through
 * UsingSampler. Other tests cover uncovered corners, edge fringes, the canvas sizes and centring
 * that TurnedCanvas gives, and how FillRectangle and DrawImagePoints blend over pixels already on
 * the canvas.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "Kernels.h"
#include "TGPBitmap.h"
#include "TestImages.h"
#include "TurnedCanvas.h"

namespace imaging {
namespace {

using test::DrawOnCanvas;

// Mappings onto the pixel grid, each with where target pixel (x, y) comes from.
struct GridCase {
  const char* name;
  // Builds the canvas size and three corner points for a w x h source.
  std::function<TTurn(int w, int h)> turn;
  // Inverse of the mapping: the source pixel that should arrive at target (x, y), which may fall
  // outside the source when the canvas is larger.
  std::function<QPoint(int x, int y, int w, int h)> from;
};

// For 90° with w = 7 and h = 3, target (0, 0) comes from source (0, 2), the bottom-left pixel, so
// the turn is clockwise; -90° and 270° share one inverse.
const GridCase kGridCases[] = {
    {"0°", [](int w, int h) { return TurnedCanvas(QSize(w, h), 0); },
     [](int x, int y, int, int) { return QPoint(x, y); }},
    {"90°", [](int w, int h) { return TurnedCanvas(QSize(w, h), 90); },
     [](int x, int y, int, int h) { return QPoint(y, h - 1 - x); }},
    {"180°", [](int w, int h) { return TurnedCanvas(QSize(w, h), 180); },
     [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); }},
    {"-90°", [](int w, int h) { return TurnedCanvas(QSize(w, h), -90); },
     [](int x, int y, int w, int) { return QPoint(w - 1 - y, x); }},
    {"270°", [](int w, int h) { return TurnedCanvas(QSize(w, h), 270); },
     [](int x, int y, int w, int) { return QPoint(w - 1 - y, x); }},
    {"mirror",
     [](int w, int h) {
       // Source top-left goes to (w, 0) and top-right to (0, 0): a left-to-right mirror.
       return TTurn{QSize(w, h), {QPointF(w, 0), QPointF(0, 0), QPointF(w, h)}};
     },
     [](int x, int y, int w, int) { return QPoint(w - 1 - x, y); }},
    {"flip",
     [](int w, int h) {
       // Top-left goes to (0, h) and bottom-left to (0, 0): an upside-down flip.
       return TTurn{QSize(w, h), {QPointF(0, h), QPointF(w, h), QPointF(0, 0)}};
     },
     [](int x, int y, int, int h) { return QPoint(x, h - 1 - y); }},
    {"moved by (2, 1)",
     [](int w, int h) {
       // The canvas is 3 wider and 2 taller than the source, leaving background on all four sides:
       // two columns left, one right, one row above, one below.
       return TTurn{QSize(w + 3, h + 2), {QPointF(2, 1), QPointF(w + 2, 1), QPointF(2, h + 1)}};
     },
     [](int x, int y, int, int) { return QPoint(x - 2, y - 1); }},
};

struct GridSource {
  const char* name;
  QImage image;
  // Canvas colour as 0xAARRGGBB, expected wherever the source does not reach.
  std::uint32_t background;
};

// Built once on the first call; index 0 to 2 matches testing::Range(0, 3) in the instantiation
// below.
const GridSource& GridSources(int index) {
  const int w = 7, h = 3;
  static const GridSource sources[] = {
      {"opaque over opaque white", test::Marked(w, h), 0xFFFFFFFFu},
      {"half transparent over transparent", test::Marked(w, h, 100), 0x00FFFFFFu},
      {"RGB32 over grey", test::Marked(w, h).convertToFormat(QImage::Format_RGB32), 0xFF808080u}};
  return sources[index];
}

// Names a row by its index; the failure message names its cases.
struct RowName {
  // Gives each row a name of letters and digits only, as gtest's test names require; the
  // descriptive case names reach failure messages through SCOPED_TRACE and the streamed text
  // instead.
  template <class TParam>
  std::string operator()(const testing::TestParamInfo<TParam>& info) const {
    return "row" + std::to_string(info.index);
  }
};

// The parameter is (index into GridSources, index into kGridCases).
class GridMapping : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(GridMapping, CopiesPixelsExactly) {
  const GridSource& s = GridSources(std::get<0>(GetParam()));
  const GridCase& c = kGridCases[std::get<1>(GetParam())];
  SCOPED_TRACE(std::string(s.name) + ", " + c.name);
  const int w = s.image.width(), h = s.image.height();
  const TGPBitmap source(s.image);
  // Expected pixels are read from a straight ARGB32 copy, so the RGB32 source is compared in the
  // same form the canvas returns.
  const QImage straight = s.image.convertToFormat(QImage::Format_ARGB32);
  const TTurn turn = c.turn(w, h);
  auto target = DrawOnCanvas(source, turn.canvas, turn.points, s.background);
  ASSERT_EQ(target->Image().size(), turn.canvas);
  for (int y = 0; y < turn.canvas.height(); ++y)
    for (int x = 0; x < turn.canvas.width(); ++x) {
      const QPoint from = c.from(x, y, w, h);
      // Target pixels whose source lies off the picture must hold the background exactly; every
      // other pixel must equal its source pixel, with no blending on the grid.
      const QRgb expected = QRect(0, 0, w, h).contains(from) ? straight.pixel(from) : s.background;
      // ASSERT stops at the first wrong pixel, so one bad mapping reports once rather than for
      // every pixel.
      ASSERT_EQ(target->Image().pixel(x, y), expected) << " at " << x << "," << y;
    }
}

// 3 sources x 8 mappings gives 24 rows.
INSTANTIATE_TEST_SUITE_P(SourcesAndMappings, GridMapping,
                         testing::Combine(testing::Range(0, 3),
                                          testing::Range(0, int(std::size(kGridCases)))),
                         RowName());

struct FormatCase {
  const char* name;
  QImage::Format format;
};

class FourQuarterTurns : public testing::TestWithParam<FormatCase> {};

// Four 90° turns together must reproduce the source exactly; the black background never shows
// because a quarter turn covers its whole canvas.
TEST_P(FourQuarterTurns, GiveBackTheOriginal) {
  const QImage original = test::PhotoLike(13, 6, GetParam().format);
  auto image = std::make_unique<TGPBitmap>(original);
  image->SetResolution(300, 300);
  // TurnedPicture reads the current bitmap before the assignment replaces it.
  for (int i = 0; i < 4; ++i) image = TurnedPicture(*image, 90, 0xFF000000u);
  EXPECT_EQ(image->Image(), original.convertToFormat(QImage::Format_ARGB32)) << GetParam().name;
  // Set to 300 before the first turn; it must come through all four turns.
  EXPECT_NEAR(image->HorizontalResolution(), 300, 0.01) << "each turn keeps the resolution";
}

// Eight source formats, from 1-byte grey to 64-bit RGBA; each must come back equal to its own
// ARGB32 conversion.
INSTANTIATE_TEST_SUITE_P(EverySourceFormat, FourQuarterTurns,
                         testing::Values(FormatCase{"ARGB32", QImage::Format_ARGB32},
                                         FormatCase{"RGB32", QImage::Format_RGB32},
                                         FormatCase{"ARGB32 premultiplied",
                                                    QImage::Format_ARGB32_Premultiplied},
                                         FormatCase{"RGB888", QImage::Format_RGB888},
                                         FormatCase{"indexed", QImage::Format_Indexed8},
                                         FormatCase{"grey", QImage::Format_Grayscale8},
                                         FormatCase{"16-bit grey", QImage::Format_Grayscale16},
                                         FormatCase{"64-bit RGBA", QImage::Format_RGBA64}),
                         RowName());

// Whether all four pixels the sample of target pixel (x, y) reads lie inside the source.
bool SamplesInside(const TTurn& turn, QSize source, int x, int y) {
  const QPointF* p = turn.points;
  const double e1x = (p[1].x() - p[0].x()) / source.width(),
               e1y = (p[1].y() - p[0].y()) / source.width();
  const double e2x = (p[2].x() - p[0].x()) / source.height(),
               e2y = (p[2].y() - p[0].y()) / source.height();
  // det is zero only for degenerate points, which no mapping used here produces.
  const double det = e1x * e2y - e2x * e1y, dx = x + 0.5 - p[0].x(), dy = y + 0.5 - p[0].y();
  const double s = (e2y * dx - e2x * dy) / det - 0.5, t = (-e1y * dx + e1x * dy) / det - 0.5;
  return s >= 0 && t >= 0 && s <= source.width() - 1 && t <= source.height() - 1;
}

// The kernel's vector sampler where the machine has one, and the portable one every machine has.
enum class Sampler { fastest, portable };

// Runs the drawing with the sampler of the row for as long as it lives.
class UsingSampler {
 public:
  // Forces the portable kernels for Sampler::portable and lifts the force for Sampler::fastest.
  explicit UsingSampler(Sampler s) { ForcePortableKernels(s == Sampler::portable); }
  // Always lifts the force on destruction, so later tests run on the fastest sampler whatever this
  // one chose.
  ~UsingSampler() { ForcePortableKernels(false); }
  // Not copyable, so the reset happens exactly once for each object.
  UsingSampler(const UsingSampler&) = delete;
  UsingSampler& operator=(const UsingSampler&) = delete;
};

// The parameter is (turn angle in degrees, sampler).
class ConstantImage : public testing::TestWithParam<std::tuple<double, Sampler>> {};

TEST_P(ConstantImage, StaysConstantInside) {
  const auto [angle, sampler] = GetParam();
  UsingSampler samplerInUse(sampler);
  QImage constant(64, 48, QImage::Format_ARGB32);
  constant.fill(qRgb(200, 120, 40));
  const TGPBitmap source(constant);
  const TTurn turn = TurnedCanvas(QSize(64, 48), angle);
  auto target = DrawOnCanvas(source, turn.canvas, turn.points, 0x00FFFFFFu);
  int inside = 0;
  for (int y = 0; y < turn.canvas.height(); ++y)
    for (int x = 0; x < turn.canvas.width(); ++x)
      if (SamplesInside(turn, constant.size(), x, y)) {
        ++inside;
        // A sample made only of identical pixels must give that colour exactly, with no rounding
        // drift.
        ASSERT_EQ(target->Image().pixel(x, y), qRgb(200, 120, 40)) << " at " << x << "," << y;
      }
  // More than 80% of the 3072 source pixels' worth of canvas, that is more than 2457 checked
  // pixels, so the test cannot pass by checking almost nothing.
  EXPECT_GT(inside, 64 * 48 * 8 / 10);
}

// 3 angles x 2 samplers gives 6 rows.
INSTANTIATE_TEST_SUITE_P(Angles, ConstantImage,
                         testing::Combine(testing::Values(17.0, -5.710593137499643, 133.0),
                                          testing::Values(Sampler::fastest, Sampler::portable)),
                         RowName());

struct ReferenceSource {
  const char* name;
  QImage image;
};

const ReferenceSource& ReferenceSources(int index) {
  // Built once on the first call, from a lambda so the derived pictures can be made from the same
  // photo.
  static const std::array<ReferenceSource, 4> sources = [] {
    const QImage opaque = test::PhotoLike(101, 67);
    QImage partly = opaque;
    for (int y = 0; y < partly.height(); ++y)
      for (int x = 0; x < partly.width(); ++x)
        if ((x / 9 + y / 7) % 3 == 0)
          partly.setPixel(x, y,
                          (partly.pixel(x, y) & 0x00FFFFFFu) | (uint((x * 5 + y) % 256) << 24));
    return std::array<ReferenceSource, 4>{
        {{"opaque", opaque},
         {"partly transparent", partly},
         {"RGB32", opaque.convertToFormat(QImage::Format_RGB32)},
         {"RGB888", opaque.convertToFormat(QImage::Format_RGB888)}}};
  }();
  return sources[index];
}

// The parameter is (index into ReferenceSources, angle, background as 0xAARRGGBB, sampler).
class BilinearReference
    : public testing::TestWithParam<std::tuple<int, double, std::uint32_t, Sampler>> {};

TEST_P(BilinearReference, MatchesEverywhereWithinTwo) {
  // Within 2 of 255 in every premultiplied channel, everywhere, edges included.
  const auto [sourceIndex, angle, background, sampler] = GetParam();
  const ReferenceSource& s = ReferenceSources(sourceIndex);
  UsingSampler samplerInUse(sampler);
  const TGPBitmap source(s.image);
  const QImage straight = s.image.convertToFormat(QImage::Format_ARGB32);
  const TTurn turn = TurnedCanvas(s.image.size(), angle);
  auto target = DrawOnCanvas(source, turn.canvas, turn.points, background);
  int worst = 0;
  for (int y = 0; y < turn.canvas.height(); ++y)
    for (int x = 0; x < turn.canvas.width(); ++x) {
      const std::uint32_t reference =
          test::ReferencePremultiplied(straight, turn.points, x, y, background);
      worst = std::max(worst,
                       test::ChannelDistance(qPremultiply(target->Image().pixel(x, y)), reference));
    }
  EXPECT_LE(worst, 2) << s.name << ", " << angle << "°, background " << std::hex << background;
}

// 4 sources x 4 angles x 3 backgrounds x 2 samplers gives 96 rows; the backgrounds are transparent
// white, opaque white and half-transparent blue.
INSTANTIATE_TEST_SUITE_P(SourcesAnglesBackgrounds, BilinearReference,
                         testing::Combine(testing::Range(0, 4),
                                          testing::Values(-5.710593137499643, 1.5, 23.5, 200.0),
                                          testing::Values(0x00FFFFFFu, 0xFFFFFFFFu, 0x800000FFu),
                                          testing::Values(Sampler::fastest, Sampler::portable)),
                         RowName());

// Pictures the kernel cannot read in place, each with its own traps: a palette with see-through
// entries, one-bit rows that start mid-byte, three-byte pixels, straight alpha to premultiply.
const QImage& ConvertedSource(int index) {
  // Built once on the first call; the photo is 1100 pixels wide.
  static const std::array<QImage, 7> sources = [] {
    const QImage photo = test::PhotoLike(1100, 70);
    QImage palette = photo.convertToFormat(QImage::Format_Indexed8);
    QList<QRgb> colours = palette.colorTable();
    // Every third palette entry has its alpha cut to at most 0x60, keeping its colour.
    for (qsizetype i = 0; i < colours.size(); i += 3) colours[i] &= 0x60FFFFFFu;
    palette.setColorTable(colours);
    QImage partly = photo;
    for (int y = 0; y < partly.height(); ++y)
      for (int x = 0; x < partly.width(); ++x)
        if ((x / 5 + y / 3) % 4 == 0) partly.setPixel(x, y, partly.pixel(x, y) & 0x7FFFFFFFu);
    // Opaque but for a spot inside and a strip along the left edge: read in place where it is
    // opaque, from a premultiplied window where a sample meets the spot or the strip.
    QImage spotted = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < spotted.height(); ++y)
      for (int x = 0; x < spotted.width(); ++x)
        if (x < 2 || (x >= 700 && x < 705 && y >= 30 && y < 33))
          spotted.setPixel(x, y, spotted.pixel(x, y) & 0x30FFFFFFu);
    // Order of the seven sources, matching testing::Range(0, 7): 8-bit grey, palette, RGB888,
    // partly transparent, 16-bit grey, one-bit, spotted.
    return std::array<QImage, 7>{photo.convertToFormat(QImage::Format_Grayscale8),
                                 palette,
                                 photo.convertToFormat(QImage::Format_RGB888),
                                 partly,
                                 photo.convertToFormat(QImage::Format_Grayscale16),
                                 photo.convertToFormat(QImage::Format_Mono),
                                 spotted};
  }();
  return sources[std::size_t(index)];
}

// The parameter is (index into ConvertedSource, angle, sampler).
class ConvertedSources : public testing::TestWithParam<std::tuple<int, double, Sampler>> {};

TEST_P(ConvertedSources, DrawExactlyAsTheirConvertedCopies) {
  // A picture read a window at a time gives the pixels of its whole converted copy, read in place,
  // on every tile and band boundary and over a canvas that has to be read as well.
  const auto [sourceIndex, angle, sampler] = GetParam();
  UsingSampler samplerInUse(sampler);
  const QImage& image = ConvertedSource(sourceIndex);
  const TTurn turn = TurnedCanvas(image.size(), angle);
  // True only for 90 and 180 in the list below; fmod of -5.71 is negative, not zero.
  const bool onGrid = std::fmod(angle, 90.0) == 0;
  // The copy is straight ARGB32 for quarter turns and premultiplied ARGB32 for other angles; both
  // draws must match pixel for pixel.
  const QImage copy = image.convertToFormat(onGrid ? QImage::Format_ARGB32
                                                   : QImage::Format_ARGB32_Premultiplied);
  // Each call starts from a fresh canvas: opaque blue, and when uniform is false also a
  // half-transparent yellow strip over the left third of the top 20 rows, which the draw must read
  // and blend over.
  auto draw = [&](const QImage& source, bool uniform) {
    auto canvas = TGPBitmap::FromScan0(turn.canvas.width(), turn.canvas.height());
    TGPGraphics graphics(*canvas);
    graphics.FillRectangle(0xFF2040A0u, QRectF(0, 0, turn.canvas.width(), turn.canvas.height()));
    if (!uniform) graphics.FillRectangle(0x80FFFF00u, QRectF(0, 0, turn.canvas.width() / 3.0, 20));
    graphics.DrawImagePoints(TGPBitmap(source), turn.points);
    return canvas;
  };
  // Exact equality on both canvases, so reading a window at a time may not differ by even one unit
  // from drawing the converted copy.
  for (const bool uniform : {true, false})
    EXPECT_EQ(draw(image, uniform)->Image(), draw(copy, uniform)->Image())
        << "format " << image.format() << " turned by " << angle << "°"
        << (uniform ? " over one colour" : " over a drawn canvas");
}

INSTANTIATE_TEST_SUITE_P(FormatsAndAngles, ConvertedSources,
                         testing::Combine(testing::Range(0, 7),
                                          testing::Values(-5.710593137499643, 37.0, 90.0, 180.0),
                                          testing::Values(Sampler::fastest, Sampler::portable)),
                         RowName());

// An opaque white picture turned 12°: over transparency, coverage shows only in alpha; over red,
// each edge pixel mixes white and red in proportion to that coverage.
TEST(DrawImagePoints, AnOpaquePictureHasNoDarkFringe) {
  QImage white(40, 30, QImage::Format_ARGB32);
  white.fill(0xFFFFFFFFu);
  const TGPBitmap source(white);
  // Over transparency every pixel that shows anything is white; over red, the edge pixels lie
  // between white and red, never darker than either.
  auto overNothing = TurnedPicture(source, 12.0, 0x00000000u);
  auto overRed = TurnedPicture(source, 12.0, 0xFFFF0000u);
  int edge = 0;
  for (int y = 0; y < overNothing->Height(); ++y)
    for (int x = 0; x < overNothing->Width(); ++x) {
      const QRgb a = overNothing->Image().pixel(x, y), b = overRed->Image().pixel(x, y);
      if (qAlpha(a) != 0) {
        ASSERT_GE(qRed(a), 254) << x << "," << y;
        ASSERT_GE(qGreen(a), 254) << x << "," << y;
        ASSERT_GE(qBlue(a), 254) << x << "," << y;
      }
      if (qAlpha(a) > 0 && qAlpha(a) < 255) ++edge;
      ASSERT_EQ(qAlpha(b), 255);
      // White over red keeps red at 255 and raises green and blue together: coverage alpha 100
      // gives (255, 100, 100), which is why green must match a's alpha within 1.
      ASSERT_EQ(qRed(b), 255) << x << "," << y;
      ASSERT_EQ(qGreen(b), qBlue(b)) << x << "," << y;
      ASSERT_NEAR(qGreen(b), qAlpha(a), 1) << x << "," << y;
    }
  // More than 100 partly covered pixels, so the edge checks above are not vacuous.
  EXPECT_GT(edge, 100);
}

TEST(DrawImagePoints, TurningThereAndBackMatchesInside) {
  const int w = 120, h = 80, big = 160;
  const QImage original = test::PhotoLike(w, h);
  // Both turns about the centres, so together they map every point onto itself.
  auto about = [](QSize from, QSize to, double angle) {
    // Rotates by angle about the source's centre and places that centre at the target's centre, so
    // turning by 10° and then by -10° brings every point back.
    const double r = angle * M_PI / 180, c = std::cos(r), s = std::sin(r);
    auto at = [&](double x, double y) {
      x -= from.width() / 2.0;
      y -= from.height() / 2.0;
      return QPointF(c * x - s * y + to.width() / 2.0, s * x + c * y + to.height() / 2.0);
    };
    // Maps the source's top-left, top-right and bottom-left corners; a 120 x 80 picture turned 10°
    // spans about 132.1 x 99.6, inside the 160 x 160 canvas.
    return TTurn{to, {at(0, 0), at(from.width(), 0), at(0, from.height())}};
  };
  const TTurn there = about(QSize(w, h), QSize(big, big), 10);
  auto turned = DrawOnCanvas(TGPBitmap(original), there.canvas, there.points, 0xFF000000u);
  const TTurn back = about(QSize(big, big), QSize(w, h), -10);
  auto again = DrawOnCanvas(*turned, back.canvas, back.points, 0xFF000000u);
  // A 4-pixel border is left out where the two resamplings meet the black background; inside, two
  // bilinear passes must stay within 3.
  int worst = 0;
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x)
      worst =
          std::max(worst, test::ChannelDistance(again->Image().pixel(x, y), original.pixel(x, y)));
  EXPECT_LE(worst, 3);
}

TEST(DrawImagePoints, BackgroundAlphaDecidesTheUncoveredCorners) {
  const TGPBitmap source(test::PhotoLike(100, 100));
  auto transparent = TurnedPicture(source, 45, 0x00FFFFFFu);
  auto opaque = TurnedPicture(source, 45, 0xFF2040C0u);
  // 100 x √2 is about 141.4, and the test expects a 141 x 141 canvas.
  ASSERT_EQ(transparent->Image().size(), QSize(141, 141));
  // The four corners lie outside the turned square, so they show only the background: its alpha 0
  // in one case, its exact colour in the other.
  for (QPoint corner : {QPoint(0, 0), QPoint(140, 0), QPoint(0, 140), QPoint(140, 140)}) {
    EXPECT_EQ(qAlpha(transparent->Image().pixel(corner)), 0);
    EXPECT_EQ(opaque->Image().pixel(corner), 0xFF2040C0u);
  }
  // The centre is covered by the opaque photo, so it is opaque even on a transparent background.
  EXPECT_EQ(qAlpha(transparent->Image().pixel(70, 70)), 255);
}

TEST(DrawImagePoints, HalfTransparentPixelsMirroredOverWhiteBecomeOpaqueBlends) {
  const QImage half = test::Marked(7, 3, 128);
  // Points (7, 0), (0, 0), (7, 3) mirror left to right, so target x takes source x = 6 - x.
  auto mirrored = DrawOnCanvas(TGPBitmap(half), QSize(7, 3),
                               {QPointF(7, 0), QPointF(0, 0), QPointF(7, 3)}, 0xFFFFFFFFu);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      const QRgb from = half.pixel(6 - x, y), got = mirrored->Image().pixel(x, y);
      // Alpha 128 over white: c x 128 / 255 plus 255 x 127 / 255, so c = 0 gives 127 and c = 255
      // gives 255.
      auto blend = [](int c) { return int(std::lround(c * 128 / 255.0 + 255 * 127 / 255.0)); };
      EXPECT_EQ(qAlpha(got), 255);
      EXPECT_NEAR(qRed(got), blend(qRed(from)), 1);
      EXPECT_NEAR(qGreen(got), blend(qGreen(from)), 1);
      EXPECT_NEAR(qBlue(got), blend(qBlue(from)), 1);
    }
}

// source is the picture's size, angle the turn in degrees, canvas the size TurnedCanvas must
// produce.
struct EditorCanvasCase {
  QSize source;
  double angle;
  QSize canvas;
};

class EditorCanvas : public testing::TestWithParam<EditorCanvasCase> {};

// The source is opaque RGB32, so the canvas centre shows a picture pixel and the corners outside
// the turned picture show only the white background.
TEST_P(EditorCanvas, HoldsThePictureCentred) {
  const EditorCanvasCase& c = GetParam();
  const QImage image = test::PhotoLike(c.source.width(), c.source.height(), QImage::Format_RGB32);
  const TTurn turn = TurnedCanvas(c.source, c.angle);
  // The sizes below agree with the rotated bounding box rounded to the nearest pixel: 101 x 51 at
  // 30° spans 101 cos 30° + 51 sin 30° ≈ 112.97 by 101 sin 30° + 51 cos 30° ≈ 94.67, giving 113 x
  // 95.
  ASSERT_EQ(turn.canvas, c.canvas);
  auto target = DrawOnCanvas(TGPBitmap(image), turn.canvas, turn.points, 0xFFFFFFFFu);
  // The source's centre pixel lands on the canvas's centre.
  const QPoint centre(c.canvas.width() / 2, c.canvas.height() / 2);
  // Within 6 rather than exact, since the centre pixel is resampled at these angles.
  EXPECT_LE(test::ChannelDistance(target->Image().pixel(centre),
                                  image.pixel(c.source.width() / 2, c.source.height() / 2)),
            6);
  EXPECT_EQ(target->Image().pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target->Image().pixel(c.canvas.width() - 1, c.canvas.height() - 1), 0xFFFFFFFFu);
}

// Three rows: a small picture, a 6000 x 4000 one, and a 101 x 51 one at 30°.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EditorCanvas,
    testing::Values(EditorCanvasCase{{640, 480}, -5.710593137499643, {685, 541}},
                    EditorCanvasCase{{6000, 4000}, -5.710593137499643, {6368, 4577}},
                    EditorCanvasCase{{101, 51}, 30, {113, 95}}),
    RowName());

TEST(FillRectangle, BlendsOverWhatIsThere) {
  auto canvas = TGPBitmap::FromScan0(6, 4);
  {
    TGPGraphics g(*canvas);
    // Opaque blue over the whole 6 x 4 canvas first, so the later fills blend over known colours.
    g.FillRectangle(0xFF0000FFu, QRectF(0, 0, 6, 4));
    g.FillRectangle(0x80FF0000u, QRectF(1, 1, 2, 2));
    // Alpha 0x40 white over blue gives red and green 64 and blue 64 + 191 = 255, which is the (64,
    // 64, 255) read back on row 3.
    g.FillRectangle(0x40FFFFFFu, QRectF(-10, 3, 100, 7));  // clipped to the last row
  }
  const QImage& image = canvas->Image();
  EXPECT_EQ(image.pixel(0, 0), 0xFF0000FFu);
  // Alpha 128 red over blue: red 255 x 128 / 255 = 128, blue 255 x 127 / 255 = 127.
  EXPECT_EQ(image.pixel(1, 1), qRgb(128, 0, 127));
  // Column 3 lies just outside the 2 x 2 red square at (1, 1), so it stays plain blue.
  EXPECT_EQ(image.pixel(3, 1), 0xFF0000FFu);
  EXPECT_EQ(image.pixel(0, 3), qRgb(64, 64, 255));
}

TEST(FillRectangle, OnAFreshCanvasIsThereWithoutADraw) {
  auto canvas = TGPBitmap::FromScan0(5, 5);
  {
    TGPGraphics g(*canvas);
    g.FillRectangle(0x80102030u, QRectF(0, 0, 5, 5));
  }
  // A half-transparent fill over the fresh canvas comes back with exactly the colour and alpha it
  // was given.
  EXPECT_EQ(canvas->Image().pixel(4, 4), 0x80102030u);
}

TEST(DrawImagePoints, DrawsOverADrawnCanvasToo) {
  // Not the editor's order: a draw over existing pixels reads them.
  auto canvas = TGPBitmap::FromScan0(8, 8);
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(0x80FF0000u);
  {
    TGPGraphics g(*canvas);
    g.FillRectangle(0xFF0000FFu, QRectF(0, 0, 4, 8));
    // Half-transparent red mapped to the square from (2, 2) to (6, 6), half over the blue and half
    // over the untouched area.
    g.DrawImagePoints(TGPBitmap(red), {QPointF(2, 2), QPointF(6, 2), QPointF(2, 6)});
    // The same red shifted half a pixel right, over rows 0 to 3.
    g.DrawImagePoints(TGPBitmap(red), {QPointF(2.5, 0), QPointF(6.5, 0), QPointF(2.5, 4)});
  }
  const QImage& image = canvas->Image();
  EXPECT_EQ(image.pixel(0, 7), 0xFF0000FFu);
  // Value 0: neither the fill nor either draw reaches (7, 7), and the fresh canvas reads as 0
  // there.
  EXPECT_EQ(image.pixel(7, 7), 0u);
  // Red at alpha 128 over opaque blue gives the same (128, 0, 127) as FillRectangle's blend in the
  // test above.
  EXPECT_EQ(image.pixel(3, 5), qRgb(128, 0, 127));
  // Over the untouched part of the canvas the red comes back exactly as drawn.
  EXPECT_EQ(image.pixel(5, 5), 0x80FF0000u);
  // Pixel (4, 1) is reached only by the shifted draw; its centre at 4.5 falls on source x = 2.0,
  // well inside the picture, so alpha is the full 128.
  EXPECT_EQ(qAlpha(image.pixel(4, 1)), 128);  // half-pixel shift, over transparency
}

}  // namespace
}  // namespace imaging
