#pragma once

// The random-block dissolve (Bit3): every 4x4 block of the drawn rectangle is carried over or not by
// a fresh draw of the member's own generator against the level; the block writers move the blocks.
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Writes the width x height block whose left column lies dstX (srcX) pixels right of the current
// destination (source) positions, row by row down from them, in the context's mode at the low 8 bits
// of opacity; the current positions are as they were on return.
#define VOST_DECLARE_RANDOM_BLOCK_KERNELS(D, S)                                                        \
  bool TransBit3BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS);                                           \
  void TransBit3BlendBlock_##D##_##S(PixelOpContext* ctx, int32_t dstX, int32_t srcX, DWORD opacity, \
                                     int32_t width, int32_t height);
VOST_TRANS_EACH_PAIR(VOST_DECLARE_RANDOM_BLOCK_KERNELS)
#undef VOST_DECLARE_RANDOM_BLOCK_KERNELS

using TransBit3BlockWriter = void (*)(PixelOpContext*, int32_t, int32_t, DWORD, int32_t, int32_t);

// The members in member order, their walks and their block writers.
extern const TransKernel kTransBit3Kernels[kTransKernelMemberCount];
extern const TransWalk kTransBit3Walks[kTransKernelMemberCount];
extern const TransBit3BlockWriter kTransBit3BlockWriters[kTransKernelMemberCount];

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
