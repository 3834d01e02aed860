#pragma once

#include <QByteArray>
#include <QIODevice>

namespace imaging {

// Walks a random-access device from its start through a small buffer, so that checking the
// structure of a large file takes a few kilobytes instead of a copy of the file. Skips seek past
// data that is not looked at. The device is back at its start when the cursor goes.
class TByteCursor {
 public:
  explicit TByteCursor(QIODevice& device);
  ~TByteCursor();
  TByteCursor(const TByteCursor&) = delete;
  TByteCursor& operator=(const TByteCursor&) = delete;

  qint64 Position() const { return FBufferAt + FAt; }
  // The next byte; false at the end.
  bool Byte(uchar& value) {
    if (FAt == FBuffer.size() && !Fill()) return false;
    value = uchar(FBuffer[FAt++]);
    return true;
  }
  // The next count bytes into data; false when the device ends first.
  bool Read(uchar* data, qsizetype count);
  // Passes over count bytes; false when that goes past the end (the cursor then stays at the end).
  bool Skip(qint64 count);
  // Passes over everything up to and including the next byte of that value; false when there is
  // none.
  bool SkipPast(uchar value);

 private:
  bool Fill();

  QIODevice& FDevice;
  const qint64 FSize;
  QByteArray FBuffer;
  qsizetype FAt = 0;
  qint64 FBufferAt = 0;
};

}  // namespace imaging
