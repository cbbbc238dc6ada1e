#pragma once

// Test seams of the GPU probe.

#include <QString>

namespace core::models::transformer_deps_internal {

// The NVIDIA driver library that has_cuda_gpu() tries to load.
QString &cuda_driver_library();
// Forgets the cached answer of has_cuda_gpu().
void reset_cuda_cache();

}  // namespace core::models::transformer_deps_internal
