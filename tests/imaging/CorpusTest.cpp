// Damaged and hostile pictures made from small seeds, each opened through the program's decoder
// under a small memory budget in a child process of its own: every one must end in a clear
// outcome (a picture, "not a picture", or the out-of-memory error), never in a crash or a hang,
// and never take more memory than the budget.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <random>

#include "Exception.h"
#include "TGPBitmap.h"
#include "TestImages.h"

namespace imaging {
namespace {

constexpr std::size_t kBudget = std::size_t(32) << 20;
// Besides counted memory: the decoders' small tables, the pieces of a file read for its checks,
// the heap.
constexpr long kSlackKiB = 16 << 10;

enum class Outcome { Picture, NotAPicture, OutOfMemory, Crashed };

struct Result {
  Outcome outcome = Outcome::Crashed;
  long peakKiB = 0;
};

long StatusKiB(const char* field) {
  QFile status("/proc/self/status");
  status.open(QIODevice::ReadOnly);
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLong();
  return 0;
}

// Opens the file in a child under the budget; a child that does not finish within ten seconds
// counts as crashed (hung).
Result OpenInChild(const QString& path) {
  int channel[2];
  if (pipe(channel) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    alarm(10);
    SetPixelMemoryLimit(kBudget);
    // The peak is measured from here.
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const long start = StatusKiB("VmRSS:");
    Result result;
    try {
      result.outcome = TGPBitmap::FromFile(path) ? Outcome::Picture : Outcome::NotAPicture;
    } catch (const Exception& e) {
      result.outcome = e.Message().contains(QStringLiteral("メモリが足りません"))
                           ? Outcome::OutOfMemory
                           : Outcome::Crashed;
    }
    result.peakKiB = StatusKiB("VmHWM:") - start;
    [[maybe_unused]] const ssize_t written = write(channel[1], &result, sizeof result);
    _exit(0);
  }
  close(channel[1]);
  Result result;
  if (read(channel[0], &result, sizeof result) != sizeof result) result = {};
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) result.outcome = Outcome::Crashed;
  return result;
}

QByteArray Encoded(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes;
}

void PutLE(QByteArray& bytes, int at, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * i));
}
void PutBE(QByteArray& bytes, int at, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = char(value >> (8 * (size - 1 - i)));
}

