#pragma once

// The ordered-dither (Bit1) and spiral (Bit2) dissolves: a 4x4 threshold table decides, from the
// level, which cells of every 4x4 tile of the drawn rectangle are carried over.
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

#define VOST_DECLARE_THRESHOLD_MASK_KERNELS(D, S)           \
  bool TransBit1BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS); \
  bool TransBit2BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS);
VOST_TRANS_EACH_PAIR(VOST_DECLARE_THRESHOLD_MASK_KERNELS)
#undef VOST_DECLARE_THRESHOLD_MASK_KERNELS

// The members of each family in member order.
extern const TransKernel kTransBit1Kernels[kTransKernelMemberCount];
extern const TransKernel kTransBit2Kernels[kTransKernelMemberCount];

// Thresholds of the 16 cells of a tile, row-major; a cell is drawn when level >= threshold - 64.
extern const int32_t kOrderedDitherThresholdTable[16];
extern const int32_t SpiralThresholdTable[16];

// The cell mask of a clamped level: cell k sets bits 2k and 2k + 1.
uint32_t BuildThresholdCellMask(const int32_t (&thresholds)[16], int32_t level);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
