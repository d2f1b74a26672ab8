#pragma once

// Column noise (ZyamiZyami2): each visible column redrawn as runs of random length, every pixel of a
// run taking the source pixel at the run's middle; runs may reach above and below the visible
// rectangle. Pixels are written by positioned writers, one per pair.
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The sources of a destination that have a pixel switch of their own: an X8R8G8B8 source uses the
// R8G8B8 switch except on R8G8B8 and X8R8G8B8 destinations.
#define VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, D)                                                   \
  X(D, R8G8B8) X(D, A8R8G8B8) X(D, R5G6B5) X(D, X1R5G5B5) X(D, A1R5G5B5) X(D, A4R4G4B4) X(D, R3G3B2) \
      X(D, A8R3G3B2) X(D, X4R4G4B4)
#define VOST_TRANS_EACH_SWITCH_PAIR(X)                                                                   \
  VOST_EACH_SOURCE(X, R8G8B8) VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, A8R8G8B8)                          \
      VOST_EACH_SOURCE(X, X8R8G8B8) VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, R5G6B5)                      \
          VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, X1R5G5B5) VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, A1R5G5B5) \
              VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, A4R4G4B4) VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, R3G3B2) \
                  VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, A8R3G3B2)                                      \
                      VOST_EACH_SWITCH_SOURCE_BUT_X8R8G8B8(X, X4R4G4B4)

#define VOST_DECLARE_COLUMN_NOISE_KERNEL(D, S)                                                                \
  bool TransZyamiZyami2BltBits_##D##_##S(VOST_TRANS_KERNEL_PARAMS);                                           \
  void TransZyamiZyami2BlendPixelAt_##D##_##S(PixelOpContext& ctx, BYTE opacity, int32_t dstX, int32_t dstY, \
                                              int32_t srcX, int32_t srcY);
VOST_TRANS_EACH_PAIR(VOST_DECLARE_COLUMN_NOISE_KERNEL)
#undef VOST_DECLARE_COLUMN_NOISE_KERNEL

// The pixel mode switch at the current positions.
#define VOST_DECLARE_COLUMN_NOISE_SWITCH(D, S) \
  void TransZyamiZyami2BlendPixel_##D##_##S(const PixelOpContext& ctx, BYTE opacity);
VOST_TRANS_EACH_SWITCH_PAIR(VOST_DECLARE_COLUMN_NOISE_SWITCH)
#undef VOST_DECLARE_COLUMN_NOISE_SWITCH

using TransZyamiZyami2PixelWriter = void (*)(PixelOpContext&, BYTE, int32_t, int32_t, int32_t, int32_t);

// The members in member order, their walks and their positioned writers.
extern const TransKernel kTransZyamiZyami2Kernels[kTransKernelMemberCount];
extern const TransWalk kTransZyamiZyami2Walks[kTransKernelMemberCount];
extern const TransZyamiZyami2PixelWriter kTransZyamiZyami2PixelWriters[kTransKernelMemberCount];

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
