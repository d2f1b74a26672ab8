/*
 * Wraps one surface as a single-level texture, passing size, description, lock and unlock calls to
 * it and refusing any level but 0. The resource count and memory total reported to the owner at
 * construction are taken back at destruction.
 */
#include "platform/d3d8/Texture.h"

namespace vost::d3d8 {

Texture::Texture(ResourceOwner* owner, const PixelFormat& format, UINT width, UINT height, DWORD usage, D3DPOOL pool,
                 std::unique_ptr<BYTE[]> filled)
    : m_Owner(owner),
      m_DeviceReference(owner->Direct3DDevice()),
      m_Level(new Surface(owner, this, format, width, height, usage, pool, pool != D3DPOOL_DEFAULT, false,
                          std::move(filled))) {
  m_Owner->CountResource(pool, +1);
  m_Owner->CountTextureMemory(int64_t(MemoryBytes()));
}

Texture::~Texture() {
  // Runs while the surface still exists: its pixels are needed here, and its size and pool are
  // read again by the two counts before it is deleted.
  m_Owner->FlushBeforeChange(m_Level->Pixels());
  m_Owner->CountTextureMemory(-int64_t(MemoryBytes()));
  m_Owner->CountResource(m_Level->Desc().Pool, -1);
  m_Level->DeleteWithContainer();
}

UINT Texture::MemoryBytes() const { return m_Level->Desc().Size; }

HRESULT Texture::GetDevice(IDirect3DDevice8** device) { return m_Level->GetDevice(device); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return m_Level->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (level != 0 || !surface) return D3DERR_INVALIDCALL;
  // The reference goes to the texture because the surface has no count of its own.
  AddRef();
  *surface = m_Level;
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return m_Level->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return m_Level->UnlockRect();
}

}  // namespace vost::d3d8
