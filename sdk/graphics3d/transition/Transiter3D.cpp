/*
 * Runs a transition by capturing the scenes and passing the pictures to an effect object. The
 * facade picks a driver once, at construction, and forwards to it; the shared holder makes the
 * effect, asks the driver for pictures and repeats both after a device loss. The expected order in
 * a frame is old capture, new capture, then Draw. That order matters most when the driver renders
 * into textures and the mode wants both pictures: the old capture saves the render target and the
 * end of the new one puts it back.
 */
#include "sdk/graphics3d/transition/Transiter3D.h"

#include <new>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "sdk/graphics3d/transition/Trans3DLevelBounds.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;
// Cards whose textures reach this size in both directions render the scenes into textures.
constexpr DWORD kRenderIntoTextureSize = 1024;

// The range test relies on Old, New and Both having consecutive values, with Direct outside them.
bool CapturesAny(int mode) { return mode >= Trans3DDrawMode_Old && mode <= Trans3DDrawMode_Both; }
bool CapturesOld(int mode) { return mode == Trans3DDrawMode_Old || mode == Trans3DDrawMode_Both; }
bool CapturesNew(int mode) { return mode == Trans3DDrawMode_New || mode == Trans3DDrawMode_Both; }

// Both dimensions must reach the limit: a card with 2048x512 textures gets the copying driver, and
// so does a device whose caps are not available.
ITransiter3D* MakeDriver() {
  const CD3DDeviceCaps* caps = CD3DDeviceReference::GetDeviceCaps();
  const bool large = caps && caps->m_Caps.MaxTextureWidth >= kRenderIntoTextureSize &&
                     caps->m_Caps.MaxTextureHeight >= kRenderIntoTextureSize;
  if (large) return new (std::nothrow) CTransiter3DInner2();
  return new (std::nothrow) CTransiter3DInner1();
}

}  // namespace

// --- the facade ---

CTransiter3D::CTransiter3D() : m_Implementation(MakeDriver()) {}
CTransiter3D::~CTransiter3D() { delete m_Implementation; }

// The facade works without a driver as well. Its bool methods then answer false, whereas a driver
// that merely has no effect answers true to BeginNewImage, EndNewImage and Draw.
void CTransiter3D::SetTrans3DFactory(ITrans3DFactory* factory) {
  if (m_Implementation) m_Implementation->SetTrans3DFactory(factory);
}
bool CTransiter3D::Create(int id) { return m_Implementation && m_Implementation->Create(id); }
void CTransiter3D::Release() {
  if (m_Implementation) m_Implementation->Release();
}
bool CTransiter3D::IsCreated() { return m_Implementation && m_Implementation->IsCreated(); }
bool CTransiter3D::BeginOldImage() { return m_Implementation && m_Implementation->BeginOldImage(); }
bool CTransiter3D::EndOldImage() { return m_Implementation && m_Implementation->EndOldImage(); }
bool CTransiter3D::BeginNewImage() { return m_Implementation && m_Implementation->BeginNewImage(); }
bool CTransiter3D::EndNewImage() { return m_Implementation && m_Implementation->EndNewImage(); }
bool CTransiter3D::Draw(int level) { return m_Implementation && m_Implementation->Draw(level); }

// --- what both drivers share ---

CTransiter3DEffectHolder::CTransiter3DEffectHolder() { CRestore3DResourceManager::RegisterCurrent(this); }

// This cannot wait for the holder's own destructor: by then the driver part is gone and
// _ReleasePictures, which Release calls, is pure virtual again.
void CTransiter3DEffectHolder::_Close() {
  CRestore3DResourceManager::GetInstance()->Unregister(this);
  Release();
}

// The id is taken by value because Release, which runs first, zeroes m_TransKind and drops any
// pending restore.
bool CTransiter3DEffectHolder::Create(int id) {
  Release();
  if (!m_Trans3DFactory) return false;
  m_Trans3D = m_Trans3DFactory->Create(id);
  m_TransKind = id;
  if (!m_Trans3D) return false;
  const int mode = _Mode();
  // Direct mode needs no pictures and is finished here. If a picture fails, the Release below
  // returns the effect and also frees pictures made before the failure.
  if (!CapturesAny(mode) || _CreatePictures(mode)) return true;
  Release();
  return false;
}

