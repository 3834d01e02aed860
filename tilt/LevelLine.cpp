#include "LevelLine.h"

#include <cmath>
#include <numbers>

namespace tilt {
namespace {

// Slopes this close to the tilt count as exact, so the longest such line wins.
constexpr double kCloseEnough = 0.002;

}  // namespace

TLevelLine LevelLineThroughMiddle(QSize picture, double degrees) {
  const int width = std::max(1, picture.width()), height = std::max(1, picture.height());
  const double slope = std::tan(degrees * std::numbers::pi / 180);
  const QPoint middle((width - 1) / 2, (height - 1) / 2);
  TLevelLine best{middle, middle};
  double bestError = HUGE_VAL;
  // From the longest line down: the first that is close enough is taken, else the closest.
  for (int dx = width - 1; dx >= 1; --dx) {
    const int dy = int(std::lround(dx * slope));
    const QPoint p1(middle.x() - dx / 2, middle.y() - int(std::floor(dy / 2.0)));
    const QPoint p2 = p1 + QPoint(dx, dy);
    if (p1.x() < 0 || p2.x() >= width || std::min(p1.y(), p2.y()) < 0 ||
        std::max(p1.y(), p2.y()) >= height)
      continue;
    const double error =
        std::abs(std::atan2(double(dy), double(dx)) * 180 / std::numbers::pi - degrees);
    if (error < bestError) {
      bestError = error;
      best = {p1, p2};
    }
    if (error <= kCloseEnough) break;
  }
  return best;
}

}  // namespace tilt
