// A surface whose pixels live in a system-memory DirectDraw surface; the pixel plane exists
// only while it is locked.
#pragma once

#include <memory>

#include "sdk/graphics2d/ddraw/DirectDraw.h"
#include "sdk/graphics2d/ddraw/DirectDrawSurface.h"
#include "sdk/graphics2d/surface/DIB.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CDDSurface : public CDIB {
 public:
  explicit CDDSurface(CDirectDraw* directDraw);
  void Release() override;
  bool IsCreated() override;
  HBITMAP GetBitmap() override;
  int GetSurfaceKind() override;
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override;
  LONG GetPitch() override;
  ~CDDSurface() override;
  bool Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
              DWORD extra) override;
  bool Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
            DWORD extra) override;
  virtual CDirectDrawSurface* GetDirectDrawSurface();

 private:
  // The owner the design keeps; only the DirectDraw surface, made with it, uses it.
  [[maybe_unused]] CDirectDraw* m_DirectDraw;
  std::unique_ptr<CDirectDrawSurface> m_DDSurface;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
