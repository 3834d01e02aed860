#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <optional>

#include "ByteCursor.h"
#include "Completeness.h"
#include "DecoderWarnings.h"
#include "Exception.h"
#include "PixelMemory.h"
#include "PngTransparency.h"
#include "RowConverter.h"
#include "TGPBitmap.h"
#include "TiffLayout.h"

namespace imaging {
namespace {

// The formats the program reads, told by their first bytes rather than by the name or by asking
// every image plugin (which would let an SVG, an MNG or a TGA named .png through).
QByteArray FormatByContent(QIODevice& device) {
  const QByteArray head = device.peek(8);
  const auto starts = [&](const char* magic, qsizetype length) {
    return head.size() >= length && head.startsWith(QByteArrayView(magic, length));
  };
  if (starts("BM", 2)) return "bmp";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("\xFF\xD8\xFF", 3)) return "jpeg";
  if (starts("\x89PNG\r\n\x1A\n", 8)) return "png";
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return "tiff";
  if (starts("\0\0\1\0", 4)) return "ico";
  return {};
}

// What the icon Qt's reader decodes (the first one of the file) claims to be. The directory
// entry gives its size in a byte each (0 standing for 256 or more); the picture itself tells the
// true size: the IHDR of an embedded PNG always, the bitmap header where the entry says 0.
struct TIconClaim {
  QSize size;
  int bytesPerPixel = 4;     // as Qt decodes it: 16-bit PNG samples stay 16 bits
  qint64 embeddedBytes = 0;  // a PNG's bytes, which the reader copies before decoding them
};

std::optional<TIconClaim> IconClaim(QIODevice& device) {
  TByteCursor in(device);
  uchar directory[6 + 16];
  if (!in.Read(directory, sizeof directory)) return {};
  const uchar* entry = directory + 6;
  const qint64 bytes = qFromLittleEndian<quint32>(entry + 8);
  const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
  // A PNG: signature, IHDR length and type, width, height, bit depth. A bitmap: its info header
  // up to the height.
  uchar head[25];
  if (offset < in.Position() || !in.Skip(offset - in.Position()) || !in.Read(head, sizeof head))
    return {};
  TIconClaim claim;
  qint64 width, height;
  if (QByteArrayView(reinterpret_cast<const char*>(head), 8) ==
      QByteArrayView("\x89PNG\r\n\x1A\n")) {
    width = qFromBigEndian<quint32>(head + 16);
    height = qFromBigEndian<quint32>(head + 20);
    claim.bytesPerPixel = head[24] == 16 ? 8 : 4;
    claim.embeddedBytes = std::min(bytes, device.size() - offset);
  } else {
    width = entry[0] != 0 ? entry[0] : qint64(qFromLittleEndian<qint32>(head + 4));
    height = entry[1] != 0 ? entry[1] : qint64(qFromLittleEndian<qint32>(head + 8)) / 2;
  }
  // A size no image can have is refused here: nothing would count it against the budget.
  if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX ||
      PixelMemory::BytesFor(int(width), int(height), QImage::Format_RGBA64) == 0)
    return {};
  claim.size = QSize(int(width), int(height));
  return claim;
}

// Memory the format's decoder takes for itself besides the picture: a progressive JPEG keeps the
// coefficients of every component (two bytes a sample); Qt's GIF reader fills a frame of its own;
// a TIFF is decoded a strip or a tile at a time into a buffer of that piece's size; Qt's ICO reader
// decodes the icon into an image of its own, from a copy of the bytes when it is a PNG.
struct TDecoderNeeds {
  JpegLayout jpeg;
  std::size_t tiffPiece = 0;
  TIconClaim icon;
};

std::size_t DecoderWorkspace(const QByteArray& format, const TDecoderNeeds& needs, QSize size) {
  if (!size.isValid()) return 0;
  const std::size_t pixels = std::size_t(size.width()) * std::size_t(size.height());
  if (format == "jpeg")
    return needs.jpeg.progressive ? pixels * std::size_t(needs.jpeg.components) * 2 : 0;
  if (format == "gif")
    return PixelMemory::BytesFor(size.width(), size.height(), QImage::Format_ARGB32);
  if (format == "tiff") return needs.tiffPiece;
  if (format == "ico")
    return pixels * std::size_t(needs.icon.bytesPerPixel) + std::size_t(needs.icon.embeddedBytes);
  return 0;
}

// The buffer to decode into: the reader fills an image it is given when size and format match
// (an invalid format: the reader makes its own, and only the budget is checked). Throws when the
// header claims more than the budget allows, decoder workspace included, before a byte of pixels
// is taken; the workspace stays counted in `workspace` while the decoder runs.
QImage DecodeTarget(QSize size, QImage::Format format, std::size_t workspaceBytes,
                    std::optional<PixelMemory::TReservation>& workspace) {
  if (!size.isValid() || size.isEmpty()) return {};
  const std::size_t pixels =
      PixelMemory::BytesFor(size.width(), size.height(),
                            format == QImage::Format_Invalid ? QImage::Format_ARGB32 : format);
  if (pixels == 0) return {};
  // Asked for at once, so that neither part is taken when the two together do not fit.
  { PixelMemory::TReservation whole(pixels + workspaceBytes, size.width(), size.height()); }
  if (workspaceBytes != 0) workspace.emplace(workspaceBytes, size.width(), size.height());
  if (format == QImage::Format_Invalid) return {};
  return PixelMemory::Allocate(size.width(), size.height(), format);
}

