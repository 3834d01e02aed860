#include "SafeFileWrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#include "Exception.h"

namespace {

// Not an errno: the target exists but is no regular file.
constexpr int kNotRegular = -1;

QString ReasonFor(int Error) {
  switch (Error) {
    case kNotRegular:
      return QStringLiteral("同じ名前のフォルダーまたは特殊なファイルがあります");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("ディスクの空きが足りません");
    case EFBIG:
      return QStringLiteral("ファイルの大きさの上限を超えます");
    case EACCES:
    case EPERM:
      return QStringLiteral("アクセスが拒否されました");
    case EROFS:
      return QStringLiteral("書き込みのできない場所です");
    case EISDIR:
      return QStringLiteral("同じ名前のフォルダーがあります");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("フォルダーがありません");
    default:
      return QStringLiteral("書き込みに失敗しました");
  }
}

[[noreturn]] void Fail(const QString& Path, int Error) {
  QString Reason = ReasonFor(Error);
  if (Error > 0) Reason += QStringLiteral("（%1）").arg(qt_error_string(Error));
  throw Exception(SaveFailureText(Path, Reason), TFailure::CannotWrite, std::max(Error, 0));
}

// The target is no regular file: a folder, which the system would call so, or another kind of file
// the system has no error for.
[[noreturn]] void FailNotRegular(const QString& Path, mode_t Mode) {
  throw Exception(SaveFailureText(Path, ReasonFor(kNotRegular)), TFailure::CannotWrite,
                  S_ISDIR(Mode) ? EISDIR : 0);
}

// Writes all Size bytes at Offset; 0, or the errno of the write that failed. A write that takes
// nothing without an error counts as a full disk.
int WriteAllAt(int Fd, const char* Data, qint64 Size, qint64 Offset) {
  while (Size > 0) {
    const ssize_t Written =
        ::pwrite(Fd, Data, size_t(std::min<qint64>(Size, qint64(1) << 30)), off_t(Offset));
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Written == 0) return ENOSPC;
    Data += Written;
    Size -= Written;
    Offset += Written;
  }
  return 0;
}

// A seekable write-only device on a file descriptor: what it is given is gathered into large
// pieces, each written out and checked in full. The first failure is kept, and every write after
// it is refused, so a writer that ignores the count cannot go on as if nothing happened.
class TCheckedSink : public QIODevice {
 public:
  explicit TCheckedSink(int Fd) : FFd(Fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  ~TCheckedSink() override { close(); }

  // Writes out what is gathered; 0 when every byte produced reached the file, else the errno.
  int Finish() {
    Flush();
    return FError;
  }
  // One past the furthest byte produced: the size the file must have.
  qint64 End() const { return FEnd; }
  int Error() const { return FError; }

  bool isSequential() const override { return false; }
  qint64 size() const override { return std::max(FEnd, FPieceAt + FPiece.size()); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* Data, qint64 Size) override {
    if (FError != 0) return -1;
    const qint64 At = pos();
    if (At != FPieceAt + FPiece.size()) {
      Flush();
      FPieceAt = At;
    }
    FPiece.append(Data, Size);
    FEnd = std::max(FEnd, At + Size);
    if (FPiece.size() >= kPiece) Flush();
    return FError != 0 ? -1 : Size;
  }

 private:
  static constexpr qsizetype kPiece = qsizetype(1) << 20;

  void Flush() {
    if (FError == 0 && !FPiece.isEmpty())
      FError = WriteAllAt(FFd, FPiece.constData(), FPiece.size(), FPieceAt);
    FPieceAt += FPiece.size();
    FPiece.clear();
  }

  int FFd;
  QByteArray FPiece;
  qint64 FPieceAt = 0;
  qint64 FEnd = 0;
  int FError = 0;
};

// Closes the descriptor and removes the temporary file unless it was handed on.
struct TTemporaryFile {
  QByteArray Path;
  int Fd = -1;
  ~TTemporaryFile() {
    if (Fd >= 0) ::close(Fd);
    if (!Path.isEmpty()) ::unlink(Path.constData());
  }
};

struct TDescriptor {
  int Fd;
  ~TDescriptor() {
    if (Fd >= 0) ::close(Fd);
  }
};

// The file a path finally names: a symbolic link is followed, so that the link stays.
QString ResolvedTarget(const QString& Path) {
  const QFileInfo Info(Path);
  if (!Info.isSymLink()) return Path;
  const QString Canonical = Info.canonicalFilePath();
  return Canonical.isEmpty() ? Info.symLinkTarget() : Canonical;
}

// The whole content, made in memory, written over the existing file. The room for it is reserved
// first, so that a full disk or a size limit is met before a byte of the old file changes.
void WriteInPlace(const QString& Path, const QByteArray& Target, const QByteArray& Content) {
  TDescriptor File{::open(Target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)};
  if (File.Fd < 0) Fail(Path, errno);
  struct stat Old {};
  if (::fstat(File.Fd, &Old) != 0) Fail(Path, errno);
  if (!S_ISREG(Old.st_mode)) FailNotRegular(Path, Old.st_mode);
  const qint64 Size = Content.size();
  rlimit Limit{};
  if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY &&
      rlim_t(Size) > Limit.rlim_cur)
    Fail(Path, EFBIG);
  if (Size > Old.st_size) {
    const int Error = ::posix_fallocate(File.Fd, 0, off_t(Size));
    if (Error != 0) {
      // What the reservation added goes again (should that fail, only zeros stay past the old
      // end); the old bytes were never touched.
      [[maybe_unused]] const int Trimmed = ::ftruncate(File.Fd, Old.st_size);
      Fail(Path, Error);
    }
  }
  int Error = WriteAllAt(File.Fd, Content.constData(), Size, 0);
  if (Error == 0 && ::ftruncate(File.Fd, off_t(Size)) != 0) Error = errno;
  if (Error == 0 && ::fsync(File.Fd) != 0) Error = errno;
  if (Error != 0) Fail(Path, Error);
}

