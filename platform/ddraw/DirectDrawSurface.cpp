/*
 * Implements surfaces whose pixels live in a GDI DIB section, reachable through a lock, a device
 * context or a blit. Creation checks the description, builds the bitmap and records the pitch and
 * pixel address that later accesses use. Lock state and the device context are shared by these
 * paths: while one is held, the other is refused, and so are blits from or to the surface. Both
 * blit calls end in one copy routine, which checks rectangles and formats before it writes.
 */
#include "platform/ddraw/DirectDrawSurface.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vost::ddraw {

namespace {

// A bitmap header followed directly by three colour masks, the layout GDI reads for BI_BITFIELDS
// through a BITMAPINFO pointer.
struct BitfieldsInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

bool ValidRgbFormat(const DDPIXELFORMAT& f) {
  const bool depthOk = f.dwRGBBitCount == 16 || f.dwRGBBitCount == 24 || f.dwRGBBitCount == 32;
  return (f.dwFlags & DDPF_RGB) && depthOk && f.dwRBitMask && f.dwGBitMask && f.dwBBitMask;
}

// Starts as 32-bit with eight bits a channel. 24-bit keeps those masks, 16-bit takes 5-6-5, and a
// depth other than these, such as 8, gets the 32-bit format.
DDPIXELFORMAT DesktopFormat(int bitsPerPixel) {
  DDPIXELFORMAT f{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
  if (bitsPerPixel == 16) {
    f.dwRGBBitCount = 16;
    f.dwRBitMask = 0xF800, f.dwGBitMask = 0x07E0, f.dwBBitMask = 0x001F;
  } else if (bitsPerPixel == 24) {
    f.dwRGBBitCount = 24;
  }
  return f;
}

RECT WholeOrGiven(LPRECT rect, DWORD width, DWORD height) {
  return rect ? *rect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

// Right and bottom are exclusive, so {0,0,4,4} fits a 4x4 surface. Empty and reversed rectangles
// fail, which also keeps Copy from dividing by zero.
bool Inside(const RECT& r, DWORD width, DWORD height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         r.right <= static_cast<LONG>(width) && r.bottom <= static_cast<LONG>(height);
}

}  // namespace

DirectDrawSurface* DirectDrawSurface::Create(const DDSURFACEDESC2& desc, int desktopBitsPerPixel,
                                             HRESULT* result) {
  const DWORD required = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  // The size limit keeps the LONG arithmetic below in range: 16384 pixels of 32 bits make a pitch
  // of 65536 bytes, and 16384 such rows make 1 GiB.
  if (desc.dwSize != sizeof(DDSURFACEDESC2) || (desc.dwFlags & required) != required ||
      desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > 16384 || desc.dwHeight > 16384) {
    *result = DDERR_INVALIDPARAMS;
    return nullptr;
  }
  if (!(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY)) {
    // The simulated card keeps all of its memory for Direct3D textures.
    *result = DDERR_OUTOFVIDEOMEMORY;
    return nullptr;
  }
  const DDPIXELFORMAT format =
      desc.dwFlags & DDSD_PIXELFORMAT ? desc.ddpfPixelFormat : DesktopFormat(desktopBitsPerPixel);
  if (!ValidRgbFormat(format)) {
    *result = DDERR_INVALIDPIXELFORMAT;
    return nullptr;
  }
  BitfieldsInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = static_cast<LONG>(desc.dwWidth);
  // A negative height makes the bitmap top-down, so row 0 comes first in memory and PixelAt can
  // step forward from m_Bits.
  info.header.biHeight = -static_cast<LONG>(desc.dwHeight);
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(format.dwRGBBitCount);
  // GDI takes BI_BITFIELDS for 16 and 32 bits only; for 24 bits the masks after the header are not
  // read.
  info.header.biCompression = format.dwRGBBitCount == 24 ? BI_RGB : BI_BITFIELDS;
  info.masks[0] = format.dwRBitMask, info.masks[1] = format.dwGBitMask, info.masks[2] = format.dwBBitMask;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    *result = DDERR_OUTOFMEMORY;
    return nullptr;
  }
  auto* surface = new DirectDrawSurface();
  surface->m_Width = desc.dwWidth;
  surface->m_Height = desc.dwHeight;
  surface->m_Format = format;
  surface->m_Format.dwSize = sizeof(DDPIXELFORMAT);
  surface->m_Caps = desc.ddsCaps.dwCaps;
  // Rows are rounded up to four bytes, as GDI lays out a DIB. Three 16-bit pixels are 48 bits: (48
  // + 31) / 32 is 2, giving 8 bytes.
  surface->m_Pitch = ((static_cast<LONG>(desc.dwWidth) * static_cast<LONG>(format.dwRGBBitCount) + 31) / 32) * 4;
  surface->m_Bitmap = bitmap;
  // The memory belongs to the bitmap and goes away with DeleteObject, so it is not freed
  // separately.
  surface->m_Bits = static_cast<BYTE*>(bits);
  *result = DD_OK;
  return surface;
}

DirectDrawSurface::~DirectDrawSurface() {
  // A bitmap cannot be deleted while selected into a device context, so an open one is released
  // first.
  if (m_DC) ReleaseDC(m_DC);
  DeleteObject(m_Bitmap);
}

BYTE* DirectDrawSurface::PixelAt(LONG x, LONG y) const {
  return m_Bits + static_cast<ptrdiff_t>(y) * m_Pitch + x * static_cast<LONG>(m_Format.dwRGBBitCount / 8);
}

bool DirectDrawSurface::SameLayout(const DirectDrawSurface& o) const {
  return m_Format.dwRGBBitCount == o.m_Format.dwRGBBitCount && m_Format.dwRBitMask == o.m_Format.dwRBitMask &&
         m_Format.dwGBitMask == o.m_Format.dwGBitMask && m_Format.dwBBitMask == o.m_Format.dwBBitMask;
}

// Nearest-pixel copy from `src` to `dest`; with the key, source pixels whose colour bits equal
// the source's colour key are skipped.
HRESULT DirectDrawSurface::Copy(const RECT& dest, DirectDrawSurface* source, const RECT& src, bool useKey) {
  if (!Inside(dest, m_Width, m_Height) || !Inside(src, source->m_Width, source->m_Height))
    return DDERR_INVALIDRECT;
  if (!SameLayout(*source)) return DDERR_INVALIDPIXELFORMAT;
  // The source may be this same surface; the test then merely repeats itself.
  if (m_Locked || m_DC || source->m_Locked || source->m_DC) return DDERR_SURFACEBUSY;
  const int bytes = static_cast<int>(m_Format.dwRGBBitCount / 8);
  // Comparing colour bits alone keeps the unused byte of a 32-bit pixel, or the top bit of 5-5-5,
  // from defeating a key match.
  const DWORD colorBits = m_Format.dwRBitMask | m_Format.dwGBitMask | m_Format.dwBBitMask;
  const bool keyed = useKey && source->m_HasSourceKey;
  const LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  const LONG sw = src.right - src.left, sh = src.bottom - src.top;
  // Rows through a buffer, so a blit within one surface reads what was there before.
  std::vector<BYTE> row(static_cast<size_t>(dw) * bytes);
  for (LONG y = 0; y < dh; ++y) {
    // The division truncates, so each target row maps to a row inside the source: two rows
    // stretched to four are read as 0, 0, 1, 1. Columns scale the same way.
    const LONG sy = src.top + y * sh / dh;
    for (LONG x = 0; x < dw; ++x) std::memcpy(&row[x * bytes], source->PixelAt(src.left + x * sw / dw, sy), bytes);
    for (LONG x = 0; x < dw; ++x) {
      // Pixels of two or three bytes fill just the low part of the value, so the rest must start
      // at zero.
      DWORD v = 0;
      std::memcpy(&v, &row[x * bytes], bytes);
      if (keyed && (v & colorBits) == (source->m_SourceKey & colorBits)) continue;
      std::memcpy(PixelAt(dest.left + x, dest.top + y), &v, bytes);
    }
  }
  return DD_OK;
}

HRESULT DirectDrawSurface::Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT srcRect, DWORD flags,
                               DDBLTFX*) {
  if (!source) return DDERR_INVALIDPARAMS;
  // The cast is unchecked: the source must be a DirectDrawSurface, as CreateSurface returns.
  auto* src = static_cast<DirectDrawSurface*>(source);
  return Copy(WholeOrGiven(destRect, m_Width, m_Height), src,
              WholeOrGiven(srcRect, src->m_Width, src->m_Height), flags & DDBLT_KEYSRC);
}

