/*
 * Wraps a Direct3D surface whose pixels are reached through a lock, fills such surfaces from
 * images, and copies rectangles between surfaces and textures through the device. Creating from an
 * image goes through Create, Lock, the row converters and Unlock in that order. Each creating
 * call, like Attach, first releases what the object held, so a failed one does not leave the
 * former surface behind. The locked rectangle doubles as the lock state: its pointer is null
 * whenever no lock is held.
 */
#include "sdk/graphics3d/D3DSurface.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics2d/image/ImageRowConverter.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DTexture.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

struct FormatBits {
  int bits;
  std::initializer_list<int> codes;
};

// Each row gives a bit count and the format codes that have it; a code should stand in one row
// only, since the first match wins.
const FormatBits kFormatBits[] = {
    {24, {20}},
    {32, {21, 22, 62, 63, 64, 65, 71, 75, 77, 79, 102}},
    {16, {23, 24, 25, 26, 29, 30, 40, 51, 60, 61, 70, 73, 80, 101}},
    {8, {27, 28, 41, 50, 52}},
};

}  // namespace

// Code 23 is found in the row of 16 and returns 16; a code in no row returns 0, which callers must
// not use as a divisor.
int GetD3DFormatBitCount(D3DFORMAT format) {
  for (const FormatBits& entry : kFormatBits)
    for (int code : entry.codes)
      if (DWORD(code) == DWORD(format)) return entry.bits;
  return 0;
}

CD3DSurface::CD3DSurface() : m_D3DSurface(nullptr), m_LockedRect{0, nullptr} {}

CD3DSurface::~CD3DSurface() { Release(); }

bool CD3DSurface::IsLocked() { return GetBits() != nullptr; }

void CD3DSurface::Release() {
  // Unlock() still needs the surface pointer, so it runs before the reference is given back.
  Unlock();
  if (m_D3DSurface) m_D3DSurface->Release();
  m_D3DSurface = nullptr;
}

