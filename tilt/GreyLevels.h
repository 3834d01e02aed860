#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace tilt {

// An 8-bit grey picture, one byte per pixel, rows without padding.
struct TGreyImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;

  const std::uint8_t* Row(int y) const { return Pixels.data() + std::size_t(y) * Width; }
  std::uint8_t* Row(int y) { return Pixels.data() + std::size_t(y) * Width; }
};

// The picture in grey, transparent parts seen over white paper.
TGreyImage GreyOf(const QImage& picture);

// Half the size each way, each pixel the mean of the 2 × 2 it covers (an odd last row or
// column is dropped).
TGreyImage Halved(const TGreyImage& grey);

}  // namespace tilt
