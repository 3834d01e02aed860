#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

// How much more memory this process can really get, which inside a container or a user session
// with a memory limit is far less than the machine's physical memory.
namespace MemoryRoom {

// The least of: the memory the system reports available, the room left under every memory limit
// of the process's control group and the groups above it, and the room left under the
// address-space limit (RLIMIT_AS).
std::size_t ForProcess();

// Where a control group hierarchy is mounted and which files hold a group's limit and use.
struct TControlGroupTree {
  QString Root;
  // How /proc/self/cgroup names the group's line: "0::" for the unified hierarchy, "memory" for
  // the memory controller's own hierarchy.
  QByteArray Controller;
  QString LimitFile, UsageFile;
  // The page cache the kernel gives back before it kills: counted in the use, it is room.
  QByteArray ReclaimableStat;
};
// The unified hierarchy (memory.max, memory.current) and the memory controller's own
// (memory.limit_in_bytes, memory.usage_in_bytes), mounted below Root; inactive file pages
// (memory.stat) count as room in both.
TControlGroupTree UnifiedTree(const QString& Root);
TControlGroupTree MemoryControllerTree(const QString& Root);

// The room under the limits of the group a /proc/self/cgroup text names in that tree and of every
// group above it; nothing when none of them has a limit.
std::optional<std::size_t> UnderControlGroup(const TControlGroupTree& Tree,
                                             const QByteArray& SelfCgroup);

}  // namespace MemoryRoom
