/*
 * Borrows a picture from the manager's texture pool and shows a randomly placed window of half its
 * width and height, enlarged back to the full picture size. _Create has to succeed before Update
 * or Draw does anything, since both ask _HasPicture first. Update keeps choosing windows while the
 * screen effects are off; only Draw looks at that switch.
 */
#include "sdk/gamelibrary/cg/TalkCgImageNoise.h"

#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"

namespace VostGameSDK4th::GameLibrary {

namespace {
using GameBase::kLinearFilter;
using GameBase::kPointFilter;
}  // namespace

CTalkCgImageNoiseBase::~CTalkCgImageNoiseBase() { _ReleaseTexture(); }

void CTalkCgImageNoiseBase::_ReleaseTexture() {
  // The pool owns the texture, so it is handed back and not deleted. A manager that is set must
  // therefore still be alive here, also when the destructor calls this.
  if (m_Texture && m_Manager && m_Manager->GetTexturePool()) m_Manager->GetTexturePool()->ReleaseTexture(m_Texture);
  m_Texture = nullptr;
}

bool CTalkCgImageNoiseBase::_Create(const std::string& file, int width, int height) {
  _ReleaseTexture();
  m_Frame = 0;
  m_WindowX = m_WindowY = 0;
  m_Width = width;
  m_Height = height;
  GameBase::CTexturePool* pool = m_Manager ? m_Manager->GetTexturePool() : nullptr;
  m_Texture = pool ? pool->GetTexture(file, false) : nullptr;
  if (!m_Texture) {
    m_Width = m_Height = 0;
    return false;
  }
  return true;
}

void CTalkCgImageNoiseBase::Update() {
  if (!_HasPicture()) return;
  // With m_LastFrame 3 the counter runs 1, 2, 3, 0, so the window first leaves 0, 0 on the fourth
  // call after _Create.
  if (++m_Frame > m_LastFrame) m_Frame = 0;
  if (m_Frame != 0) return;
  const SIZE size = m_Texture->GetSize();
  m_WindowY = int(m_Random.GetRandomRange(DWORD(size.cy / 2)));
  m_WindowX = int(m_Random.GetRandomRange(DWORD(size.cx / 2)));
}

void CTalkCgImageNoiseBase::Draw() {
  if (!_IsScreenEffect() || !_HasPicture()) return;
  const int index = _ScreenSizeIndex();
  if (index < 0 || index > 2) return;
  const SIZE size = m_Texture->GetSize();
  const float hw = float(size.cx / 2), hh = float(size.cy / 2);
  const float x = float(m_WindowX), y = float(m_WindowY);
  const D3DMATRIX doubled = Scaling3(2, 2, 0);
  const float f = _ScreenSizeFactor();
  // For a picture 1280 wide, the 640 wide window doubles to 1280, and size class 1 then shrinks it
  // by 0.8 to 1024.
  const D3DMATRIX matrix = index == 0 ? doubled : Product({doubled, Scaling3(f, f, 0)});
  // The design screen draws the doubled grain as it is; the smaller ones smooth it.
  if (index != 0) GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  m_Texture->DrawTransformRect(&matrix, Base::Graphics::Graphics3D::RECTF{0, 0, hw, hh},
                               Base::Graphics::Graphics3D::RECTF{x, y, x + hw, y + hh}, 0xFFFFFFFF);
  if (index != 0) GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImageNoiseBase::GetImageSize(int* width, int* height) {
  *width = m_Width;
  *height = m_Height;
}

}  // namespace VostGameSDK4th::GameLibrary
