/*
 * Keeps one process-wide count of pixel bytes in use and checks each new buffer against two
 * limits: what the process can still get less a fixed reserve, and an optional cap where 0 means
 * none. Reserve adds to the count in a compare-exchange loop, so threads reserving at once cannot
 * pass the limits together. Release, TReservation's destructor and Allocate's failure path
 * subtract from it. Allocate gives QImage the buffer with Release as its cleanup, so the count
 * falls only when the last sharing image goes.
 */
#include "PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Exception.h"
#include "MemoryRoom.h"
#include "TGPBitmap.h"

namespace imaging {
namespace {

// 2 MiB, the unit that mappings are rounded to and aligned on.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this a mapping of its own is not worth it.
constexpr std::size_t kSmallBuffer = std::size_t(1) << 20;

std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gLimit{0};

// Kept free for everything else the program needs besides pixels.
constexpr std::size_t kReserveForTheRest = std::size_t(64) << 20;

std::size_t ProcessRoom() {
  const std::size_t process = MemoryRoom::ForProcess();
  // Clamps at 0 instead of wrapping when the process has less than the 64 MiB reserve left.
  return process > kReserveForTheRest ? process - kReserveForTheRest : 0;
}

std::size_t CapRoom(std::size_t used) {
  const std::size_t limit = gLimit.load();
  if (limit == 0) return std::numeric_limits<std::size_t>::max();
  // When the cap is lowered below what is already in use, the room is 0, not a wrapped value.
  return used >= limit ? 0 : limit - used;
}

// What one more buffer may take: what the process can still get less the reserve for the rest,
// and no more than the cap allows.
std::size_t Room(std::size_t used) { return std::min(ProcessRoom(), CapRoom(used)); }

// The innermost allowance on this thread; each allowance keeps the one it replaced in FOuter.
thread_local PixelMemory::TThreadAllowance* tAllowance = nullptr;

bool Reserve(std::size_t bytes) {
  // The allowance is charged first and keeps those bytes even when the global check below refuses.
  if (tAllowance != nullptr && !tAllowance->Take(bytes)) return false;
  // Small buffers (view pieces, thumbnails) are not worth reading the system's figures for.
  const std::size_t process =
      bytes < kSmallBuffer ? std::numeric_limits<std::size_t>::max() : ProcessRoom();
  std::size_t used = gInUse.load();
  do {
    // On failure, compare_exchange_weak reloads used, so the room is checked again against the
    // fresh count. Spurious failures just repeat the loop.
    if (bytes > std::min(process, CapRoom(used))) return false;
  } while (!gInUse.compare_exchange_weak(used, used + bytes));
  return true;
}

struct Block {
  void* data;
  std::size_t bytes;   // counted against the cap
  std::size_t mapped;  // length of the mapping, 0 for a heap block
};

void* MapAligned(std::size_t bytes, std::size_t& mapped) {
  // Rounds up to whole huge pages, so 5 MiB maps 6 MiB. The extra page in span leaves room for an
  // aligned start anywhere mmap lands.
  mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t span = mapped + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  // With start = 2 MiB + 4 KiB, aligned is 4 MiB, so 2 MiB − 4 KiB is cut from the head and 4 KiB
  // from the tail.
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = aligned + mapped;
  if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
  void* data = reinterpret_cast<void*>(aligned);
  madvise(data, mapped, MADV_HUGEPAGE);
  return data;
}

void Release(void* info) {
  auto* block = static_cast<Block*>(info);
  if (block->mapped != 0)
    munmap(block->data, block->mapped);
  else
    std::free(block->data);
  // Runs whenever the last QImage lets go, on whichever thread that is; gInUse is atomic for that
  // reason.
  gInUse -= block->bytes;
  delete block;
}

QString SizeText(int width, int height) {
  return QStringLiteral("%1 × %2 ピクセル").arg(width).arg(height);
}

[[noreturn]] void FailForMemory(int width, int height, std::size_t bytes) {
  // Megabytes are rounded up, so 1.5 MiB reads as 2.
  throw Exception(QStringLiteral("画像のためのメモリが足りません（%1、%2 MB）")
                      .arg(SizeText(width, height))
                      .arg((bytes + (1 << 20) - 1) >> 20),
                  TFailure::OutOfMemory);
}

}  // namespace

void SetPixelMemoryLimit(std::size_t bytes) { gLimit = bytes; }

std::size_t PixelMemoryLimit() { return gLimit.load(); }

std::size_t PixelMemory::InUse() { return gInUse.load(); }

std::size_t PixelMemory::Available() { return Room(gInUse.load()); }

std::size_t PixelMemory::BytesFor(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0 || format == QImage::Format_Invalid) return 0;
  const int depth = QImage::toPixelFormat(format).bitsPerPixel();
  // Rows are padded to 32 bits: width 10 at 24 bpp is 240 bits, giving (240 + 31) / 32 × 4 = 32
  // bytes.
  const std::uint64_t bytesPerLine = (std::uint64_t(width) * depth + 31) / 32 * 4;
  if (bytesPerLine > std::uint64_t(std::numeric_limits<int>::max())) return 0;
  const std::uint64_t total = bytesPerLine * std::uint64_t(height);
  // Returning 0 here makes Allocate throw ImpossibleSize instead of reserving.
  if (total > std::uint64_t(std::numeric_limits<qsizetype>::max()) / 2) return 0;
  return std::size_t(total);
}

