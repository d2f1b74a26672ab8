/*
 * Wraps the frame, target, drawing and resource calls of a Direct3D 8 device behind one lock.
 * Nearly every method opens with _LockUsable, gives up with false, null or 0 when the device can't
 * be used, and otherwise sends one call to m_D3DDevice, whose result goes through _Check for
 * logging. The lock lasts until the method returns, so threads can't mix their device calls within
 * an operation. Some methods also keep state for others: BeginScene and EndScene maintain
 * m_IsBeginScene, and DrawPrimitive depends on the m_VertexBuffer that SetVertexBuffer recorded.
 */
#include <algorithm>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DVertexBuffer.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// With no rectangles given, Direct3D clears the area of the current viewport, so set a full
// viewport first when the whole target must be filled.
bool CD3DDevice::ClearTarget(D3DCOLOR color) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("ClearTarget", "Clear()", m_D3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 0.0f, 0));
}

bool CD3DDevice::ClearZBuffer(float z) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Without a depth buffer this returns false before reaching Direct3D, so nothing is logged.
  if (!m_UseZBuffer) return false;
  return _Check("ClearZBuffer", "Clear()", m_D3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0));
}

bool CD3DDevice::BeginScene() {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  if (!_Check("BeginScene", "BeginScene()", m_D3DDevice->BeginScene())) return false;
  // Set after Direct3D has accepted the scene, so a failed BeginScene leaves the flag as it was.
  m_IsBeginScene = true;
  return true;
}

bool CD3DDevice::EndScene() {
  // This takes the plain lock instead of _LockUsable because the flag has to drop even when the
  // device can't be used. An early return here would leave IsBeginScene reporting an open scene
  // once the device works again.
  Thread::CCriticalLock lock(&m_CriticalSection);
  m_IsBeginScene = false;
  if (!IsValid()) return false;
  return _Check("EndScene", "EndScene()", m_D3DDevice->EndScene());
}

bool CD3DDevice::IsBeginScene() {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return m_IsBeginScene;
}

bool CD3DDevice::Present() {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("Present", "Present()", m_D3DDevice->Present(nullptr, nullptr, nullptr, nullptr));
}

// A window's repaint can reach past the picture (a window the desktop made larger, a paint that
// comes before the device takes the window's new size): the picture's part is shown again, and
// a rectangle with no part of it shows nothing, which is no failure.
bool CD3DDevice::PresentRect(int left, int top, int right, int bottom) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Clips to the screen size. At 640 by 480, the rectangle (-10, 20, 700, 500) becomes (0, 20,
  // 640, 480), while one starting at x = 640 ends with left equal to right and is dropped below.
  // The int casts give std::min two arguments of one type.
  const RECT rect{std::max(left, 0), std::max(top, 0), std::min(right, int(m_ScreenWidth)),
                  std::min(bottom, int(m_ScreenHeight))};
  if (rect.left >= rect.right || rect.top >= rect.bottom) return true;
  // The same rectangle serves as source and destination, so the part is shown in place and
  // unscaled.
  return _Check("Present", "Present()", m_D3DDevice->Present(&rect, &rect, nullptr, nullptr));
}

bool CD3DDevice::ResourceManagerDiscardBytes() {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("ResourceManagerDiscardBytes", "ResourceManagerDiscardBytes()",
                m_D3DDevice->ResourceManagerDiscardBytes(0));
}

bool CD3DDevice::SetViewport(const CD3DViewport* viewport) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  const D3DVIEWPORT8 fields = *viewport;
  return _Check("SetViewport", "SetViewport()", m_D3DDevice->SetViewport(&fields));
}

CD3DViewport* CD3DDevice::GetViewport(CD3DViewport* out) {
  *out = CD3DViewport();
  // The caller's viewport already holds its default values here, so an unusable device or a failed
  // call still leaves it filled in.
  const UsableLock lock = _LockUsable();
  if (!lock) return out;
  // Direct3D writes to this local copy, and the caller's object changes only after success.
  D3DVIEWPORT8 fields = *out;
  if (_Check("GetViewport", "GetViewport()", m_D3DDevice->GetViewport(&fields)))
    static_cast<D3DVIEWPORT8&>(*out) = fields;
  return out;
}

