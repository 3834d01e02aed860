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

// The pixels whose edge strength stands out from the picture's own noise, at most MaxPoints of
// them (the strongest ones) so that a noisy picture does not flood the measurement.
std::vector<TEdgePoint> EdgePointsOf(const TGreyImage& grey, std::size_t MaxPoints);

}  // namespace tilt
