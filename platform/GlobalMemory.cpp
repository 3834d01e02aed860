/*
 * Each handle points at a header placed just before the caller's bytes in one calloc block. Every
 * function checks the header's tag through HeaderOf, so a null handle or one without the tag is
 * ignored. An atomic counter rises in GlobalAlloc and falls in GlobalFree.
 */
#include "GlobalMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Marks live blocks, so that a stray or freed handle is refused instead of being read as one.
constexpr uint64_t kLiveBlock = 0x4B434F4C424C4742ull;

std::atomic<size_t> BlocksInUse{0};

struct alignas(std::max_align_t) BlockHeader {
  uint64_t Tag;
  size_t Size;
  size_t LockCount;
};

BlockHeader* HeaderOf(HGLOBAL Handle) {
  auto* header = static_cast<BlockHeader*>(Handle);
  return header != nullptr && header->Tag == kLiveBlock ? header : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(size_t Size) {
  // Keeps header plus size from wrapping around: a request near SIZE_MAX would otherwise allocate
  // a tiny block.
  if (Size > std::numeric_limits<size_t>::max() - sizeof(BlockHeader)) return nullptr;
  // calloc zero-fills, which also starts LockCount at 0.
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + Size));
  if (header == nullptr) return nullptr;
  header->Tag = kLiveBlock;
  header->Size = Size;
  ++BlocksInUse;
  return header;
}

void* GlobalLock(HGLOBAL Handle) {
  BlockHeader* header = HeaderOf(Handle);
  if (header == nullptr) return nullptr;
  ++header->LockCount;
  // header + 1 is the first byte after the header, and alignas(max_align_t) keeps that byte
  // aligned for any type.
  return header + 1;
}

void GlobalUnlock(HGLOBAL Handle) {
  BlockHeader* header = HeaderOf(Handle);
  // An unlock with no lock outstanding leaves the count at 0.
  if (header != nullptr && header->LockCount > 0) --header->LockCount;
}

void GlobalFree(HGLOBAL Handle) {
  BlockHeader* header = HeaderOf(Handle);
  if (header == nullptr) return;
  header->Tag = 0;
  std::free(header);
  --BlocksInUse;
}

size_t GlobalSize(HGLOBAL Handle) {
  BlockHeader* header = HeaderOf(Handle);
  return header != nullptr ? header->Size : 0;
}

size_t GlobalBlocksInUse() { return BlocksInUse; }
