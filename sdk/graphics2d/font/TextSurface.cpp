/*
 * Renders a string through GDI into an alpha plane, keeps the colour apart in the colour channels,
 * and composes a shadow or outline from shifted copies of that rendering. DrawText is the entry:
 * it releases the old surface, then goes to DrawPlain, or to DrawEffect, which first renders a
 * plain CTextSurface of its own and blends it once per copy and once for the text. The setters
 * only store values, which take effect at the next DrawText or Restore. The arguments of the last
 * successful DrawText are kept so that Restore can repeat it.
 */
#include "sdk/graphics2d/font/TextSurface.h"

#include <cstdlib>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BltSurface.h"
#include "sdk/graphics2d/surface/DIBSection.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

// Positions are in pixels from the canvas's top left corner. Effect 2 on a 40x16 text gives a
// 42x18 canvas with the text at (1, 1) and copies one pixel to its left, above, below and right.
struct EffectLayout {
  SIZE extent;              // added to the plain size
  int canvasDx, canvasDy;   // canvas = plain size + these
  POINT copies[4];          // effect-colour copies
  int copyCount;
  POINT text;
};

// Effect 4 is the outline open on the right: the text stays whole and its right-hand copy
// falls outside the canvas, as effect 3's left-hand copy does.
const EffectLayout kOutlines[] = {
    {{2, 2}, 2, 2, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, 4, {1, 1}},    // 2
    {{1, 2}, 1, 2, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}}, 4, {0, 1}},   // 3
    {{1, 2}, 1, 2, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, 4, {1, 1}},    // 4
    {{2, 1}, 2, 1, {{0, 0}, {1, -1}, {1, 1}, {2, 0}}, 4, {1, 0}},   // 5
    {{2, 1}, 2, 1, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}, 4, {1, 1}},    // 6
    {{0, 2}, 0, 2, {{-1, 1}, {0, 0}, {0, 2}, {1, 1}}, 4, {0, 1}},   // 7
    {{2, 0}, 2, 0, {{0, 0}, {1, -1}, {1, 1}, {2, 0}}, 4, {1, 0}},   // 8
};

// The canvas grows by the absolute offset, and on each axis whichever of text and shadow comes
// first sits at 0. Offset (3, -2) adds 3 by 2 pixels, with the shadow at (3, 0) and the text at
// (0, 2).
EffectLayout ShadowLayout(POINT offset) {
  const int ax = std::abs(static_cast<int>(offset.x)), ay = std::abs(static_cast<int>(offset.y));
  EffectLayout l{};
  l.extent = SIZE{ax, ay};
  l.canvasDx = ax;
  l.canvasDy = ay;
  l.copies[0] = POINT{std::max<LONG>(offset.x, 0), std::max<LONG>(offset.y, 0)};
  l.copyCount = 1;
  l.text = POINT{std::max<LONG>(-offset.x, 0), std::max<LONG>(-offset.y, 0)};
  return l;
}

}  // namespace

// At scale 2, blue bytes 255, 255, 0, 0 sum to 510 and give 127. A full block at scale 4 sums to
// 4080 and gives 255, so the result fits a byte. The scale must be at least 1, as its square is
// the divisor.
BYTE SupersampleCoverage(const BYTE* pixels, LONG pitch, int x, int y, int scale) {
  unsigned sum = 0;
  for (int j = 0; j < scale; ++j) {
    const BYTE* row = pixels + static_cast<ptrdiff_t>(y * scale + j) * pitch + x * scale * 3;
    for (int i = 0; i < scale; ++i) sum += row[i * 3];
  }
  return static_cast<BYTE>(sum / static_cast<unsigned>(scale * scale));
}

CTextSurface::CTextSurface()
    : m_Effect(0), m_TextQuality(0), m_EffectColor(0xFF000000), m_EffectOffset{2, 2},
      m_EffectAlpha(255), m_EffectExtent{0, 0}, m_Format(0), m_UseDIBSection(false) {
  m_Font.m_TextColor = 0xFFFFFFFF;
}

CTextSurface::~CTextSurface() { CTextSurface::Release(); }

// Runs at the start of each DrawText and on destruction, so Unregister is also reached by surfaces
// that were never registered. The font, colours, offset and effect alpha are left alone because
// the next drawing needs them.
void CTextSurface::Release() {
  CSurfaceManager::GetInstance().Unregister(this);
  m_Surface.Release();
  m_Effect = m_TextQuality = 0;
  m_Format = 0;
  m_UseDIBSection = false;
  m_EffectExtent = SIZE{0, 0};
  m_Text.clear();
}

bool CTextSurface::IsCreated() { return m_Surface.IsCreated(); }
bool CTextSurface::IsColorKey() { return m_Surface.IsColorKey(); }
bool CTextSurface::HasAlphaPlane() { return m_Surface.HasAlphaPlane(); }
SIZE CTextSurface::GetSize() { return m_Surface.GetSize(); }
SurfaceFormat CTextSurface::GetFormat() { return m_Surface.GetFormat(); }
HBITMAP CTextSurface::GetBitmap() { return m_Surface.GetBitmap(); }
int CTextSurface::GetSurfaceKind() { return SurfaceKind_CTextSurface; }
HDC CTextSurface::GetDC() { return m_Surface.GetDC(); }
void CTextSurface::ReleaseDC() { m_Surface.ReleaseDC(); }
bool CTextSurface::Lock() { return m_Surface.Lock(); }
void CTextSurface::Unlock() { m_Surface.Unlock(); }
BYTE* CTextSurface::GetBits() { return m_Surface.GetBits(); }
BYTE* CTextSurface::GetAlphaBits() { return m_Surface.GetAlphaBits(); }
LONG CTextSurface::GetPitch() { return m_Surface.GetPitch(); }
LONG CTextSurface::GetAlphaPitch() { return m_Surface.GetAlphaPitch(); }

