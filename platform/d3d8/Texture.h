// Textures: one level, whose surface shares the texture's references.
#pragma once

#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/Surface.h"

namespace vost::d3d8 {

class Texture final : public com::ComObject<com::Implements<IDirect3DTexture8>> {
 public:
  // `filled`: the level's pixels, filled before the texture was made (see PixelBuffer), or null.
  Texture(ResourceOwner* owner, const PixelFormat& format, UINT width, UINT height, DWORD usage, D3DPOOL pool,
          std::unique_ptr<BYTE[]> filled = nullptr);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

  Surface& Level() { return *m_Level; }
  UINT MemoryBytes() const;

 private:
  ~Texture() override;
  ResourceOwner* m_Owner;
  com::ComPtr<IDirect3DDevice8> m_DeviceReference;  // the device outlives its textures
  Surface* m_Level;
};

}  // namespace vost::d3d8
