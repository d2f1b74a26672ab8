/*
 * Blends a copy of the last frame over the new one to leave a trail. Begin takes a screen-sized
 * pool texture, Draw blends it and then copies the target back into it, and Update feeds the
 * opacity from m_Counter while a fade runs. A null m_Texture means the trail is off, and
 * m_IsFirstFrame holds back the blend until there is a copy to show.
 */
#include "sdk/graphics3d/transition/MotionBlur3D.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

CMotionBlur3D::CMotionBlur3D()
    : m_Alpha(0), m_Texture(nullptr), m_IsFirstFrame(false), m_IsFade(false), m_IsRestore(false) {
  CRestore3DResourceManager::RegisterCurrent(this);
}

CMotionBlur3D::~CMotionBlur3D() {
  CRestore3DResourceManager::GetInstance()->Unregister(this);
  _Stop();
}

void CMotionBlur3D::Begin(int alpha) {
  _Stop();
  const CD3DDeviceCaps* caps = GetDeviceCaps();
  if (!caps || caps->m_TextureVideoMemory <= kTextureMemory40MiB) return;
  _Create();
  // Set after _Stop, which zeroes the opacity.
  m_Alpha = alpha;
  m_IsFirstFrame = true;
  m_IsRestore = false;
}

void CMotionBlur3D::Update() {
  if (!m_IsFade) return;
  m_Counter.Increment();
  m_Alpha = m_Counter.GetValue();
  if (m_Counter.IsEnd()) _Stop();
}

bool CMotionBlur3D::Draw() {
  if (!m_Texture) return true;
  if (!m_IsFirstFrame) {
    // From 128 on, three draws at half the opacity stand in for one at the full opacity.
    const bool strong = m_Alpha >= 128;
    // The opacity goes into the top byte over white. At 200, three blended draws at 100 cover 1 -
    // (155/255)^3, about 78 percent, close to 200/255.
    const D3DCOLOR color = (static_cast<D3DCOLOR>(strong ? m_Alpha / 2 : m_Alpha) << 24) | 0x00FFFFFF;
    for (int i = strong ? 3 : 1; i > 0; --i) m_Texture->Draw(0.0f, 0.0f, color);
  }
  CD3DDevice* device = GetDevice();
  CD3DSurface target;
  if (device && target.Attach(device->GetRenderTargetSurface())) {
    D3DSURFACE_DESC desc;
    target.GetDesc(&desc);
    // The copy takes in the trail just blended, so older frames linger as well as the last one.
    m_Texture->CopyFromD3DSurface(&target, 0, 0, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
  }
  m_IsFirstFrame = false;
  return true;
}

bool CMotionBlur3D::_Create() {
  _Release();
  CD3DDevice* device = GetDevice();
  if (device) {
    const SIZE screen = device->GetScreenSize();
    m_Texture = device->CreatePoolTexture(kDisplayFormat, screen.cx, screen.cy);
  }
  if (m_Texture) return true;
  DebugLog("CMotionBlur3D::_Create() レンダリングテクスチャ作成失敗");
  _Release();
  return false;
}

void CMotionBlur3D::_Release() {
  // Without the window's device the pool, and the texture in it, are already gone.
  CD3DDevice* device = GetDevice();
  if (m_Texture && device) device->ReleasePoolTexture(m_Texture);
  m_IsRestore = false;
  m_Texture = nullptr;
}

void CMotionBlur3D::_Stop() {
  _Release();
  m_Alpha = 0;
  m_IsFade = false;
  m_IsFirstFrame = false;
}

void CMotionBlur3D::OnLostDevice() {
  if (!m_Texture) return;
  _Release();
  // Set only after _Release, which clears the flag; OnResetDevice would otherwise return at once.
  m_IsRestore = true;
}

void CMotionBlur3D::OnResetDevice() {
  if (!m_IsRestore) return;
  // This clears m_IsRestore through _Release. m_Alpha outlives the loss, so the trail resumes at
  // its old opacity.
  _Create();
  m_IsFirstFrame = true;
}

void CMotionBlur3D::OnDestroyDevice() { _Stop(); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