// The effect goes back to the factory set at this moment, so the factory must not be exchanged
// while an effect runs. Clearing m_IsRestore means that a Release between device loss and reset
// cancels the restart.
void CTransiter3DEffectHolder::Release() {
  _ReleasePictures();
  if (m_Trans3DFactory) m_Trans3DFactory->Release(m_Trans3D);
  m_Trans3D = nullptr;
  m_TransKind = 0;
  m_IsRestore = false;
}

// The order is needed because Release wipes both fields. With effect 7 running, 7 is copied to
// m_RestoreTransKind, Release zeroes m_TransKind and clears the flag, and only then is the flag
// set. A second loss before the reset finds no effect, returns at once and leaves the pending
// restore as it was.
void CTransiter3DEffectHolder::OnLostDevice() {
  if (!m_Trans3D) return;
  m_RestoreTransKind = m_TransKind;
  Release();
  m_IsRestore = true;
}

// Create begins with Release, which clears m_IsRestore, so one loss leads to one attempt; a failed
// attempt is not repeated at the next reset.
void CTransiter3DEffectHolder::OnResetDevice() {
  if (m_IsRestore) Create(m_RestoreTransKind);
}

// Needs a running effect, since _Mode dereferences it; both Draw methods check that first. The
// effect receives only the pictures its mode calls for.
bool CTransiter3DEffectHolder::_DrawEffect(ITexture* oldImage, ITexture* newImage, int level) {
  CD3DDevice* device = GetDevice();
  switch (_Mode()) {
    case Trans3DDrawMode_Direct: return m_Trans3D->DrawDirect(device, level);
    case Trans3DDrawMode_Old: return m_Trans3D->DrawOld(device, oldImage, level);
    case Trans3DDrawMode_New: return m_Trans3D->DrawNew(device, newImage, level);
    case Trans3DDrawMode_Both: return m_Trans3D->DrawBoth(device, oldImage, newImage, level);
    default: return false;
  }
}

// --- copies of the back buffer ---

CTransiter3DInner1::~CTransiter3DInner1() { _Close(); }

// Direct3D requires resources in the default pool to be released before a device reset, which
// OnLostDevice does through Release. If the second picture fails, the first is left for Create to
// free.
bool CTransiter3DInner1::_CreatePictures(int mode) {
  CD3DDevice* device = GetDevice();
  if (device) {
    const SIZE screen = device->GetScreenSize();
    const D3DFORMAT format = device->GetBackBufferFormat();
    auto make = [&](CTextureMulti& picture) {
      return picture.Create(screen.cx, screen.cy, format, D3DPOOL_DEFAULT, false);
    };
    // The new scene's mode keeps the old picture too: it is drawn under the effect.
    if (make(m_OldImage) && (mode == Trans3DDrawMode_Old || make(m_NewImage))) return true;
  }
  DebugLog("CTransiter3DInner1::Create() レンダリングテクスチャ作成失敗");
  return false;
}

void CTransiter3DInner1::_ReleasePictures() {
  m_OldImage.Release();
  m_NewImage.Release();
}

// The area comes from the description of the current render target, not from the screen size the
// pictures were made with.
bool CTransiter3DInner1::_CopyTarget(CTextureMulti* picture) {
  CD3DDevice* device = GetDevice();
  CD3DSurface target;
  if (!device || !target.Attach(device->GetRenderTargetSurface())) return false;
  D3DSURFACE_DESC desc;
  target.GetDesc(&desc);
  return picture->CopyFromD3DSurface(&target, 0, 0, 0, 0, int(desc.Width), int(desc.Height));
}

// Nothing is redirected in this driver, so the answer only says whether there is an effect to
// capture for.
bool CTransiter3DInner1::BeginOldImage() { return IsCreated(); }

// Copies in New mode as well, because the new scene will overwrite the old one on the back buffer
// and Draw has to put the old one back.
bool CTransiter3DInner1::EndOldImage() {
  if (!m_Trans3D) return false;
  return CapturesAny(_Mode()) ? _CopyTarget(&m_OldImage) : true;
}

