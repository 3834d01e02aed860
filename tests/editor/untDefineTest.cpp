/*
 * Checks the plain value types the editor builds on. TRotateAngle::Create turns a two-point line
 * into its slope angle in degrees and four candidate turns, tested as exact doubles over a table
 * of lines. TPoints::Rect normalises two corners into a rectangle. TUndoStack holds bitmap
 * snapshots, pushed by copy or by move and popped newest first, with a size limit that drops the
 * oldest. The undo tests also check conversion to ARGB32 on entry and that a push which cannot get
 * pixel memory leaves the stack unchanged.
 */
#include <gtest/gtest.h>

#include "untDefine.h"

namespace {

// One row of the angle table: a named line, the exact angle expected from it, and its four turns.
struct AngleCase {
  const char* Name;
  TPoints Line;
  double Angle, LeftHorz, LeftVert, RightHorz, RightVert;
};

class RotateAngleTest : public ::testing::TestWithParam<AngleCase> {};

// EXPECT_EQ rather than a tolerance, so each value must match bit for bit.
TEST_P(RotateAngleTest, AngleAndTurnsAreExactDoubles) {
  const AngleCase& c = GetParam();
  const TRotateAngle a = TRotateAngle::Create(c.Line);
  EXPECT_EQ(a.Angle, c.Angle);
  EXPECT_EQ(a.LeftHorzAngle(), c.LeftHorz);
  EXPECT_EQ(a.LeftVertAngle(), c.LeftVert);
  EXPECT_EQ(a.RightHorzAngle(), c.RightHorz);
  EXPECT_EQ(a.RightVertAngle(), c.RightVert);
  // The points are kept as given, not reordered, even when P1 lies to the right of P2.
  EXPECT_EQ(a.Points.P1, c.Line.P1);
  EXPECT_EQ(a.Points.P2, c.Line.P2);
}

constexpr double kTenth = 5.710593137499643;  // atan(0.1) in degrees

// In every row LeftVert is 90 + Angle and RightVert is 90 − Angle. LeftHorz is Angle for a
// positive angle and 180 + Angle otherwise; RightHorz is 180 − Angle for a positive angle and
// −Angle otherwise. Swapped points give the same angle, and coinciding points give −90, like a
// vertical line.
INSTANTIATE_TEST_SUITE_P(
    Lines, RotateAngleTest,
    ::testing::Values(
        AngleCase{"FallingRight", {{0, 0}, {100, 10}}, kTenth, kTenth, 90 + kTenth, 180 - kTenth,
                  90 - kTenth},
        AngleCase{"RisingRight", {{0, 0}, {100, -10}}, -kTenth, 180 - kTenth, 90 - kTenth, kTenth,
                  90 + kTenth},
        AngleCase{"PointsSwapped", {{100, 10}, {0, 0}}, kTenth, kTenth, 90 + kTenth, 180 - kTenth,
                  90 - kTenth},
        AngleCase{"Diagonal", {{0, 0}, {10, 10}}, 45, 45, 135, 135, 45},
        AngleCase{"Vertical", {{5, 0}, {5, 50}}, -90, 90, 0, 90, 180},
        AngleCase{"Horizontal", {{0, 7}, {30, 7}}, 0, 180, 90, 0, 90},
        AngleCase{"Coinciding", {{3, 3}, {3, 3}}, -90, 90, 0, 90, 180}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RotateAngle, TenthSlopeIsTheExactDouble) {
  // Extended precision throughout, then one rounding to double.
  EXPECT_EQ(TRotateAngle::Create({{0, 0}, {100, 10}}).Angle, 5.710593137499643);
}

TEST(Points, RectIsNormalisedWithRightAndBottomOutside) {
  // Corners (30, 5) and (10, 20) give left 10 and top 5, with width 20 = 30 − 10 and height 15 =
  // 20 − 5, so column 30 and row 20 fall just outside the rectangle.
  const QRect r = TPoints{{30, 5}, {10, 20}}.Rect();
  EXPECT_EQ(r.left(), 10);
  EXPECT_EQ(r.top(), 5);
  EXPECT_EQ(r.width(), 20);
  EXPECT_EQ(r.height(), 15);
}

// Makes a bitmap of one colour in the given format, ARGB32 by default.
std::unique_ptr<imaging::TGPBitmap> Solid(int w, int h, QRgb colour,
                                          QImage::Format format = QImage::Format_ARGB32) {
  QImage image(w, h, format);
  image.fill(colour);
  return std::make_unique<imaging::TGPBitmap>(image);
}

TEST(UndoStack, PopsNewestFirstAndOwnsCopies) {
  TUndoStack stack;
  auto a = Solid(1, 1, 0xFFFF0000), b = Solid(2, 1, 0xFF00FF00), c = Solid(3, 1, 0xFF0000FF);
  stack.Push(*a);
  stack.Push(*b);
  stack.Push(*c);
  // The stack keeps copies: changing nothing of the originals, and popping gives each back.
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Pop()->Width(), 3);
  EXPECT_EQ(stack.Pop()->Width(), 2);
  auto first = stack.Pop();
  EXPECT_EQ(first->Width(), 1);
  EXPECT_EQ(first->Image().pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(stack.Count(), 0);
  // Different pixel addresses show the popped picture is a copy of what was pushed, not a share of
  // it.
  EXPECT_NE(first->Image().constBits(), a->Image().constBits());
}

TEST(UndoStack, MaxSizeDropsOldestAndNeverGoesNegative) {
  TUndoStack stack;
  for (int w = 1; w <= 4; ++w) stack.Push(*Solid(w, 1, 0xFF000000));
  // A negative size is clamped to 0, and a limit of 0 trims nothing: all four entries stay.
  stack.SetMaxSize(-5);
  EXPECT_EQ(stack.MaxSize(), 0);
  EXPECT_EQ(stack.Count(), 4);
  // Lowering the limit to 2 drops the two oldest entries, widths 1 and 2; Items(0) is the oldest
  // entry left.
  stack.SetMaxSize(2);
  ASSERT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.Items(0).Image()->Width(), 3);
  EXPECT_EQ(stack.Items(1).Image()->Width(), 4);
  // A push at the limit pushes the oldest entry, width 3, out.
  stack.Push(*Solid(5, 1, 0xFF000000));
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.Items(1).Image()->Width(), 5);
}

