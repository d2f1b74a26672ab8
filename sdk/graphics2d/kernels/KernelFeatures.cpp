/*
 * Supplies the feature bits that select the blend kernels: a fixed baseline, unless a process-wide
 * override is stored.
 */
#include "sdk/graphics2d/kernels/KernelFeatures.h"

#include <atomic>
#include <cstdint>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

namespace {

// Every x86-64 processor has MMX, SSE and SSE2.
constexpr DWORD BaselineFeatureBits = 1 | 2 | 4;
// Lies outside the range of a widened DWORD, so a forced 0 or 0xFFFFFFFF stays distinct from no
// override.
constexpr int64_t NoOverride = -1;
std::atomic<int64_t> g_override{NoOverride};

}  // namespace

DWORD GetKernelFeatureBits() {
  const int64_t forced = g_override.load(std::memory_order_relaxed);
  return forced == NoOverride ? BaselineFeatureBits : static_cast<DWORD>(forced);
}

void OverrideKernelFeatureBits(DWORD bits) { g_override.store(bits, std::memory_order_relaxed); }

void ClearKernelFeatureOverride() { g_override.store(NoOverride, std::memory_order_relaxed); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
