/*
 * Reads a QIODevice forward through a buffer of at most 64 KiB and remembers where that buffer
 * starts in the device. Read, Skip and SkipPast use up the buffer and call Fill when it runs out.
 * The device is rewound to 0 on construction and destruction.
 */
#include "ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace imaging {
namespace {
constexpr qint64 kPiece = 64 << 10;
}

TByteCursor::TByteCursor(QIODevice& device) : FDevice(device), FSize(device.size()) {
  FDevice.seek(0);
}

TByteCursor::~TByteCursor() { FDevice.seek(0); }

bool TByteCursor::Fill() {
  FBufferAt = Position();
  FAt = 0;
  // Seeks only when the device has drifted from the logical position; a failed seek leaves the
  // buffer empty, so the caller reports failure.
  if (FDevice.pos() != FBufferAt && !FDevice.seek(FBufferAt)) {
    FBuffer.clear();
    return false;
  }
  FBuffer = FDevice.read(kPiece);
  return !FBuffer.isEmpty();
}

bool TByteCursor::Read(uchar* data, qsizetype count) {
  while (count > 0) {
    // If the device ends partway, Read returns false with only part of data filled.
    if (FAt == FBuffer.size() && !Fill()) return false;
    const qsizetype piece = std::min(count, FBuffer.size() - FAt);
    std::memcpy(data, FBuffer.constData() + FAt, std::size_t(piece));
    FAt += piece;
    data += piece;
    count -= piece;
  }
  return true;
}

bool TByteCursor::Skip(qint64 count) {
  if (count <= FBuffer.size() - FAt) {
    FAt += qsizetype(count);
    return true;
  }
  const qint64 target = Position() + count;
  // A skip past the end clamps the next read position to the device size and reports failure.
  const bool inside = target <= FSize;
  // The buffer is dropped; the next read starts where the skip lands.
  FBufferAt = inside ? target : FSize;
  FBuffer.clear();
  FAt = 0;
  return inside;
}

bool TByteCursor::SkipPast(uchar value) {
  for (;;) {
    if (FAt == FBuffer.size() && !Fill()) return false;
    const char* start = FBuffer.constData() + FAt;
    const void* found = std::memchr(start, value, std::size_t(FBuffer.size() - FAt));
    if (found != nullptr) {
      // The +1 leaves the cursor just after the matched byte.
      FAt += static_cast<const char*>(found) - start + 1;
      return true;
    }
    // No match here, so the whole buffer is used up and the loop refills; at the end of the device
    // Fill fails and SkipPast returns false.
    FAt = FBuffer.size();
  }
}

}  // namespace imaging
