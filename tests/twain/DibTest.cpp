/*
 * Tests DibToBitmap and SaneFrameToDib. DIBs are built byte by byte around a 40-byte info header,
 * so each test can check where the palette and pixel bits are found, that headers which claim more
 * than their bytes hold are refused with the transfer-error message, and that a decoded scan
 * counts against the PixelMemory budget while leaving Qt's own image reader limit untouched.
 * SaneFrameToDib output is read back through DibToBitmap, so those tests cover both conversions
 * together.
 */
#include <gtest/gtest.h>

#include <QImageReader>
#include <cstring>
#include <vector>

#include "Exception.h"
#include "PixelMemory.h"
#include "SaneDib.h"
#include "SourceFailure.h"
#include "TGPBitmap.h"
#include "TwainUtils.h"

namespace {

// Writes Value little-endian, as DIB headers store it.
void Put32(std::vector<uint8_t>& Dib, size_t At, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Dib[At + i] = static_cast<uint8_t>(Value >> (8 * i));
}

// An info-header DIB of Width x Height with the given bit count, palette and pixel bytes.
std::vector<uint8_t> InfoDib(int32_t Width, int32_t Height, uint16_t Bits, uint32_t ColoursUsed,
                             size_t PaletteEntries, size_t PixelBytes) {
  // Header fields sit at the standard offsets: size at 0, width at 4, height at 8, planes at 12,
  // bit count at 14 and colours used at 32. Every other field, compression included, stays zero,
  // and the palette and pixel bytes follow the header directly.
  std::vector<uint8_t> dib(40 + 4 * PaletteEntries + PixelBytes, 0);
  Put32(dib, 0, 40);
  Put32(dib, 4, static_cast<uint32_t>(Width));
  Put32(dib, 8, static_cast<uint32_t>(Height));
  dib[12] = 1;
  dib[14] = static_cast<uint8_t>(Bits);
  Put32(dib, 32, ColoursUsed);
  return dib;
}

// Returns the message of a thrown Exception, or an empty string if the DIB loaded; exceptions of
// other types are not caught.
QString LoadError(const std::vector<uint8_t>& Dib) {
  QImage image;
  try {
    DibToBitmap(image, Dib.data(), Dib.size());
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

}  // namespace

TEST(DibToBitmap, FindsThePixelBitsAfterTheFullPalette) {
  // 8 bits, colours used 0: 256 palette entries, pixel bits at 14 + 40 + 1024 = 1078.
  std::vector<uint8_t> dib = InfoDib(2, 1, 8, 0, 256, 4);
  // The buffer has no file header, so the palette starts right after the 40-byte info header.
  const size_t palette = 40;
  // Palette entries are stored blue, green, red, reserved, so entry 7 should read back as RGB
  // 0x102030.
  std::memcpy(&dib[palette + 4 * 7], "\x30\x20\x10\x00", 4);  // entry 7: blue 30, green 20, red 10
  dib[palette + 1024] = 7;
  QImage image;
  DibToBitmap(image, dib.data(), dib.size());
  ASSERT_EQ(image.size(), QSize(2, 1));
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x102030u);
  // The second pixel is index 0, an all-zero palette entry, so it reads back black.
  EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0u);
}

TEST(DibToBitmap, ReadsTwentyFourBitPixelsRightAfterTheHeader) {
  // One 24-bit pixel takes 3 bytes, padded to 4 per row, so two rows need 8 bytes. A positive
  // height means rows are stored bottom-up, so the first stored row becomes image row 1.
  std::vector<uint8_t> dib = InfoDib(1, 2, 24, 0, 0, 8);
  std::memcpy(&dib[40], "\x03\x02\x01\x00\x06\x05\x04\x00", 8);  // bottom row first
  QImage image;
  DibToBitmap(image, dib.data(), dib.size());
  ASSERT_EQ(image.size(), QSize(1, 2));
  EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0x010203u);
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x040506u);
}

TEST(DibToBitmap, RefusesDibsThatLieAboutTheirSize) {
  const QString failed = QStringLiteral("転送中にエラー発生");
  // Eight bytes are too few even for the header.
  EXPECT_EQ(LoadError(std::vector<uint8_t>(8, 0)), failed);
  // 100 pixels at 24 bits are 300 bytes a row, so 100000 rows would need 30 MB, but only 1200
  // bytes follow.
  std::vector<uint8_t> tallerThanItsBits = InfoDib(100, 100000, 24, 0, 0, 1200);
  EXPECT_EQ(LoadError(tallerThanItsBits), failed);
  // 0x40000000 entries of 4 bytes are 2^32 bytes, which is zero if computed in 32 bits, so this
  // also catches a size check that wraps.
  std::vector<uint8_t> hugePalette = InfoDib(1, 1, 8, 0x40000000, 0, 4);
  EXPECT_EQ(LoadError(hugePalette), failed);
  std::vector<uint8_t> headerPastTheEnd = InfoDib(1, 1, 24, 0, 0, 4);
  // The header claims 4000 bytes, but the whole buffer is only 44.
  Put32(headerPastTheEnd, 0, 4000);
  EXPECT_EQ(LoadError(headerPastTheEnd), failed);
  // Zero width.
  EXPECT_EQ(LoadError(InfoDib(0, 1, 24, 0, 0, 4)), failed);
}

