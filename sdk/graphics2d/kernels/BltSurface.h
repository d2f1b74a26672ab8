#pragma once

#include "sdk/graphics2d/Surface.h"

// Copies and blends between two surfaces: both are locked for the whole transfer, their planes,
// formats, pitches and sizes handed to the kernels, and the destination's blit hook told what was
// written.
namespace VostGameSDK4th::Base::Graphics::Graphics2D {

bool BlendBltSurface(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y, RECT srcRect, RECT clip);
bool BlendBltSurfaceRect(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y, RECT srcRect, RECT clip);
// Clipped to the whole destination.
bool BlendBltSurfaceFull(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y, RECT srcRect);
// The whole source, clipped to the whole destination.
bool BlendBltSurfaceAt(ISurface* dst, ISurface* src, int opacity, LONG x, LONG y);

bool BltSurface(ISurface* dst, ISurface* src, LONG x, LONG y, RECT srcRect, RECT clip);
bool BltSurfaceRect(ISurface* dst, ISurface* src, LONG x, LONG y, RECT srcRect, RECT clip);
bool BltSurfaceFull(ISurface* dst, ISurface* src, LONG x, LONG y, RECT srcRect);

// The colour key the blend kernels compare the source's pixels with (blue, green, red, alpha from
// the lowest byte): the surface's key as its format shows it, opaque unless the format carries its
// own alpha bytes.
DWORD BlendKeyOf(ISurface* src);

// The destination rectangle a software blit with these arguments writes, or all zeros. The flag is
// not read.
RECT CalcBltSurfaceRect(ISurface* src, ISurface* dst, bool flag, LONG x, LONG y, RECT srcRect, RECT clip);

// The scaled blit: validates and clips, writes no pixel, reports to the destination's stretch hook;
// true exactly when there is nothing to draw.
bool StretchBltSurface(ISurface* dst, ISurface* src, RECT dstRect, RECT srcRect, RECT clip);
RECT CalcStretchBltSurfaceRect(ISurface* dst, ISurface* src, RECT dstRect, RECT srcRect, RECT clip);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
