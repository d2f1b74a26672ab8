#include "sdk/graphics3d/transition/Trans3DBit.h"

#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

bool DrawDissolve(CD3DDevice* device, ITexture* oldImage, int level, TransBltSurfaceAtEntry entry) {
  if (!device || !oldImage) return false;
  if (auto ends = LeavingPictureEnds(oldImage, level)) return *ends;
  const SIZE size = oldImage->GetSize();
  CD3DSurface copy;
  CD3DTexture remaining;
  if (!copy.Create(oldImage->GetFormat(), size.cx, size.cy) ||
      !remaining.Create(size.cx, size.cy, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false) ||
      !CopyTextureToSurface(&copy, oldImage, 0, 0, 0, 0, size.cx, size.cy) || !remaining.Clear()) {
    return false;
  }
  // The kernels carry a cell over from the reversed level on: the cells still to vanish.
  if (!entry(&copy, &remaining, false, 1024 - level, 0, 0)) return false;
  return remaining.Draw(0.0f, 0.0f, kOpaqueWhite);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