bool CD3DDevice::DefaultViewport() {
  // Held across the nested call so that m_DefaultViewport can't change while it is being applied.
  // SetViewport locks again on the same thread, so the lock must be re-entrant.
  Thread::CCriticalLock lock(&m_CriticalSection);
  return SetViewport(&m_DefaultViewport);
}

// Shared by the render target setters; operation is the public method's name, which makes the log
// show who asked. The null second argument means that no depth surface is attached.
bool CD3DDevice::_SetTargetSurface(const char* operation, IDirect3DSurface8* surface) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check(operation, "SetRenderTarget()", m_D3DDevice->SetRenderTarget(surface, nullptr));
}

bool CD3DDevice::SetRenderTarget(CD3DSurface* surface) {
  if (!surface) return false;
  return _SetTargetSurface("SetRenderTarget", surface->m_D3DSurface);
}

bool CD3DDevice::SetRenderTargetAndZBuffer(CD3DSurface* surface, CD3DSurface*) {
  // Without an automatic depth buffer the depth surface is never used.
  return SetRenderTarget(surface);
}

bool CD3DDevice::SetRenderTargetTexture(ID3DTexture* texture) {
  if (!texture) return false;
  Thread::CCriticalLock lock(&m_CriticalSection);
  // BeginSurface must succeed before the surface is fetched, and from then on EndSurface has to
  // run on every path. That is why the outcome is stored in a variable instead of being returned
  // at once.
  if (!texture->BeginSurface()) return false;
  CD3DSurface* surface = texture->GetD3DSurface();
  // SetRenderTarget tests just the wrapper pointer, so the Direct3D surface inside it is tested
  // here.
  const bool set = surface && surface->m_D3DSurface && SetRenderTarget(surface);
  texture->EndSurface();
  return set;
}

bool CD3DDevice::DefaultRenderTargetAndZBuffer() {
  return _SetTargetSurface("DefaultRenderTargetAndZBuffer", m_DefaultRenderTarget);
}

// Direct3D adds a reference to the surface it hands out, so the caller must Release it. The same
// holds for GetRenderTargetSurface.
IDirect3DSurface8* CD3DDevice::GetBackBuffer() {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!_Check("GetBackBuffer", "GetBackBuffer()", m_D3DDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)))
    return nullptr;
  return surface;
}

IDirect3DSurface8* CD3DDevice::GetRenderTargetSurface() {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!_Check("GetRenderTargetSurface", "GetRenderTarget()", m_D3DDevice->GetRenderTarget(&surface))) return nullptr;
  return surface;
}

IDirect3DSurface8* CD3DDevice::GetRenderZBufferSurface() {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  return nullptr;  // no automatic depth buffer
}

bool CD3DDevice::CopyRects(IDirect3DSurface8* destination, IDirect3DSurface8* source, const POINT* destPoint,
                           const RECT* sourceRect) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  // Direct3D takes the source first, the reverse of this method's parameters. Keep the swap when
  // editing. The count of 1 means one rectangle and one destination point.
  return _Check("CopyRects", "CopyRects()", m_D3DDevice->CopyRects(source, sourceRect, 1, destination, destPoint));
}

bool CD3DDevice::DrawPrimitive() {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  if (!m_VertexBuffer) return false;
  // Two triangles in a strip use four vertices, numbers 0 to 3 of the bound buffer, which makes
  // one quad.
  return _Check("DrawPrimitive", "DrawPrimitive()", m_D3DDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
}

// Direct3D unbinds vertex stream 0 after drawing from user memory, so call SetVertexBuffer again
// before the next DrawPrimitive.
bool CD3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("DrawPrimitiveUP", "DrawPrimitiveUP()",
                m_D3DDevice->DrawPrimitiveUP(type, primitiveCount, vertices, stride));
}

