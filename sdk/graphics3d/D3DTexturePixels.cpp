// Pixel access of a texture: locking level 0, holding it as a Direct3D surface, clears and fills,
// and copies to and from textures, Direct3D surfaces and software surfaces. Default-pool textures
// cannot be locked, so what must work for them goes through a temporary image surface.
#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BltSurface.h"
#include "sdk/graphics2d/kernels/FillRectBits.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/D3DTextureLock.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// Flags of 0 keep what the level holds, so a caller may read it or change a part of it.
bool CD3DTexture::Lock() { return _LockLevel(0); }

// D3DLOCK_DISCARD lets Direct3D drop the old contents, so the caller has to write every pixel of
// the level before Unlock.
bool CD3DTexture::LockToOverwrite() { return _LockLevel(D3DLOCK_DISCARD); }

// Both locks must be recursive: IsLocked takes them again on the same thread while this method
// holds them. A lock on a level already locked is refused rather than counted, so one Unlock ends
// it.
bool CD3DTexture::_LockLevel(DWORD flags) {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_D3DTexture || IsLocked()) return false;
  m_LockedRect = D3DLOCKED_RECT{0, nullptr};
  HRESULT result = m_D3DTexture->LockRect(0, &m_LockedRect, nullptr, flags);
  if (FAILED(result)) {
    DebugLog("CD3DTexture::Lock() LockRect()に失敗[APIReturnValue：%d]", int(result));
    // IsLocked wants both the flag and a non-null pBits, so a failed call must leave no stale
    // pointer or pitch behind.
    m_LockedRect = D3DLOCKED_RECT{0, nullptr};
    return false;
  }
  m_IsLocked = true;
  _Touch();
  return true;
}

void CD3DTexture::Unlock() {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_D3DTexture || !m_IsLocked) return;
  HRESULT result = m_D3DTexture->UnlockRect(0);
  // A failure is logged and no more: the state below is cleared anyway, so GetBits stops giving
  // out the old pointer and a later Lock can try again.
  if (FAILED(result)) DebugLog("CD3DTexture::Unlock() UnlockRect()に失敗[APIReturnValue：%d]", int(result));
  m_IsLocked = false;
  m_LockedRect = D3DLOCKED_RECT{0, nullptr};
  _Touch();
}

bool CD3DTexture::IsLocked() {
  CD3DTextureLock lock(&m_CriticalSection);
  return m_IsLocked && m_LockedRect.pBits;
}

// The pointer holds until Unlock. The locks taken here end on return, so they don't guard the
// caller's use of it.
BYTE* CD3DTexture::GetBits() {
  CD3DTextureLock lock(&m_CriticalSection);
  return IsLocked() ? static_cast<BYTE*>(m_LockedRect.pBits) : nullptr;
}

// Bytes from one row to the next as Direct3D reported them, which can exceed width times pixel
// size; step rows by this value. It is 0 when not locked.
LONG CD3DTexture::GetPitch() {
  CD3DTextureLock lock(&m_CriticalSection);
  return IsLocked() ? m_LockedRect.Pitch : 0;
}

// GetSurfaceLevel adds a reference, and it passes to the caller, who must see it released.
// BeginSurface hands it to m_LevelSurface.
IDirect3DSurface8* CD3DTexture::GetSurface() {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_D3DTexture) return nullptr;
  IDirect3DSurface8* surface = nullptr;
  HRESULT result = m_D3DTexture->GetSurfaceLevel(0, &surface);
  if (FAILED(result)) {
    DebugLog("CD3DTexture::GetSurface() GetSurfaceLevel()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
    if (surface) surface->Release();
    return nullptr;
  }
  return surface;
}

// Begin and end don't nest: a second begin returns false and leaves the open surface as it is, and
// the first EndSurface closes it.
bool CD3DTexture::BeginSurface() {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_D3DTexture || m_IsBeginSurface) return false;
  if (!m_LevelSurface.Attach(GetSurface())) {
    EndSurface();
    return false;
  }
  m_IsBeginSurface = true;
  _Touch();
  return true;
}

bool CD3DTexture::EndSurface() {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_D3DTexture || !m_IsBeginSurface) return false;
  m_LevelSurface.Release();
  m_IsBeginSurface = false;
  _Touch();
  return true;
}

bool CD3DTexture::IsBeginSurface() {
  CD3DTextureLock lock(&m_CriticalSection);
  return m_IsBeginSurface;
}

// Never null, as it is the address of a member; the object has the texture's level behind it just
// between BeginSurface and EndSurface.
CD3DSurface* CD3DTexture::GetD3DSurface() { return &m_LevelSurface; }

bool CD3DTexture::Clear() {
  CD3DTextureLock lock(&m_CriticalSection);
  if (m_Pool == D3DPOOL_DEFAULT) return Fill(0);
  return ISurface::Clear();
}

// Covers the full level, with any padding around the image: a 100x60 picture in a 128x64 texture
// has all 128x64 pixels filled.
bool CD3DTexture::Fill(DWORD color) {
  CD3DTextureLock lock(&m_CriticalSection);
  return FillRect(color, RECT{0, 0, LONG(m_TextureWidth), LONG(m_TextureHeight)});
}

bool CD3DTexture::FillRect(DWORD color, const RECT& rect) {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!m_D3DTexture) return false;
  if (m_Pool == D3DPOOL_DEFAULT) return _FillThroughSurface(color, rect);
  // The whole power-of-two level is the bound, not the image.
  Graphics2D::CSurfaceLocker locker(this);
  if (!locker.IsLocked()) return false;
  const SIZE level{LONG(m_TextureWidth), LONG(m_TextureHeight)};
  return Graphics2D::FillRectBits(m_Format, GetBits(), GetPitch(), nullptr, 0, &color, POINT{rect.left, rect.top},
                                  rect, rect, level, level);
}

