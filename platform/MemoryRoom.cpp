/*
 * Estimates how many more bytes the process can get by reading /proc and cgroup files. The sources
 * are the system's MemAvailable, the room left under RLIMIT_AS, and the room under the memory
 * limits of the process's control group and every group above it, in both the unified and the
 * memory-controller hierarchies. ForProcess takes the least of the sources it could read, and a
 * missing or unreadable file simply drops its source.
 */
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
  // Trimming drops the trailing newline. A text that is not a number, such as "max" in an
  // unlimited memory.max, gives nullopt, so that group sets no limit.
  const qulonglong Value = Text.trimmed().toULongLong(&Ok);
  return Ok ? std::optional<std::size_t>(std::size_t(Value)) : std::nullopt;
}

// One "name value" line of a memory.stat file; 0 when it is not there.
std::size_t StatValue(const QString& Path, const QByteArray& Name) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& Line : File.readAll().split('\n'))
    if (Line.startsWith(Name + ' ')) return Number(Line.mid(Name.size() + 1)).value_or(0);
  return 0;
}

std::optional<std::size_t> SystemAvailable() {
  const QByteArray Info = Contents(QStringLiteral("/proc/meminfo"));
  const qsizetype At = Info.indexOf("MemAvailable:");
  if (At < 0) return std::nullopt;
  const qsizetype End = Info.indexOf("kB", At);
  // The number lies between the 13 characters of "MemAvailable:" and "kB": "MemAvailable:  8000
  // kB" gives 8000 × 1024 bytes.
  const auto KiB = Number(Info.mid(At + 13, End - At - 13));
  return KiB ? std::optional<std::size_t>(*KiB * 1024) : std::nullopt;
}

std::optional<std::size_t> UnderAddressLimit() {
  rlimit Limit{};
  // With no limit, or an infinite one, the address space sets no bound.
  if (getrlimit(RLIMIT_AS, &Limit) != 0 || Limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const QByteArray Statm = Contents(QStringLiteral("/proc/self/statm"));
  const auto Pages = Number(Statm.left(Statm.indexOf(' ')));
  if (!Pages) return std::nullopt;
  // The first statm field is the total program size in pages: 1000 pages of 4096 bytes count as
  // 4096000 bytes used.
  const std::size_t Used = *Pages * std::size_t(sysconf(_SC_PAGESIZE));
  return Used >= Limit.rlim_cur ? 0 : std::size_t(Limit.rlim_cur) - Used;
}

}  // namespace

TControlGroupTree UnifiedTree(const QString& Root) {
  return {Root, QByteArray(), QStringLiteral("memory.max"), QStringLiteral("memory.current"),
          QByteArrayLiteral("inactive_file")};
}

TControlGroupTree MemoryControllerTree(const QString& Root) {
  return {Root, QByteArrayLiteral("memory"), QStringLiteral("memory.limit_in_bytes"),
          QStringLiteral("memory.usage_in_bytes"), QByteArrayLiteral("total_inactive_file")};
}

std::optional<std::size_t> UnderControlGroup(const TControlGroupTree& Tree,
                                             const QByteArray& SelfCgroup) {
  // Lines read "id:controllers:/path"; the unified hierarchy's has no controllers.
  QByteArray Group;
  for (const QByteArray& Line : SelfCgroup.split('\n')) {
    const QList<QByteArray> Fields = Line.split(':');
    if (Fields.size() < 3) continue;
    // A unified line has id "0" and an empty controller field. A legacy line lists its controllers
    // with commas, as in "4:cpu,memory:/a".
    const bool Ours = Tree.Controller.isEmpty() ? Fields[0] == "0" && Fields[1].isEmpty()
                                                : Fields[1].split(',').contains(Tree.Controller);
    // The path is taken after the first two colons, so a colon inside the path survives. The last
    // matching line wins.
    if (Ours) Group = Line.mid(Fields[0].size() + Fields[1].size() + 2).trimmed();
  }
  if (Group.isEmpty()) return std::nullopt;
  std::optional<std::size_t> Room;
  // A limit on any group above this one applies as well.
  const QString& Root = Tree.Root;
  for (QString Folder = Root + QString::fromLocal8Bit(Group);;) {
    const auto Limit = Number(Contents(Folder + u'/' + Tree.LimitFile));
    auto Usage = Number(Contents(Folder + u'/' + Tree.UsageFile));
    if (Limit && Usage) {
      *Usage -= std::min(*Usage, StatValue(Folder + QStringLiteral("/memory.stat"), Tree.ReclaimableStat));
      const std::size_t Left = *Usage >= *Limit ? 0 : *Limit - *Usage;
      // Only groups with both files readable count. The room is the least over the group and its
      // ancestors.
      Room = std::min(Room.value_or(Left), Left);
    }
    // Walks up one folder at a time: Root/a/b, then Root/a, then Root. The loop stops once the
    // root has been read, and a group of "/" gets one pass.
    if (Folder.size() <= Root.size() + 1) break;
    // Truncation never cuts into Root itself, although Root holds slashes of its own.
    Folder.truncate(std::max(Folder.lastIndexOf(u'/'), Root.size()));
  }
  return Room;
}

std::size_t ForProcess() {
  const QByteArray SelfCgroup = Contents(QStringLiteral("/proc/self/cgroup"));
  // The unified hierarchy sits at the top on its own, or beside the controllers' hierarchies.
  const QString Top = QStringLiteral("/sys/fs/cgroup");
  // The unified hierarchy is /sys/fs/cgroup itself when it holds cgroup.controllers, otherwise the
  // hybrid layout's "unified" subfolder.
  const QString Unified = QFile::exists(Top + QStringLiteral("/cgroup.controllers"))
                              ? Top
                              : Top + QStringLiteral("/unified");
  // The size_t maximum stays only when no source could be read.
  std::size_t Room = std::numeric_limits<std::size_t>::max();
  for (const auto& Limit :
       {SystemAvailable(), UnderAddressLimit(), UnderControlGroup(UnifiedTree(Unified), SelfCgroup),
        UnderControlGroup(MemoryControllerTree(Top + QStringLiteral("/memory")), SelfCgroup)})
    if (Limit) Room = std::min(Room, *Limit);
  return Room;
}

}  // namespace MemoryRoom
