// The pixel budget follows what the process can get: the room under its control group's limits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MemoryRoom.h"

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
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(root.path(), self)) << "no limits anywhere";

  Put(group + "/memory.max", "max\n");
  Put(group + "/memory.current", "1000\n");
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(root.path(), self)) << "\"max\" is no limit";

  Put(root.path() + "/user.slice/memory.max", "6442450944\n");
  Put(root.path() + "/user.slice/memory.current", "6000000000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(root.path(), self), 442450944u) << "the parent's";

  Put(group + "/memory.max", "100000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(root.path(), self), 99000u) << "the group's own";

  Put(group + "/memory.current", "200000\n");
  EXPECT_EQ(MemoryRoom::UnderControlGroup(root.path(), self), 0u) << "over its limit";
  EXPECT_FALSE(MemoryRoom::UnderControlGroup(root.path(), "1:name=systemd:/\n")) << "no v2 line";
}

TEST(MemoryRoom, TheProcessRoomIsWithinTheAvailableMemory) {
  QFile info("/proc/meminfo");
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  const QByteArray text = info.readAll();
  const qsizetype at = text.indexOf("MemTotal:");
  const std::size_t total = text.mid(at + 9, text.indexOf("kB", at) - at - 9).trimmed().toULongLong() * 1024;
  EXPECT_GT(MemoryRoom::ForProcess(), 0u);
  EXPECT_LE(MemoryRoom::ForProcess(), total);
}

}  // namespace