// The temporary is only as large as the rectangle, so its own coordinates start at 0. For {10, 20,
// 42, 36} a 32x16 surface is filled and then copied to (10, 20). The first step that fails ends
// the chain with false.
bool CD3DTexture::_FillThroughSurface(DWORD color, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  CD3DSurface temporary;
  return temporary.Create(m_Format, width, height) && temporary.FillRect(color, RECT{0, 0, width, height}) &&
         CopyFromD3DSurface(&temporary, rect.left, rect.top, 0, 0, width, height);
}

bool CD3DTexture::CopyFromD3DSurface(CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                                     int height) {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!source || !m_D3DTexture || !source->IsCreated()) return false;
  // The level surface is held just for the copy, because a reference left on a default-pool
  // surface makes a device reset fail. A surface the caller had already begun is used as it is,
  // and is closed afterwards too.
  BeginSurface();
  const bool copied = CopyD3DSurface(dstX, dstY, srcX, srcY, width, height, source, &m_LevelSurface);
  EndSurface();
  return copied;
}

bool CD3DTexture::CopyFromD3DTexture(ID3DTexture* source, int dstX, int dstY, int srcX, int srcY, int width,
                                     int height) {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!source || !m_D3DTexture || !source->IsCreated()) return false;
  BeginSurface();
  // The source needs its level surface open as well, since GetD3DSurface alone doesn't fetch one.
  source->BeginSurface();
  const bool copied = CopyD3DSurface(dstX, dstY, srcX, srcY, width, height, source->GetD3DSurface(), &m_LevelSurface);
  EndSurface();
  source->EndSurface();
  return copied;
}

bool CD3DTexture::CopyFromSurface(Graphics2D::ISurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) {
  CD3DTextureLock lock(&m_CriticalSection);
  if (!source || !m_D3DTexture || !source->IsCreated()) return false;
  CD3DSurface temporary;
  if (!temporary.Create(m_Format, width, height)) return false;
  // The temporary has this texture's format, so the source's pixels are brought to that format
  // here, before the device copy. Right and bottom are exclusive: srcX 8 with width 32 gives
  // columns 8 to 39.
  if (!Graphics2D::BltSurfaceFull(&temporary, source, 0, 0, RECT{srcX, srcY, srcX + width, srcY + height}))
    return false;
  return CopyFromD3DSurface(&temporary, dstX, dstY, 0, 0, width, height);
}

namespace {

// A larger staging surface will do, since just its top left corner is used: 256x256 serves a
// 200x100 copy. The format must match exactly, and null counts as not fitting.
bool Holds(CD3DSurface* staging, Graphics2D::SurfaceFormat format, int width, int height) {
  if (!staging || !staging->IsCreated() || staging->GetFormat() != format) return false;
  const SIZE size = staging->GetSize();
  return size.cx >= width && size.cy >= height;
}

bool Inside(SIZE size, int x, int y, int width, int height) {
  // Comparing with the room left avoids the sum x + width, which could overflow. With a width of
  // 128 and x at 100, 28 columns fit and 29 don't.
  return x >= 0 && y >= 0 && width > 0 && height > 0 && width <= size.cx - x && height <= size.cy - y;
}

// A picture without alpha blended at full opacity leaves each pixel the source's colour fields,
// which the device's copy gives as well (and with them the source's unused bits): into a Direct3D
// surface of its format, whole rectangles go straight, without the staging surface and the blend.
bool CopyStraight(CD3DTexture* source, Graphics2D::ISurface* destination, int dstX, int dstY, int srcX, int srcY,
                  int width, int height) {
  const Graphics2D::SurfaceFormat format = source->GetFormat();
  // The kind is tested first because the static_cast below relies on it. False means the copy
  // wasn't done, whether a test or the device refused it, and the caller then takes the staging
  // path.
  if (destination->GetSurfaceKind() != Graphics2D::SurfaceKind_CD3DSurface || destination->GetFormat() != format ||
      Graphics2D::ColorFormatHasAlpha(format) || Graphics2D::ColorFormatIndex(format) < 0 ||
      !Inside(destination->GetSize(), dstX, dstY, width, height) ||
      !Inside(source->GetTextureSize(), srcX, srcY, width, height))
    return false;
  return CopyD3DTextureToD3DSurface(dstX, dstY, srcX, srcY, width, height, static_cast<CD3DSurface*>(destination),
                                    source);
}

}  // namespace

// Tries the direct copy first; otherwise the pixels go from the texture to a staging surface and
// are blended from there. The staging argument is optional and spares creating a surface on each
// call; what it held is overwritten.
bool CopyD3DTextureToSurface(CD3DTexture* source, Graphics2D::ISurface* destination, int dstX, int dstY, int srcX,
                             int srcY, int width, int height, CD3DSurface* staging) {
  if (!source || !destination || !destination->IsCreated() || !source->IsCreated()) return false;
  if (CopyStraight(source, destination, dstX, dstY, srcX, srcY, width, height)) return true;
  // Declared at function level because through may point to it until the blend is done.
  CD3DSurface temporary;
  CD3DSurface* through = staging;
  if (!Holds(staging, source->GetFormat(), width, height)) {
    if (!temporary.Create(D3DFORMAT(source->GetFormat()), width, height)) return false;
    through = &temporary;
  }
  if (!CopyD3DTextureToD3DSurface(0, 0, srcX, srcY, width, height, through, source)) return false;
  // The opacity of 255 adds no fading of its own. The rectangle starts at 0 since the device copy
  // put the pixels in the staging surface's corner.
  return Graphics2D::BlendBltSurfaceFull(destination, through, 255, dstX, dstY, RECT{0, 0, width, height});
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