// A 16 x 8 RLE bitmap whose rows are drawn by the codes given, each row ended by an end-of-row
// code and the last by the end of the bitmap: by default a run of colour 1 and a run of colour 2.
QByteArray RleBmp(bool rle4 = false, const QByteArray& row = QByteArray("\x08\x01\x08\x02", 4)) {
  QByteArray pixels;
  for (int y = 0; y < 8; ++y) pixels += row + QByteArray("\x00\x00", 2);
  pixels += QByteArray("\x00\x01", 2);
  QByteArray bytes(14 + 40 + 16 * 4, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLE(bytes, 2, quint32(bytes.size() + pixels.size()), 4);
  PutLE(bytes, 10, quint32(bytes.size()), 4);
  PutLE(bytes, 14, 40, 4);
  PutLE(bytes, 18, 16, 4);
  PutLE(bytes, 22, 8, 4);
  PutLE(bytes, 26, 1, 2);
  PutLE(bytes, 28, rle4 ? 4 : 8, 2);
  PutLE(bytes, 30, rle4 ? 2 : 1, 4);
  PutLE(bytes, 34, quint32(pixels.size()), 4);
  PutLE(bytes, 46, 16, 4);
  for (int colour = 0; colour < 16; ++colour) PutLE(bytes, 54 + 4 * colour, 0x100804u * colour, 4);
  return bytes + pixels;
}

quint32 Crc(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= uchar(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray chunk(4, '\0');
  PutBE(chunk, 0, quint32(data.size()), 4);
  QByteArray crc(4, '\0');
  PutBE(crc, 0, Crc(type + data), 4);
  return chunk + type + data + crc;
}

// An 8-bit PNG of width x height, grey or RGBA, whose rows are all zeros: a few kilobytes that
// inflate to width x height pixels.
QByteArray ZeroPng(int width, int height, bool rgba = false) {
  QByteArray header(13, '\0');
  PutBE(header, 0, quint32(width), 4);
  PutBE(header, 4, quint32(height), 4);
  header[8] = 8;
  header[9] = rgba ? 6 : 0;
  const QByteArray raw(qsizetype(width * (rgba ? 4 : 1) + 1) * height, '\0');
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", qCompress(raw, 9).mid(4)) + PngChunk("IEND", {});
}

// An icon whose one picture is the PNG given, its entry saying 256 x 256 or more.
QByteArray Icon(const QByteArray& png) {
  QByteArray bytes(6 + 16, '\0');
  PutLE(bytes, 2, 1, 2);  // an icon
  PutLE(bytes, 4, 1, 2);  // one picture
  PutLE(bytes, 6 + 4, 1, 2);
  PutLE(bytes, 6 + 6, 32, 2);
  PutLE(bytes, 6 + 8, quint32(png.size()), 4);
  PutLE(bytes, 6 + 12, quint32(bytes.size()), 4);
  return bytes + png;
}

// The seed's header made to claim width x height.
QByteArray Claiming(QByteArray bytes, const QByteArray& format, quint32 width, quint32 height) {
  if (format == "bmp") {
    PutLE(bytes, 18, width, 4);
    PutLE(bytes, 22, height, 4);
  } else if (format == "png") {
    PutBE(bytes, 16, width, 4);
    PutBE(bytes, 20, height, 4);
    PutBE(bytes, 29, Crc(bytes.mid(12, 17)), 4);
  } else if (format == "gif") {  // the screen and the first image descriptor
    const int image = bytes.indexOf(',');
    for (const int at : {6, image + 5}) {
      PutLE(bytes, at, std::min<quint32>(width, 65535), 2);
      PutLE(bytes, at + 2, std::min<quint32>(height, 65535), 2);
    }
  } else if (format == "jpeg") {  // the frame header: 16-bit sizes
    const int frame = bytes.indexOf("\xFF\xC0");
    PutBE(bytes, frame + 5, std::min<quint32>(height, 65535), 2);
    PutBE(bytes, frame + 7, std::min<quint32>(width, 65535), 2);
  } else if (format == "ico") {  // the picture's own header, the entry saying 256 or more
    const int at = int(qFromLittleEndian<quint32>(bytes.constData() + 6 + 12));
    bytes[6] = bytes[7] = 0;
    if (bytes.mid(at, 4) == "\x89PNG") {
      bytes.replace(at, bytes.size() - at, Claiming(bytes.mid(at), "png", width, height));
    } else {
      PutLE(bytes, at + 4, width, 4);
      PutLE(bytes, at + 8, 2 * height, 4);
    }
  } else if (format == "tiff") {  // the ImageWidth and ImageLength entries, as LONG
    const quint32 ifd = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(bytes.constData() + ifd);
    for (int i = 0; i < entries; ++i) {
      const int at = int(ifd) + 2 + 12 * i;
      const quint16 tag = qFromLittleEndian<quint16>(bytes.constData() + at);
      if (tag != 256 && tag != 257) continue;
      PutLE(bytes, at + 2, 4, 2);
      PutLE(bytes, at + 4, 1, 4);
      PutLE(bytes, at + 8, tag == 256 ? width : height, 4);
    }
  }
  return bytes;
}

class Corpus : public testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
  void Expect(const QString& name, const QByteArray& bytes, std::initializer_list<Outcome> allowed) {
    const Result result = OpenInChild(Write(name, bytes));
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), result.outcome), allowed.end())
        << name.toStdString() << ": outcome " << int(result.outcome);
    EXPECT_LE(result.peakKiB, long(kBudget >> 10) + kSlackKiB) << name.toStdString();
  }
  QTemporaryDir dir;
};

struct Seed {
  const char* name;
  const char* format;
  QByteArray bytes;
};

