#pragma once

#include <vector>

#include "EdgePoints.h"

namespace tilt {

// How strongly the edges line up along the lines of one tilt: the edges are projected across
// the lines tilted clockwise by the angle and across the plumb lines square to them, each weighted
// by its gradient's signed part across those lines, into one-pixel bins; the score is the energy
// of both projections. Edges along a line add up into sharp peaks, while edges of every other
// direction cancel out. Scores for one set of points compare with each other; angles in degrees.
std::vector<double> LineScores(const std::vector<TEdgePoint>& points, int width, int height,
                               const std::vector<double>& angles);

}  // namespace tilt
