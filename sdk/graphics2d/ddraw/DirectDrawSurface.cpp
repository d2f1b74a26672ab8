/*
 * Wraps a DirectDraw surface with its size, depth and access state, and tracks the wrappers so
 * that a CDirectDraw can empty them before it goes. CreateOffscreen picks memory and flags and
 * calls Create, which makes the surface and has ClassifyDepth derive m_Depth from the format
 * really obtained. Pixels are then reached either through Lock, GetBits and Unlock or through
 * GetDC and ReleaseDC, one way at a time. Release returns the object to its empty state.
 * Constructor and destructor keep CDirectDrawSurfaceManager informed, and ReleaseAll walks its
 * list.
 */
#include "sdk/graphics2d/ddraw/DirectDrawSurface.h"

#include <algorithm>
#include <cstring>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/ddraw/DirectDraw.h"
#include "sdk/graphics2d/surface/DisplayFormat.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DDSURFACEDESC2);
  return desc;
}

// The pixel format a surface of `format` is asked for; false for formats DirectDraw is not
// asked to make (alpha is never requested: 21 and 25 become their X forms).
bool RequestedPixelFormat(SurfaceFormat format, DDPIXELFORMAT* pf) {
  *pf = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 0, 0, 0, 0, 0};
  // The masks fix the channel widths: for 23, 0xF800, 0x07E0 and 0x001F are 5, 6 and 5 bits; for
  // 24 and 25, 0x7C00, 0x03E0 and 0x001F are 5 each, with the top bit left over.
  switch (format) {
    case 20: pf->dwRGBBitCount = 24; pf->dwRBitMask = 0xFF0000; pf->dwGBitMask = 0xFF00; pf->dwBBitMask = 0xFF; return true;
    case 21: case 22: pf->dwRGBBitCount = 32; pf->dwRBitMask = 0xFF0000; pf->dwGBitMask = 0xFF00; pf->dwBBitMask = 0xFF; return true;
    case 23: pf->dwRGBBitCount = 16; pf->dwRBitMask = 0xF800; pf->dwGBitMask = 0x07E0; pf->dwBBitMask = 0x001F; return true;
    case 24: case 25: pf->dwRGBBitCount = 16; pf->dwRBitMask = 0x7C00; pf->dwGBitMask = 0x03E0; pf->dwBBitMask = 0x001F; return true;
    default: return false;
  }
}

// Stands in for ClassifyDepth when the surface cannot be described. The 5-5-5 formats give 15,
// although they fill 16 bits, because GetFormat tells them from 5-6-5 that way.
int DepthOfFormat(SurfaceFormat format) {
  switch (format) {
    case 103: return DisplayBitsPerPixel();
    case 24: case 25: return 15;
    case 23: return 16;
    case 20: return 24;
    case 21: case 22: return 32;
    default: return 0;
  }
}

}  // namespace

CDirectDrawSurface::CDirectDrawSurface(CDirectDraw* owner)
    : m_Owner(owner), m_Surface(nullptr), m_SystemMemory(false), m_Depth(0), m_Width(0), m_Height(0),
      m_Reserved(0), m_LockDesc(EmptyDesc()), m_Locked(false), m_hDC(nullptr) {
  m_LockDesc.dwSize = 0;
  CDirectDrawSurfaceManager::GetInstance().Register(owner, this);
}

CDirectDrawSurface::~CDirectDrawSurface() {
  // Unregistered first, so ReleaseAll on another thread cannot reach a surface that is being torn
  // down.
  CDirectDrawSurfaceManager::GetInstance().Unregister(this);
  Release();
}

void CDirectDrawSurface::Release() {
  // The lock and the device context need m_Surface to be given back, so both go before the
  // interface. With nothing created these calls do nothing, and Release may be repeated.
  Unlock();
  ReleaseDC();
  if (m_Surface) m_Surface->Release();
  m_Surface = nullptr;
  m_SystemMemory = false;
  m_Depth = m_Width = m_Height = 0;
  m_Reserved = 0;
  std::memset(&m_LockDesc, 0, sizeof(m_LockDesc));
  m_Locked = false;
  m_hDC = nullptr;
}

SIZE CDirectDrawSurface::GetSize() { return SIZE{m_Width, m_Height}; }

// Alpha is not reported: a surface asked for as 25 gets 16 bits with red mask 0x7C00, m_Depth
// becomes 15 and the answer is PixelFormatCode_X1R5G5B5. An empty surface has depth 0 and gives 0.
SurfaceFormat CDirectDrawSurface::GetFormat() {
  switch (m_Depth) {
    case 15: return PixelFormatCode_X1R5G5B5;
    case 16: return PixelFormatCode_R5G6B5;
    case 24: return PixelFormatCode_R8G8B8;
    case 32: return PixelFormatCode_X8R8G8B8;
    default: return 0;
  }
}