bool FolderRefuses(int Error) { return Error == EACCES || Error == EPERM || Error == EROFS; }

QByteArray ReadBack(int Fd, qint64 Size) {
  QByteArray Bytes(Size, Qt::Uninitialized);
  qint64 Done = 0;
  while (Done < Size) {
    const ssize_t Read = ::pread(Fd, Bytes.data() + Done, size_t(Size - Done), off_t(Done));
    if (Read < 0 && errno == EINTR) continue;
    if (Read <= 0) return {};
    Done += Read;
  }
  return Bytes;
}

mode_t CreationMode() {
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

}  // namespace

QString SaveFailureText(const QString& Path, const QString& Reason) {
  return QStringLiteral("ファイル「%1」に保存できませんでした。%2").arg(Path, Reason);
}

void WriteFileSafely(const QString& Path, const std::function<void(QIODevice&)>& Produce) {
  const QByteArray Target = QFile::encodeName(ResolvedTarget(Path));
  struct stat Old {};
  const bool Exists = ::stat(Target.constData(), &Old) == 0;
  if (Exists && !S_ISREG(Old.st_mode)) FailNotRegular(Path, Old.st_mode);

  const int Slash = Target.lastIndexOf('/');
  const QByteArray Folder = Slash < 0 ? QByteArray() : Target.left(Slash + 1);
  TTemporaryFile Temporary;
  Temporary.Path = Folder + '.' + Target.mid(Slash + 1) + ".XXXXXX";
  Temporary.Fd = ::mkostemp(Temporary.Path.data(), O_CLOEXEC);
  if (Temporary.Fd < 0) {
    const int Error = errno;
    Temporary.Path.clear();
    if (!Exists || !FolderRefuses(Error)) Fail(Path, Error);
    QBuffer Memory;
    Memory.open(QIODevice::WriteOnly);
    Produce(Memory);
    WriteInPlace(Path, Target, Memory.data());
    return;
  }

  qint64 Size = 0;
  {
    TCheckedSink Sink(Temporary.Fd);
    try {
      Produce(Sink);
    } catch (const Exception&) {
      // A writer that gave up because the file refused its bytes: the file's reason is the one.
      if (Sink.Error() != 0) Fail(Path, Sink.Error());
      throw;
    }
    if (const int Error = Sink.Finish()) Fail(Path, Error);
    Size = Sink.End();
  }
  struct stat Written {};
  if (::fstat(Temporary.Fd, &Written) != 0) Fail(Path, errno);
  if (Written.st_size != Size) Fail(Path, ENOSPC);
  if (::fchmod(Temporary.Fd, Exists ? (Old.st_mode & 07777) : CreationMode()) != 0)
    Fail(Path, errno);
  // Saving someone else's file as root leaves it theirs; for anyone else this changes nothing.
  if (Exists) {
    [[maybe_unused]] const int Owned = ::fchown(Temporary.Fd, Old.st_uid, Old.st_gid);
  }
  if (::fsync(Temporary.Fd) != 0) Fail(Path, errno);
  if (::rename(Temporary.Path.constData(), Target.constData()) == 0) {
    Temporary.Path.clear();
    return;
  }
  const int Error = errno;
  // A file mounted on its own (a container's bind mount) cannot be replaced, only rewritten.
  if (Error != EBUSY && Error != EXDEV) Fail(Path, Error);
  const QByteArray Content = ReadBack(Temporary.Fd, Size);
  if (Content.size() != Size) Fail(Path, Error);
  WriteInPlace(Path, Target, Content);
}

void WriteFileSafely(const QString& Path, const QByteArray& Content) {
  WriteFileSafely(Path, [&](QIODevice& Device) {
    if (Device.write(Content) != Content.size())
      throw Exception(SaveFailureText(Path, ReasonFor(0)), TFailure::CannotWrite);
  });
}
