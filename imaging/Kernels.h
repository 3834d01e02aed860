#pragma once

namespace imaging {

// The instruction sets the pixel kernels may use, best first. Chosen once from what the processor
// offers; every kernel also has a portable path that gives the same pixels and bytes.
enum class KernelSet { Avx512, Avx2, Portable };

// The best set the processor has, or Portable while that is forced.
KernelSet ActiveKernels();

// Makes every kernel take its portable path (for tests that hold it against the vector paths).
void ForcePortableKernels(bool Force);

}  // namespace imaging
