// One piece of text rendered into pixels: colour channels filled with the text colour and an
// alpha plane carrying the anti-aliased glyph coverage, optionally with a shadow or outline.
#pragma once

#include <string>

#include "sdk/graphics2d/font/Font.h"
#include "sdk/graphics2d/surface/Surface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CTextSurface : public ISurface {
 public:
  CTextSurface();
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
  ~CTextSurface() override;

  // effect 0 plain, 1 shadow, 2-8 outlines; quality 0, 1, 2 renders at 1x, 2x, 4x and averages.
  virtual bool DrawText(const std::string& text, int effect, int quality, SurfaceFormat format,
                        bool useDIBSection);
  virtual void SetColor(DWORD color);
  virtual void SetEffectOffset(int x, int y);
  virtual void SetEffectColor(DWORD color);
  virtual void SetEffectAlpha(int alpha);
  virtual DWORD GetColor();
  virtual POINT GetEffectOffset();
  virtual DWORD GetEffectColor();
  virtual int GetEffectAlpha();
  // Pixels the effect adds to the plain text's size; other parts of the system call it the
  // text origin.
  virtual SIZE GetEffectExtent();
  SIZE GetTextOrigin() { return GetEffectExtent(); }

  CFont m_Font;
  std::string m_Text;
  int m_Effect;
  int m_TextQuality;
  DWORD m_EffectColor;
  POINT m_EffectOffset;
  int m_EffectAlpha;
  SIZE m_EffectExtent;
  CSurface m_Surface;
  SurfaceFormat m_Format;
  bool m_UseDIBSection;

 private:
  bool DrawPlain(const std::string& text, int scale, SurfaceFormat format, bool useDIBSection);
  bool DrawEffect(const std::string& text, int effect, int quality, SurfaceFormat format,
                  bool useDIBSection);
};

// Coverage of one pixel of a text rendered at `scale` times its size: the mean of the blue
// bytes of its scale x scale block of 24-bit pixels, truncated.
BYTE SupersampleCoverage(const BYTE* pixels, LONG pitch, int x, int y, int scale);

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
