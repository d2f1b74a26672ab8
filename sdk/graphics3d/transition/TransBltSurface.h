// The software transitions' way in: for each transfer family (the three dissolves and the two noise
// tears) the entries that lock a source and a destination surface, gather their planes and hand the
// transfer to the family's kernel of the (destination format, source format) pair.
#pragma once

#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics3d/transition/dissolve/TransKernelFrame.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Bit1 ordered dither, Bit2 spiral, Bit3 random blocks, ZyamiZyami1 row noise, ZyamiZyami2 column
// noise. The level (0..1024) means what the family makes of it; the kernels clamp it. The flag is
// carried along and never read.
//
// At: the whole source, clipped to the whole destination. Full: a part of the source, clipped to
// the whole destination. Rect and Surface: a part of the source, clipped to `clip`; false when a
// surface is null or not created, a rectangle empty or a lock refused, with no pixel touched.
// Otherwise the kernel's result; the destination's blit hook learns what was written.
// BltBits: the kernel of the pair on planes; false for a pair outside the ten kernel formats.
#define VOST_DECLARE_TRANS_BLT_ENTRIES(F)                                                                          \
  bool Trans##F##BltSurfaceAt(Graphics2D::ISurface* src, Graphics2D::ISurface* dst, bool flag, int32_t level,     \
                              LONG x, LONG y);                                                                     \
  bool Trans##F##BltSurfaceFull(Graphics2D::ISurface* src, Graphics2D::ISurface* dst, bool flag, int32_t level,   \
                                LONG x, LONG y, RECT srcRect);                                                     \
  bool Trans##F##BltSurfaceRect(Graphics2D::ISurface* src, Graphics2D::ISurface* dst, bool flag, int32_t level,   \
                                LONG x, LONG y, RECT srcRect, RECT clip);                                          \
  bool Trans##F##BltSurface(Graphics2D::ISurface* src, Graphics2D::ISurface* dst, bool flag, int32_t level, LONG x, \
                            LONG y, RECT srcRect, RECT clip);                                                      \
  bool Trans##F##BltBits(DWORD dstFormat, DWORD srcFormat, bool flag, VOST_TRANS_KERNEL_PARAMS);

#define VOST_TRANS_FAMILIES(X) X(Bit1) X(Bit2) X(Bit3) X(ZyamiZyami1) X(ZyamiZyami2)
VOST_TRANS_FAMILIES(VOST_DECLARE_TRANS_BLT_ENTRIES)
#undef VOST_DECLARE_TRANS_BLT_ENTRIES

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
