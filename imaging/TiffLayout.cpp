#include "TiffLayout.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstdint>


namespace imaging {
namespace {

// Far beyond any budget, yet safe to add to a picture's size.
constexpr std::uint64_t kTooMuch = std::uint64_t(1) << 60;

enum Tag : quint16 {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kPlanarConfiguration = 284,
  kTileWidth = 322,
  kTileLength = 323,
};

enum Type : quint16 { kShort = 3, kLong = 4 };

// Reads values in the file's byte order.
class TOrder {
 public:
  explicit TOrder(bool bigEndian) : FBigEndian(bigEndian) {}
  quint16 Short(const uchar* at) const {
    return FBigEndian ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
  }
  quint32 Long(const uchar* at) const {
    return FBigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
  }

 private:
  bool FBigEndian;
};

// The entry's first value, SHORT or LONG, read where the entry keeps it: in the entry itself
// when all its values fit in four bytes, else at the offset it holds.
std::uint64_t FirstValue(QIODevice& file, const TOrder& order, const uchar* entry) {
  const quint16 type = order.Short(entry + 2);
  const quint32 count = order.Long(entry + 4);
  const int size = type == kShort ? 2 : type == kLong ? 4 : 0;
  if (size == 0 || count == 0) return 0;
  const uchar* at = entry + 8;
  uchar outside[4];
  if (std::uint64_t(count) * std::uint64_t(size) > 4) {
    if (!file.seek(order.Long(entry + 8)) || file.read(reinterpret_cast<char*>(outside), size) != size)
      return 0;
    at = outside;
  }
  return size == 2 ? order.Short(at) : order.Long(at);
}

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kTooMuch / a) return kTooMuch;
  return std::min(a * b, kTooMuch);
}

}  // namespace

std::size_t TiffPieceBytes(QIODevice& file) {
  // Every read seeks where it reads; the device goes back to its start after.
  struct TRewind {
    QIODevice& file;
    ~TRewind() { file.seek(0); }
  } rewind{file};
  uchar header[8];
  if (!file.seek(0) || file.read(reinterpret_cast<char*>(header), 8) != 8) return 0;
  const TOrder order(header[0] == 'M');
  const quint32 directory = order.Long(header + 4);
  uchar count[2];
  if (!file.seek(directory) || file.read(reinterpret_cast<char*>(count), 2) != 2) return 0;
  const QByteArray entries = file.read(qint64(order.Short(count)) * 12);
  std::uint64_t width = 0, length = 0, samples = 1, bits = 1, rowsPerStrip = kTooMuch;
  std::uint64_t tileWidth = 0, tileLength = 0;
  bool planar = false;
  for (qsizetype at = 0; at + 12 <= entries.size(); at += 12) {
    const auto* entry = reinterpret_cast<const uchar*>(entries.constData()) + at;
    const std::uint64_t value = FirstValue(file, order, entry);
    switch (order.Short(entry)) {
      case kImageWidth: width = value; break;
      case kImageLength: length = value; break;
      // Every sample is taken at the first one's depth: Qt's reader refuses samples of unequal
      // depth.
      case kBitsPerSample: bits = value; break;
      case kSamplesPerPixel: samples = value; break;
      case kRowsPerStrip: rowsPerStrip = value; break;
      case kPlanarConfiguration: planar = value == 2; break;
      case kTileWidth: tileWidth = value; break;
      case kTileLength: tileLength = value; break;
      default: break;
    }
  }
  // Planes stored apart are decoded one sample at a time.
  const std::uint64_t pixelBits = Times(bits, planar ? 1 : samples);
  const bool tiled = tileWidth != 0 && tileLength != 0;
  const std::uint64_t across = tiled ? tileWidth : width;
  const std::uint64_t rows =
      tiled ? tileLength : std::min(std::max<std::uint64_t>(rowsPerStrip, 1), length);
  const std::uint64_t rowBytes = (Times(across, pixelBits) + 7) / 8;
  return std::size_t(Times(rowBytes, rows));
}

}  // namespace imaging
