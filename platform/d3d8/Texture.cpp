#include "platform/d3d8/Texture.h"

#include "platform/d3d8/Device.h"

namespace vost::d3d8 {

Texture::Texture(Device* device, const PixelFormat& format, UINT width, UINT height, DWORD usage, D3DPOOL pool)
    : device_(device),
      level_(new Surface(device, this, format, width, height, usage, pool, pool != D3DPOOL_DEFAULT, false)) {
  device_->AddRef();
  device_->CountResource(pool, +1);
  device_->CountTextureMemory(int64_t(MemoryBytes()));
}

Texture::~Texture() {
  device_->CountTextureMemory(-int64_t(MemoryBytes()));
  device_->CountResource(level_->Desc().Pool, -1);
  level_->DeleteWithContainer();
  device_->Release();
}

UINT Texture::MemoryBytes() const { return level_->Desc().Size; }

HRESULT Texture::GetDevice(IDirect3DDevice8** device) { return level_->GetDevice(device); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (level != 0 || !surface) return D3DERR_INVALIDCALL;
  AddRef();
  *surface = level_;
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level != 0) return D3DERR_INVALIDCALL;
  return level_->UnlockRect();
}

}  // namespace vost::d3d8
