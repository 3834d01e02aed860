#include "MemoryRoom.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <limits>

namespace MemoryRoom {
namespace {

QByteArray Contents(const QString& Path) {
  QFile File(Path);
  // Files under /proc and /sys report no size: read what is there.
  return File.open(QIODevice::ReadOnly) ? File.read(4096) : QByteArray();
}

std::optional<std::size_t> Number(const QByteArray& Text) {
  bool Ok = false;
  const qulonglong Value = Text.trimmed().toULongLong(&Ok);
  return Ok ? std::optional<std::size_t>(std::size_t(Value)) : std::nullopt;
}

std::optional<std::size_t> SystemAvailable() {
  const QByteArray Info = Contents(QStringLiteral("/proc/meminfo"));
  const qsizetype At = Info.indexOf("MemAvailable:");
  if (At < 0) return std::nullopt;
  const qsizetype End = Info.indexOf("kB", At);
  const auto KiB = Number(Info.mid(At + 13, End - At - 13));
  return KiB ? std::optional<std::size_t>(*KiB * 1024) : std::nullopt;
}

std::optional<std::size_t> UnderAddressLimit() {
  rlimit Limit{};
  if (getrlimit(RLIMIT_AS, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const QByteArray Statm = Contents(QStringLiteral("/proc/self/statm"));
  const auto Pages = Number(Statm.left(Statm.indexOf(' ')));
  if (!Pages) return std::nullopt;
  const std::size_t Used = *Pages * std::size_t(sysconf(_SC_PAGESIZE));
  return Used >= Limit.rlim_cur ? 0 : std::size_t(Limit.rlim_cur) - Used;
}

}  // namespace

std::optional<std::size_t> UnderControlGroup(const QString& Root, const QByteArray& SelfCgroup) {
  // The unified hierarchy's line reads "0::/path/of/the/group".
  QByteArray Group;
  for (const QByteArray& Line : SelfCgroup.split('\n'))
    if (Line.startsWith("0::")) Group = Line.mid(3).trimmed();
  if (Group.isEmpty()) return std::nullopt;
  std::optional<std::size_t> Room;
  // A limit on any group above this one applies as well.
  for (QString Folder = Root + QString::fromLocal8Bit(Group);;) {
    const auto Max = Number(Contents(Folder + QStringLiteral("/memory.max")));
    const auto Current = Number(Contents(Folder + QStringLiteral("/memory.current")));
    if (Max && Current) {
      const std::size_t Left = *Current >= *Max ? 0 : *Max - *Current;
      Room = std::min(Room.value_or(Left), Left);
    }
    if (Folder.size() <= Root.size() + 1) break;
    Folder.truncate(std::max(Folder.lastIndexOf(u'/'), Root.size()));
  }
  return Room;
}

std::size_t ForProcess() {
  std::size_t Room = std::numeric_limits<std::size_t>::max();
  for (const auto& Limit :
       {SystemAvailable(), UnderAddressLimit(),
        UnderControlGroup(QStringLiteral("/sys/fs/cgroup"),
                          Contents(QStringLiteral("/proc/self/cgroup")))})
    if (Limit) Room = std::min(Room, *Limit);
  return Room;
}

}  // namespace MemoryRoom
