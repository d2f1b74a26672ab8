/*
 * Implements pixel access, fills, stretch copy, colour keys and 24-bit BMP saving for surfaces of
 * differing formats by handing their bits, pitch and format code to shared kernels. Pixel access,
 * filling, clearing and saving first check IsCreated, then hold a CSurfaceLocker while they fetch
 * and use the bits. Single pixels travel through a one-pixel DWORD buffer, so SetPixel, GetPixel
 * and SetAlpha share two copy helpers. A mutex-guarded registry separately pairs surfaces with
 * windows.
 */
#include "sdk/graphics2d/Surface.h"

#include "platform/win32/Windows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sdk/base/app/AppManager.h"
#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/thread/StaticInstance.h"

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BltBits.h"
#include "sdk/graphics2d/kernels/BltSurface.h"
#include "sdk/graphics2d/kernels/FillRectBits.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// One pixel between the surface and a 1 x 1 buffer, by the copy kernel's pixel rule.
void CopyPixelIn(ISurface* s, int x, int y, DWORD pixel, DWORD pixelFormat) {
  const SIZE size = s->GetSize();
  BltBits(s->GetBits(), reinterpret_cast<const BYTE*>(&pixel), s->GetFormat(), pixelFormat,
          s->GetAlphaBits(), nullptr, false, s->GetPitch(), 4, s->GetAlphaPitch(), 0, size.cx,
          size.cy, 1, 1, x, y, RECT{0, 0, 1, 1}, RECT{0, 0, size.cx, size.cy});
}

DWORD CopyPixelOut(ISurface* s, int x, int y) {
  const SIZE size = s->GetSize();
  // Starts at 0 so that a copy which writes nothing still returns a defined value.
  DWORD pixel = 0;
  BltBits(reinterpret_cast<BYTE*>(&pixel), s->GetBits(), PixelFormatCode_A8R8G8B8, s->GetFormat(),
          nullptr, s->GetAlphaBits(), false, 4, s->GetPitch(), 0, s->GetAlphaPitch(), 1, 1,
          size.cx, size.cy, 0, 0, RECT{x, y, x + 1, y + 1}, RECT{0, 0, 1, 1});
  return pixel;
}

// The key as a pixel of `format` shows it after a round trip through that format.
DWORD QuantiseKey(DWORD key, DWORD format) {
  // Each mask keeps the bits that survive narrowing to the field widths and drops the top byte.
  // The default key 0xFF00FF00 on R5G6B5 (23) becomes 0x0000FC00, as six bits of green remain; the
  // 24- and 32-bit formats return it whole.
  switch (format) {
    case 23: return key & 0x00F8FCF8;
    case 24: case 25: return key & 0x00F8F8F8;
    case 26: case 30: return key & 0x00F0F0F0;
    case 27: case 29: return key & 0x00E0E0C0;
    default: return key;
  }
}

}  // namespace

