/*
 * Round-trips pictures through TGPBitmap's file writer and reader for each encoder in kFormats,
 * and checks what the reader keeps and drops: pixels within a per-format tolerance, transparency,
 * decoded pixel formats and resolution, but no colour profile and no EXIF rotation. The fixture
 * gives each test a fresh temporary folder; Saved writes through TGPBitmap::Save with a format's
 * encoder identifier and returns the path that FromFile then reads. Other tests build damaged or
 * oversized files by hand and expect FromFile to return null or throw Exception, leaving
 * PixelMemory::InUse unchanged and keeping to any TPixelMemoryLimit cap. Failed saves must throw
 * and leave existing files untouched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include "Exception.h"
#include "PixelMemory.h"
#include "TGPBitmap.h"
#include "TestImages.h"

namespace imaging {
namespace {

// One encoder under test: name is both the gtest message label and the file extension Saved
// appends, and clsid is the encoder identifier in UTF-16, turned into a QString before it reaches
// Save.
struct Format {
  const char* name;
  const char16_t* clsid;
};
// Indices used throughout the tests: 0 bmp, 1 jpeg, 2 gif, 3 tiff, 4 png.
const Format kFormats[] = {{"bmp", kEncoderBmp},
                           {"jpeg", kEncoderJpeg},
                           {"gif", kEncoderGif},
                           {"tiff", kEncoderTiff},
                           {"png", kEncoderPng}};

class Codec : public testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Writes image to "<name>.<format name>" in the fixture's folder, replacing any earlier file of
  // that name, and returns the path for FromFile to read.
  QString Saved(const QImage& image, const Format& format, const QString& name = "image") {
    const QString path = Path(name + "." + format.name);
    TGPBitmap(image).Save(path, QString::fromUtf16(format.clsid));
    return path;
  }
  QByteArray Bytes(const QString& path) const {
    QFile file(path);
    // An unreadable or missing file yields an empty array rather than a failure, so callers
    // compare or size-check the result themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void Write(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    // A fatal assertion in a helper returning void ends only this helper; the calling test carries
    // on after it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Each TEST_F builds a new fixture, so every test gets its own empty folder, which is removed
  // with its contents when the fixture is destroyed.
  QTemporaryDir dir;
};

// Largest ChannelDistance over every pixel, walking a's size, so b must be at least as large as a.
int WorstDistance(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      worst = std::max(worst, test::ChannelDistance(a.pixel(x, y), b.pixel(x, y)));
  return worst;
}

TEST_F(Codec, EachEncoderRoundTrips) {
  // Fewer colours than a GIF palette holds, so GIF is exact but for its quantiser's rounding, and
  // a smooth picture for JPEG; one fully transparent pixel for the formats that keep transparency.
  const QImage marked = test::Marked(15, 13), smooth = test::PhotoLike(40, 30);
  // keepsAlpha marks the formats whose files hold a fully transparent pixel; tolerance is the
  // largest ChannelDistance allowed between the decoded picture and what was written.
  const struct {
    const Format& format;
    const QImage& image;
    bool keepsAlpha;
    int tolerance;
  } cases[] = {{kFormats[0], marked, false, 0},
               {kFormats[1], smooth, false, 24},
               {kFormats[2], marked, true, 2},
               {kFormats[3], marked, true, 0},
               {kFormats[4], marked, true, 0}};
  for (const auto& c : cases) {
    QImage expected = c.image;
    // Pixel (3, 2) becomes value 0, fully transparent, only in the picture written to formats that
    // keep alpha.
    if (c.keepsAlpha) expected.setPixel(3, 2, 0);
    auto read = TGPBitmap::FromFile(Saved(expected, c.format));
    ASSERT_TRUE(read) << c.format.name;
    // The size is compared before any pixel is read, since WorstDistance walks back's size and
    // indexes expected with the same coordinates.
    ASSERT_EQ(read->Image().size(), c.image.size()) << c.format.name;
    const QImage back = read->Image().convertToFormat(QImage::Format_ARGB32);
    if (c.keepsAlpha) {
      EXPECT_EQ(qAlpha(back.pixel(3, 2)), 0) << c.format.name;
    }
    // Copying the decoded value into expected takes pixel (3, 2) out of the comparison: a fully
    // transparent pixel may come back with any colour, and formats without alpha give it their
    // own.
    expected.setPixel(3, 2, back.pixel(3, 2));
    EXPECT_LE(WorstDistance(back, expected), c.tolerance) << c.format.name;
  }
}

TEST_F(Codec, PngAndTiffKeepHalfTransparentPixels) {
  // Alpha 128 throughout, so any format that flattened or thresholded alpha would be off by far
  // more than the tolerance of 1.
  const QImage image = test::Marked(9, 4, 128);
  // TIFF and PNG only; the test requires both to decode to straight ARGB32.
  for (const Format& format : {kFormats[3], kFormats[4]}) {
    auto read = TGPBitmap::FromFile(Saved(image, format));
    ASSERT_TRUE(read) << format.name;
    EXPECT_EQ(read->PixelFormat(), QImage::Format_ARGB32) << format.name;
    EXPECT_LE(WorstDistance(read->Image(), image), 1) << format.name;
  }
}

TEST_F(Codec, DecodedImagesKeepTheirFormat) {
  const QImage marked = test::Marked(8, 5);
  // decoded is the QImage format FromFile must report for each saved file, so grey and palette
  // PNGs and grey JPEGs are expected to keep their narrower formats rather than be widened.
  const struct {
    const char* name;
    QImage image;
    const Format& format;
    QImage::Format decoded;
  } cases[] = {
      {"grey PNG", marked.convertToFormat(QImage::Format_Grayscale8), kFormats[4],
       QImage::Format_Grayscale8},
      {"palette PNG", marked.convertToFormat(QImage::Format_Indexed8), kFormats[4],
       QImage::Format_Indexed8},
      {"colour JPEG", marked, kFormats[1], QImage::Format_RGB32},
      {"grey JPEG", marked.convertToFormat(QImage::Format_Grayscale8), kFormats[1],
       QImage::Format_Grayscale8},
  };
  for (const auto& c : cases) {
    auto read = TGPBitmap::FromFile(Saved(c.image, c.format));
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->PixelFormat(), c.decoded) << c.name;
  }
}

TEST_F(Codec, ReadsNoColourProfileAndNoExifTurn) {
  QImage image = test::Marked(7, 3);
  image.setColorSpace(QColorSpace::AdobeRgb);
  const QString png = Path("profile.png");
  // Saved through Qt rather than TGPBitmap so that the file carries the Adobe RGB profile set on
  // the line above.
  ASSERT_TRUE(image.save(png));
  auto read = TGPBitmap::FromFile(png);
  ASSERT_TRUE(read);
  // The decoded image has no colour space at all, and its pixels equal the unprofiled original
  // exactly, so no conversion was applied.
  EXPECT_FALSE(read->Image().colorSpace().isValid());
  EXPECT_EQ(read->Image().convertToFormat(QImage::Format_ARGB32), test::Marked(7, 3));

  // A JPEG whose EXIF orientation asks for a quarter turn.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(test::Marked(7, 3)));
  const char exif[] = "Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0";
  const QByteArray payload(exif, sizeof exif - 1);
  // An APP1 marker followed by a two-byte big-endian length that counts itself, hence the + 2.
  QByteArray segment("\xff\xe1", 2);
  segment += char((payload.size() + 2) >> 8);
  segment += char((payload.size() + 2) & 0xFF);
  // Inserted at offset 2, straight after the start-of-image marker.
  bytes.insert(2, segment + payload);
  const QString jpeg = Path("turned.jpg");
  Write(jpeg, bytes);
  // Qt's own reader must see the rotation, which proves the file carries it before the program's
  // reader is tested.
  ASSERT_EQ(QImageReader(jpeg).transformation(), QImageIOHandler::TransformationRotate90);
  read = TGPBitmap::FromFile(jpeg);
  ASSERT_TRUE(read);
  // Still 7 x 3; a reader obeying the quarter turn would give 3 x 7.
  EXPECT_EQ(read->Image().size(), QSize(7, 3));
}

TEST_F(Codec, ResolutionTravelsFromTiffToEveryFormatThatRecordsIt) {
  QImage scan = test::Marked(16, 8);
  // 11811 dots per metre x 0.0254 is 299.9994 dpi, well inside the 0.05 tolerance checked below.
  scan.setDotsPerMeterX(11811);  // 300 dpi
  scan.setDotsPerMeterY(11811);
  auto tiff = TGPBitmap::FromFile(Saved(scan, kFormats[3], "scan"));
  ASSERT_TRUE(tiff);
  // Every format but GIF, which the test name excludes as not recording resolution.
  for (const Format& format : {kFormats[0], kFormats[1], kFormats[3], kFormats[4]}) {
    const QString path = Path(QString("copy.") + format.name);
    // Saves the bitmap decoded from TIFF, so the resolution has to come through the reader before
    // the writer can keep it.
    tiff->Save(path, QString::fromUtf16(format.clsid));
    auto read = TGPBitmap::FromFile(path);
    ASSERT_TRUE(read) << format.name;
    EXPECT_NEAR(read->Image().dotsPerMeterX() * 0.0254, 300, 0.05) << format.name;
    EXPECT_NEAR(read->Image().dotsPerMeterY() * 0.0254, 300, 0.05) << format.name;
  }
}

TEST_F(Codec, OpensA1200DpiA4Scan) {
  const QString path = Path("a4.jpg");
  {
    // 10200 x 14040 ARGB pixels need 572,832,000 bytes once decoded.
    QImage scan(10200, 14040, QImage::Format_RGB32);
    scan.fill(qRgb(240, 236, 220));
    // A dark band in rows 1000 to 1099, columns 500 to 9499; the two pixel checks at the end
    // sample inside it and inside the plain background.
    for (int y = 1000; y < 1100; ++y)
      std::fill_n(reinterpret_cast<QRgb*>(scan.scanLine(y)) + 500, 9000, qRgb(10, 10, 10));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(50);
    ASSERT_TRUE(writer.write(scan));
  }
  // Reading the counter before the decode lets the difference count only the decoded picture,
  // exactly width x height x 4 bytes.
  const std::size_t before = PixelMemory::InUse();
  auto read = TGPBitmap::FromFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Image().size(), QSize(10200, 14040));
  // Decoded straight into the program's own (huge-page) pixel memory.
  EXPECT_EQ(PixelMemory::InUse() - before, std::size_t(10200) * 14040 * 4);
  EXPECT_LT(test::ChannelDistance(read->Image().pixel(5000, 1050), qRgb(10, 10, 10)), 8);
  EXPECT_LT(test::ChannelDistance(read->Image().pixel(5000, 7000), qRgb(240, 236, 220)), 8);
}

TEST_F(Codec, AGifLargerThanQtsOwnAllocationLimitOpensWithinTheBudget) {
  // 6400 x 6000 at four bytes a pixel is 153,600,000 bytes, about 146 MiB, over the 128 MiB that
  // QImageReader::allocationLimit reports by default.
  QImage large(6400, 6000, QImage::Format_ARGB32);
  large.fill(qRgb(30, 60, 90));
  const QString path = Saved(large, kFormats[2], "large");
  large = QImage();
  const auto read = TGPBitmap::FromFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Image().size(), QSize(6400, 6000));
  // The reader must open this GIF without raising Qt's process-wide limit, so the limit is read
  // back after the decode.
  EXPECT_EQ(QImageReader::allocationLimit(), 128) << "Qt's limit is as it was";
}

// A BMP header for width x height at 32 bits, followed by only a few pixels.
QByteArray BmpClaiming(int width, int height) {
  QImage small = test::Marked(4, 4);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "bmp").write(small);
  // Writes four bytes in host order at a byte offset; 18 and 22 are the width and height fields of
  // the BMP info header.
  auto put = [&](int offset, qint32 value) { memcpy(bytes.data() + offset, &value, 4); };
  put(18, width);
  put(22, height);
  return bytes;
}

QByteArray PngClaiming(int width, int height) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(test::Marked(4, 4));
  auto put = [&](int offset, quint32 value) {
    // Big-endian, as PNG stores its numbers: the most significant byte goes first.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = char(value >> (24 - 8 * i));
  };
  // Offsets 16 and 20 are the IHDR width and height, after the 8-byte signature and the chunk's
  // length and type.
  put(16, quint32(width));
  put(20, quint32(height));
  // The chunk's CRC over type and data, so the reader believes the header.
  quint32 crc = 0xFFFFFFFFu;
  // Standard reflected CRC-32 over bytes 12 to 28, the 4-byte chunk type and 13 bytes of IHDR
  // data; its complement goes into the CRC field at 29.
  for (int i = 12; i < 29; ++i) {
    crc ^= uchar(bytes[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  put(29, ~crc);
  return bytes;
}

TEST_F(Codec, AnAbsurdSizeInTheHeaderTakesNoMemory) {
  const std::size_t before = PixelMemory::InUse();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"absurd.bmp", BmpClaiming(100000, 100000)},
               {"absurd.png", PngClaiming(100000, 100000)}};
  // Either outcome is accepted, but whichever it is, the counter must not have moved.
  for (const auto& c : cases) {
    Write(Path(c.name), c.bytes);
    // Refused as damaged by the reader, or as too large before a byte is taken.
    try {
      EXPECT_FALSE(TGPBitmap::FromFile(Path(c.name))) << c.name;
    } catch (const Exception& e) {
      // When the refusal is an exception, its message must name the size claimed in the header.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("100000 × 100000"))) << e.what();
    }
    EXPECT_EQ(PixelMemory::InUse(), before) << c.name;
  }
  // Beyond a budget: a modest size the cap does not allow.
  Write(Path("large.png"), PngClaiming(5000, 5000));
  {
    // 50 << 20 is 52,428,800 bytes; 5000 x 5000 pixels at four bytes each would be 100,000,000, so
    // the cap refuses it for the length of this scope.
    const TPixelMemoryLimit cap(50 << 20);
    EXPECT_THROW(TGPBitmap::FromFile(Path("large.png")), Exception);
  }
  // The cap's scope has ended and the refused read left the counter where it started.
  EXPECT_EQ(PixelMemory::InUse(), before);
}

TEST_F(Codec, DamagedAndTruncatedFilesOfEachFormatFail) {
  const QImage image = test::PhotoLike(64, 48);
  for (const Format& format : kFormats) {
    const QByteArray good = Bytes(Saved(image, format, "good"));
    ASSERT_GT(good.size(), 100) << format.name;
    // The intact file must open, so every failure below comes from the damage alone.
    ASSERT_TRUE(TGPBitmap::FromFile(Path(QString("good.") + format.name))) << format.name;
    QByteArray scrambled = good;
    // XORs every third byte from offset 8 with 0x5A, leaving the first eight bytes alone so the
    // file still starts like its format.
    for (qsizetype i = 8; i < scrambled.size(); i += 3) scrambled[i] = char(scrambled[i] ^ 0x5A);
    const struct {
      const char* damage;
      QByteArray bytes;
    } cases[] = {{"truncated", good.left(good.size() / 2)},
                 {"cut after the header", good.left(40)},
                 {"scrambled", scrambled},
                 {"empty", QByteArray()}};
    for (const auto& c : cases) {
      const QString path = Path(QString("bad.") + format.name);
      Write(path, c.bytes);
      EXPECT_FALSE(TGPBitmap::FromFile(path)) << format.name << ", " << c.damage;
    }
  }
  // A file that does not exist yields null too, not an exception.
  EXPECT_FALSE(TGPBitmap::FromFile(Path("missing.png")));
}

TEST_F(Codec, WarningsAboutWholeFilesDoNotRefuseThem) {
  // A PNG with a text chunk whose checksum is wrong: libpng warns and skips the chunk.
  QByteArray png = Bytes(Saved(test::PhotoLike(16, 8), kFormats[4], "note"));
  // Offset 33 is just after the PNG signature (8 bytes) and the IHDR chunk (4 + 4 + 13 + 4 bytes);
  // the new chunk is a length of 4, the type, four data bytes and a zero CRC.
  png.insert(33, QByteArray("\0\0\0\4tEXtabcd\0\0\0\0", 16));
  Write(Path("note.png"), png);
  EXPECT_TRUE(TGPBitmap::FromFile(Path("note.png")));
  // A JPEG whose JFIF header names a revision the decoder does not know.
  QByteArray jpeg = Bytes(Saved(test::PhotoLike(16, 8), kFormats[1], "revision"));
  // In a JFIF file, bytes 6 to 10 of the APP0 segment are its identifier and byte 11 is the major
  // revision, which is set to 9.
  ASSERT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
  jpeg[11] = 9;
  Write(Path("revision.jpeg"), jpeg);
  EXPECT_TRUE(TGPBitmap::FromFile(Path("revision.jpeg")));
}

TEST_F(Codec, AFailedWriteThrowsNamingTheFileAndLeavesTheOldFile) {
  const QString path = Path("keep.gif");
  // Writes a valid small GIF first so there is an old file whose bytes can be compared afterwards.
  Saved(test::Marked(5, 5), kFormats[2], "keep");
  const QByteArray before = Bytes(path);
  try {
    // GIF cannot hold an image this wide: the encoder fails after the file was opened.
    TGPBitmap(QImage(70000, 1, QImage::Format_ARGB32)).Save(path, QString::fromUtf16(kEncoderGif));
    // Reached only when Save did not throw.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(
        e.Message().startsWith(QStringLiteral("ファイル「%1」に保存できませんでした。").arg(path)))
        << e.what();
  }
  // The old file's bytes are unchanged, and the folder holds only that one file, hidden ones
  // included, so no temporary or partial copy is left behind.
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(Codec, WritingWhereNoFileCanBeThrowsAndAWritableFileInALockedFolderIsWritten) {
  // A plain file named "plain", so the path below asks for a file inside something that is not a
  // folder.
  Write(Path("plain"), "not a folder");
  const QString path = Path("plain/out.png");
  EXPECT_THROW(TGPBitmap(test::Marked(3, 3)).Save(path, QString::fromUtf16(kEncoderPng)),
               Exception);
  // Permission bits do not stop root, so the rest would prove nothing under it.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  const QString folder = Path("locked");
  QDir().mkdir(folder);
  const QString inside = folder + "/old.png";
  TGPBitmap(test::Marked(3, 3)).Save(inside, QString::fromUtf16(kEncoderPng));
  // Owner may read and enter the folder but not create entries in it; the file already inside
  // stays writable.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  // No new file in a folder that refuses it; the writable file already there is written in place.
  EXPECT_THROW(TGPBitmap(test::Marked(4, 4)).Save(folder + "/new.png",
                                                  QString::fromUtf16(kEncoderPng)),
               Exception);
  // Overwrites the existing file in place, which needs no new entry in the locked folder.
  TGPBitmap(test::Marked(4, 4)).Save(inside, QString::fromUtf16(kEncoderPng));
  // Write permission is restored so the temporary folder and its contents can be removed at the
  // end.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto read = TGPBitmap::FromFile(inside);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Width(), 4);
}

TEST_F(Codec, AnUnknownEncoderThrows) {
  const QString path = Path("x.img");
  EXPECT_THROW(TGPBitmap(test::Marked(3, 3)).Save(path, "{00000000-0000-0000-0000-000000000000}"),
               Exception);
  // The failed save leaves no file at the path.
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Codec, EncoderIdentifiersIgnoreCase) {
  const QString path = Path("lower.png");
  // QImageReader::format sniffs the file's content, so "png" shows the lowercased identifier
  // picked the PNG encoder.
  TGPBitmap(test::Marked(3, 3)).Save(path, QString::fromUtf16(kEncoderPng).toLower());
  EXPECT_EQ(QImageReader(path).format(), "png");
}

}  // namespace
}  // namespace imaging