HRESULT DirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT srcRect, DWORD flags) {
  if (!source) return DDERR_INVALIDPARAMS;
  auto* src = static_cast<DirectDrawSurface*>(source);
  const RECT s = WholeOrGiven(srcRect, src->m_Width, src->m_Height);
  // The target takes the source rectangle's size, so Copy does not scale. Source {1,0,2,1} placed
  // at (0,1) gives {0,1,1,2}.
  const RECT d{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + s.right - s.left,
               static_cast<LONG>(y) + s.bottom - s.top};
  return Copy(d, src, s, flags & DDBLTFAST_SRCCOLORKEY);
}

HRESULT DirectDrawSurface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
  // A null key removes the current one, after which keyed blits copy every pixel. Only the low
  // value is kept, and GetColorKey reports it for both ends.
  m_HasSourceKey = key != nullptr;
  m_SourceKey = key ? key->dwColorSpaceLowValue : 0;
  return DD_OK;
}

HRESULT DirectDrawSurface::GetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (flags != DDCKEY_SRCBLT || !key) return DDERR_INVALIDPARAMS;
  if (!m_HasSourceKey) return DDERR_GENERIC;
  *key = DDCOLORKEY{m_SourceKey, m_SourceKey};
  return DD_OK;
}

HRESULT DirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  std::memset(desc, 0, sizeof(*desc));
  desc->dwSize = sizeof(DDSURFACEDESC2);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = m_Width;
  desc->dwHeight = m_Height;
  desc->lPitch = m_Pitch;
  desc->ddpfPixelFormat = m_Format;
  desc->ddsCaps.dwCaps = m_Caps;
  return DD_OK;
}

