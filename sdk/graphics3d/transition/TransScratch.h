// The lockable copy of a picture and the texture a software transition writes into, kept by the
// effect from frame to frame: a frame at 1280x960 that made and zero-filled them afresh spent most
// of its time in the allocator's page faults and in clearing a power-of-two texture it never read.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CTransScratch {
 public:
  // The buffers of the sizes and formats asked for (the staging surface as the copy, the target in
  // the managed pool), made again only when these change or a buffer was lost. A target made again
  // is transparent throughout; otherwise all hold what the last frame left. False when one cannot
  // be made.
  bool Ready(D3DFORMAT copyFormat, SIZE copySize, D3DFORMAT targetFormat, SIZE targetSize);

  // Clears `area` of the copy to what a fresh surface holds where a picture of `pictureFormat` is
  // to be blended into it at full opacity: one with alpha mixes into what was there, one without
  // replaces its colours whatever was there, so nothing is cleared for it.
  bool ClearCopy(const RECT& area, Graphics2D::SurfaceFormat pictureFormat) {
    return !Graphics2D::ColorFormatHasAlpha(pictureFormat) || m_Copy.FillRect(0, area);
  }

  CD3DSurface m_Copy;
  // What a picture with alpha passes through on its way into the copy (CopyTextureToSurface's
  // staging); not made for one without.
  CD3DSurface m_Staging;
  CD3DTexture m_Target;

 private:
  struct Shape {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    SIZE size{0, 0};
    bool operator==(const Shape& other) const {
      return format == other.format && size.cx == other.size.cx && size.cy == other.size.cy;
    }
  };
  Shape m_CopyShape, m_TargetShape;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
