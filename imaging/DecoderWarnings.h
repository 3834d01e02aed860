#pragma once

#include <QString>

namespace imaging {

// Catches, on this thread and while the object lives, the warnings Qt's JPEG plugin logs about
// damaged data ("Corrupt JPEG data: premature end of data segment"): the decoder fills the
// damaged part with grey and reports success, so its warnings are the only sign. The plugin's
// messages are kept out of the log meanwhile; every other message goes where it went before.
class TDecoderWarnings {
 public:
  TDecoderWarnings();
  ~TDecoderWarnings();
  TDecoderWarnings(const TDecoderWarnings&) = delete;
  TDecoderWarnings& operator=(const TDecoderWarnings&) = delete;

  bool Any() const { return !FFirst.isEmpty(); }
  const QString& First() const { return FFirst; }
  // Where the message handler leaves what it caught.
  void Note(const QString& message) {
    if (FFirst.isEmpty()) FFirst = message;
  }

 private:
  TDecoderWarnings* FOuter;
  QString FFirst;
};

}  // namespace imaging
