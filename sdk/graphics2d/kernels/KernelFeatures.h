#pragma once

#include "platform/win32/WinTypes.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D {

// Processor feature bits that choose the vector blend kernels (1 MMX, 2 SSE, 4 SSE2): bits 0 and 1
// pick the plain vector kernels (1) or their prefetching twins (2, 3); 0 keeps the per-pixel path.
DWORD GetKernelFeatureBits();

// Tests replace the processor's bits to run every path on any machine.
void OverrideKernelFeatureBits(DWORD bits);
void ClearKernelFeatureOverride();

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
