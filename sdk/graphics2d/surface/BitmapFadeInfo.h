// The byte mask of a rule image for the software rule fade: one byte per screen pixel, the
// rule image repeated over the requested size.
#pragma once

#include <string>

#include "sdk/graphics2d/Surface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CBitmapFadeInfo {
 public:
  CBitmapFadeInfo();
  CBitmapFadeInfo(const CBitmapFadeInfo&) = delete;
  CBitmapFadeInfo& operator=(const CBitmapFadeInfo&) = delete;
  virtual ~CBitmapFadeInfo();
  // The process's rule image, made on first use (no mask, softness 255), destroyed at exit.
  static CBitmapFadeInfo* GetInstance();

  // 0 for width or height means the image's own size in that direction.
  bool Load(const std::string& fileName, int width, int height);
  bool _Build(ISurface* surface, int width, int height);
  void Release();

  BYTE* m_Mask;
  int m_Width;
  int m_Height;
  int m_Pitch;
  BYTE m_VagueValue;
};

void BuildFadeMask_R5G6B5(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                          int maskHeight, int width, int height);
void BuildFadeMask_A4R4G4B4(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                            int maskHeight, int width, int height);
void BuildFadeMask_X1R5G5B5(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                            int maskHeight, int width, int height);
void BuildFadeMask_R8G8B8(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                          int maskHeight, int width, int height);
void BuildFadeMask_X8R8G8B8(BYTE* mask, const BYTE* bits, int maskPitch, int pitch, int maskWidth,
                            int maskHeight, int width, int height);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
