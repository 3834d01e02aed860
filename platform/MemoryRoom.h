#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

// How much more memory this process can really get, which inside a container or a user session
// with a memory limit is far less than the machine's physical memory.
namespace MemoryRoom {

// The least of: the memory the system reports available, the room left under every memory limit
// of the process's control group (cgroup v2 memory.max less memory.current, up to the root), and
// the room left under the address-space limit (RLIMIT_AS).
std::size_t ForProcess();

// The room under the control group limits, read below Root (normally /sys/fs/cgroup) for the
// group named by a /proc/self/cgroup text; nothing when no group has a limit.
std::optional<std::size_t> UnderControlGroup(const QString& Root, const QByteArray& SelfCgroup);

}  // namespace MemoryRoom
