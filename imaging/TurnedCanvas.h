#pragma once

#include <QPointF>
#include <QSize>
#include <cstdint>
#include <memory>

#include "TGPBitmap.h"
#include "WorkProgress.h"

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

// The picture turned by angle degrees onto its TurnedCanvas: a fresh canvas filled with the
// background (packed 0xAARRGGBB), the picture drawn over it, the picture's resolution kept.
// Adds the drawn rows to progress when given. Throws Exception when the canvas cannot be
// allocated.
std::unique_ptr<TGPBitmap> TurnedPicture(const TGPBitmap& picture, double angle,
                                         std::uint32_t background,
                                         TWorkProgress* progress = nullptr);

}  // namespace imaging
