#include "PngTransparency.h"

#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>

namespace imaging {
namespace {

quint32 Crc32(const char* data, qsizetype size) {
  quint32 crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) {
    crc ^= uchar(data[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

}  // namespace

std::optional<PlainTruecolour16> WithoutTransparentColour(QIODevice& device) {
  const QByteArray head = device.peek(33);
  // The header chunk comes first: bit depth 16, colour type 2 (truecolour).
  if (head.size() < 33 || head.mid(12, 4) != "IHDR" || head[24] != 16 || head[25] != 2) return {};
  const qint64 size = device.size();
  // The chunks before the image data, each: length, type, data, CRC; only their heads are read.
  qint64 at = 8;
  quint32 length = 0;
  for (; at + 12 <= size; at += 12 + qint64(length)) {
    device.seek(at);
    const QByteArray chunk = device.read(8);
    if (chunk.size() < 8) break;
    length = qFromBigEndian<quint32>(chunk.constData());
    const QByteArrayView type(chunk.constData() + 4, 4);
    if (type == "IDAT" || qint64(length) > size - at - 12) break;
    if (type == "tRNS" && length == 6) break;
  }
  const bool found = at + 12 <= size && length == 6 && device.seek(at + 4) && device.read(4) == "tRNS";
  if (!found) {
    device.seek(0);
    return {};
  }
  const int width = int(std::min<quint32>(qFromBigEndian<quint32>(head.constData() + 16), INT_MAX));
  const int height = int(std::min<quint32>(qFromBigEndian<quint32>(head.constData() + 20), INT_MAX));
  PlainTruecolour16 plain;
  plain.counted = std::make_unique<PixelMemory::TReservation>(std::size_t(size), width, height);
  device.seek(0);
  plain.bytes = device.readAll();
  device.seek(0);
  if (plain.bytes.size() != size) return {};
  char* const data = plain.bytes.data();
  const auto* colour = reinterpret_cast<const uchar*>(data + at + 8);
  plain.transparent = {qFromBigEndian<quint16>(colour), qFromBigEndian<quint16>(colour + 2),
                       qFromBigEndian<quint16>(colour + 4)};
  // A private ancillary chunk type, with its checksum made right so nothing complains.
  std::memcpy(data + at + 4, "trNx", 4);
  qToBigEndian(Crc32(data + at + 4, 4 + length), data + at + 8 + length);
  return plain;
}

void ApplyTransparentColour(QImage& image, PngTransparentColour colour) {
  // The reader gives the plain file opaque 16-bit pixels; their alpha field is there to set.
  if (image.format() == QImage::Format_RGBX64) image.reinterpretAsFormat(QImage::Format_RGBA64);
  if (image.format() != QImage::Format_RGBA64) return;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      QRgba64& pixel = row[x];
      const bool transparent =
          pixel.red() == colour.red && pixel.green() == colour.green && pixel.blue() == colour.blue;
      pixel.setAlpha(transparent ? 0 : 0xFFFF);
    }
  }
}

}  // namespace imaging