bool CDirectDrawSurface::ReservedCheck(DWORD) { return false; }
DWORD CDirectDrawSurface::ReservedValue() { return 0; }

bool CDirectDrawSurface::CreateOffscreen(int width, int height, SurfaceFormat format, bool systemMemory) {
  Release();
  // Format 103 means the display's own format: without DDSD_PIXELFORMAT DirectDraw picks it, and
  // the pixel format in the descriptor is ignored.
  const DWORD flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | (format == 103 ? 0 : DDSD_PIXELFORMAT);
  const DWORD caps = DDSCAPS_OFFSCREENPLAIN | (systemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
  // Video memory is tried first unless system memory was asked for. A failure there is repeated
  // once in system memory; if that works, IsSystemMemory answers true though the caller passed
  // false.
  if (!Create(width, height, format, systemMemory, flags, caps) && !systemMemory)
    Create(width, height, format, true, flags, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  if (!m_Surface) {
    Release();
    return false;
  }
  return true;
}

// systemMemory is just recorded and steers IsLost; the placement itself comes from caps, so the
// two must agree.
bool CDirectDrawSurface::Create(int width, int height, SurfaceFormat format, bool systemMemory,
                                DWORD descFlags, DWORD caps) {
  Release();
  DDSURFACEDESC2 desc = EmptyDesc();
  desc.dwFlags = descFlags;
  desc.dwHeight = static_cast<DWORD>(height);
  desc.dwWidth = static_cast<DWORD>(width);
  desc.ddsCaps.dwCaps = caps;
  if (format != 103 && !RequestedPixelFormat(format, &desc.ddpfPixelFormat)) return false;
  if (!m_Owner || !m_Owner->m_pDirectDraw ||
      FAILED(m_Owner->m_pDirectDraw->CreateSurface(&desc, &m_Surface, nullptr))) {
    m_Surface = nullptr;
    Release();
    return false;
  }
  m_SystemMemory = systemMemory;
  m_Width = width;
  m_Height = height;
  DDSURFACEDESC2 actual = EmptyDesc();
  if (FAILED(m_Surface->GetSurfaceDesc(&actual))) {
    DebugLog("CDirectDrawSurface::Create() GetSurfaceDescに失敗しました");
    // The surface is usable without its description, so the depth is taken from the requested
    // format instead.
    m_Depth = DepthOfFormat(format);
    return true;
  }
  if (!ClassifyDepth(actual.ddpfPixelFormat)) {
    Release();
    return false;
  }
  return true;
}

// Sets m_Depth from bit count and masks. Unknown masks at 16, 24 or 32 bits are logged but
// accepted, 16-bit ones as depth 16; any other bit count, such as 8, is logged and refused, and
// Create then releases the surface.
bool CDirectDrawSurface::ClassifyDepth(const DDPIXELFORMAT& f) {
  const DWORD bits = f.dwRGBBitCount, r = f.dwRBitMask, g = f.dwGBitMask, b = f.dwBBitMask;
  if (bits == 16) {
    if (r == 0x7C00 && g == 0x3E0 && b == 0x1F) {
      m_Depth = 15;
    } else {
      if (!(r == 0xF800 && g == 0x7E0 && b == 0x1F))
        DebugLog("CDirectDrawSurface::Create() 16bpp不明フォーマット[RGB:%x,%x,%x]", r, g, b);
      m_Depth = 16;
    }
    return true;
  }
  if (!(bits == 24 || bits == 32) || r != 0xFF0000 || g != 0xFF00 || b != 0xFF)
    DebugLog("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]", static_cast<int>(bits), r, g, b);
  if (bits != 24 && bits != 32) return false;
  m_Depth = static_cast<int>(bits);
  return true;
}

// Locks do not nest: a second call returns false, and one Unlock ends the first lock. A held
// device context bars locking too, just as GetDC is refused during a lock.
bool CDirectDrawSurface::Lock() {
  if (!m_Surface) return false;
  if (m_Locked) {
    DebugLog("CDirectDrawSurface::Lock() Lock中に再度lockしようとしました");
    return false;
  }
  if (m_hDC) {
    DebugLog("CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません");
    return false;
  }
  m_LockDesc = EmptyDesc();
  if (FAILED(m_Surface->Lock(nullptr, &m_LockDesc, DDLOCK_WAIT, nullptr))) {
    std::memset(&m_LockDesc, 0, sizeof(m_LockDesc));
    return false;
  }
  m_Locked = true;
  return true;
}

bool CDirectDrawSurface::Unlock() {
  if (!m_Surface || !m_Locked) return false;
  const HRESULT result = m_Surface->Unlock(nullptr);
  m_Locked = false;
  std::memset(&m_LockDesc, 0, sizeof(m_LockDesc));
  return result == DD_OK;
}

BYTE* CDirectDrawSurface::GetBits() { return m_Locked ? static_cast<BYTE*>(m_LockDesc.lpSurface) : nullptr; }
LONG CDirectDrawSurface::GetPitch() { return m_Locked ? m_LockDesc.lPitch : 0; }

HDC CDirectDrawSurface::GetDC() {
  if (!m_Surface) return nullptr;
  // Repeated calls share one context and are not counted, so a single ReleaseDC ends it for every
  // holder.
  if (m_hDC) return m_hDC;
  if (m_Locked) {
    DebugLog("CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません");
    return nullptr;
  }
  HDC hdc = nullptr;
  if (FAILED(m_Surface->GetDC(&hdc))) return nullptr;
  m_hDC = hdc;
  return m_hDC;
}

bool CDirectDrawSurface::ReleaseDC() {
  if (!m_Surface || !m_hDC) return false;
  const HRESULT result = m_Surface->ReleaseDC(m_hDC);
  m_hDC = nullptr;
  return result == DD_OK;
}

// Null rectangles mean the whole surface, and differing sizes are stretched. The colour key used
// is the one set on the source's own DirectDraw surface.
bool CDirectDrawSurface::Blt(IDDrawSurface* source, LPRECT destRect, LPRECT srcRect, bool useSourceKey) {
  if (!IsCreated() || !source || !source->IsCreated()) return false;
  const DWORD flags = DDBLT_WAIT | (useSourceKey ? DDBLT_KEYSRC : 0);
  return m_Surface->Blt(destRect, source->GetInterface(), srcRect, flags, nullptr) == DD_OK;
}

// BltFast neither stretches nor uses a clipper, so the copy must lie inside this surface. x and y
// must not be negative, as the cast turns -1 into 0xFFFFFFFF.
bool CDirectDrawSurface::BltFast(IDDrawSurface* source, int x, int y, LPRECT srcRect, bool useSourceKey) {
  if (!IsCreated() || !source || !source->IsCreated()) return false;
  const DWORD flags = DDBLTFAST_WAIT | (useSourceKey ? DDBLTFAST_SRCCOLORKEY : 0);
  return m_Surface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->GetInterface(), srcRect,
                            flags) == DD_OK;
}

bool CDirectDrawSurface::IsCreated() { return m_Surface != nullptr; }
bool CDirectDrawSurface::IsLost() { return m_Surface && !m_SystemMemory && m_Surface->IsLost() != DD_OK; }
bool CDirectDrawSurface::Restore() { return m_Surface && m_Surface->Restore() == DD_OK; }
bool CDirectDrawSurface::IsSystemMemory() { return m_SystemMemory; }
IDirectDrawSurface7* CDirectDrawSurface::GetInterface() { return m_Surface; }

CDirectDrawSurfaceManager& CDirectDrawSurfaceManager::GetInstance() {
  return *Thread::StaticInstance<CDirectDrawSurfaceManager>::Get();
}

void CDirectDrawSurfaceManager::Register(CDirectDraw* owner, CDirectDrawSurface* surface) {
  Thread::CCriticalLock lock(&m_Lock);
  // During ReleaseAll new surfaces wait in m_Pending, so the walk covers just the entries present
  // when it began.
  if (!m_Walking)
    m_Entries.push_back({surface, owner, true});
  else if (surface != m_Releasing)
    m_Pending.push_back({surface, owner, true});
}

void CDirectDrawSurfaceManager::Unregister(CDirectDrawSurface* surface) {
  Thread::CCriticalLock lock(&m_Lock);
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return e.surface == surface; });
  if (m_Walking) {
    // Marked instead of erased to keep the indices steady: with the walk at entry 2, erasing entry
    // 1 would move entry 3 to place 2 and the next step would miss it.
    if (surface != m_Releasing && it != m_Entries.end()) it->live = false;
  } else if (it != m_Entries.end()) {
    m_Entries.erase(it);
  }
}

void CDirectDrawSurfaceManager::ReleaseAll(CDirectDraw* owner) {
  Thread::CCriticalLock lock(&m_Lock);
  m_Walking = true;
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    if (m_Entries[i].owner != owner || !m_Entries[i].live) continue;
    m_Releasing = m_Entries[i].surface;
    m_Releasing->Release();
    m_Releasing = nullptr;
  }
  m_Walking = false;
  // With the walk over, waiting surfaces join the list and those marked dead leave it. Released
  // surfaces keep their entries until Unregister.
  m_Entries.insert(m_Entries.end(), m_Pending.begin(), m_Pending.end());
  m_Pending.clear();
  m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return !e.live; }),
                  m_Entries.end());
}

size_t CDirectDrawSurfaceManager::CountOf(const CDirectDrawSurface* surface) {
  Thread::CCriticalLock lock(&m_Lock);
  return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                           [&](const Entry& e) { return e.surface == surface; }));
}

CDirectDrawSurfaceManager::~CDirectDrawSurfaceManager() = default;

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