// Qt writes no GIF: the program's own encoder does.
QByteArray Gif(const QImage& image) {
  QTemporaryDir dir;
  const QString path = dir.filePath("seed.gif");
  TGPBitmap(image).Save(path, QString::fromUtf16(kEncoderGif));
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

std::vector<Seed> Seeds() {
  const QImage photo = test::PhotoLike(48, 32);
  return {{"seed.bmp", "bmp", Encoded(photo, "bmp")},
          {"rle8.bmp", "bmp", RleBmp()},
          {"rle4.bmp", "bmp", RleBmp(true, QByteArray("\x08\x12\x00\x08\x34\x56\x78\x9A", 8))},
          {"seed.ico", "ico", Encoded(photo, "ico")},
          {"png.ico", "ico", Icon(Encoded(photo, "png"))},
          {"seed.gif", "gif", Gif(photo)},
          {"seed.jpg", "jpeg", Encoded(photo, "jpeg")},
          {"progressive.jpg", "jpeg", Encoded(photo, "jpeg", true)},
          {"seed.png", "png", Encoded(photo, "png")},
          {"seed.tif", "tiff", Encoded(photo, "tiff")}};
}

const auto kAnything = {Outcome::Picture, Outcome::NotAPicture, Outcome::OutOfMemory};
const auto kRefused = {Outcome::NotAPicture, Outcome::OutOfMemory};

TEST_F(Corpus, EverySeedOpens) {
  for (const Seed& seed : Seeds()) Expect(seed.name, seed.bytes, {Outcome::Picture});
}

TEST_F(Corpus, TruncatedPicturesDoNotOpen) {
  for (const Seed& seed : Seeds()) {
    for (const double fraction : {0.1, 0.25, 0.5, 0.75, 0.9})
      Expect(QString("cut%1-%2").arg(int(fraction * 100)).arg(seed.name),
             seed.bytes.left(qsizetype(seed.bytes.size() * fraction)), kRefused);
  }
  // Only the end marker missing, or the end codes of the last row and of the bitmap.
  const QByteArray jpeg = Encoded(test::PhotoLike(48, 32), "jpeg");
  Expect("no-end.jpg", jpeg.chopped(2), kRefused);
  Expect("no-end.bmp", RleBmp().chopped(4), kRefused);
}

TEST_F(Corpus, CorruptJpegDataDoesNotOpen) {
  const QByteArray jpeg = Encoded(test::PhotoLike(48, 32), "jpeg");
  // The scan cut short but closed with an end marker; stray bytes before the end marker.
  const qsizetype scan = jpeg.indexOf("\xFF\xDA");
  Expect("short-scan.jpg", jpeg.left((scan + jpeg.size()) / 2) + "\xFF\xD9", kRefused);
  Expect("stray.jpg", jpeg.chopped(2) + QByteArray(16, '\x55') + "\xFF\xD9", kRefused);
}

TEST_F(Corpus, RleCodesThatDrawOutsideThePictureDoNotOpen) {
  const struct {
    const char* name;
    bool rle4;
    QByteArray row;  // on a picture of 16 x 8
    std::initializer_list<Outcome> allowed;
  } cases[] = {
      {"run.bmp", false, QByteArray("\xFF\x01", 2), kRefused},
      {"run4.bmp", true, QByteArray("\xFF\x12", 2), kRefused},
      {"literal.bmp", false, QByteArray("\x00\x12", 2) + QByteArray(18, '\x01'), kRefused},
      {"jump-down.bmp", false, QByteArray("\x00\x02\x00\x50", 4), kRefused},
      {"jump-right.bmp", false, QByteArray("\x00\x02\x11\x00", 4), kRefused},
      {"jump-then-run.bmp", false, QByteArray("\x00\x02\x0C\x00\x08\x01", 6), kRefused},
      // Inside the picture: a jump and a run to the last pixel of the row.
      {"jump-inside.bmp", false, QByteArray("\x00\x02\x08\x00\x08\x01", 6), {Outcome::Picture}},
  };
  for (const auto& c : cases) Expect(c.name, RleBmp(c.rle4, c.row), c.allowed);
}

TEST_F(Corpus, FlippedBitsEndClearly) {
  std::mt19937 random(11);
  for (const Seed& seed : Seeds()) {
    for (int variant = 0; variant < 12; ++variant) {
      QByteArray bytes = seed.bytes;
      for (int flip = 0; flip <= variant % 6; ++flip)
        bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
      Expect(QString("flip%1-%2").arg(variant).arg(seed.name), bytes, kAnything);
    }
  }
}

TEST_F(Corpus, HeadersClaimingHugeSizesTakeNoMemory) {
  for (const Seed& seed : Seeds()) {
    if (QByteArray(seed.name) == "progressive.jpg") continue;
    for (const quint32 side : {65535u, 100000u})
      Expect(QString("claim%1-%2").arg(side).arg(seed.name),
             Claiming(seed.bytes, seed.format, side, side), kRefused);
  }
}

TEST_F(Corpus, CompressedZerosOverTheBudgetAreRefusedUnread) {
  Expect("zeros.png", ZeroPng(8000, 8000), {Outcome::OutOfMemory});
  // Qt's icon reader decodes an embedded PNG by itself, whatever size the entry gives, up to its
  // own limit of 128 MB.
  Expect("zeros.ico", Icon(ZeroPng(5000, 5000, true)), {Outcome::OutOfMemory});
  QImage zeros(8000, 8000, QImage::Format_Grayscale8);
  zeros.fill(0);
  QByteArray tiff;
  QBuffer buffer(&tiff);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "tiff");
  writer.setCompression(1);
  ASSERT_TRUE(writer.write(zeros));
  ASSERT_LT(tiff.size(), 4 << 20);
  Expect("zeros.tif", tiff, {Outcome::OutOfMemory});
}

