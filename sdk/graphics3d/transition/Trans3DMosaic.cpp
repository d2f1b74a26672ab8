/*
 * Draws one mosaic frame by shrinking captured pictures through the render target and enlarging
 * them again with point sampling. The level sets the block size, and the frame shows either one
 * picture or a blend of both. The captured pictures are overwritten on the way, so each frame
 * needs fresh captures.
 */
#include "sdk/graphics3d/transition/Trans3DMosaic.h"

#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

bool DrawMosaic(CD3DDevice* device, ITexture* oldImage, ITexture* newImage, int level, SqueezeAxes axes,
                bool fading) {
  if (!device || !oldImage || !newImage) return false;
  if (auto ends = BothPictureEnds(oldImage, newImage, level)) return *ends;
  const SIZE size = newImage->GetSize();
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  if (fading) {
    // Shifting by 4 lets the factor reach 63 over the whole run: at level 800 the old picture
    // shrinks by 50 and the new one by 14.
    const SIZE oldBlocks = SqueezedSize(size, SqueezeFactor(level >> 4), axes);
    const SIZE newBlocks = SqueezedSize(size, SqueezeFactor((1024 - level) >> 4), axes);
    SqueezeAndCrossFade(oldImage, newImage, &target, size, oldBlocks, newBlocks, FadeInColor(level));
    return true;
  }
  // Coarser up to the middle on the old picture, finer after it on the new one.
  const bool firstHalf = level < 512;
  ITexture* picture = firstHalf ? oldImage : newImage;
  // The factor peaks at 64 at level 512, where an 800-pixel width becomes 12 columns. A squeezed
  // side shorter than 64 pixels would round down to zero there.
  const SIZE blocks = SqueezedSize(size, SqueezeFactor((firstHalf ? level : 1024 - level) >> 3), axes);
  SqueezeIntoCorner(picture, &target, size, blocks);
  StretchCorner(picture, size, blocks, kOpaqueWhite);
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
