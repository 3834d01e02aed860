/*
 * Turns a picture's corners about its upper-left corner, takes the bounding box of the turned
 * corners as the canvas, and moves everything so that box starts at the origin. TurnedPicture
 * sizes a new bitmap from that canvas, fills it with the background and draws the picture through
 * three of the moved corners.
 */
#include "TurnedCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TGPBitmap.h"

namespace imaging {

TTurn TurnedCanvas(QSize source, double angle) {
  // Degrees to radians, since std::sin and std::cos take radians.
  const double r = angle * std::numbers::pi / 180;
  const double s = std::sin(r), c = std::cos(r);
  const float w = static_cast<float>(source.width());
  const float h = static_cast<float>(source.height());
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  QPointF turned[4];
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    // The usual rotation; with Y pointing down, a positive angle turns clockwise on the screen.
    // For 90°, the corner (w, 0) goes to about (0, w).
    const float x = static_cast<float>(c * corners[i][0] - s * corners[i][1]);
    const float y = static_cast<float>(s * corners[i][0] + c * corners[i][1]);
    turned[i] = QPointF(x, y);
    // At i == 0 each bound is seeded from the first corner, so the zeros it starts with never
    // count.
    minX = i ? std::min(minX, x) : x;
    maxX = i ? std::max(maxX, x) : x;
    minY = i ? std::min(minY, y) : y;
    maxY = i ? std::max(maxY, y) : y;
  }
  TTurn turn;
  // The differences of the stored floats are taken exactly (in long double, then in double for
  // the points) before any rounding; the default rounding mode rounds halves to even.
  turn.canvas = QSize(static_cast<int>(std::nearbyintl(static_cast<long double>(maxX) - minX)),
                      static_cast<int>(std::nearbyintl(static_cast<long double>(maxY) - minY)));
  // Subtracting the minimum puts every corner at 0 or more: the box's upper-left becomes the
  // canvas origin.
  const QPointF shift(minX, minY);
  // Only the first three corners are kept (upper-left, upper-right, lower-left), in the order
  // DrawImagePoints expects.
  for (int i = 0; i < 3; ++i) turn.points[i] = turned[i] - shift;
  return turn;
}

std::unique_ptr<TGPBitmap> TurnedPicture(const TGPBitmap& picture, double angle,
                                         std::uint32_t background, TWorkProgress* progress) {
  const TTurn turn = TurnedCanvas(QSize(picture.Width(), picture.Height()), angle);
  auto canvas = TGPBitmap::FromScan0(turn.canvas.width(), turn.canvas.height());
  {
    // The inner block ends the graphics object before the canvas gets its resolution and is
    // returned.
    TGPGraphics graphics(*canvas);
    graphics.FillRectangle(background, QRectF(QPointF(0, 0), turn.canvas));
    graphics.DrawImagePoints(picture, turn.points, progress);
  }
  canvas->SetResolution(picture.HorizontalResolution(), picture.VerticalResolution());
  return canvas;
}

}  // namespace imaging
