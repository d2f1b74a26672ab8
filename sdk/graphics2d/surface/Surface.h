// The surface the rest of the system instantiates: it owns one backing surface (memory, DIB
// section or DirectDraw) chosen at each Create or Load, and forwards storage operations to it.
#pragma once

#include <memory>

#include "sdk/graphics2d/Surface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CSurface : public ISurfaceImage {
 public:
  CSurface();
  void Release() override;
  bool IsCreated() override;
  bool IsColorKey() override;
  bool HasAlphaPlane() override;
  SIZE GetSize() override;
  SurfaceFormat GetFormat() override;
  HBITMAP GetBitmap() override;
  int GetSurfaceKind() override;
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override;
  BYTE* GetAlphaBits() override;
  LONG GetPitch() override;
  LONG GetAlphaPitch() override;
  bool Restore() override;
  ~CSurface() override;
  // `extra` is the DIB-section flag.
  bool Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
              DWORD extra) override;
  bool Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
            DWORD extra) override;
  virtual void SetUseDirectDraw(bool use);
  virtual ISurfaceImage* GetBackingSurface();

 private:
  void _CreateBacking(bool dibSection);

  std::unique_ptr<ISurfaceImage> m_Backing;
  bool m_UseDirectDraw;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