// Without a surface, or when Direct3D refuses, the description is all zero, so GetSize() then
// answers 0 x 0.
D3DSURFACE_DESC* CD3DSurface::GetDesc(D3DSURFACE_DESC* desc) {
  *desc = D3DSURFACE_DESC{};
  if (!m_D3DSurface) return desc;
  HRESULT result = m_D3DSurface->GetDesc(desc);
  if (FAILED(result)) {
    DebugLog("CD3DSurface::GetDesc() GetDesc()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
    *desc = D3DSURFACE_DESC{};
  }
  return desc;
}

SIZE CD3DSurface::GetSize() {
  D3DSURFACE_DESC desc;
  GetDesc(&desc);
  return SIZE{LONG(desc.Width), LONG(desc.Height)};
}

Graphics2D::SurfaceFormat CD3DSurface::GetFormat() {
  D3DSURFACE_DESC desc;
  return GetDesc(&desc)->Format;
}

bool CD3DSurface::Lock() {
  // A second lock is refused rather than nested, so one Unlock() ends the lock.
  if (!m_D3DSurface || IsLocked()) return false;
  HRESULT result = m_D3DSurface->LockRect(&m_LockedRect, nullptr, 0);
  if (FAILED(result)) {
    DebugLog("CD3DSurface::Lock() LockRect()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
    // Cleared so that a failed lock cannot leave a pointer that IsLocked() would take for a held
    // one.
    m_LockedRect = D3DLOCKED_RECT{0, nullptr};
    return false;
  }
  return true;
}

void CD3DSurface::Unlock() {
  if (!m_D3DSurface || !IsLocked()) return;
  HRESULT result = m_D3DSurface->UnlockRect();
  if (FAILED(result)) DebugLog("CD3DSurface::Unlock() UnlockRect()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
  // Forgotten even when UnlockRect() failed, so the old pointer is not handed out again.
  m_LockedRect = D3DLOCKED_RECT{0, nullptr};
}

bool CD3DSurface::Create(D3DFORMAT format, int width, int height) {
  Release();
  CD3DDevice* device = GetDevice();
  if (!device) return false;
  // The placeholder is resolved before the fallback test, so a 32-bit back buffer format can fall
  // back as well.
  if (format == kDisplayFormat) format = device->GetBackBufferFormat();
  m_D3DSurface = device->CreateSurface(width, height, format);
  if (!m_D3DSurface && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8))
    m_D3DSurface = device->CreateSurface(width, height, D3DFMT_A4R4G4B4);
  return m_D3DSurface != nullptr;
}

bool CD3DSurface::CreateDepthStencil(D3DFORMAT format, int width, int height) {
  Release();
  CD3DDevice* device = GetDevice();
  if (!device) return false;
  m_D3DSurface = device->CreateStencilSurface(width, height, format);
  return m_D3DSurface != nullptr;
}

bool CD3DSurface::Attach(IDirect3DSurface8* surface) {
  // The old surface goes first, even when `surface` is null. No reference is added to the new one,
  // and the later Release() gives up the caller's.
  Release();
  if (!surface) return false;
  m_D3DSurface = surface;
  return true;
}

// On success the surface is left locked for the caller to fill and unlock.
bool CD3DSurface::_CreateFor(Graphics2D::IImageFile* image, D3DFORMAT format) {
  if (!image) return false;
  const SIZE size = image->GetSize();
  return Create(format, size.cx, size.cy) && Lock();
}

void ConvertImageInto(BYTE* bits, LONG pitch, D3DFORMAT format, Graphics2D::IImageFile* image, bool colorKey,
                      DWORD key, bool alphaOnly) {
  const SIZE size = image->GetSize();
  ConvertImagePartInto(bits, pitch, format, image, RECT{0, 0, size.cx, size.cy}, colorKey, key, alphaOnly);
}

bool CanConvertImagePart(Graphics2D::IImageFile* image) {
  return Graphics2D::ImageBitCountToFormat(int(image->GetBitCount())) != 0;
}

void ConvertImagePartInto(BYTE* bits, LONG pitch, D3DFORMAT format, Graphics2D::IImageFile* image, const RECT& part,
                          bool colorKey, DWORD key, bool alphaOnly) {
  const int bitCount = int(image->GetBitCount());
  const DWORD layout = Graphics2D::ImageBitCountToFormat(bitCount);
  const LONG imagePitch = LONG(image->GetPitch()), alphaPitch = LONG(image->GetAlphaPitch());
  const int width = int(part.right - part.left), height = int(part.bottom - part.top);
  // Colour rows are stored bottom-up, alpha rows top-down.
  const ptrdiff_t firstRow = ptrdiff_t(image->GetSize().cy - part.bottom);
  // The source starts at the lowest row of the part: in an image 100 high, a part from 10 to 30
  // starts at stored row 70, which is picture row 29. The left edge is counted in whole bytes per
  // pixel, so at 24 bits a left of 5 skips 15 bytes.
  const BYTE* source = image->GetBits() + firstRow * imagePitch + ptrdiff_t(part.left) * ((bitCount + 7) / 8);
  const BYTE* alpha = image->GetAlphaBits();
  // The alpha plane has one byte a pixel and starts at the top row of the part; a null plane stays
  // null and is passed on so.
  if (alpha) alpha += ptrdiff_t(part.top) * alphaPitch + part.left;
  // alphaOnly is tested first and overrides colorKey.
  if (alphaOnly)
    Graphics2D::ConvertImageRowsToAlpha(bits, pitch, format, source, imagePitch, layout, width, height);
  else if (colorKey)
    Graphics2D::ConvertImageRowsColorKey(bits, pitch, format, source, imagePitch, layout, alpha, alphaPitch, key,
                                         width, height);
  else
    Graphics2D::ConvertImageRowsAlpha(bits, pitch, format, source, imagePitch, layout, alpha, alphaPitch, width,
                                      height);
}

bool CD3DSurface::CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, bool colorKey) {
  if (!_CreateFor(image, format)) return false;
  // The format is read back from the surface, because Create() may have resolved the placeholder
  // or fallen back to A4R4G4B4.
  ConvertImageInto(GetBits(), GetPitch(), D3DFORMAT(GetFormat()), image, colorKey, GetColorKey(), false);
  Unlock();
  return true;
}

bool CD3DSurface::CreateAlphaFromImage(Graphics2D::IImageFile* image, D3DFORMAT format) {
  if (!_CreateFor(image, format)) return false;
  ConvertImageInto(GetBits(), GetPitch(), D3DFORMAT(GetFormat()), image, false, 0, true);
  Unlock();
  return true;
}

bool CopyD3DSurface(int dstX, int dstY, int srcX, int srcY, int width, int height, CD3DSurface* source,
                    CD3DSurface* destination) {
  if (!source || !destination || !source->m_D3DSurface || !destination->m_D3DSurface) return false;
  CD3DDevice* device = CD3DDeviceReference::GetDevice();
  if (!device) return false;
  const POINT point{dstX, dstY};
  // The right and bottom edges are exclusive: srcX 10 with width 20 covers columns 10 to 29.
  const RECT rect{srcX, srcY, srcX + width, srcY + height};
  return device->CopyRects(destination->m_D3DSurface, source->m_D3DSurface, &point, &rect);
}

bool CopyD3DTextureToD3DSurface(int dstX, int dstY, int srcX, int srcY, int width, int height,
                                CD3DSurface* destination, ID3DTexture* source) {
  if (!source || !destination || !destination->IsCreated() || !source->IsCreated()) return false;
  // The texture lends its surface only between these two calls, so EndSurface() also runs when the
  // copy failed.
  source->BeginSurface();
  const bool copied = CopyD3DSurface(dstX, dstY, srcX, srcY, width, height, source->GetD3DSurface(), destination);
  source->EndSurface();
  return copied;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
