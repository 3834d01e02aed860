#include "Completeness.h"

#include <QtEndian>
#include <cstdlib>
#include <optional>

#include "ByteCursor.h"

namespace imaging {
namespace {

// RLE8 and RLE4 BMP: the codes from the pixel data on must reach the end-of-bitmap code, or
// end every row the header promises, and draw inside the picture: a run or a literal that goes
// past the end of its row, or a jump that lands beyond the picture, is damage that Qt's reader
// would quietly cut off.
bool RleComplete(QIODevice& file, qint64 pixelsAt, qint64 width, qint64 height, bool rle4) {
  TByteCursor in(file);
  if (!in.Skip(pixelsAt)) return false;
  qint64 x = 0, y = 0;
  uchar count, code;
  while (in.Byte(count) && in.Byte(code)) {
    if (count != 0) {  // a run of one colour
      x += count;
      if (x > width || y >= height) return false;
    } else if (code == 1) {  // end of bitmap
      return true;
    } else if (code == 0) {  // end of row
      x = 0;
      if (++y >= height) return true;
    } else if (code == 2) {  // move right and down
      uchar offset[2];
      if (!in.Read(offset, 2)) return false;
      x += offset[0];
      y += offset[1];
      if (x > width || y >= height) return false;
    } else {  // literal pixels, padded to a 16-bit boundary
      x += code;
      if (x > width || y >= height) return false;
      const qint64 bytes = rle4 ? (code + 1) / 2 : code;
      if (!in.Skip((bytes + 1) & ~qint64(1))) return false;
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
  if (compression == 1 || compression == 2)
    return RleComplete(file, pixelsAt, width, height, compression == 2);
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  if (!uncompressed) return true;
  const qint64 rowBytes = (width * bits + 31) / 32 * 4;
  return file.size() >= qint64(pixelsAt) + rowBytes * height;
}

// Passes over data sub-blocks up to and including their empty terminator.
bool SkipSubBlocks(TByteCursor& in) {
  uchar length;
  while (in.Byte(length)) {
    if (length == 0) return true;
    if (!in.Skip(length)) return false;
  }
  return false;
}

// The size of a colour table its flags announce, 0 without one.
qint64 ColourTableBytes(uchar flags) { return (flags & 0x80) ? 3 * (qint64(2) << (flags & 7)) : 0; }

// GIF: the blocks up to the end of the first image's data must all be there.
bool GifComplete(QIODevice& file) {
  TByteCursor in(file);
  uchar screen[13];
  if (!in.Read(screen, sizeof screen) || !in.Skip(ColourTableBytes(screen[10]))) return false;
  uchar introducer;
  while (in.Byte(introducer)) {
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      if (!in.Skip(1) || !SkipSubBlocks(in)) return false;
    } else if (introducer == 0x2C) {  // image: descriptor, colours, code size, sub-blocks
      uchar descriptor[9];
      return in.Read(descriptor, sizeof descriptor) && in.Skip(ColourTableBytes(descriptor[8])) &&
             in.Skip(1) && SkipSubBlocks(in);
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

bool IsRestart(uchar marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The marker at the cursor: 0xFF, any fill bytes, then its code. Nothing when no marker is there.
std::optional<uchar> NextMarker(TByteCursor& in) {
  uchar byte;
  if (!in.Byte(byte) || byte != 0xFF) return {};
  do {
    if (!in.Byte(byte)) return {};
  } while (byte == 0xFF);
  return byte;
}

// The marker that ends entropy-coded data: the first 0xFF followed by a code that is neither a
// stuffed zero nor a restart.
std::optional<uchar> MarkerAfterScan(TByteCursor& in) {
  for (;;) {
    if (!in.SkipPast(0xFF)) return {};
    uchar code;
    do {
      if (!in.Byte(code)) return {};
    } while (code == 0xFF);
    if (code != 0 && !IsRestart(code)) return code;
  }
}

// The segments from the start-of-image marker on: each marker's length skips its data, and the
// entropy-coded data after a start of scan runs to the next marker that is not a restart. The
// file is complete when the end marker follows at least one scan.
bool JpegComplete(QIODevice& file, JpegLayout& layout) {
  TByteCursor in(file);
  uchar start[2];
  if (file.size() < 4 || !in.Read(start, 2) || start[0] != 0xFF || start[1] != 0xD8) return false;
  bool scanned = false;
  std::optional<uchar> marker = NextMarker(in);
  while (marker) {
    if (*marker == 0xD9) return scanned;
    if (IsRestart(*marker) || *marker == 0x01) {  // no length
      marker = NextMarker(in);
      continue;
    }
    uchar field[2];
    if (!in.Read(field, 2)) return false;
    const qint64 length = (qint64(field[0]) << 8) | field[1];
    if (length < 2) return false;
    qint64 rest = length - 2;
    if (IsStartOfFrame(*marker) && rest >= 6) {
      // Precision, height, width, components.
      uchar frame[6];
      if (!in.Read(frame, sizeof frame)) return false;
      layout.progressive = *marker == 0xC2 || *marker == 0xC6 || *marker == 0xCA || *marker == 0xCE;
      layout.components = frame[5];
      rest -= sizeof frame;
    }
    if (!in.Skip(rest)) return false;
    if (*marker == 0xDA) {
      scanned = true;
      marker = MarkerAfterScan(in);
    } else {
      marker = NextMarker(in);
    }
  }
  return false;
}

}  // namespace

bool HoldsAllItsData(QIODevice& file, const QByteArray& format, JpegLayout* jpeg) {
  if (format == "bmp") return BmpComplete(file);
  if (format == "gif") return GifComplete(file);
  if (format == "jpeg") {
    JpegLayout layout;
    const bool complete = JpegComplete(file, layout);
    if (jpeg != nullptr) *jpeg = layout;
    return complete;
  }
  return true;
}

}  // namespace imaging