bool CTextSurface::Restore() {
  // DrawText takes its text by reference and begins with Release, which clears m_Text, so passing
  // the member itself would draw an empty string. The other arguments go by value and survive the
  // reset.
  const std::string text = m_Text;
  return DrawText(text, m_Effect, m_TextQuality, m_Format, m_UseDIBSection);
}

void CTextSurface::SetColor(DWORD color) { m_Font.m_TextColor = color; }
void CTextSurface::SetEffectOffset(int x, int y) { m_EffectOffset = POINT{x, y}; }
void CTextSurface::SetEffectColor(DWORD color) { m_EffectColor = color; }
void CTextSurface::SetEffectAlpha(int alpha) { m_EffectAlpha = alpha; }
DWORD CTextSurface::GetColor() { return m_Font.m_TextColor; }
POINT CTextSurface::GetEffectOffset() { return m_EffectOffset; }
DWORD CTextSurface::GetEffectColor() { return m_EffectColor; }
int CTextSurface::GetEffectAlpha() { return m_EffectAlpha; }
SIZE CTextSurface::GetEffectExtent() { return m_EffectExtent; }

bool CTextSurface::DrawText(const std::string& text, int effect, int quality,
                            SurfaceFormat format, bool useDIBSection) {
  Release();
  bool drawn = false;
  // Quality is checked here for plain text only. For an effect, the nested plain DrawText in
  // DrawEffect refuses anything outside 0 to 2.
  if (effect == 0 && quality >= 0 && quality <= 2)
    drawn = DrawPlain(text, 1 << quality, format, useDIBSection);
  else if (effect >= 1 && effect <= 8)
    drawn = DrawEffect(text, effect, quality, format, useDIBSection);
  if (!drawn) {
    Release();
    return false;
  }
  // Stored only after success, since Release has just reset these members. Registration comes
  // last, so the manager is given a finished surface.
  m_Text = text;
  m_TextQuality = quality;
  m_Effect = effect;
  m_UseDIBSection = useDIBSection;
  m_Format = format;
  if (IsManaged()) CSurfaceManager::GetInstance().Register(GetHWnd(), this);
  return true;
}

// GDI draws white on black at `scale` times the size; the blue byte is the coverage.
bool CTextSurface::DrawPlain(const std::string& text, int scale, SurfaceFormat format,
                             bool useDIBSection) {
  // Measured once at normal size and then multiplied, so that each surface pixel has exactly scale
  // x scale section pixels behind it.
  const SIZE size = m_Font.GetTextExtent(text);
  CDIBSection section;
  if (!section.Create(size.cx * scale, size.cy * scale, false, false, PixelFormatCode_R8G8B8, 0))
    return false;
  if (!m_Surface.Create(size.cx, size.cy, true, false, format, useDIBSection ? 1 : 0)) return false;
  m_EffectExtent = SIZE{0, 0};
  section.Fill(0xFF000000);
  HDC dc = section.GetDC();
  if (!dc) return false;
  // A copy is enlarged so that m_Font keeps the caller's settings. Line spacing must grow with the
  // glyphs, or the lines of a multi-line text would drift out of their blocks.
  CFont scaled = m_Font;
  scaled.m_Width *= scale;
  scaled.m_Height *= scale;
  scaled.m_LineSpacing *= scale;
  scaled.m_TextColor = 0xFFFFFFFF;
  scaled.m_Transparent = true;
  scaled.TextOut(text, dc);
  // The DC goes back before the section's bytes are read, and the inner scope ends both locks
  // before FillRGB works on m_Surface.
  section.ReleaseDC();
  {
    CSurfaceLocker sectionLock(&section), storageLock(&m_Surface);
    BYTE* alpha = m_Surface.GetAlphaBits();
    const BYTE* pixels = section.GetBits();
    if (!alpha || !pixels) return false;
    const LONG alphaPitch = m_Surface.GetAlphaPitch(), pitch = section.GetPitch();
    for (LONG y = 0; y < size.cy; ++y)
      for (LONG x = 0; x < size.cx; ++x)
        alpha[y * alphaPitch + x] = SupersampleCoverage(pixels, pitch, x, y, scale);
  }
  m_Surface.FillRGB(GetColor());
  return true;
}

bool CTextSurface::DrawEffect(const std::string& text, int effect, int quality,
                              SurfaceFormat format, bool useDIBSection) {
  CTextSurface plain;
  plain.m_Font = m_Font;
  if (!plain.DrawText(text, 0, quality, format, useDIBSection)) return false;
  // The table starts at effect 2, and DrawText lets only 1 to 8 through, so the index runs from 0
  // to 6.
  const EffectLayout layout = effect == 1 ? ShadowLayout(m_EffectOffset) : kOutlines[effect - 2];
  m_EffectExtent = layout.extent;
  const SIZE size = plain.GetSize();
  if (!m_Surface.Create(size.cx + layout.canvasDx, size.cy + layout.canvasDy, true, false, format,
                        useDIBSection ? 1 : 0))
    return false;
  m_Surface.Fill(0);
  // FillRGB replaces the colour while the coverage stays in the alpha plane, so one rendering
  // serves both the copies and the text. The text is blended last and at 255, so it lies over the
  // copies and m_EffectAlpha weakens only them.
  plain.FillRGB(GetEffectColor());
  for (int i = 0; i < layout.copyCount; ++i)
    BlendBltSurfaceAt(&m_Surface, &plain, m_EffectAlpha, layout.copies[i].x, layout.copies[i].y);
  plain.FillRGB(GetColor());
  BlendBltSurfaceAt(&m_Surface, &plain, 255, layout.text.x, layout.text.y);
  return true;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
