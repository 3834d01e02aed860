#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// What kind of failure an Exception reports, for a caller that words the failure itself (the
// batch tool speaks English where the program speaks Japanese); the message stays the text the
// program shows.
enum class TFailure {
  Unspecified,     // only the message tells
  CannotRead,      // a file could not be read
  OutOfMemory,     // the memory for a picture could not be had
  ImpossibleSize,  // a picture's size is impossible
  TooLarge,        // the picture is too large for the file's format
  CannotWrite,     // a file could not be written
};

// The one error type of the program: an operation that cannot complete throws it with the text the
// user is to read; the top-level guard around each command shows that text in the error box.
class Exception : public std::exception {
 public:
  explicit Exception(QString message, TFailure failure = TFailure::Unspecified, int systemError = 0)
      : FMessage(std::move(message)),
        FUtf8(FMessage.toUtf8()),
        FFailure(failure),
        FSystemError(systemError) {}
  const QString& Message() const { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }
  TFailure Failure() const { return FFailure; }
  // The errno the system gave for the failure, 0 when it gave none.
  int SystemError() const { return FSystemError; }

 private:
  QString FMessage;
  QByteArray FUtf8;
  TFailure FFailure;
  int FSystemError;
};

// A text that does not convert to the number asked for.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
