#pragma once

#include <vector>

#include "GreyLevels.h"

namespace tilt {

// A pixel on an edge: where it is and which way the grey rises across it (Sobel, in grey levels
// per pixel).
struct TEdgePoint {
  float X, Y;
  float Gx, Gy;
};

// The pixels of the picture (in grey) whose edge strength stands out from the picture's own noise,
// at most MaxPoints of them (the strongest ones) so that a noisy picture does not flood the
// measurement; in row order. The picture is read in bands, so no grey copy of it is made.
std::vector<TEdgePoint> EdgePointsOf(const QImage& picture, std::size_t MaxPoints);

}  // namespace tilt
