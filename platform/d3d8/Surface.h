// Surfaces: image surfaces, render targets, the back buffer and the levels of textures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/ComObject.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/DrawState.h"
#include "platform/d3d8/PixelFormat.h"

namespace vost::d3d8 {

class Device;
class Texture;

// The pixels of a surface in its own format, with a 32-bit copy for the sampler when the
// format is not 32-bit.
class PixelBuffer {
 public:
  PixelBuffer(const PixelFormat& format, UINT width, UINT height);
  const PixelFormat& Format() const { return *format_; }
  UINT Width() const { return width_; }
  UINT Height() const { return height_; }
  int Pitch() const { return pitch_; }
  BYTE* Row(UINT y) { return bytes_.data() + size_t(y) * size_t(pitch_); }
  const BYTE* Row(UINT y) const { return bytes_.data() + size_t(y) * size_t(pitch_); }
  void Changed() { decodedValid_ = false; }
  TexelView Texels();
  // Only for 32-bit formats.
  TargetView Target();

 private:
  const PixelFormat* format_;
  UINT width_, height_;
  int pitch_;
  std::vector<BYTE> bytes_;
  std::vector<uint32_t> decoded_;
  bool decodedValid_ = false;
};

class Surface final : public ComObject<IDirect3DSurface8> {
 public:
  // `container` non-null for a texture level: references go to the texture.
  Surface(Device* device, Texture* container, const PixelFormat& format, UINT width, UINT height, DWORD usage,
          D3DPOOL pool, bool lockable, bool tracked);

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  PixelBuffer& Pixels() { return pixels_; }
  const D3DSURFACE_DESC& Desc() const { return desc_; }
  bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }
  void DeleteWithContainer();

 private:
  ~Surface() override;
  Device* device_;
  Texture* container_;
  PixelBuffer pixels_;
  D3DSURFACE_DESC desc_;
  bool lockable_;
  bool tracked_;
  bool locked_ = false;
};

// The implementation behind an IDirect3DSurface8 of this layer (null for foreign objects).
Surface* AsSurface(IDirect3DSurface8* surface);

}  // namespace vost::d3d8
