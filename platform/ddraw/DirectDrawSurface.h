// A system-memory surface: its pixels are a GDI DIB section, so GetDC can hand GDI a device
// context over the same memory.
#pragma once

#include "platform/ddraw/DDraw.h"
#include "platform/win32/com/ComObject.h"

namespace vost::ddraw {

class DirectDrawSurface : public com::ComObject<com::Implements<IDirectDrawSurface7, &IID_IDirectDrawSurface7>> {
 public:
  // Null with `result` set when the description cannot be met.
  static DirectDrawSurface* Create(const DDSURFACEDESC2& desc, int desktopBitsPerPixel,
                                   HRESULT* result);

  HRESULT Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT srcRect, DWORD flags,
              DDBLTFX* fx) override;
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT srcRect,
                  DWORD flags) override;
  HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT GetDC(HDC* hdc) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(LPRECT rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
  HRESULT ReleaseDC(HDC hdc) override;
  HRESULT Restore() override;
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
  HRESULT Unlock(LPRECT rect) override;

 protected:
  ~DirectDrawSurface() override;

 private:
  DirectDrawSurface() = default;
  BYTE* PixelAt(LONG x, LONG y) const;
  bool SameLayout(const DirectDrawSurface& other) const;
  HRESULT Copy(const RECT& dest, DirectDrawSurface* source, const RECT& src, bool useKey);

  DWORD m_Width = 0;
  DWORD m_Height = 0;
  DDPIXELFORMAT m_Format{};
  DWORD m_Caps = 0;
  LONG m_Pitch = 0;
  HBITMAP m_Bitmap = nullptr;
  BYTE* m_Bits = nullptr;
  bool m_Locked = false;
  HDC m_DC = nullptr;
  HGDIOBJ m_OldBitmap = nullptr;
  bool m_HasSourceKey = false;
  DWORD m_SourceKey = 0;
};

}  // namespace vost::ddraw
