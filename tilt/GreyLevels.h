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
  // The same pixels seen as a QImage, without a copy; valid while this image lives unchanged.
  QImage View() const;
};

// The grey of a picture's rows, read a band at a time, so that a large scan never needs a grey
// copy of its own size. Transparent parts are seen over white paper.
class TGreyRows {
 public:
  explicit TGreyRows(const QImage& picture);
  int Width() const { return FPicture.width(); }
  int Height() const { return FPicture.height(); }
  // Rows first .. first + count − 1 into out, Width() bytes each.
  void Read(int first, int count, std::uint8_t* out) const;

 private:
  enum class TKind { Grey, Opaque, Straight, Converted };
  QImage FPicture;
  TKind FKind;
};

// The picture in grey at half the size each way, each pixel the mean of the 2 × 2 grey pixels it
// covers (an odd last row or column is dropped); made from a few rows at a time.
TGreyImage HalvedGreyOf(const QImage& picture);

// Half the size each way, each pixel the mean of the 2 × 2 it covers (an odd last row or
// column is dropped).
TGreyImage Halved(const TGreyImage& grey);

}  // namespace tilt
