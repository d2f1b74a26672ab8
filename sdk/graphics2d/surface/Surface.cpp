/*
 * Stands in front of one backing surface that does the real storage work. Create and Load discard
 * the old backing, let _CreateBacking choose a new one and pass the call on; if it fails, the
 * backing is dropped again. Without a backing, the queries answer as for an empty surface: false,
 * null or zero.
 */
#include "sdk/graphics2d/surface/Surface.h"

#include "sdk/graphics2d/surface/DDSurface.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics2d/surface/DIBSection.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

CSurface::CSurface() : m_UseDirectDraw(false) {}

CSurface::~CSurface() { CSurface::Release(); }

void CSurface::Release() {
  if (m_Backing) m_Backing->Release();
  m_Backing.reset();
}

bool CSurface::IsCreated() { return m_Backing && m_Backing->IsCreated(); }
bool CSurface::IsColorKey() { return m_Backing && m_Backing->IsColorKey(); }
bool CSurface::HasAlphaPlane() { return m_Backing && m_Backing->HasAlphaPlane(); }
SIZE CSurface::GetSize() { return m_Backing ? m_Backing->GetSize() : SIZE{0, 0}; }
SurfaceFormat CSurface::GetFormat() { return m_Backing ? m_Backing->GetFormat() : 0; }
HBITMAP CSurface::GetBitmap() { return m_Backing ? m_Backing->GetBitmap() : nullptr; }
// Reports the wrapper's own kind; the kind of the storage has to be asked of GetBackingSurface.
int CSurface::GetSurfaceKind() { return SurfaceKind_CSurface; }
HDC CSurface::GetDC() { return m_Backing ? m_Backing->GetDC() : nullptr; }
void CSurface::ReleaseDC() {
  if (m_Backing) m_Backing->ReleaseDC();
}
bool CSurface::Lock() { return m_Backing && m_Backing->Lock(); }
void CSurface::Unlock() {
  if (m_Backing) m_Backing->Unlock();
}
BYTE* CSurface::GetBits() { return m_Backing ? m_Backing->GetBits() : nullptr; }
BYTE* CSurface::GetAlphaBits() { return m_Backing ? m_Backing->GetAlphaBits() : nullptr; }
LONG CSurface::GetPitch() { return m_Backing ? m_Backing->GetPitch() : 0; }
LONG CSurface::GetAlphaPitch() { return m_Backing ? m_Backing->GetAlphaPitch() : 0; }
// Works on the existing backing, so its type stays the same even if SetUseDirectDraw was called
// since.
bool CSurface::Restore() { return m_Backing && m_Backing->Restore(); }

// Takes effect at the next Create or Load; the present backing stays.
void CSurface::SetUseDirectDraw(bool use) { m_UseDirectDraw = use; }
// The pointer remains owned here and dangles after the next Release, Create or Load.
ISurfaceImage* CSurface::GetBackingSurface() { return m_Backing.get(); }

void CSurface::_CreateBacking(bool dibSection) {
  m_Backing.reset();
  // DirectDraw comes before the DIB-section flag when it is enabled and available for the window.
  // If it yields no object, the flag decides between the other two.
  CDirectDraw* directDraw =
      m_UseDirectDraw ? CDirectDrawManager::GetInstance().GetDirectDraw(GetHWnd()) : nullptr;
  if (directDraw)
    m_Backing = std::make_unique<CDDSurface>(directDraw);
  else if (dibSection)
    m_Backing = std::make_unique<CDIBSection>();
  else
    m_Backing = std::make_unique<CDIB>();
  // Both must be set before the backing's Create, which reads them when it registers itself with
  // the surface manager.
  m_Backing->SetHWnd(GetHWnd());
  m_Backing->SetManaged(IsManaged());
}

bool CSurface::Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
                      DWORD extra) {
  Release();
  // Any non-zero extra asks for a DIB section.
  _CreateBacking(extra != 0);
  if (!m_Backing->Create(width, height, alphaPlane, colorKey, format, extra)) {
    Release();
    return false;
  }
  return true;
}

bool CSurface::Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
                    DWORD extra) {
  Release();
  _CreateBacking(extra != 0);
  if (!m_Backing->Load(fileName, colorKey, format, extra)) {
    Release();
    return false;
  }
  return true;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
