// A memory surface whose pixel plane is a GDI DIB section, so GDI can draw into it.
#pragma once

#include "sdk/graphics2d/surface/DIB.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CDIBSection : public CDIB {
 public:
  CDIBSection();
  void Release() override;
  bool IsCreated() override;
  HBITMAP GetBitmap() override;
  int GetSurfaceKind() override;
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;
  ~CDIBSection() override;
  bool Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
              DWORD extra) override;
  bool Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
            DWORD extra) override;

 private:
  HBITMAP m_hBitmap;
  HGDIOBJ m_hOldObject;
  bool m_Locked;
  HDC m_hDC;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
