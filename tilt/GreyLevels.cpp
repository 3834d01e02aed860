#include "GreyLevels.h"

#include "ParallelRows.h"

namespace tilt {
namespace {

std::uint8_t GreyOf(QRgb pixel) {
  return std::uint8_t((qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8);
}

std::uint8_t GreyOverWhite(QRgb pixel) {
  const int grey = GreyOf(pixel);
  const int alpha = qAlpha(pixel);
  return std::uint8_t(255 - (alpha * (255 - grey) + 127) / 255);
}

}  // namespace

TGreyImage GreyOf(const QImage& picture) {
  TGreyImage grey;
  grey.Width = picture.width();
  grey.Height = picture.height();
  grey.Pixels.resize(std::size_t(grey.Width) * grey.Height);
  if (picture.format() == QImage::Format_Grayscale8) {
    imaging::ParallelRows(grey.Height, [&](int begin, int end) {
      for (int y = begin; y < end; ++y)
        std::copy_n(picture.constScanLine(y), grey.Width, grey.Row(y));
    });
    return grey;
  }
  // Straight ARGB (or opaque RGB) is read directly; every other format is converted once.
  const bool direct =
      picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32;
  const QImage argb = direct ? picture : picture.convertToFormat(QImage::Format_ARGB32);
  const bool opaque = argb.format() == QImage::Format_RGB32;
  imaging::ParallelRows(grey.Height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      std::uint8_t* out = grey.Row(y);
      if (opaque)
        for (int x = 0; x < grey.Width; ++x) out[x] = GreyOf(in[x]);
      else
        for (int x = 0; x < grey.Width; ++x) out[x] = GreyOverWhite(in[x]);
    }
  });
  return grey;
}

TGreyImage Halved(const TGreyImage& grey) {
  TGreyImage half;
  half.Width = grey.Width / 2;
  half.Height = grey.Height / 2;
  half.Pixels.resize(std::size_t(half.Width) * half.Height);
  imaging::ParallelRows(half.Height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* a = grey.Row(2 * y);
      const std::uint8_t* b = grey.Row(2 * y + 1);
      std::uint8_t* out = half.Row(y);
      for (int x = 0; x < half.Width; ++x)
        out[x] = std::uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
    }
  });
  return half;
}

}  // namespace tilt