// The new surface belongs to the caller, who must Release it; null means failure. CreateTexture
// and CreateVertexBuffer hand over their results in the same way.
IDirect3DSurface8* CD3DDevice::CreateSurface(UINT width, UINT height, D3DFORMAT format) {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  if (!_Check("CreateSurface", "CreateImageSurface()", m_D3DDevice->CreateImageSurface(width, height, format, &surface)))
    return nullptr;
  return surface;
}

IDirect3DSurface8* CD3DDevice::CreateStencilSurface(UINT, UINT, D3DFORMAT) {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  return nullptr;  // no automatic depth buffer
}

IDirect3DTexture8* CD3DDevice::CreateTexture(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                             bool renderTarget, VostD3D8Texels** texels) {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  IDirect3DTexture8* texture = nullptr;
  const DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : 0;
  // Given texels, the helper builds the texture from them; otherwise Direct3D creates one with a
  // single mip level. Both results meet in the same check, so a failure of either is logged as
  // CreateTexture().
  const HRESULT result =
      texels ? VostD3D8CreateTextureFromTexels(m_D3DDevice, width, height, usage, format, pool, texels, &texture)
             : m_D3DDevice->CreateTexture(width, height, 1, usage, format, pool, &texture);
  if (!_Check("CreateTexture", "CreateTexture()", result)) return nullptr;
  return texture;
}

IDirect3DVertexBuffer8* CD3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool) {
  const UsableLock lock = _LockUsable();
  if (!lock) return nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (!_Check("CreateVertexBuffer", "CreateVertexBuffer()",
              m_D3DDevice->CreateVertexBuffer(length, usage, fvf, pool, &buffer)))
    return nullptr;
  return buffer;
}

DWORD CD3DDevice::CreateVertexShader(const DWORD* declaration, const DWORD* function) {
  const UsableLock lock = _LockUsable();
  if (!lock) return 0;
  DWORD software = 0;
  // The shader must match the way vertices are currently processed. If the state reads as 0, usage
  // is 0; if it is nonzero or can't be read, the shader is made for software processing. The
  // failed read isn't logged, as it has this fallback.
  const bool read = SUCCEEDED(m_D3DDevice->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software));
  const DWORD usage = !read || software ? D3DUSAGE_SOFTWAREPROCESSING : 0;
  DWORD handle = 0;
  if (!_Check("CreateVertexShader", "CreateVertexShader()",
              m_D3DDevice->CreateVertexShader(declaration, function, &handle, usage)))
    return 0;
  return handle;
}

bool CD3DDevice::DeleteVertexShader(DWORD handle) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("DeleteVertexShader", "DeleteVertexShader()", m_D3DDevice->DeleteVertexShader(handle));
}

DWORD CD3DDevice::CreatePixelShader(const DWORD* function) {
  const UsableLock lock = _LockUsable();
  if (!lock) return 0;
  DWORD handle = 0;
  if (!_Check("CreatePixelShader", "CreatePixelShader()", m_D3DDevice->CreatePixelShader(function, &handle))) return 0;
  return handle;
}

bool CD3DDevice::DeletePixelShader(DWORD handle) {
  const UsableLock lock = _LockUsable();
  if (!lock) return false;
  return _Check("DeletePixelShader", "DeletePixelShader()", m_D3DDevice->DeletePixelShader(handle));
}

// The pool methods take the plain lock and don't ask whether the device is usable, so they reach
// the pool even while the device is lost. The device lock is what guards m_TexturePool here, so
// any new access to the pool should hold it too.
CD3DTexture* CD3DDevice::CreatePoolTexture(D3DFORMAT format, int width, int height) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_TexturePool.CreateTexture(format, width, height);
}

void CD3DDevice::ReleasePoolTexture(CD3DTexture* texture) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  m_TexturePool.ReleaseTexture(texture);
}

CD3DTexture* CD3DDevice::TakeKeptPoolTexture(D3DFORMAT format, int width, int height) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_TexturePool.TakeKeptTexture(format, width, height);
}

void CD3DDevice::KeepPoolTexture(CD3DTexture* texture) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  m_TexturePool.KeepTexture(texture);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
