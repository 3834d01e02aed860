/*
 * Builds the pictures and reference values that the imaging tests compare against: two synthetic
 * images, a canvas drawn in the editor's order, a double-precision model of that drawing for a
 * single pixel, and a per-channel distance between packed pixels. DrawOnCanvas and
 * ReferencePremultiplied take the same three corner points. A test can therefore draw once, then
 * check any pixel against the model within a ChannelDistance tolerance.
 */
#include "TestImages.h"

#include <algorithm>
#include <cmath>

namespace imaging::test {

QImage Marked(int width, int height, int alpha) {
  QImage image(width, height, QImage::Format_ARGB32);
  // Red and green run from 20 at the first column or row to 250 at the last. max(1, ...) stops a
  // width or height of 1 from dividing by zero.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y,
                     qRgba(20 + x * 230 / std::max(1, width - 1),
                           20 + y * 230 / std::max(1, height - 1), (x * 37 + y * 91) % 256, alpha));
  return image;
}

QImage PhotoLike(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // u and v lie in [0, 1) and never reach 1, even at the last column or row.
      const double u = double(x) / width, v = double(y) / height;
      // Red stays within 40 to 220, green within 28 to 228 and blue within 38 to 218, so no
      // channel leaves 0 to 255.
      row[x] = qRgb(int(40 + 180 * u), int(128 + 100 * std::sin(6.0 * v + 3.0 * u)),
                    int(128 + 90 * std::cos(5.0 * u * v + 2.0 * v)));
    }
  }
  // The picture is drawn in ARGB32 first and then converted, so every format starts from the same
  // pixels.
  return image.convertToFormat(format);
}

std::unique_ptr<TGPBitmap> DrawOnCanvas(const TGPBitmap& source, QSize canvas,
                                        const QPointF (&points)[3], std::uint32_t background) {
  auto target = TGPBitmap::FromScan0(canvas.width(), canvas.height());
  TGPGraphics graphics(*target);
  // The fill covers the whole canvas before the picture is drawn over it.
  graphics.FillRectangle(background, QRectF(0, 0, canvas.width(), canvas.height()));
  graphics.DrawImagePoints(source, points);
  return target;
}

std::uint32_t ReferencePremultiplied(const QImage& source, const QPointF (&p)[3], int x, int y,
                                     std::uint32_t background) {
  const int w = source.width(), h = source.height();
  // e1 and e2 are how far the canvas moves per source pixel along the source's x and y axes; det
  // is used to invert that affine map.
  const double e1x = (p[1].x() - p[0].x()) / w, e1y = (p[1].y() - p[0].y()) / w;
  const double e2x = (p[2].x() - p[0].x()) / h, e2y = (p[2].y() - p[0].y()) / h;
  const double det = e1x * e2y - e2x * e1y;
  const double dx = x + 0.5 - p[0].x(), dy = y + 0.5 - p[0].y();
  // Maps the canvas pixel's centre back into the source and subtracts 0.5, so whole numbers fall
  // on source pixel centres. With the points {0,0}, {w,0}, {0,h}, canvas pixel (3, 4) gives s = 3
  // and t = 4 exactly.
  const double s = (e2y * dx - e2x * dy) / det - 0.5, t = (-e1y * dx + e1x * dy) / det - 0.5;
  const double fs = std::floor(s), ft = std::floor(t), ws = s - fs, wt = t - ft;
  double channel[4] = {0, 0, 0, 0};  // b, g, r, a premultiplied, 0..255
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int sx = int(fs) + i, sy = int(ft) + j;
      // A neighbour outside the source adds nothing, which is how the outside counts as
      // transparent.
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      const QRgb c = source.pixel(sx, sy);
      const double weight = (i ? ws : 1 - ws) * (j ? wt : 1 - wt), a = qAlpha(c) / 255.0;
      channel[0] += weight * qBlue(c) * a;
      channel[1] += weight * qGreen(c) * a;
      channel[2] += weight * qRed(c) * a;
      channel[3] += weight * qAlpha(c);
    }
  // keep is the share of the background still showing: one minus the interpolated alpha.
  const double ba = qAlpha(background) / 255.0, keep = 1 - channel[3] / 255.0;
  const double under[4] = {qBlue(background) * ba, qGreen(background) * ba, qRed(background) * ba,
                           qAlpha(background) * 1.0};
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c)
    out |= std::uint32_t(std::lround(channel[c] + under[c] * keep)) << (8 * c);
  return out;
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  // Compares the four bytes separately. For 0xFF102030 against 0xFE10202A the differences are 1
  // and 6, so the result is 6.
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return worst;
}

}  // namespace imaging::test