// A side x side RGB TIFF of deflated zeros in strips of that many rows, every strip sharing the
// same data: small on disk, and each strip decodes to side x rows x 3 bytes.
QByteArray TiffInStrips(quint32 side, quint32 rows) {
  const QByteArray strip = qCompress(QByteArray(qsizetype(side) * rows * 3, '\0'), 9).mid(4);
  const quint32 strips = (side + rows - 1) / rows;
  const quint32 stripAt = 8;
  QByteArray bytes = QByteArray("II*\0", 4) + QByteArray(4, '\0') + strip;
  // The strips' offsets and sizes, each an array of LONG.
  const quint32 offsetsAt = quint32(bytes.size()), sizesAt = offsetsAt + 4 * strips;
  bytes += QByteArray(8 * strips, '\0');
  for (quint32 i = 0; i < strips; ++i) {
    PutLE(bytes, int(offsetsAt + 4 * i), stripAt, 4);
    PutLE(bytes, int(sizesAt + 4 * i), quint32(strip.size()), 4);
  }
  struct Entry {
    quint16 tag, type;
    quint32 count, value;
  };
  const Entry entries[] = {{256, 4, 1, side},       {257, 4, 1, side},
                           {258, 3, 1, 8},          {259, 3, 1, 8},
                           {262, 3, 1, 2},          {273, 4, strips, strips > 1 ? offsetsAt : stripAt},
                           {277, 3, 1, 3},          {278, 4, 1, rows},
                           {279, 4, strips, strips > 1 ? sizesAt : quint32(strip.size())},
                           {284, 3, 1, 1}};
  const int count = int(std::size(entries));
  const int directory = int(bytes.size());
  PutLE(bytes, 4, quint32(directory), 4);
  bytes += QByteArray(2 + 12 * count + 4, '\0');
  PutLE(bytes, directory, quint32(count), 2);
  for (int i = 0; i < count; ++i) {
    const int at = directory + 2 + 12 * i;
    PutLE(bytes, at, entries[i].tag, 2);
    PutLE(bytes, at + 2, entries[i].type, 2);
    PutLE(bytes, at + 4, entries[i].count, 4);
    PutLE(bytes, at + 8, entries[i].value, entries[i].type == 3 ? 2 : 4);
  }
  return bytes;
}

// The seed JPEG with application segments (APP15, which no reader keeps) of that many bytes in
// all after its start marker.
QByteArray PaddedJpeg(const QByteArray& jpeg, qint64 padding) {
  QByteArray bytes = jpeg.left(2);
  const QByteArray block(65533, 'p');
  for (qint64 left = padding; left > 0; left -= block.size())
    bytes += QByteArray("\xFF\xEF\xFF\xFF", 4) + block;
  return bytes + jpeg.mid(2);
}

TEST_F(Corpus, DecodersOwnBuffersAndLargeFilesStayWithinTheBudget) {
  // 2600² pixels fit the budget; decoded through one strip of the whole picture beside them, they
  // do not. Strips of a few rows still open.
  Expect("one-strip.tif", TiffInStrips(2600, 2600), {Outcome::OutOfMemory});
  Expect("strips.tif", TiffInStrips(2600, 64), {Outcome::Picture});
  // A file far larger than the budget is checked without a copy of it.
  const QByteArray jpeg = Encoded(test::PhotoLike(48, 32), "jpeg");
  Expect("padded.jpg", PaddedJpeg(jpeg, qint64(kBudget) * 2), {Outcome::Picture});
  Expect("padded-cut.jpg", PaddedJpeg(jpeg, qint64(kBudget) * 2).chopped(2), kRefused);
}

TEST_F(Corpus, OtherFormatsNamedAsPicturesAndPipesAreNotPictures) {
  Expect("drawing.png",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\">"
         "<rect width=\"30000\" height=\"30000\"/></svg>",
         {Outcome::NotAPicture});
  QByteArray mng = QByteArray("\x8AMNG\r\n\x1A\n", 8);
  QByteArray header(28, '\0');
  PutBE(header, 0, 30000, 4);
  PutBE(header, 4, 30000, 4);
  mng += PngChunk("MHDR", header) + PngChunk("MEND", {});
  Expect("animation.png", mng, {Outcome::NotAPicture});
  const QString pipe = dir.filePath("pipe.png");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  EXPECT_EQ(OpenInChild(pipe).outcome, Outcome::NotAPicture);
}

}  // namespace
}  // namespace imaging
