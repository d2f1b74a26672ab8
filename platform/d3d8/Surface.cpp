#include "platform/d3d8/Surface.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/Texture.h"

namespace vost::d3d8 {

PixelBuffer::PixelBuffer(const PixelFormat& format, UINT width, UINT height)
    : format_(&format), width_(width), height_(height),
      pitch_(int((width * UINT(format.bytesPerPixel) + 3) & ~3u)),
      bytes_(size_t(pitch_) * height) {}

TexelView PixelBuffer::Texels() {
  TexelView view;
  view.width = int(width_);
  view.height = int(height_);
  if (format_->IsArgb32()) {
    view.texels = reinterpret_cast<const uint32_t*>(bytes_.data());
    view.pitch = pitch_ / 4;
    view.alphaOr = format_->HasAlpha() ? 0 : 0xFF000000u;
    return view;
  }
  if (!decodedValid_) {
    decoded_.resize(size_t(width_) * height_);
    for (UINT y = 0; y < height_; ++y) DecodeRow(*format_, Row(y), decoded_.data() + size_t(y) * width_, int(width_));
    decodedValid_ = true;
  }
  view.texels = decoded_.data();
  view.pitch = int(width_);
  return view;
}

TargetView PixelBuffer::Target() {
  TargetView view;
  view.pixels = reinterpret_cast<uint32_t*>(bytes_.data());
  view.width = int(width_);
  view.height = int(height_);
  view.pitch = pitch_ / 4;
  view.alphaOr = format_->HasAlpha() ? 0 : 0xFF000000u;
  return view;
}

Surface::Surface(Device* device, Texture* container, const PixelFormat& format, UINT width, UINT height,
                 DWORD usage, D3DPOOL pool, bool lockable, bool tracked)
    : device_(device), container_(container), pixels_(format, width, height), lockable_(lockable),
      tracked_(tracked && !container) {
  desc_ = {format.format, D3DRTYPE_SURFACE, usage, pool, UINT(pixels_.Pitch()) * height, D3DMULTISAMPLE_NONE,
           width, height};
  // Texture levels count through their texture; the device's own back buffer not at all.
  if (!tracked_) return;
  device_->AddRef();
  device_->CountResource(pool, +1);
}

Surface::~Surface() {
  if (!tracked_) return;
  device_->CountResource(desc_.Pool, -1);
  device_->Release();
}

void Surface::DeleteWithContainer() { delete this; }

ULONG Surface::AddRef() { return container_ ? container_->AddRef() : ComObject::AddRef(); }

ULONG Surface::Release() { return container_ ? container_->Release() : ComObject::Release(); }

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *device = device_;
  return S_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
  RECT area{0, 0, LONG(desc_.Width), LONG(desc_.Height)};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    area = *rect;
  }
  device_->Flush();
  locked->Pitch = pixels_.Pitch();
  locked->pBits = pixels_.Row(UINT(area.top)) + size_t(area.left) * size_t(pixels_.Format().bytesPerPixel);
  locked_ = true;
  return S_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  pixels_.Changed();
  return S_OK;
}

Surface* AsSurface(IDirect3DSurface8* surface) { return static_cast<Surface*>(surface); }

}  // namespace vost::d3d8
