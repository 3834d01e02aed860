/*
 * Picks the best pixel-kernel instruction set once from processor features, requiring FMA
 * alongside AVX-512 or AVX2, while a relaxed atomic flag can force the portable path at any time.
 */
#include "Kernels.h"

#include <atomic>

namespace imaging {
namespace {

std::atomic<bool> gForcePortable{false};

KernelSet ProcessorKernels() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma"))
    return KernelSet::Avx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return KernelSet::Avx2;
  return KernelSet::Portable;
}

}  // namespace

KernelSet ActiveKernels() {
  // Probed once, on first call; a function-local static initialises only once even across threads.
  static const KernelSet best = ProcessorKernels();
  return gForcePortable.load(std::memory_order_relaxed) ? KernelSet::Portable : best;
}

void ForcePortableKernels(bool Force) { gForcePortable = Force; }

}  // namespace imaging