QImage PixelMemory::Allocate(int width, int height, QImage::Format format) {
  const std::size_t bytes = BytesFor(width, height, format);
  if (bytes == 0)
    throw Exception(
        QStringLiteral("画像の大きさが正しくありません（%1）").arg(SizeText(width, height)),
        TFailure::ImpossibleSize);
  if (!Reserve(bytes)) FailForMemory(width, height, bytes);
  auto* block = new Block{nullptr, bytes, 0};
  // calloc zeroes small buffers, and a fresh anonymous mapping is zero-filled, so both give the
  // transparent image promised.
  block->data = bytes < kSmallBuffer ? std::calloc(1, bytes) : MapAligned(bytes, block->mapped);
  if (block->data == nullptr) {
    // Takes back the global reservation. The thread allowance, if any, stays charged.
    gInUse -= bytes;
    delete block;
    throw Exception(
        QStringLiteral("画像のためのメモリが足りません（%1）").arg(SizeText(width, height)),
        TFailure::OutOfMemory);
  }
  // bytes is exactly bytesPerLine × height, so this division gives back the padded line length.
  const qsizetype bytesPerLine = qsizetype(bytes / std::size_t(height));
  QImage image(static_cast<uchar*>(block->data), width, height, bytesPerLine, format, Release,
               block);
  // Shown one image pixel per screen pixel unless a file says otherwise: 96 dpi.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  return image;
}

PixelMemory::TReservation::TReservation(std::size_t bytes, int width, int height) : FBytes(bytes) {
  // Reserve adds nothing when it refuses, and a throwing constructor runs no destructor, so the
  // count stays right.
  if (!Reserve(bytes)) FailForMemory(width, height, bytes);
}

PixelMemory::TReservation::~TReservation() { gInUse -= FBytes; }

PixelMemory::TThreadAllowance::TThreadAllowance(std::size_t bytes)
    : FLeft(bytes), FOuter(tAllowance) {
  // Construction pushes and the destructor pops to FOuter, so allowances must end in reverse order
  // on the thread that made them.
  tAllowance = this;
}

PixelMemory::TThreadAllowance::~TThreadAllowance() { tAllowance = FOuter; }

bool PixelMemory::TThreadAllowance::Take(std::size_t bytes) {
  // Refuses without changing FLeft. Nothing is ever added back to FLeft, even when the memory is
  // freed.
  if (bytes > FLeft) return false;
  FLeft -= bytes;
  return true;
}

}  // namespace imaging
