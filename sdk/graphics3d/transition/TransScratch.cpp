#include "sdk/graphics3d/transition/TransScratch.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

bool CTransScratch::Ready(D3DFORMAT copyFormat, SIZE copySize, D3DFORMAT targetFormat, SIZE targetSize) {
  // The shapes asked for, not the ones made: a refused format falls back to another, which would
  // otherwise never match and make the buffers again every frame.
  const Shape copy{copyFormat, copySize}, target{targetFormat, targetSize};
  // A picture without alpha goes into the copy straight, without the staging surface.
  const bool staged = Graphics2D::ColorFormatHasAlpha(copyFormat);
  if (!m_Copy.IsCreated() || m_Staging.IsCreated() != staged || !(m_CopyShape == copy)) {
    m_CopyShape = {};
    m_Staging.Release();
    if (!m_Copy.Create(copyFormat, copySize.cx, copySize.cy) ||
        (staged && !m_Staging.Create(copyFormat, copySize.cx, copySize.cy)))
      return false;
    m_CopyShape = copy;
  }
  if (!m_Target.IsCreated() || !(m_TargetShape == target)) {
    m_TargetShape = {};
    // Cleared whole once: the texels past the picture, which a filter may reach, stay transparent.
    if (!m_Target.Create(targetSize.cx, targetSize.cy, targetFormat, D3DPOOL_MANAGED, false) || !m_Target.Clear())
      return false;
    m_TargetShape = target;
  }
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
