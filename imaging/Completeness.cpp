#include "Completeness.h"

#include <QtEndian>
#include <cstdlib>

namespace imaging {
namespace {

// RLE8 and RLE4 BMP: the codes from the pixel data on must reach the end-of-bitmap code, or
// end every row the header promises.
bool RleComplete(QIODevice& file, qint64 pixelsAt, qint64 height, bool rle4) {
  const QByteArray data = file.readAll();
  file.seek(0);
  const auto* d = reinterpret_cast<const uchar*>(data.constData());
  qint64 rows = 0;
  for (qint64 at = pixelsAt; at + 1 < data.size();) {
    const uchar count = d[at], code = d[at + 1];
    at += 2;
    if (count != 0) continue;  // a run of one colour
    if (code == 1) return true;  // end of bitmap
    if (code == 0) {             // end of row
      if (++rows >= height) return true;
    } else if (code == 2) {  // move right and down
      if (at + 2 > data.size()) return false;
      rows += d[at + 1];
      at += 2;
    } else {  // literal pixels, padded to a 16-bit boundary
      const qint64 bytes = rle4 ? (code + 1) / 2 : code;
      at += (bytes + 1) & ~qint64(1);
    }
  }
  return false;
}

// Uncompressed BMP: the pixel rows the header describes must all be there.
bool BmpComplete(QIODevice& file) {
  const QByteArray header = file.peek(54);
  if (header.size() < 30) return false;
  const auto* h = reinterpret_cast<const uchar*>(header.constData());
  const quint32 pixelsAt = qFromLittleEndian<quint32>(h + 10);
  const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
  qint64 width, height, bits, compression = 0;
  if (infoSize == 12) {  // OS/2 header, 16-bit fields, never compressed
    width = qFromLittleEndian<quint16>(h + 18);
    height = qFromLittleEndian<quint16>(h + 20);
    bits = qFromLittleEndian<quint16>(h + 24);
  } else {
    if (header.size() < 34) return false;
    width = qFromLittleEndian<qint32>(h + 18);
    height = std::abs(qint64(qFromLittleEndian<qint32>(h + 22)));
    bits = qFromLittleEndian<quint16>(h + 28);
    compression = qFromLittleEndian<quint32>(h + 30);
  }
  if (compression == 1 || compression == 2) return RleComplete(file, pixelsAt, height, compression == 2);
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  if (!uncompressed) return true;
  const qint64 rowBytes = (width * bits + 31) / 32 * 4;
  return file.size() >= qint64(pixelsAt) + rowBytes * height;
}

// Skips data sub-blocks up to and including their empty terminator.
bool SkipSubBlocks(const QByteArray& data, qsizetype& at) {
  while (at < data.size()) {
    const uchar length = uchar(data[at++]);
    if (length == 0) return true;
    at += length;
  }
  return false;
}

// GIF: the blocks up to the end of the first image's data must all be there.
bool GifComplete(QIODevice& file) {
  const QByteArray data = file.readAll();
  file.seek(0);
  if (data.size() < 13) return false;
  qsizetype at = 13;
  const uchar screenFlags = uchar(data[10]);
  if (screenFlags & 0x80) at += 3 * (qsizetype(2) << (screenFlags & 7));
  while (at < data.size()) {
    const uchar introducer = uchar(data[at++]);
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      ++at;
      if (!SkipSubBlocks(data, at)) return false;
    } else if (introducer == 0x2C) {  // image: descriptor, colours, code size, sub-blocks
      if (at + 9 > data.size()) return false;
      const uchar imageFlags = uchar(data[at + 8]);
      at += 9;
      if (imageFlags & 0x80) at += 3 * (qsizetype(2) << (imageFlags & 7));
      ++at;
      return at <= data.size() && SkipSubBlocks(data, at);
    } else {
      return false;  // the trailer or garbage before any image
    }
  }
  return false;
}

bool IsStartOfFrame(uchar marker) {
  // SOF0 to SOF15 but for DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct JpegWalk {
  bool complete = false;
  JpegLayout layout;
};

// The segments from the start-of-image marker on: each marker's length skips its data, and the
// entropy-coded data after a start of scan runs to the next marker that is not a restart. The
// file is complete when the end marker follows at least one scan.
JpegWalk WalkJpeg(QIODevice& file) {
  const QByteArray data = file.readAll();
  file.seek(0);
  const auto* d = reinterpret_cast<const uchar*>(data.constData());
  const qsizetype size = data.size();
  JpegWalk walk;
  if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return walk;
  bool scanned = false;
  for (qsizetype at = 2; at + 1 < size;) {
    if (d[at] != 0xFF) return walk;  // no marker where one belongs
    const uchar marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0xD9) {
      walk.complete = scanned;
      return walk;
    }
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
    if (at + 2 > size) return walk;
    const qsizetype length = (qsizetype(d[at]) << 8) | d[at + 1];
    if (length < 2 || at + length > size) return walk;
    if (IsStartOfFrame(marker) && length >= 8) {
      walk.layout.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      walk.layout.components = d[at + 7];
    }
    at += length;
    if (marker != 0xDA) continue;
    scanned = true;
    while (at + 1 < size &&
           !(d[at] == 0xFF && d[at + 1] != 0 && d[at + 1] != 0xFF &&
             (d[at + 1] < 0xD0 || d[at + 1] > 0xD7)))
      ++at;
  }
  return walk;
}

}  // namespace

JpegLayout ReadJpegLayout(QIODevice& file) { return WalkJpeg(file).layout; }

bool HoldsAllItsData(QIODevice& file, const QByteArray& format) {
  if (format == "bmp") return BmpComplete(file);
  if (format == "gif") return GifComplete(file);
  if (format == "jpeg") return WalkJpeg(file).complete;
  return true;
}

}  // namespace imaging