// In Old mode the new scene just stays on the back buffer, and the effect draws with the old
// picture alone.
bool CTransiter3DInner1::EndNewImage() {
  if (!m_Trans3D) return true;
  return CapturesNew(_Mode()) ? _CopyTarget(&m_NewImage) : true;
}

bool CTransiter3DInner1::Draw(int level) {
  if (!m_Trans3D) return true;
  // The back buffer holds the new scene; the effect draws the new picture over the old one.
  if (_Mode() == Trans3DDrawMode_New) m_OldImage.Draw(0.0f, 0.0f, kOpaqueWhite);
  return _DrawEffect(&m_OldImage, &m_NewImage, level);
}

// --- rendering into pooled textures ---

CTransiter3DInner2::~CTransiter3DInner2() { _Close(); }

// The device is tested before either take, as the lambda uses it unchecked. New mode borrows no
// old texture, unlike in the copying driver, because the new scene never touches the back buffer
// here. A texture taken before a failure goes back to the pool through Create's Release.
bool CTransiter3DInner2::_CreatePictures(int mode) {
  CD3DDevice* device = GetDevice();
  auto take = [&](CD3DTexture** texture) {
    const SIZE screen = device->GetScreenSize();
    *texture = device->TakeKeptPoolTexture(kDisplayFormat, screen.cx, screen.cy);
    return *texture != nullptr;
  };
  const bool taken = device && (!CapturesOld(mode) || take(&m_OldImageTexture)) &&
                     (!CapturesNew(mode) || take(&m_NewImageTexture));
  if (!taken) {
    DebugLog("CTransiter3DInner2::Create() レンダリングテクスチャ作成失敗");
    return false;
  }
  // The depth buffer has the size of the texture the first capture renders into.
  return _CreateZBuffer(CapturesOld(mode) ? m_OldImageTexture : m_NewImageTexture);
}

// Without a device depth buffer this succeeds and leaves m_ZBuffer empty, which makes
// _SetImageTarget set the colour target alone. The size is that of the whole texture, since
// Direct3D wants a depth surface at least as large as its render target: a 1280x720 picture in a
// 2048x1024 texture needs 2048x1024 of depth.
bool CTransiter3DInner2::_CreateZBuffer(CD3DTexture* texture) {
  CD3DSurface deviceDepth;
  if (!deviceDepth.Attach(GetDevice()->GetRenderZBufferSurface())) return true;
  D3DSURFACE_DESC desc;
  deviceDepth.GetDesc(&desc);
  const SIZE size = texture->GetTextureSize();
  if (m_ZBuffer.CreateDepthStencil(desc.Format, size.cx, size.cy)) return true;
  DebugLog("CTransiter3DInner2::Create() ZBuffer作成に失敗");
  return false;
}

void CTransiter3DInner2::_ReleasePictures() {
  // An open capture may have its texture as the render target, so the device is switched back
  // before the texture is handed over.
  if (m_IsOldImage || m_IsNewImage) _RestoreRenderTarget();
  m_IsOldImage = m_IsNewImage = false;
  // Without the window's device its pool, and the textures in it, are already gone. Kept in the
  // pool for the next transition: a new texture's memory comes from the system and is cleared in
  // the first frame (8 MB for a 1280x720 screen), each capture clears its picture anyway, and
  // the pool frees kept textures when its budget is needed.
  CD3DDevice* device = GetDevice();
  // Going through the addresses sets the members themselves to null, so a repeated Release does
  // not give the same texture to the pool twice.
  for (CD3DTexture** texture : {&m_OldImageTexture, &m_NewImageTexture}) {
    if (*texture && device) device->KeepPoolTexture(*texture);
    *texture = nullptr;
  }
  m_SavedRenderTarget.Release();
  m_SavedZBuffer.Release();
  m_ZBuffer.Release();
}