HRESULT DirectDrawSurface::Lock(LPRECT rect, DDSURFACEDESC2* desc, DWORD, HANDLE) {
  if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
  if (rect && !Inside(*rect, m_Width, m_Height)) return DDERR_INVALIDRECT;
  if (m_Locked || m_DC) return DDERR_SURFACEBUSY;
  // This clears and refills the caller's description, so the pointer and its flag have to be added
  // afterwards.
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // With a rectangle the pointer is to its top left pixel, but lPitch remains that of the whole
  // surface. The lock covers the whole surface as well.
  desc->lpSurface = rect ? PixelAt(rect->left, rect->top) : m_Bits;
  m_Locked = true;
  return DD_OK;
}

HRESULT DirectDrawSurface::Unlock(LPRECT) {
  if (!m_Locked) return DDERR_NOTLOCKED;
  m_Locked = false;
  return DD_OK;
}

HRESULT DirectDrawSurface::GetDC(HDC* hdc) {
  if (!hdc) return DDERR_INVALIDPARAMS;
  if (m_DC) return DDERR_DCALREADYCREATED;
  if (m_Locked) return DDERR_SURFACEBUSY;
  m_DC = CreateCompatibleDC(nullptr);
  // The bitmap that came with the context is kept, because ReleaseDC must select it back before
  // deleting the context.
  m_OldBitmap = SelectObject(m_DC, m_Bitmap);
  *hdc = m_DC;
  return DD_OK;
}

HRESULT DirectDrawSurface::ReleaseDC(HDC hdc) {
  if (!m_DC || hdc != m_DC) return DDERR_NODC;
  SelectObject(m_DC, m_OldBitmap);
  DeleteDC(m_DC);
  // Clearing the handle is what lets Lock and Copy succeed again.
  m_DC = nullptr;
  m_OldBitmap = nullptr;
  return DD_OK;
}

HRESULT DirectDrawSurface::IsLost() { return DD_OK; }    // system memory is never lost
HRESULT DirectDrawSurface::Restore() { return DD_OK; }

}  // namespace vost::ddraw
