// The pixel budget follows what the process can get: the room under its control group's limits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "Exception.h"
#include "MemoryRoom.h"
#include "TGPBitmap.h"
#include "TestImages.h"

namespace {

void Put(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(MemoryRoom, TheTightestLimitOfTheGroupAndItsParentsCounts) {
  QTemporaryDir root;
  const QString group = root.path() + "/user.slice/app.scope";
  const QByteArray self = "0::/user.slice/app.scope\n";
  const auto tree = MemoryRoom::UnifiedTree(root.path());
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(tree, self)) << "no limits anywhere";

  Put(group + "/memory.max", "max\n");
  Put(group + "/memory.current", "1000\n");
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(tree, self)) << "\"max\" is no limit";

  Put(root.path() + "/user.slice/memory.max", "6442450944\n");
  Put(root.path() + "/user.slice/memory.current", "6000000000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(tree, self), 442450944u) << "the parent's";

  Put(group + "/memory.max", "100000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(tree, self), 99000u) << "the group's own";

  Put(group + "/memory.current", "200000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(tree, self), 0u) << "over its limit";
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(tree, "1:name=systemd:/\n")) << "no v2 line";
}

TEST(MemoryRoom, TheMemoryControllersOwnHierarchyCountsToo) {
  QTemporaryDir root;
  const auto tree = MemoryRoom::MemoryControllerTree(root.path());
  const QByteArray self = "9:name=systemd:/\n4:memory:/jobs/42\n0::/\n";
  Put(root.path() + "/jobs/42/memory.limit_in_bytes", "1610612736\n");
  Put(root.path() + "/jobs/42/memory.usage_in_bytes", "610612736\n");
  // The root's own "no limit" is a number far above anything.
  Put(root.path() + "/memory.limit_in_bytes", "9223372036854771712\n");
  Put(root.path() + "/memory.usage_in_bytes", "5000000000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(tree, self), 1000000000u);
  // Page cache the kernel takes back first is room as well.
  Put(root.path() + "/jobs/42/memory.stat", "cache 300000000\ntotal_inactive_file 200000000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(tree, self), 1200000000u);
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(tree, "4:cpu,cpuacct:/jobs/42\n"));
}

TEST(MemoryRoom, TheProcessRoomIsWithinTheAvailableMemory) {
  QFile info("/proc/meminfo");
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  const QByteArray text = info.readAll();
  const qsizetype at = text.indexOf("MemTotal:");
  const std::size_t total =
      text.mid(at + 9, text.indexOf("kB", at) - at - 9).trimmed().toULongLong() * 1024;
  EXPECT_GT(MemoryRoom::ForProcess(), 0u);
  EXPECT_LE(MemoryRoom::ForProcess(), total);
}

// A memory control group of the test's own with a limit, in the memory controller's hierarchy or
// the unified one, whichever this machine lets the test make (root only).
class TMemoryGroup {
 public:
  explicit TMemoryGroup(std::size_t Limit) {
    const QString name = QStringLiteral("levelora-test-%1").arg(getpid());
    const struct {
      QString root, limitFile;
    } hierarchies[] = {{"/sys/fs/cgroup/memory", "memory.limit_in_bytes"},
                       {"/sys/fs/cgroup", "memory.max"},
                       {"/sys/fs/cgroup/unified", "memory.max"}};
    for (const auto& h : hierarchies) {
      const QString folder = h.root + u'/' + name;
      if (!QDir().mkdir(folder)) continue;
      QFile limit(folder + u'/' + h.limitFile);
      if (limit.open(QIODevice::WriteOnly) &&
          limit.write(QByteArray::number(qulonglong(Limit))) > 0 && limit.flush()) {
        FFolder = folder;
        return;
      }
      limit.close();
      QDir().rmdir(folder);
    }
  }
  ~TMemoryGroup() {
    if (!FFolder.isEmpty()) QDir().rmdir(FFolder);
  }
  TMemoryGroup(const TMemoryGroup&) = delete;
  TMemoryGroup& operator=(const TMemoryGroup&) = delete;

  bool Made() const { return !FFolder.isEmpty(); }
  // Moves the calling process into the group.
  bool Join() const {
    QFile procs(FFolder + QStringLiteral("/cgroup.procs"));
    return procs.open(QIODevice::WriteOnly) && procs.write(QByteArray::number(getpid())) > 0 &&
           procs.flush();
  }

 private:
  QString FFolder;
};

// Inside a real control group with a limit far below the machine's memory, pictures opened one
// after another stop at the program's out-of-memory message; the kernel's killer never comes.
TEST(MemoryRoom, InARealControlGroupPicturesStopAtTheMessageNotTheKiller) {
  const TMemoryGroup group(std::size_t(256) << 20);
  if (!group.Made()) GTEST_SKIP() << "making a memory control group needs root and a hierarchy";
  QTemporaryDir folder;
  const QString picture = folder.filePath("photo.jpg");
  ASSERT_TRUE(imaging::test::PhotoLike(4000, 3000, QImage::Format_RGB32).save(picture, "JPEG", 90));
  enum { kRefused = 0, kNeverRefused = 3, kOtherFailure = 4, kNotAPicture = 5, kNotJoined = 6 };
  const pid_t child = fork();
  if (child == 0) {
    if (!group.Join()) _exit(kNotJoined);
    std::vector<std::unique_ptr<imaging::TGPBitmap>> kept;  // 48 MB each
    try {
      for (int i = 0; i < 40; ++i) {
        auto bitmap = imaging::TGPBitmap::FromFile(picture);
        if (!bitmap) _exit(kNotAPicture);
        kept.push_back(std::move(bitmap));
      }
      _exit(kNeverRefused);
    } catch (const Exception& e) {
      _exit(e.Failure() == TFailure::OutOfMemory && kept.size() >= 2 ? kRefused : kOtherFailure);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kRefused);
}

}  // namespace