// Qt's TIFF and ICO readers hand back premultiplied alpha; the program works on straight ARGB.
QImage Straightened(const QImage& image) {
  QImage straight = PixelMemory::Allocate(image.width(), image.height(), QImage::Format_ARGB32);
  ConvertArea(image, image.rect(), straight);
  straight.setDotsPerMeterX(image.dotsPerMeterX());
  straight.setDotsPerMeterY(image.dotsPerMeterY());
  return straight;
}

// A regular file opened without waiting: a FIFO or a device would block the program for ever.
bool OpenRegularFile(const QString& path, QFile& file) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
}

// Qt's readers refuse to allocate beyond a process-wide limit (128 MB) that a picture within the
// budget may pass. Where a reader allocates for itself (GIF, ICO), the limit admits that many
// bytes for that one read, once they have been checked against the budget, and is put back after.
class TAllocationLimitFor {
 public:
  explicit TAllocationLimitFor(std::size_t bytes) : FOld(QImageReader::allocationLimit()) {
    const int megabytes = int(std::min<std::size_t>((bytes >> 20) + 1, INT_MAX));
    if (FOld != 0 && megabytes > FOld) QImageReader::setAllocationLimit(megabytes);
  }
  ~TAllocationLimitFor() { QImageReader::setAllocationLimit(FOld); }
  TAllocationLimitFor(const TAllocationLimitFor&) = delete;
  TAllocationLimitFor& operator=(const TAllocationLimitFor&) = delete;

 private:
  int FOld;
};

// The first frame in the program's own pixel memory, in straight alpha; a null image when the
// data is damaged.
QImage Decoded(QIODevice& device, const QByteArray& format, TDecoderNeeds needs) {
  // Everything read from the device goes before the reader starts on it.
  if (format == "tiff") needs.tiffPiece = TiffPieceBytes(device);
  // From the header on: damage may show while the reader reads it.
  TDecoderWarnings warnings;
  QImageReader reader(&device, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(false);
  if (!reader.canRead()) return {};
  // An icon's entry may claim far less than the PNG inside it holds.
  const bool icon = format == "ico";
  const QSize size = icon ? needs.icon.size : reader.size();
  std::optional<PixelMemory::TReservation> workspace;
  QImage image = DecodeTarget(size, icon ? QImage::Format_Invalid : reader.imageFormat(),
                              DecoderWorkspace(format, needs, size), workspace);
  const uchar* ownPixels = image.isNull() ? nullptr : image.constBits();
  std::optional<TAllocationLimitFor> limit;
  if (image.isNull() && size.isValid())
    limit.emplace(icon ? std::size_t(size.width()) * std::size_t(size.height()) *
                             std::size_t(needs.icon.bytesPerPixel)
                       : PixelMemory::BytesFor(size.width(), size.height(), QImage::Format_ARGB32));
  if (!reader.read(&image) || image.isNull() || warnings.Any()) return {};
  // Pixels are shown as stored: no colour management.
  image.setColorSpace(QColorSpace());
  if (image.format() == QImage::Format_ARGB32_Premultiplied) return Straightened(image);
  // A reader that allocated for itself (GIF) left its pixels outside the budget's count.
  if (image.constBits() != ownPixels) return TGPBitmap::FromHBITMAP(image)->Image();
  return image;
}

}  // namespace

std::unique_ptr<TGPBitmap> TGPBitmap::FromStream(QIODevice& device) {
  try {
    const QByteArray format = FormatByContent(device);
    TDecoderNeeds needs;
    if (format.isEmpty() || !HoldsAllItsData(device, format, &needs.jpeg)) return nullptr;
    if (format == "ico") {
      const std::optional<TIconClaim> icon = IconClaim(device);
      if (!icon) return nullptr;
      needs.icon = *icon;
    }
    if (format == "png") {
      if (std::optional<PlainTruecolour16> plain = WithoutTransparentColour(device)) {
        QBuffer bytes(&plain->bytes);
        bytes.open(QIODevice::ReadOnly);
        QImage image = Decoded(bytes, format, needs);
        if (image.isNull()) return nullptr;
        ApplyTransparentColour(image, plain->transparent);
        return std::make_unique<TGPBitmap>(std::move(image));
      }
    }
    QImage image = Decoded(device, format, needs);
    return image.isNull() ? nullptr : std::make_unique<TGPBitmap>(std::move(image));
  } catch (const std::bad_alloc&) {
    throw Exception(QStringLiteral("画像のためのメモリが足りません"), TFailure::OutOfMemory);
  }
}

std::unique_ptr<TGPBitmap> TGPBitmap::FromFile(const QString& path) {
  QFile file;
  if (!OpenRegularFile(path, file)) return nullptr;
  return FromStream(file);
}

}  // namespace imaging