bool ISurface::SaveBmp(ISurface* surface, const std::string& fileName) {
  if (!surface || !surface->IsCreated()) return false;
  const SIZE size = surface->GetSize();
  constexpr uint64_t kHeaderBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 + 3 = 18, rounded down
  // to 16. The 64-bit arithmetic keeps large sizes from wrapping before the limit below is tested.
  const uint64_t stride = (uint64_t(size.cx) * 3 + 3) & ~uint64_t(3);
  const uint64_t imageBytes = stride * uint64_t(size.cy);
  // The upper limit lets the later casts to int32_t, DWORD and uint32_t keep their values. Zero or
  // negative sizes are refused here, before the sums above are used.
  if (size.cx <= 0 || size.cy <= 0 || imageBytes + kHeaderBytes > 0x7FFFFFFF) return false;
  std::vector<BYTE> file;
  try {
    file.assign(static_cast<size_t>(kHeaderBytes + imageBytes), 0);  // row padding stays 0
  } catch (const std::bad_alloc&) {
    return false;
  }
  {
    // The inner block releases the lock once the rows are converted, so the surface is not held
    // during the disk write.
    CSurfaceLocker lock(surface);
    const RECT whole{0, 0, size.cx, size.cy};
    if (!ConvertRowsToBmp24(surface->GetFormat(), surface->GetBits(), surface->GetPitch(), file.data() + kHeaderBytes,
                            static_cast<int32_t>(stride), POINT{0, 0}, whole, whole, size, size))
      return false;
  }
  // The pixel data starts right after both headers, at byte 14 + 40 = 54; a 5 x 2 image makes a
  // file of 54 + 32 = 86 bytes.
  const BITMAPFILEHEADER fileHeader{0x4D42, static_cast<DWORD>(kHeaderBytes + imageBytes), 0, 0,
                                    static_cast<DWORD>(kHeaderBytes)};
  // A positive height declares the rows bottom-up, so the converted rows must be in that order.
  const BITMAPINFOHEADER infoHeader{sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, 24, BI_RGB,
                                    static_cast<DWORD>(imageBytes), 0, 0, 0, 0};
  std::memcpy(file.data(), &fileHeader, sizeof(fileHeader));
  std::memcpy(file.data() + sizeof(fileHeader), &infoHeader, sizeof(infoHeader));
  return File::WriteFileReplacing(fileName, file.data(), static_cast<uint32_t>(file.size()));
}

ISurface::ISurface() : m_hWnd(AppFrame::GetCurrentAppHWnd()), m_Managed(true), m_ColorKey(0xFF00FF00) {}

ISurface::~ISurface() = default;

void ISurface::SetPixel(int x, int y, DWORD color) {
  if (!IsCreated()) return;
  CSurfaceLocker lock(this);
  // Passed as X8R8G8B8, so the top byte of color is not taken as alpha; SetAlpha passes A8R8G8B8
  // because there it is.
  CopyPixelIn(this, x, y, color, PixelFormatCode_X8R8G8B8);
}

DWORD ISurface::GetPixel(int x, int y) {
  if (!IsCreated()) return 0;
  CSurfaceLocker lock(this);
  return CopyPixelOut(this, x, y);
}

void ISurface::SetAlpha(int x, int y, BYTE alpha) {
  if (!IsCreated()) return;
  // The pixel's colour with the alpha in its top byte, copied back as an A8R8G8B8 pixel.
  CSurfaceLocker lock(this);
  // Reading and writing back happen under one lock, so the colour and the new alpha go back as one
  // pixel.
  const DWORD pixel = (CopyPixelOut(this, x, y) & 0x00FFFFFF) | (DWORD(alpha) << 24);
  CopyPixelIn(this, x, y, pixel, PixelFormatCode_A8R8G8B8);
}

BYTE ISurface::GetAlpha(int x, int y) { return static_cast<BYTE>(GetPixel(x, y) >> 24); }

// Zeroes raw memory, row padding included, instead of storing a colour through the format. On
// X4R4G4B4 the unused bits therefore become 0, where a whole-pixel store would set them to 0xF000.
// A null colour or alpha plane is skipped.
bool ISurface::Clear() {
  if (!IsCreated()) return false;
  CSurfaceLocker lock(this);
  const LONG height = GetSize().cy;
  if (BYTE* bits = GetBits())
    std::memset(bits, 0, static_cast<size_t>(GetPitch()) * static_cast<size_t>(height));
  if (BYTE* alpha = GetAlphaBits())
    std::memset(alpha, 0, static_cast<size_t>(GetAlphaPitch()) * static_cast<size_t>(height));
  return true;
}

bool ISurface::Fill(DWORD color) {
  // The size is read before FillRect tests IsCreated, so GetSize must be callable on a surface
  // that is not created.
  const SIZE size = GetSize();
  return FillRect(color, RECT{0, 0, size.cx, size.cy});
}

