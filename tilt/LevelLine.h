#pragma once

#include <QPoint>
#include <QSize>

namespace tilt {

// Two pixels of a picture that mark a line of the given tilt (degrees clockwise, |degrees| ≤ 45),
// as a user would click them: through the middle, as long as the picture allows, and chosen among
// whole pixels so that the slope between them matches the tilt as closely as the picture allows.
// P1 lies left of P2 (or on a one-pixel-wide picture, both on the middle).
struct TLevelLine {
  QPoint P1, P2;
};

TLevelLine LevelLineThroughMiddle(QSize picture, double degrees);

}  // namespace tilt
