/*
 * Keeps the pixels in a DirectDraw surface while the size, format, alpha plane and file loading
 * come from CDIB. Storage calls go to m_DDSurface, and the inherited m_Bits stays null. Create
 * builds the DirectDraw surface first, then the alpha plane, and registers last.
 */
#include "sdk/graphics2d/surface/DDSurface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

CDDSurface::CDDSurface(CDirectDraw* directDraw)
    : m_DirectDraw(directDraw), m_DDSurface(std::make_unique<CDirectDrawSurface>(directDraw)) {}

CDDSurface::~CDDSurface() { CDDSurface::Release(); }

// The lock and the DC are given up before the surface they belong to. ClearMembers does not free
// the alpha plane, so FreeAlphaPlane has its own call.
void CDDSurface::Release() {
  CSurfaceManager::GetInstance().Unregister(this);
  m_DDSurface->Unlock();
  m_DDSurface->ReleaseDC();
  m_DDSurface->Release();
  FreeAlphaPlane();
  ClearMembers();
}

bool CDDSurface::IsCreated() { return m_DDSurface->IsCreated(); }
HBITMAP CDDSurface::GetBitmap() { return nullptr; }
int CDDSurface::GetSurfaceKind() { return SurfaceKind_CDDSurface; }
HDC CDDSurface::GetDC() { return m_DDSurface->GetDC(); }
void CDDSurface::ReleaseDC() { m_DDSurface->ReleaseDC(); }
bool CDDSurface::Lock() { return m_DDSurface->Lock(); }
void CDDSurface::Unlock() { m_DDSurface->Unlock(); }
BYTE* CDDSurface::GetBits() { return m_DDSurface->GetBits(); }
LONG CDDSurface::GetPitch() { return m_DDSurface->GetPitch(); }
CDirectDrawSurface* CDDSurface::GetDirectDrawSurface() { return m_DDSurface.get(); }

bool CDDSurface::Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
                        DWORD) {
  Release();
  if (!IsStorableSize(width, height)) return false;
  // Comes before CreateOffscreen, which needs m_Format with code 103 already resolved.
  StoreGeometry(width, height, colorKey, format);
  if (!m_DDSurface->CreateOffscreen(width, height, m_Format, true)) {
    Release();
    return false;
  }
  if (alphaPlane && !CreateAlphaPlane()) {
    Release();
    return false;
  }
  RegisterIfManaged();
  return true;
}

bool CDDSurface::Load(const std::string& fileName, bool colorKey, SurfaceFormat format, DWORD extra) {
  // CDIB::Load calls the virtual Create and Lock, so the image lands in the DirectDraw surface.
  const bool loaded = CDIB::Load(fileName, colorKey, format, extra);
  GdiFlush();
  return loaded;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
