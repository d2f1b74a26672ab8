// A surface whose pixels and optional alpha plane live in memory.
#pragma once

#include <string>

#include "sdk/graphics2d/Surface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CDIB : public ISurfaceImage {
 public:
  CDIB();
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
  ~CDIB() override;
  bool Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
              DWORD extra) override;
  bool Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
            DWORD extra) override;

 protected:
  // Format 103 resolved from the display depth (the display-format flag set), and the row
  // pitch of that format; the common first steps of every Create.
  void StoreGeometry(int width, int height, bool colorKey, SurfaceFormat format);
  // False when the allocator has no memory for it.
  bool CreateAlphaPlane();
  void RegisterIfManaged();
  void FreeAlphaPlane();
  void ForgetStorage();
  void ClearMembers();

  BYTE* m_Bits;
  BYTE* m_AlphaBits;
  int m_Width;
  int m_Height;
  SurfaceFormat m_Format;
  bool m_DisplayFormat;
  LONG m_Pitch;
  LONG m_AlphaPitch;
  bool m_ColorKey;
  std::string m_FileName;
};

// The display format code 103 as the display's depth makes it: 15 or 16 bits give 23, 24 gives
// 20, 32 gives 22; other depths leave it 103.
SurfaceFormat ResolveDisplayFormat(int displayBitsPerPixel);
// Sizes a surface can be created with: 1 to 32768 pixels each way, so that pitches and plane
// sizes never overflow.
inline bool IsStorableSize(int width, int height) {
  return width > 0 && height > 0 && width <= 32768 && height <= 32768;
}
// Bytes between rows of `format`: width x bytes per pixel rounded up to a multiple of 4.
LONG SurfacePitch(int width, SurfaceFormat format);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
