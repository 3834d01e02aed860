#pragma once

#include <QPointF>
#include <QSize>

namespace imaging {

// A picture turned about its upper-left corner and moved onto the smallest canvas that holds it.
struct TTurn {
  QSize canvas;
  // Where the picture's upper-left, upper-right and lower-left corners land on the canvas: the
  // points DrawImagePoints takes.
  QPointF points[3];
};

// The canvas and corner points for turning a picture of that size by angle degrees, positive
// clockwise on the screen (Y downwards). Each turned corner is kept as a 32-bit float, and the
// canvas is the span of those floats rounded half to even, so a 640 × 480 picture turned by
// -5.71° gets a 685 × 541 canvas and a quarter turn swaps width and height exactly.
TTurn TurnedCanvas(QSize source, double angle);

}  // namespace imaging