bool ISurface::FillRect(DWORD color, const RECT& rect) {
  if (!IsCreated()) return false;
  CSurfaceLocker lock(this);
  const SIZE size = GetSize();
  return FillRectBits(GetFormat(), GetBits(), GetPitch(), GetAlphaBits(), GetAlphaPitch(), &color,
                      POINT{rect.left, rect.top}, rect, rect, size, size);
}

bool ISurface::FillRGB(DWORD color) {
  const SIZE size = GetSize();
  return FillRGBRect(color, RECT{0, 0, size.cx, size.cy});
}

// Unlike FillRect, hands no alpha plane to the kernel, so a separate alpha plane keeps its
// contents.
bool ISurface::FillRGBRect(DWORD color, const RECT& rect) {
  if (!IsCreated()) return false;
  CSurfaceLocker lock(this);
  const SIZE size = GetSize();
  return FillRGBRectBits(GetFormat(), GetBits(), GetPitch(), &color, POINT{rect.left, rect.top},
                         rect, rect, size, size);
}

bool ISurface::Erase(DWORD value) {
  const SIZE size = GetSize();
  return EraseRect(value, RECT{0, 0, size.cx, size.cy});
}

// The value is ignored: erasing fills with 0 whatever the caller passes.
bool ISurface::EraseRect(DWORD, const RECT& rect) { return FillRect(0, rect); }

bool ISurface::StretchBlt(ISurface* source, const RECT& destRect, const RECT& srcRect) {
  const SIZE size = GetSize();
  // No lock is taken here; both surfaces reach StretchBltSurface as the caller left them.
  return StretchBltSurface(this, source, destRect, srcRect, RECT{0, 0, size.cx, size.cy});
}

void ISurface::SetColorKey(DWORD color) { m_ColorKey = color; }
// Quantised on each read rather than when set, so m_ColorKey keeps full precision and the result
// follows the surface's current format.
DWORD ISurface::GetColorKey() { return QuantiseKey(m_ColorKey, GetFormat()); }
void ISurface::SetHWnd(HWND hWnd) { m_hWnd = hWnd; }
HWND ISurface::GetHWnd() { return m_hWnd; }
void ISurface::SetManaged(bool managed) { m_Managed = managed; }
bool ISurface::IsManaged() { return m_Managed; }

void ISurface::OnStretchBlt(ISurface*, const RECT&, const RECT&, const RECT&, int, DWORD,
                            const RECT&) {}
void ISurface::OnBlt(ISurface*, int, int, const RECT&, const RECT&, int, DWORD, const RECT&) {}
void ISurface::OnBlt2(ISurface*, const RECT&, const RECT&, const RECT&, int, DWORD, const RECT&) {
}

// Accepts a null surface, and remembers whether Lock succeeded so that the destructor calls Unlock
// only to match a successful Lock.
CSurfaceLocker::CSurfaceLocker(ISurface* surface) : m_Surface(surface), m_Locked(surface && surface->Lock()) {}

CSurfaceLocker::~CSurfaceLocker() {
  if (m_Locked) m_Surface->Unlock();
}

CSurfaceManager& CSurfaceManager::GetInstance() {
  return *Thread::StaticInstance<CSurfaceManager>::Get();
}

void CSurfaceManager::Register(HWND hWnd, ISurface* surface) {
  Thread::CCriticalLock guard(&m_Lock);
  // Duplicates are kept: registering a surface twice makes two entries, and CountOf then returns
  // 2.
  m_Entries.push_back({surface, hWnd});
}

void CSurfaceManager::Unregister(ISurface* surface) {
  Thread::CCriticalLock guard(&m_Lock);
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                         [&](const Entry& e) { return e.surface == surface; });
  // Removes only the first match, so each Register needs its own Unregister; an unknown surface
  // changes nothing.
  if (it != m_Entries.end()) m_Entries.erase(it);
}

size_t CSurfaceManager::CountOf(const ISurface* surface) {
  Thread::CCriticalLock guard(&m_Lock);
  return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                           [&](const Entry& e) { return e.surface == surface; }));
}

CSurfaceManager::~CSurfaceManager() = default;

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
