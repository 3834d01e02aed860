/*
 * Table test of TurnedCanvas. For a source size and an angle in degrees, it checks the canvas size
 * that the turned picture needs. For rows that give corners, it also checks where the upper-left,
 * upper-right and lower-left corners land, each within 1e-9. Rows at angles other than quarter
 * turns check only the canvas.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "TurnedCanvas.h"

namespace imaging {
namespace {

struct CanvasCase {
  const char* name;
  QSize source;
  double angle;
  QSize canvas;
  // Where the upper-left, upper-right and lower-left corners land; checked only where given.
  std::optional<std::array<QPointF, 3>> points;
};

// gtest calls PrintTo to describe a failing parameter; printing only the name keeps the report
// short.
void PrintTo(const CanvasCase& c, std::ostream* out) { *out << c.name; }

class TurnedCanvasTable : public testing::TestWithParam<CanvasCase> {};

TEST_P(TurnedCanvasTable, GivesTheCanvasAndTheCorners) {
  const CanvasCase& c = GetParam();
  const TTurn turn = TurnedCanvas(c.source, c.angle);
  EXPECT_EQ(turn.canvas, c.canvas);
  if (!c.points) return;
  for (int i = 0; i < 3; ++i) {
    // sin and cos of a quarter turn are not exactly 0 and 1; what is left is far below a pixel.
    EXPECT_NEAR(turn.points[i].x(), (*c.points)[i].x(), 1e-9) << "corner " << i;
    EXPECT_NEAR(turn.points[i].y(), (*c.points)[i].y(), 1e-9) << "corner " << i;
  }
}

// An angle in degrees, negative for turning the other way.
constexpr double kFallingLine = -5.710593137499643;  // the slope of a 10:1 line

// 90° and 270° give the same expected turn. At 45° a 100 x 100 square needs 141 x 141, since 100
// times the square root of 2 is about 141.4.
INSTANTIATE_TEST_SUITE_P(
    Turns, TurnedCanvasTable,
    testing::Values(
        CanvasCase{"640x480 by -5.71°", {640, 480}, kFallingLine, {685, 541}, std::nullopt},
        CanvasCase{"6000x4000 by -5.71°", {6000, 4000}, kFallingLine, {6368, 4577}, std::nullopt},
        CanvasCase{"101x51 by 30°", {101, 51}, 30, {113, 95}, std::nullopt},
        CanvasCase{"100x100 by 45°", {100, 100}, 45, {141, 141}, std::nullopt},
        CanvasCase{"no turn", {7, 3}, 0, {7, 3}, {{{{0, 0}, {7, 0}, {0, 3}}}}},
        CanvasCase{"90° clockwise", {7, 3}, 90, {3, 7}, {{{{3, 0}, {3, 7}, {0, 0}}}}},
        CanvasCase{"180°", {7, 3}, 180, {7, 3}, {{{{7, 3}, {0, 3}, {7, 0}}}}},
        CanvasCase{"90° counter-clockwise", {7, 3}, -90, {3, 7}, {{{{0, 7}, {0, 0}, {3, 7}}}}},
        CanvasCase{"270°", {7, 3}, 270, {3, 7}, {{{{0, 7}, {0, 0}, {3, 7}}}}},
        CanvasCase{"a full turn", {7, 3}, 360, {7, 3}, {{{{0, 0}, {7, 0}, {0, 3}}}}},
        CanvasCase{"6000x4000 a quarter turn",
                   {6000, 4000},
                   -90,
                   {4000, 6000},
                   {{{{0, 6000}, {0, 0}, {4000, 6000}}}}}),
    [](const testing::TestParamInfo<CanvasCase>& info) {
      // Rows are named by their index because the case names contain characters that gtest does
      // not accept in test names.
      return "row" + std::to_string(info.index);
    });

}  // namespace
}  // namespace imaging
