/*
 * Turns a picture of any QImage format into 8-bit grey rows and halves grey pictures by averaging
 * 2 x 2 blocks. TGreyRows chooses a reading path once, from the picture's format. Read then fills
 * a caller's buffer with count rows of Width bytes each, so only a band is ever held. HalvedGreyOf
 * reads row pairs through TGreyRows in parallel bands, while Halved works on a grey image already
 * in memory.
 */
#include "GreyLevels.h"

#include <algorithm>

#include "ParallelRows.h"

namespace tilt {
namespace {

// The weights add up to 256, so the shift divides by it exactly: white (255, 255, 255) gives 255 ×
// 256 >> 8 = 255.
std::uint8_t GreyOf(QRgb pixel) {
  return std::uint8_t((qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8);
}

// Blends the grey over white by its alpha, rounded. Alpha 0 gives white, alpha 255 gives the grey
// itself, and black at alpha 128 gives 255 − (128 × 255 + 127) / 255 = 127.
std::uint8_t GreyOverWhite(QRgb pixel) {
  const int grey = GreyOf(pixel);
  const int alpha = qAlpha(pixel);
  return std::uint8_t(255 - (alpha * (255 - grey) + 127) / 255);
}

// Where the channels of a QRgb lie in memory.
constexpr bool kLittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
constexpr int kRed = kLittleEndian ? 2 : 1, kGreen = kLittleEndian ? 1 : 2,
              kBlue = kLittleEndian ? 0 : 3;

// With opaque set, alpha is not read at all; otherwise each pixel is blended over white.
void GreyRow(const QRgb* in, int width, bool opaque, std::uint8_t* __restrict out) {
  if (opaque) {
    // The weighted sum fits 16 bits, which lets the compiler take eight pixels at a time.
    const std::uint8_t* __restrict bytes = reinterpret_cast<const std::uint8_t*>(in);
    for (int x = 0; x < width; ++x) {
      const std::uint16_t r = bytes[4 * x + kRed], g = bytes[4 * x + kGreen],
                          b = bytes[4 * x + kBlue];
      out[x] = std::uint8_t(std::uint16_t(r * 77 + g * 150 + b * 29) >> 8);
    }
  } else {
    for (int x = 0; x < width; ++x) out[x] = GreyOverWhite(in[x]);
  }
}

// Each output pixel is the rounded mean of a 2 x 2 block: 1, 2, 3, 4 gives (10 + 2) >> 2 = 3.
void HalveRows(const std::uint8_t* a, const std::uint8_t* b, int halfWidth, std::uint8_t* out) {
  for (int x = 0; x < halfWidth; ++x)
    out[x] = std::uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
}

}  // namespace

// QImage wraps Pixels without copying, so the view is usable only while this image lives and its
// pixels stay where they are.
QImage TGreyImage::View() const {
  return QImage(Pixels.data(), Width, Height, Width, QImage::Format_Grayscale8);
}

TGreyRows::TGreyRows(const QImage& picture) : FPicture(picture) {
  switch (picture.format()) {
    case QImage::Format_Grayscale8: FKind = TKind::Grey; break;
    case QImage::Format_RGB32: FKind = TKind::Opaque; break;
    case QImage::Format_ARGB32: FKind = TKind::Straight; break;
    default: FKind = TKind::Converted;
  }
}

// Rows first .. first + count − 1 must exist in the picture, and out must hold count × Width
// bytes.
void TGreyRows::Read(int first, int count, std::uint8_t* out) const {
  const int width = Width();
  switch (FKind) {
    case TKind::Grey:
      for (int i = 0; i < count; ++i)
        std::copy_n(FPicture.constScanLine(first + i), width, out + std::size_t(i) * width);
      return;
    case TKind::Opaque:
    case TKind::Straight:
      for (int i = 0; i < count; ++i)
        GreyRow(reinterpret_cast<const QRgb*>(FPicture.constScanLine(first + i)), width,
                FKind == TKind::Opaque, out + std::size_t(i) * width);
      return;
    case TKind::Converted: {
      // Only the band is converted to straight ARGB: the rows are seen in place, not copied.
      QImage band(FPicture.constScanLine(first), width, count, FPicture.bytesPerLine(),
                  FPicture.format());
      band.setColorTable(FPicture.colorTable());
      const QImage argb = band.convertToFormat(QImage::Format_ARGB32);
      for (int i = 0; i < count; ++i)
        GreyRow(reinterpret_cast<const QRgb*>(argb.constScanLine(i)), width, false,
                out + std::size_t(i) * width);
      return;
    }
  }
}

TGreyImage HalvedGreyOf(const QImage& picture) {
  const TGreyRows rows(picture);
  TGreyImage half;
  // An odd width or height drops the last column or row: 5 x 3 becomes 2 x 1.
  half.Width = rows.Width() / 2;
  half.Height = rows.Height() / 2;
  half.Pixels.resize(std::size_t(half.Width) * half.Height);
  imaging::ParallelRows(half.Height, [&](int begin, int end) {
    const std::size_t width = rows.Width();
    // Each worker reads its own band of rows 2 × begin up to 2 × end, so no buffer is shared
    // between threads.
    std::vector<std::uint8_t> band(2 * width * (end - begin));
    rows.Read(2 * begin, 2 * (end - begin), band.data());
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* pair = band.data() + 2 * width * (y - begin);
      HalveRows(pair, pair + width, half.Width, half.Row(y));
    }
  });
  return half;
}

TGreyImage Halved(const TGreyImage& grey) {
  TGreyImage half;
  half.Width = grey.Width / 2;
  half.Height = grey.Height / 2;
  half.Pixels.resize(std::size_t(half.Width) * half.Height);
  imaging::ParallelRows(half.Height, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      HalveRows(grey.Row(2 * y), grey.Row(2 * y + 1), half.Width, half.Row(y));
  });
  return half;
}

}  // namespace tilt
