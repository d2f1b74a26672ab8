#include "sdk/graphics3d/transition/Trans3DBit.h"

#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

bool DrawDissolve(CD3DDevice* device, ITexture* oldImage, int level, TransBltSurfaceAtEntry entry,
                  CTransScratch& scratch) {
  if (!device || !oldImage) return false;
  if (auto ends = LeavingPictureEnds(oldImage, level)) return *ends;
  const SIZE size = oldImage->GetSize();
  // The kernels write only the cells they carry over: the rest of the picture's part of the
  // target, all that is drawn, is cleared first.
  const RECT picture{0, 0, size.cx, size.cy};
  if (!scratch.Ready(oldImage->GetFormat(), size, D3DFMT_A8R8G8B8, size) ||
      !scratch.ClearCopy(picture, oldImage->GetFormat()) ||
      !CopyTextureToSurface(&scratch.m_Copy, oldImage, 0, 0, 0, 0, size.cx, size.cy, &scratch.m_Staging) ||
      !scratch.m_Target.FillRect(0, picture)) {
    return false;
  }
  // The kernels carry a cell over from the reversed level on: the cells still to vanish.
  if (!entry(&scratch.m_Copy, &scratch.m_Target, false, 1024 - level, 0, 0)) return false;
  return scratch.m_Target.Draw(0.0f, 0.0f, kOpaqueWhite);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
