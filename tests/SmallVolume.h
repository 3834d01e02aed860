#pragma once

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>

namespace test {

// A small tmpfs of its own, mounted for the life of the object, on which a test can fill the disk
// or make the folder read-only. Only root may mount: Mounted() says whether it worked.
class SmallVolume {
 public:
  explicit SmallVolume(int kilobytes) {
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    FMounted = geteuid() == 0 && FDir.isValid() &&
               ::mount("tmpfs", Path().toLocal8Bit(), "tmpfs", 0, options.constData()) == 0;
  }
  ~SmallVolume() {
    if (!FBound.isEmpty()) ::umount2(FBound.constData(), MNT_DETACH);
    if (FMounted) ::umount2(Path().toLocal8Bit(), MNT_DETACH);
  }
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  bool Mounted() const { return FMounted; }
  QString Path() const { return FDir.path(); }
  QString FilePath(const QString& name) const { return FDir.filePath(name); }

  // Takes all the room but about `leave` bytes (tmpfs counts whole pages).
  void Fill(qint64 leave = 0) {
    QFile filler(FilePath("filler"));
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    QFile::resize(filler.fileName(), std::max<qint64>(0, filler.size() - leave));
  }
  bool SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount(nullptr, Path().toLocal8Bit(), nullptr, flags, nullptr) == 0;
  }
  // The folder refuses new files while `file` (already there) stays writable: a writable file of
  // another volume is bound over it, the way a shared or container-mounted file sits in a folder
  // of a read-only volume. The content of `from` becomes the file's.
  bool BindWritableFile(const QString& file, const QString& from) {
    if (!SetReadOnly(true)) return false;
    FBound = file.toLocal8Bit();
    if (::mount(from.toLocal8Bit(), FBound.constData(), nullptr, MS_BIND, nullptr) == 0)
      return true;
    FBound.clear();
    return false;
  }

 private:
  QTemporaryDir FDir;
  bool FMounted = false;
  QByteArray FBound;
};

// A file-size limit on this process for the life of the object; the signal that would end the
// process at the limit is ignored, as the program does, so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit limited = FOld;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FOld); }

 private:
  rlimit FOld{};
};

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace test
