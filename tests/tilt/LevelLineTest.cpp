#include <gtest/gtest.h>

#include <QRect>
#include <cmath>
#include <numbers>

#include "LevelLine.h"

namespace {

double SlopeDegrees(const tilt::TLevelLine& line) {
  return std::atan2(double(line.P2.y() - line.P1.y()), double(line.P2.x() - line.P1.x())) * 180 /
         std::numbers::pi;
}

TEST(LevelLine, MatchesTheTiltThroughTheMiddleInsideThePicture) {
  const struct {
    QSize size;
    double degrees;
  } cases[] = {{{2480, 3508}, 3.71}, {{2480, 3508}, -14.99}, {{640, 480}, 0.004}, {{640, 480}, 45},
               {{640, 480}, -44.9},  {{300, 40}, 10},        {{4000, 3000}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.size.width() << "x" << c.size.height() << " " << c.degrees);
    const tilt::TLevelLine line = tilt::LevelLineThroughMiddle(c.size, c.degrees);
    EXPECT_NEAR(SlopeDegrees(line), c.degrees, 0.03);
    EXPECT_LT(line.P1.x(), line.P2.x());
    for (QPoint p : {line.P1, line.P2}) EXPECT_TRUE(QRect(QPoint(0, 0), c.size).contains(p));
    EXPECT_NEAR((line.P1.x() + line.P2.x()) / 2.0, c.size.width() / 2.0, 1.5);
    EXPECT_NEAR((line.P1.y() + line.P2.y()) / 2.0, c.size.height() / 2.0, 1.5);
  }
}

TEST(LevelLine, LongWhereThePictureAllows) {
  // Level: across the whole width; steep in a flat picture: as long as the height lets it be.
  EXPECT_EQ(tilt::LevelLineThroughMiddle({640, 480}, 0).P2.x() -
                tilt::LevelLineThroughMiddle({640, 480}, 0).P1.x(),
            639);
  const tilt::TLevelLine flat = tilt::LevelLineThroughMiddle({1000, 50}, 20);
  EXPECT_GE(flat.P2.y() - flat.P1.y(), 40);
  EXPECT_NEAR(SlopeDegrees(flat), 20, 0.03);
  // Too small a picture for so slight a tilt: the closest slope it has, one pixel over a hundred.
  EXPECT_NEAR(SlopeDegrees(tilt::LevelLineThroughMiddle({101, 101}, -0.37)), -0.5729, 1e-3);
}

}  // namespace
