/*
 * Tests the pixel-holding bitmap class and the pixel-memory accounting beneath it. FromScan0
 * builds a blank bitmap and FromHBITMAP copies a QImage, keeping its format. CloneArea copies a
 * rectangle out as ARGB32. Allocations are counted in PixelMemory, where a scoped
 * TPixelMemoryLimit caps the total in use and a scoped TThreadAllowance caps what one thread may
 * take. Going past either throws Exception, and the tests check that the count returns to its
 * starting value once the scopes end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Exception.h"
#include "PixelMemory.h"
#include "TGPBitmap.h"
#include "TestImages.h"

namespace imaging {
namespace {

TEST(FromScan0, MakesATransparentArgbImageOfThatSize) {
  auto bitmap = TGPBitmap::FromScan0(1300, 900);  // large enough for a mapping of its own
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), 1300);
  EXPECT_EQ(bitmap->Height(), 900);
  EXPECT_EQ(bitmap->PixelFormat(), QImage::Format_ARGB32);
  // Zero at the sampled points means every channel, alpha included, starts cleared.
  for (int y : {0, 450, 899})
    for (int x : {0, 650, 1299}) EXPECT_EQ(bitmap->Image().pixel(x, y), 0u);
}

TEST(FromScan0, RefusesSizesThatCannotBeImages) {
  EXPECT_THROW(TGPBitmap::FromScan0(0, 10), Exception);
  EXPECT_THROW(TGPBitmap::FromScan0(10, -1), Exception);
  // A size whose byte count no image could hold is refused with Exception as well.
  EXPECT_THROW(TGPBitmap::FromScan0(2000000000, 2000000000), Exception);
}

TEST(FromHBITMAP, CopiesPixelsFormatAndResolution) {
  QImage grey(5, 4, QImage::Format_Grayscale8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) grey.scanLine(y)[x] = uchar(x * 50 + y);
  // About 300 and 150 dots per inch, so the two directions differ.
  grey.setDotsPerMeterX(11811);
  grey.setDotsPerMeterY(5906);
  auto bitmap = TGPBitmap::FromHBITMAP(grey);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->PixelFormat(), QImage::Format_Grayscale8);
  EXPECT_EQ(bitmap->Image(), grey);
  EXPECT_EQ(bitmap->Image().dotsPerMeterX(), 11811);
  EXPECT_EQ(bitmap->Image().dotsPerMeterY(), 5906);
  grey.scanLine(0)[0] = 7;  // a copy, not shared
  EXPECT_EQ(bitmap->Image().constScanLine(0)[0], 0);
}

TEST(FromHBITMAP, GivesABitmapWithoutResolution96Dpi) {
  const QImage image = test::Marked(3, 2);  // nobody set its resolution
  auto bitmap = TGPBitmap::FromHBITMAP(image);
  // 96 dpi is about 3780 dots per metre; the check converts back at 0.0254 metres per inch.
  EXPECT_NEAR(bitmap->Image().dotsPerMeterX() * 0.0254, 96, 0.05);
  EXPECT_NEAR(bitmap->Image().dotsPerMeterY() * 0.0254, 96, 0.05);
}

TEST(CloneArea, CopiesTheAreaAsArgb) {
  const QImage marked = test::Marked(30, 20);
  TGPBitmap bitmap(marked);
  auto area = bitmap.CloneArea(QRect(10, 5, 20, 15));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->PixelFormat(), QImage::Format_ARGB32);
  // The result must equal Qt's own copy of the same rectangle.
  EXPECT_EQ(area->Image(), marked.copy(10, 5, 20, 15));
}

TEST(CloneArea, GivesNothingForEmptyOrOutsideAreas) {
  TGPBitmap bitmap(test::Marked(30, 20));
  const struct {
    const char* name;
    QRect area;
  } cases[] = {{"zero width", QRect(3, 3, 0, 5)},
               {"zero height", QRect(3, 3, 5, 0)},
               {"beyond the right edge", QRect(25, 0, 6, 5)},
               {"above the top", QRect(0, -1, 5, 5)},
               {"wholly outside", QRect(40, 40, 5, 5)}};
  // An area reaching past the picture by even one pixel, as (25, 0, 6, 5) does on a 30-wide
  // picture, gives no bitmap rather than a clipped one.
  for (const auto& c : cases) EXPECT_FALSE(bitmap.CloneArea(c.area)) << c.name;
}

TEST(CloneArea, ConvertsEveryFormatToStraightArgbExactly) {
  const QImage marked = test::Marked(9, 5, 160);
  const QImage opaque = test::Marked(9, 5);
  QImage indexed = opaque.convertToFormat(QImage::Format_Indexed8);
  const struct {
    const char* name;
    QImage source;
  } cases[] = {{"RGB888", opaque.convertToFormat(QImage::Format_RGB888)},
               {"Indexed8", indexed},
               {"Grayscale8", opaque.convertToFormat(QImage::Format_Grayscale8)},
               {"Mono", opaque.convertToFormat(QImage::Format_Mono)},
               {"RGB32", opaque.convertToFormat(QImage::Format_RGB32)},
               {"premultiplied", marked.convertToFormat(QImage::Format_ARGB32_Premultiplied)}};
  for (const auto& c : cases) {
    TGPBitmap bitmap(c.source);
    auto area = bitmap.CloneArea(QRect(1, 1, 7, 3));
    ASSERT_TRUE(area) << c.name;
    // The expected area is Qt's conversion of the whole source to ARGB32, cut afterwards, so each
    // format must convert exactly as Qt converts it.
    const QImage expected = c.source.convertToFormat(QImage::Format_ARGB32).copy(1, 1, 7, 3);
    EXPECT_EQ(area->Image(), expected) << c.name;
  }
}

TEST(PixelMemoryLimit, MakesAllocationsThrowAndCountsNothingAfterwards) {
  const std::size_t before = PixelMemory::InUse();
  {
    auto source = TGPBitmap::FromScan0(700, 700);
    // With a 1 MiB cap above current use, a 1000×1000 ARGB picture needs 4,000,000 bytes and
    // fails, and the message names that size.
    const TPixelMemoryLimit cap(PixelMemory::InUse() + (1 << 20));
    try {
      TGPBitmap::FromScan0(1000, 1000);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("メモリが足りません"))) << e.what();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("1000 × 1000"))) << e.what();
    }
    // 600×600 needs 1,440,000 bytes and 800×800 needs 2,560,000, both over 1 MiB; 100×100 needs
    // 40,000 and fits.
    EXPECT_THROW(source->CloneArea(QRect(0, 0, 600, 600)), Exception);
    EXPECT_THROW(TGPBitmap::FromHBITMAP(QImage(800, 800, QImage::Format_ARGB32)), Exception);
    EXPECT_TRUE(source->CloneArea(QRect(0, 0, 100, 100)));  // what fits still works
  }
  // Once the cap and the source are gone, the count is back where it began.
  EXPECT_EQ(PixelMemory::InUse(), before);
}

TEST(PixelMemoryLimit, AnInnerCapGivesTheOuterOneBack) {
  {
    const TPixelMemoryLimit outer(PixelMemory::InUse() + (1 << 20));
    { const TPixelMemoryLimit inner(PixelMemory::InUse() + (64 << 20)); }
    EXPECT_THROW(TGPBitmap::FromScan0(1000, 1000), Exception) << "the outer cap holds again";
  }
  // With no cap left the limit reads 0 and the 4,000,000-byte picture can be made.
  EXPECT_EQ(PixelMemoryLimit(), 0u);
  EXPECT_TRUE(TGPBitmap::FromScan0(1000, 1000));
}

TEST(ThreadAllowance, CountsEverythingTakenOnItsThreadOnly) {
  const std::size_t before = PixelMemory::InUse();
  {
    const PixelMemory::TThreadAllowance allowance(9 << 19);  // 4.5 MB
    // Freed or not, each takes from the allowance: the third no longer fits.
    EXPECT_TRUE(TGPBitmap::FromScan0(700, 700));
    EXPECT_TRUE(TGPBitmap::FromScan0(700, 700));
    // Each 700×700 picture takes 1,960,000 bytes, so two take 3,920,000, and a third would reach
    // 5,880,000, past the 4,718,592 allowed.
    EXPECT_THROW(TGPBitmap::FromScan0(700, 700), Exception);
    // The reservation is refused as well, since the allowance still counts the two freed pictures.
    EXPECT_THROW(PixelMemory::TReservation(1 << 20, 1, 1), Exception);
    // Another thread is not held to it.
    bool elsewhere = false;
    // The other thread makes a 4,000,000-byte picture, more than this thread's allowance, and
    // succeeds.
    std::thread other([&] { elsewhere = TGPBitmap::FromScan0(1000, 1000) != nullptr; });
    other.join();
    EXPECT_TRUE(elsewhere);
  }
  // Once the allowance goes out of scope this thread is no longer limited.
  EXPECT_TRUE(TGPBitmap::FromScan0(1000, 1000));
  EXPECT_EQ(PixelMemory::InUse(), before);
}

}  // namespace
}  // namespace imaging
