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
  const std::size_t total = text.mid(at + 9, text.indexOf("kB", at) - at - 9).trimmed().toULongLong() * 1024;
  EXPECT_GT(MemoryRoom::ForProcess(), 0u);
  EXPECT_LE(MemoryRoom::ForProcess(), total);
}

}  // namespace
