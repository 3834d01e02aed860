#pragma once

#include <QImage>
#include <optional>

namespace tilt {

// The tilt of a picture's content: Angle is how far its level lines are turned clockwise on the
// screen (y pointing down), in degrees in (−45, 45]; turning the picture by −Angle levels them.
// Confidence, in [0, 1], is how sure the measurement is: near 1 for a page full of lines (text,
// tables, forms, frames), lower the shorter, fewer and fainter the lines are, the closer a rival
// tilt comes, and the less the finer levels agree with the coarse search.
struct TTilt {
  double Angle = 0;
  double Confidence = 0;
};

// Measures the tilt from the picture's text lines and columns, rules, frames and page edges:
// a search over every angle on a reduced grey copy, then refined level by level up to the full
// resolution. None when the picture has no lines to tell a tilt by (blank, noise, clouds).
std::optional<TTilt> MeasureTilt(const QImage& picture);

}  // namespace tilt
