#include "sdk/graphics2d/Surface.h"

#include <algorithm>
#include <cstring>

#include "sdk/graphics2d/image/PixelCodec.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

using PixelCodec::Channels;

Channels ChannelsOf(DWORD color) {
  return {BYTE(color), BYTE(color >> 8), BYTE(color >> 16), BYTE(color >> 24)};
}
DWORD ColorOf(const Channels& c) {
  return DWORD(c.b) | (DWORD(c.g) << 8) | (DWORD(c.r) << 16) | (DWORD(c.a) << 24);
}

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
  const Channels c = ChannelsOf(color);
  return PixelCodec::WithFormat(s->GetFormat(), [&]<typename F>() {
    for (LONG y = r.top; y < r.bottom; ++y) {
      BYTE* p = bits + static_cast<ptrdiff_t>(y) * pitch + r.left * F::kBytes;
      for (LONG x = r.left; x < r.right; ++x, p += F::kBytes) {
        if (part == FillPart::ColorAndAlpha)
          F::Encode(p, c);
        else
          F::EncodeRGB(p, c);
      }
      if (alpha)
        std::memset(alpha + static_cast<ptrdiff_t>(y) * alphaPitch + r.left, c.a,
                    static_cast<size_t>(r.right - r.left));
    }
  });
}

bool Inside(ISurface* s, int x, int y) {
  const SIZE size = s->GetSize();
  return x >= 0 && y >= 0 && x < size.cx && y < size.cy;
}

// Colour channels converted to the surface's format, the pixel made opaque (its alpha channel,
// or its alpha-plane byte when it has one); `alpha` replaces 255 for SetAlpha.
void StorePixel(ISurface* s, int x, int y, DWORD color, BYTE alpha) {
  BYTE* bits = s->GetBits();
  if (!bits || !Inside(s, x, y)) return;
  BYTE* plane = s->GetAlphaBits();
  Channels c = ChannelsOf(color);
  c.a = plane ? 255 : alpha;
  PixelCodec::WithFormat(s->GetFormat(), [&]<typename F>() {
    F::Encode(bits + static_cast<ptrdiff_t>(y) * s->GetPitch() + x * F::kBytes, c);
  });
  if (plane) plane[static_cast<ptrdiff_t>(y) * s->GetAlphaPitch() + x] = alpha;
}

DWORD LoadPixel(ISurface* s, int x, int y) {
  BYTE* bits = s->GetBits();
  if (!bits || !Inside(s, x, y)) return 0;
  Channels c{};
  PixelCodec::WithFormat(s->GetFormat(), [&]<typename F>() {
    c = F::Decode(bits + static_cast<ptrdiff_t>(y) * s->GetPitch() + x * F::kBytes);
  });
  if (const BYTE* plane = s->GetAlphaBits())
    c.a = plane[static_cast<ptrdiff_t>(y) * s->GetAlphaPitch() + x];
  return ColorOf(c);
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
  StorePixel(this, x, y, color, 255);
}

DWORD ISurface::GetPixel(int x, int y) {
  if (!IsCreated()) return 0;
  CSurfaceLocker lock(this);
  return LoadPixel(this, x, y);
}

void ISurface::SetAlpha(int x, int y, BYTE alpha) {
  if (!IsCreated()) return;
  CSurfaceLocker lock(this);
  StorePixel(this, x, y, LoadPixel(this, x, y), alpha);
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