TEST(DibToBitmap, CountsTheScanAgainstThePixelBudgetAndLeavesQtsLimitAsItWas) {
  // 1200 x 1000 at 24 bits: 3.6 MB of bits, 4.8 MB of pixels once read.
  const std::vector<uint8_t> dib = InfoDib(1200, 1000, 24, 0, 0, 3600000);
  // Qt's limit is saved so it can be restored for the tests that follow.
  const int qtLimit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(1);  // megabytes: less than the scan
  {
    // The growth is measured while the image is still alive, inside this block.
    const std::size_t before = imaging::PixelMemory::InUse();
    QImage image;
    DibToBitmap(image, dib.data(), dib.size());
    EXPECT_EQ(image.size(), QSize(1200, 1000));
    EXPECT_GE(imaging::PixelMemory::InUse() - before, std::size_t(4800000))
        << "the scan is counted while it lives";
  }
  // The decoder must leave Qt's limit at the 1 MB set above.
  EXPECT_EQ(QImageReader::allocationLimit(), 1);
  QImageReader::setAllocationLimit(qtLimit);

  // A 4 MiB budget (4194304 bytes) is less than the 4.8 MB the scan needs once read, so the same
  // DIB must now fail.
  const imaging::TPixelMemoryLimit budget(std::size_t(4) << 20);
  const QString error = LoadError(dib);
  EXPECT_TRUE(error.startsWith(QStringLiteral("画像のためのメモリが足りません")))
      << error.toStdString();
}

TEST(SaneFrameToDib, RefusesFramesThatContradictTheirParameters) {
  struct TCase {
    const char* Name;
    SANE_Parameters Params;
    size_t DataSize;
  };
  // Fields: format, last frame, bytes per line, pixels per line, lines, depth.
  const SANE_Parameters gray{SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 4, 8};
  const TCase cases[] = {
      {"fewer lines than announced", gray, 30},
      {"more lines than announced", gray, 50},
      {"no lines", gray, 0},
      {"a partial line", {SANE_FRAME_GRAY, SANE_TRUE, 10, 10, -1, 8}, 25},
      {"lines shorter than their pixels", {SANE_FRAME_RGB, SANE_TRUE, 10, 10, 4, 8}, 40},
      {"no pixels", {SANE_FRAME_GRAY, SANE_TRUE, 0, 0, 4, 8}, 0},
      {"an odd depth", {SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 4, 4}, 40},
      {"one of several passes", {SANE_FRAME_RED, SANE_TRUE, 10, 10, 4, 8}, 40},
  };
  for (const TCase& c : cases) {
    // Each case gets zero-filled data of the listed size at 100 dpi.
    EXPECT_THROW(SaneFrameToDib(c.Params, std::vector<uint8_t>(c.DataSize), 100), TSourceFailure)
        << c.Name;
  }
}

TEST(SaneFrameToDib, KeepsLineArtAndScalesSixteenBitSamples) {
  // In SANE line art a set bit is black, so 0x80 makes the first of the two pixels black and
  // leaves the second white.
  const std::vector<uint8_t> bits{0x80};  // first pixel black
  HGLOBAL handle = SaneFrameToDib({SANE_FRAME_GRAY, SANE_TRUE, 1, 2, 1, 1}, bits, 300);
  QImage image;
  DibToBitmap(image, static_cast<const uint8_t*>(GlobalLock(handle)), GlobalSize(handle));
  GlobalFree(handle);
  ASSERT_EQ(image.size(), QSize(2, 1));
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
  // 300 dpi is 300 / 0.0254 = 11811 dots per metre.
  EXPECT_EQ(image.dotsPerMeterX(), 11811);

  // Samples are copied in host byte order. The expected 0xFF8001 is their high bytes, 0xFF, 0x80
  // and 0x01.
  const uint16_t samples[3] = {0xFF00, 0x8000, 0x0100};
  std::vector<uint8_t> rgb(6);
  std::memcpy(rgb.data(), samples, 6);
  handle = SaneFrameToDib({SANE_FRAME_RGB, SANE_TRUE, 6, 1, 1, 16}, rgb, 300);
  DibToBitmap(image, static_cast<const uint8_t*>(GlobalLock(handle)), GlobalSize(handle));
  GlobalFree(handle);
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF8001u);
}
