#include "sdk/graphics2d/Surface.h"

#include <algorithm>
#include <cstring>

#include "sdk/graphics2d/image/ColorFormat.h"
#include "sdk/graphics2d/kernels/BltBits.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// The part of `rect` inside the surface; empty when nothing is left.
RECT ClipToSurface(ISurface* s, const RECT& rect) {
  const SIZE size = s->GetSize();
  RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
         std::min<LONG>(rect.right, size.cx), std::min<LONG>(rect.bottom, size.cy)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

enum class FillPart { ColorAndAlpha, ColorOnly };

// Writes one colour over a clipped rectangle of the surface's pixels (and alpha plane).
bool FillSurfaceRect(ISurface* s, DWORD color, const RECT& rect, FillPart part) {
  BYTE* bits = s->GetBits();
  if (!bits) return false;
  const RECT r = ClipToSurface(s, rect);
  const LONG pitch = s->GetPitch();
  BYTE* alpha = part == FillPart::ColorAndAlpha ? s->GetAlphaBits() : nullptr;
  const LONG alphaPitch = s->GetAlphaPitch();
  // With an alpha plane the fill alpha goes to the plane and the pixels stay opaque.
  PixelBgra c = PixelBgraFromColor(color);
  const BYTE planeAlpha = c.a;
  if (s->GetAlphaBits()) c.a = 255;
  return WithColorFormat(s->GetFormat(), [&]<typename F>() {
    for (LONG y = r.top; y < r.bottom; ++y) {
      BYTE* p = bits + static_cast<ptrdiff_t>(y) * pitch + r.left * F::Bytes;
      for (LONG x = r.left; x < r.right; ++x, p += F::Bytes) {
        if (part == FillPart::ColorAndAlpha)
          F::StoreCopy(p, c);
        else
          F::StoreColor(p, c);
      }
      if (alpha)
        std::memset(alpha + static_cast<ptrdiff_t>(y) * alphaPitch + r.left, planeAlpha,
                    static_cast<size_t>(r.right - r.left));
    }
  });
}

// One pixel between the surface and a 1 x 1 buffer, by the copy kernel's pixel rule.
void CopyPixelIn(ISurface* s, int x, int y, DWORD pixel, DWORD pixelFormat) {
  const SIZE size = s->GetSize();
  BltBits(s->GetBits(), reinterpret_cast<const BYTE*>(&pixel), s->GetFormat(), pixelFormat,
          s->GetAlphaBits(), nullptr, false, s->GetPitch(), 4, s->GetAlphaPitch(), 0, size.cx,
          size.cy, 1, 1, x, y, RECT{0, 0, 1, 1}, RECT{0, 0, size.cx, size.cy});
}

DWORD CopyPixelOut(ISurface* s, int x, int y) {
  const SIZE size = s->GetSize();
  DWORD pixel = 0;
  BltBits(reinterpret_cast<BYTE*>(&pixel), s->GetBits(), PixelFormatCode_A8R8G8B8, s->GetFormat(),
          nullptr, s->GetAlphaBits(), false, 4, s->GetPitch(), 0, s->GetAlphaPitch(), 1, 1,
          size.cx, size.cy, 0, 0, RECT{x, y, x + 1, y + 1}, RECT{0, 0, 1, 1});
  return pixel;
}

// The key as a pixel of `format` shows it after a round trip through that format.
DWORD QuantiseKey(DWORD key, DWORD format) {
  switch (format) {
    case 23: return key & 0x00F8FCF8;
    case 24: case 25: return key & 0x00F8F8F8;
    case 26: case 30: return key & 0x00F0F0F0;
    case 27: case 29: return key & 0x00E0E0C0;
    default: return key;
  }
}

}  // namespace

ISurface::ISurface() : m_hWnd(nullptr), m_Managed(true), m_ColorKey(0xFF00FF00) {}

ISurface::~ISurface() = default;

void ISurface::SetPixel(int x, int y, DWORD color) {
  if (!IsCreated()) return;
  CSurfaceLocker lock(this);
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
  const DWORD pixel = (CopyPixelOut(this, x, y) & 0x00FFFFFF) | (DWORD(alpha) << 24);
  CopyPixelIn(this, x, y, pixel, PixelFormatCode_A8R8G8B8);
}

BYTE ISurface::GetAlpha(int x, int y) { return static_cast<BYTE>(GetPixel(x, y) >> 24); }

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
  const SIZE size = GetSize();
  return FillRect(color, RECT{0, 0, size.cx, size.cy});
}

bool ISurface::FillRect(DWORD color, const RECT& rect) {
  if (!IsCreated()) return false;
  CSurfaceLocker lock(this);
  return FillSurfaceRect(this, color, rect, FillPart::ColorAndAlpha);
}

bool ISurface::FillRGB(DWORD color) {
  const SIZE size = GetSize();
  return FillRGBRect(color, RECT{0, 0, size.cx, size.cy});
}

bool ISurface::FillRGBRect(DWORD color, const RECT& rect) {
  if (!IsCreated()) return false;
  CSurfaceLocker lock(this);
  return FillSurfaceRect(this, color, rect, FillPart::ColorOnly);
}

bool ISurface::Erase(DWORD value) {
  const SIZE size = GetSize();
  return EraseRect(value, RECT{0, 0, size.cx, size.cy});
}

bool ISurface::EraseRect(DWORD, const RECT& rect) { return FillRect(0, rect); }

bool ISurface::StretchBlt(ISurface*, const RECT&, const RECT&) {
  // The stretch kernels write no pixel; the scaled blit arrives with the software kernels.
  return false;
}

void ISurface::SetColorKey(DWORD color) { m_ColorKey = color; }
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

CSurfaceLocker::CSurfaceLocker(ISurface* surface) : m_Surface(surface), m_Locked(surface->Lock()) {}

CSurfaceLocker::~CSurfaceLocker() {
  if (m_Locked) m_Surface->Unlock();
}

CSurfaceManager& CSurfaceManager::GetInstance() {
  static CSurfaceManager instance;
  return instance;
}

void CSurfaceManager::Register(HWND hWnd, ISurface* surface) {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Entries.push_back({surface, hWnd});
}

void CSurfaceManager::Unregister(ISurface* surface) {
  std::lock_guard<std::mutex> guard(m_Lock);
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                         [&](const Entry& e) { return e.surface == surface; });
  if (it != m_Entries.end()) m_Entries.erase(it);
}

size_t CSurfaceManager::CountOf(const ISurface* surface) {
  std::lock_guard<std::mutex> guard(m_Lock);
  return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                           [&](const Entry& e) { return e.surface == surface; }));
}

CSurfaceManager::~CSurfaceManager() = default;

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