// The flag is set before the target changes, so a Release in the middle of the capture knows to
// restore it. If saving fails, the target is not switched.
bool CTransiter3DInner2::BeginOldImage() {
  if (!m_Trans3D) return false;
  m_IsOldImage = true;
  if (!CapturesOld(_Mode())) return true;
  return _SaveRenderTarget() && _SetImageTarget(m_OldImageTexture);
}

bool CTransiter3DInner2::EndOldImage() {
  m_IsOldImage = false;
  if (!m_Trans3D) return false;
  // In the mode of both pictures rendering goes on into the old texture until the new capture.
  return _Mode() == Trans3DDrawMode_Old ? _RestoreRenderTarget() : true;
}

bool CTransiter3DInner2::BeginNewImage() {
  if (!m_Trans3D) return true;
  m_IsNewImage = true;
  switch (_Mode()) {
    case Trans3DDrawMode_New: return _SaveRenderTarget() && _SetImageTarget(m_NewImageTexture);
    case Trans3DDrawMode_Both: return _SetImageTarget(m_NewImageTexture);  // saved by the old capture
    default: return true;
  }
}

// In the mode of both pictures this single restore undoes both switches, because the saved target
// dates from before the old capture.
bool CTransiter3DInner2::EndNewImage() {
  m_IsNewImage = false;
  if (!m_Trans3D) return true;
  return CapturesNew(_Mode()) ? _RestoreRenderTarget() : true;
}

// A texture the mode did not take is null here; _DrawEffect does not pass its wrapper to the
// effect.
bool CTransiter3DInner2::Draw(int level) {
  if (!m_Trans3D) return true;
  // The old scene of the new scene's mode is already on the back buffer.
  CTextureSingleInD3DWrapperNonOwner oldImage(m_OldImageTexture), newImage(m_NewImageTexture);
  return _DrawEffect(&oldImage, &newImage, level);
}

// Must run before the target is switched, because Direct3D resets the viewport when a render
// target is set. The depth buffer's Attach may fail: m_SavedZBuffer then stays empty and the
// restore sets the colour target alone.
bool CTransiter3DInner2::_SaveRenderTarget() {
  CD3DDevice* device = GetDevice();
  if (!device || !m_SavedRenderTarget.Attach(device->GetRenderTargetSurface())) return false;
  m_SavedZBuffer.Attach(device->GetRenderZBufferSurface());
  device->GetViewport(&m_SavedViewport);
  return true;
}

// With nothing saved it falls back to the device's defaults, as when Release interrupts a capture
// whose mode never switched the target. On failure the saved surfaces are kept, so a later call
// can still use them.
bool CTransiter3DInner2::_RestoreRenderTarget() {
  CD3DDevice* device = GetDevice();
  if (!device) return false;
  bool restored;
  if (m_SavedRenderTarget.IsCreated()) {
    restored = (m_SavedZBuffer.IsCreated() ? device->SetRenderTargetAndZBuffer(&m_SavedRenderTarget, &m_SavedZBuffer)
                                           : device->SetRenderTarget(&m_SavedRenderTarget)) &&
               device->SetViewport(&m_SavedViewport);
  } else {
    restored = device->DefaultRenderTargetAndZBuffer() && device->DefaultViewport();
  }
  if (!restored) return false;
  m_SavedRenderTarget.Release();
  m_SavedZBuffer.Release();
  return true;
}

bool CTransiter3DInner2::_SetImageTarget(CD3DTexture* texture) {
  CD3DDevice* device = GetDevice();
  if (!device || !texture || !texture->BeginSurface()) return false;
  CD3DSurface* surface = texture->GetD3DSurface();
  const bool set = m_ZBuffer.IsCreated() ? device->SetRenderTargetAndZBuffer(surface, &m_ZBuffer)
                                         : device->SetRenderTarget(surface);
  texture->EndSurface();
  if (!set) return false;
  // The viewport covers the picture, not the whole texture, which may be larger. It is set before
  // the clear because Direct3D clears only within the viewport.
  const SIZE size = texture->GetSize();
  CD3DViewport viewport;
  viewport.Width = DWORD(size.cx);
  viewport.Height = DWORD(size.cy);
  if (!device->SetViewport(&viewport)) return false;
  device->ClearTarget(kOpaqueBlack);
  return true;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
