#pragma once

#include <atomic>
#include <cstdint>

// How far a long piece of work has come: the threads doing it add what they finish, the thread
// showing it reads the share. Work that never states a total shows no share.
class TWorkProgress {
 public:
  void SetTotal(std::int64_t Total) {
    FDone = 0;
    FTotal = Total;
  }
  void Advance(std::int64_t Done) { FDone.fetch_add(Done, std::memory_order_relaxed); }
  // 0..1, or a negative number while no total is known.
  double Share() const {
    const std::int64_t total = FTotal.load(std::memory_order_relaxed);
    if (total <= 0) return -1;
    const double share = double(FDone.load(std::memory_order_relaxed)) / double(total);
    return share > 1 ? 1 : share;
  }

 private:
  std::atomic<std::int64_t> FTotal{0};
  std::atomic<std::int64_t> FDone{0};
};
