#pragma once

// Row noise (ZyamiZyami1): each visible row redrawn as runs of random length, every pixel of a run
// taking the source pixel at the run's middle; runs may reach left and right of the visible rectangle.
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

#define VOST_DECLARE_ROW_NOISE_KERNEL(D, S) bool TransZyamiZyami1BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS);
VOST_TRANS_EACH_PAIR(VOST_DECLARE_ROW_NOISE_KERNEL)
#undef VOST_DECLARE_ROW_NOISE_KERNEL

// The members in member order, and their walks.
extern const TransKernel kTransZyamiZyami1Kernels[kTransKernelMemberCount];
extern const TransWalk kTransZyamiZyami1Walks[kTransKernelMemberCount];

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
