/*
 * Tests WritePng by encoding generated pictures of many pixel formats and decoding them with Qt's
 * reader and with Pillow in a Python subprocess. Every pixel must come back as straight RGBA
 * bytes. Further tests compare the IHDR depth and colour type and the file size with Qt's own PNG
 * writer. Others check that resolution and texts survive, that the vector and portable kernels
 * produce identical bytes, and that progress reaches 1.0.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "Kernels.h"
#include "PngEncoder.h"
#include "TGPBitmap.h"
#include "TestImages.h"

namespace imaging {
namespace {

// A photo-like picture with grain, and alpha that runs from 0 to 255 when translucent is set, so
// that every row filter wins somewhere.
QImage Grainy(int width, int height, bool translucent) {
  QImage image = test::PhotoLike(width, height, QImage::Format_ARGB32);
  // A fixed seed keeps the picture, and so every encoded byte, the same from run to run.
  std::uint32_t noise = 7;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Linear congruential step; the top four bits give a grain from -8 to 7.
      noise = noise * 1664525u + 1013904223u;
      const int grain = int(noise >> 28) - 8;
      auto c = [&](int v) { return std::clamp(v + grain, 0, 255); };
      // Alpha steps by 7 across and 3 down, so neighbouring pixels differ and every value from 0
      // to 255 occurs in a large enough picture.
      const int alpha = translucent ? (x * 7 + y * 3) % 256 : 255;
      row[x] = qRgba(c(qRed(row[x])), c(qGreen(row[x])), c(qBlue(row[x])), alpha);
    }
  }
  return image;
}

// Encodes into memory with the encoder under test.
QByteArray Encoded(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  WritePng(image, buffer);
  return bytes;
}

// The reference: Qt's own PNG writer on the same picture.
QByteArray QtEncoded(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes;
}

// Straight RGBA bytes, row after row, as every reader below is asked to give them.
QByteArray RgbaBytes(const QImage& image) {
  // Every source format, whether premultiplied, paletted, grey or mono, is compared after the same
  // conversion to straight 8-bit RGBA.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  QByteArray bytes;
  // Copies only width * 4 bytes per row, so scan-line padding never enters the comparison.
  for (int y = 0; y < rgba.height(); ++y)
    bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
  return bytes;
}

struct Case {
  const char* name;
  QImage image;
};

QImage Indexed(const QImage& from, const QList<QRgb>& table) {
  QImage image(from.size(), QImage::Format_Indexed8);
  image.setColorTable(table);
  // The index (red + x) mod table size walks through all entries along a row. With four entries, x
  // = 0..3 at one red value hits each of them.
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x)
      image.setPixel(x, y, uint((qRed(from.pixel(x, y)) + x) % table.size()));
  return image;
}

// Pictures of every kind the encoder writes, at the sizes where row and segment handling break.
std::vector<Case> Cases() {
  const QImage photo = Grainy(37, 23, false), translucent = Grainy(29, 17, true);
  // Threshold dithering keeps the mono picture free of random patterns.
  QImage mono = test::Marked(13, 5).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  // Non-black-and-white colours make a swapped or ignored colour table show in the decoded pixels.
  mono.setColorTable({qRgb(250, 240, 10), qRgb(0, 0, 90)});
  // Odd widths such as 37, 29 and 13 leave rows that are not a multiple of 4 or 8 pixels or bytes.
  return {
      {"opaque photo", photo.convertToFormat(QImage::Format_RGB32)},
      {"transparent photo", translucent},
      {"1 x 1", Grainy(1, 1, true)},
      {"1 x 40000 strip", Grainy(1, 40000, false).convertToFormat(QImage::Format_RGB32)},
      {"several segments", Grainy(1000, 700, true)},
      {"premultiplied", translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
      {"RGB888", photo.convertToFormat(QImage::Format_RGB888)},
      {"grey", photo.convertToFormat(QImage::Format_Grayscale8)},
      {"palette with alpha", Indexed(photo, {qRgba(255, 0, 0, 0), qRgba(0, 255, 0, 128),
                                             qRgb(0, 0, 255), qRgb(9, 9, 9)})},
      {"grey ramp palette", Indexed(photo,
                                    [] {
                                      QList<QRgb> ramp;
                                      for (int i = 0; i < 256; ++i) ramp << qRgb(i, i, i);
                                      return ramp;
                                    }())},
      {"mono", mono},
      {"mono LSB first", mono.convertToFormat(QImage::Format_MonoLSB)},
  };
}

TEST(PngEncoder, QtsReaderGetsBackEveryPixel) {
  for (const Case& c : Cases()) {
    QImage decoded;
    // An ASSERT here ends the whole test at the first picture that fails to decode.
    ASSERT_TRUE(decoded.loadFromData(Encoded(c.image), "png")) << c.name;
    ASSERT_EQ(decoded.size(), c.image.size()) << c.name;
    EXPECT_EQ(RgbaBytes(decoded), RgbaBytes(c.image)) << c.name;
  }
}

TEST(PngEncoder, SixteenBitSamplesStayExact) {
  // The 16-bit values differ in their low bytes, so any loss to 8 bits changes the image.
  QImage deep(11, 7, QImage::Format_RGBA64);
  for (int y = 0; y < deep.height(); ++y)
    for (int x = 0; x < deep.width(); ++x)
      deep.setPixelColor(x, y,
                         QColor::fromRgba64(quint16(x * 5003 + y), quint16(y * 9001 + 3),
                                            quint16(x * y * 311), quint16(65535 - x * 17)));
  // compareAs turns the decoded image back into the source's format, since QImage equality also
  // needs a matching format.
  const struct {
    const char* name;
    QImage image;
    QImage::Format compareAs;
  } cases[] = {
      {"RGBA", deep, QImage::Format_RGBA64},
      {"RGB", deep.convertToFormat(QImage::Format_RGBX64), QImage::Format_RGBX64},
      {"grey", deep.convertToFormat(QImage::Format_Grayscale16), QImage::Format_Grayscale16}};
  for (const auto& c : cases) {
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(Encoded(c.image), "png")) << c.name;
    EXPECT_EQ(decoded.convertToFormat(c.compareAs), c.image) << c.name;
  }
}

TEST(PngEncoder, PillowGetsBackEveryPixel) {
  QTemporaryDir dir;
  const std::vector<Case> cases = Cases();
  // The script takes base paths and writes each decoded picture as raw RGBA bytes beside its PNG,
  // so one interpreter run covers every case.
  QStringList arguments = {
      "-c",
      "import sys\n"
      "from PIL import Image\n"
      "for name in sys.argv[1:]:\n"
      "    image = Image.open(name + '.png')\n"
      "    image.load()\n"
      "    open(name + '.rgba', 'wb').write(image.convert('RGBA').tobytes())\n"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const QString base = dir.filePath(QString::number(i));
    QFile file(base + ".png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Encoded(cases[i].image));
    arguments << base;
  }
  QProcess python;
  // Debian's own interpreter, which has Debian's Pillow.
  python.start("/usr/bin/python3", arguments);
  // Allows up to 120 s for all cases, the 40000-row strip included.
  ASSERT_TRUE(python.waitForFinished(120000));
  // On failure Python's error output is shown.
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    QFile file(dir.filePath(QString::number(i) + ".rgba"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << cases[i].name;
    EXPECT_EQ(file.readAll(), RgbaBytes(cases[i].image)) << cases[i].name;
  }
}

// Only the header choice is compared; pixel exactness is covered by the decoding tests.
TEST(PngEncoder, WritesTheColourTypeAndDepthQtsWriterChose) {
  QImage deep = Grainy(6, 4, true).convertToFormat(QImage::Format_RGBA64);
  std::vector<Case> cases = Cases();
  cases.push_back({"RGBA64", deep});
  cases.push_back({"RGBX64", deep.convertToFormat(QImage::Format_RGBX64)});
  cases.push_back({"grey 16", deep.convertToFormat(QImage::Format_Grayscale16)});
  // RGB16 has no PNG depth of its own, so this pins which depth the encoder picks, the same as
  // Qt's writer.
  cases.push_back({"RGB16", deep.convertToFormat(QImage::Format_RGB16)});
  for (const Case& c : cases) {
    // Bytes 24 and 25 of a PNG are the IHDR's bit depth and colour type.
    EXPECT_EQ(Encoded(c.image).mid(24, 2), QtEncoded(c.image).mid(24, 2)) << c.name;
  }
}

TEST(PngEncoder, KeepsResolutionAndTexts) {
  QImage image = Grainy(5, 4, false);
  // 11811 and 23622 dots per metre are about 300 and 600 dpi; unequal values catch swapped axes.
  image.setDotsPerMeterX(11811);
  image.setDotsPerMeterY(23622);
  image.setText("Title", "scan");
  // Non-ASCII text checks that Unicode survives the round trip.
  image.setText("Comment", QStringLiteral("傾きを補正した写真"));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(Encoded(image), "png"));
  EXPECT_EQ(decoded.dotsPerMeterX(), 11811);
  EXPECT_EQ(decoded.dotsPerMeterY(), 23622);
  EXPECT_EQ(decoded.text("Title"), "scan");
  EXPECT_EQ(decoded.text("Comment"), QStringLiteral("傾きを補正した写真"));
}

TEST(PngEncoder, VectorAndPortablePathsWriteTheSameBytes) {
  if (ActiveKernels() == KernelSet::Portable) GTEST_SKIP() << "no vector path on this processor";
  for (const Case& c : Cases()) {
    const QByteArray vector = Encoded(c.image);
    // Portable kernels are switched back off straight after the second encode, so later cases and
    // tests run on the vector path again.
    ForcePortableKernels(true);
    const QByteArray portable = Encoded(c.image);
    ForcePortableKernels(false);
    EXPECT_EQ(vector, portable) << c.name;
  }
}

TEST(PngEncoder, APhotoComesOutNearTheSizeOfQtsWriter) {
  // Each row's filter is chosen as libpng chooses it; what remains is the faster deflate's loss
  // against zlib's, a few per cent on a small grainy picture (bench_save holds a 24-megapixel
  // photo to 2 %). A wrong filter choice costs far more.
  for (bool translucent : {false, true}) {
    const QImage image = Grainy(400, 300, translucent);
    // The encoded size must stay under 112 % of Qt's, for both the opaque and the translucent
    // picture.
    EXPECT_LT(double(Encoded(image).size()), 1.12 * double(QtEncoded(image).size())) << translucent;
  }
}

TEST(PngEncoder, CountsEveryRowAsProgress) {
  TWorkProgress progress;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // 1200 rows make many progress steps; the share must end at exactly 1.0, not just near it.
  WritePng(Grainy(900, 1200, false), buffer, &progress);
  EXPECT_EQ(progress.Share(), 1.0);
}

}  // namespace
}  // namespace imaging