TEST(UndoStack, TwentyFourBitComesBackAsTheSamePictureInArgb) {
  QImage rgb(3, 2, QImage::Format_RGB888);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) rgb.setPixel(x, y, qRgb(x * 80, y * 120, 7));
  // Both the copying and the moving push must widen RGB888 to ARGB32 with identical colours.
  for (bool byMove : {false, true}) {
    TUndoStack stack;
    auto image = std::make_unique<imaging::TGPBitmap>(rgb);
    if (byMove)
      stack.Push(std::move(image));
    else
      stack.Push(*image);
    auto back = stack.Pop();
    EXPECT_EQ(back->PixelFormat(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(back->Image().pixel(x, y), rgb.pixel(x, y));
  }
}

TEST(UndoStack, AnOpaqueThirtyTwoBitPictureMovesInWithoutACopy) {
  QImage rgb(5, 4, QImage::Format_RGB32);
  for (int i = 0; i < 20; ++i) rgb.setPixel(i % 5, i / 5, qRgb(i * 12, 255 - i * 12, 40));
  auto image = std::make_unique<imaging::TGPBitmap>(rgb.copy());
  // The pixel address is kept to show that the moved picture is taken over in place.
  const uchar* pixels = image->Image().constBits();
  TUndoStack stack;
  stack.Push(std::move(image));
  auto back = stack.Pop();
  EXPECT_EQ(back->Image().constBits(), pixels);
  // RGB32 stores each pixel with a full alpha byte, as ARGB32 does, so the format changes without
  // touching the pixels.
  EXPECT_EQ(back->PixelFormat(), QImage::Format_ARGB32);
  EXPECT_EQ(back->Image(), rgb.convertToFormat(QImage::Format_ARGB32));
}

TEST(UndoStack, ACopyThatCannotBeMadeAddsNoEntry) {
  TUndoStack stack;
  auto big = Solid(64, 64, 0xFF336699, QImage::Format_RGB888);
  {
    // 64×64 pixels at 3 bytes each is 12,288 bytes, far over a 1,024-byte cap.
    const imaging::TPixelMemoryLimit cap(1024);
    EXPECT_ANY_THROW(stack.Push(*big));
    EXPECT_ANY_THROW(stack.Push(std::move(big)));
    EXPECT_NE(big, nullptr) << "a failed push must leave the picture with its owner";
  }
  // With the cap lifted the stack is still empty: neither failed push left an entry.
  EXPECT_EQ(stack.Count(), 0);
}

}  // namespace
