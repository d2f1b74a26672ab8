/*
 * Describes a font with its colours and line spacing, measures text in it and draws text line by
 * line from the origin of a device context. CFont holds plain attributes rather than a GDI handle;
 * _CreateFont makes an HFONT for each measurement or drawing, which deletes it again. Text is
 * Shift-JIS and splits at line feeds the same way in GetTextExtent and TextOut.
 * Default-constructing a CFont also brings up CFontInitializer, which turns font smoothing on.
 */
#include "sdk/graphics2d/font/Font.h"

#include <vector>

#include "platform/win32/kernel/ShiftJis.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

const char* const kFaceNames[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};

// Lines split at 0x0A; a lead byte takes the next byte with it whatever it is.
std::vector<std::string> SplitLines(const std::string& text) {
  return vost::kernel::SplitShiftJis(text, [](char c) { return c == '\n'; });
}

// GDI keeps red in the low byte, so 0xFF112233 becomes 0x00332211; alpha is dropped.
COLORREF ToColorRef(DWORD argb) {
  return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

// The device context a text is measured in, with the font selected. The screen's own context
// keeps no selected font in this GDI layer, so a memory context compatible with it stands in.
class MeasuringDC {
 public:
  explicit MeasuringDC(const CFont& font)
      : m_DC(CreateCompatibleDC(nullptr)), m_Font(font._CreateFont()), m_Old(SelectObject(m_DC, m_Font)) {}
  ~MeasuringDC() {
    // The old font goes back in first, as a font must not be deleted while it is selected.
    SelectObject(m_DC, m_Old);
    DeleteObject(m_Font);
    DeleteDC(m_DC);
  }
  SIZE Extent(const std::string& s) const {
    SIZE size{0, 0};
    GetTextExtentPoint32A(m_DC, s.data(), static_cast<int>(s.size()), &size);
    return size;
  }

 private:
  // Declared in the order of use: members are initialised in this order, and m_Old needs both the
  // context and the font.
  HDC m_DC;
  HFONT m_Font;
  HGDIOBJ m_Old;
};

}  // namespace

CFontInitializer& CFontInitializer::GetInstance() {
  return *Thread::StaticInstance<CFontInitializer>::Get();
}

// Font smoothing is a system-wide setting, so the earlier value is kept for the destructor to put
// back.
CFontInitializer::CFontInitializer() : m_SavedFontSmoothing(FALSE) {
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &m_SavedFontSmoothing, 0);
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, 1, nullptr, 0);
}

CFontInitializer::~CFontInitializer() {
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, static_cast<UINT>(m_SavedFontSmoothing), nullptr, 0);
}

CFont::CFont()
    : m_FaceName(kFaceNames[0]), m_Width(0), m_Height(12), m_Weight(0), m_Escapement(0),
      m_Italic(false), m_Underline(false), m_StrikeOut(false), m_Quality(ANTIALIASED_QUALITY),
      m_LineSpacing(0), m_TextColor(0xFF000000), m_BackColor(0xFFFFFFFF), m_Transparent(false) {
  CFontInitializer::GetInstance();
}

CFont::CFont(const CFont& other) = default;
CFont& CFont::operator=(const CFont& other) = default;
CFont::~CFont() = default;

// Colours and line spacing count too, so fonts can differ here and still yield the same HFONT from
// _CreateFont. A new attribute has to be added to the comparison.
bool CFont::operator==(const CFont& o) const {
  return m_FaceName == o.m_FaceName && m_Width == o.m_Width && m_Height == o.m_Height &&
         m_Weight == o.m_Weight && m_Escapement == o.m_Escapement && m_Italic == o.m_Italic &&
         m_Underline == o.m_Underline && m_StrikeOut == o.m_StrikeOut && m_Quality == o.m_Quality &&
         m_LineSpacing == o.m_LineSpacing && m_TextColor == o.m_TextColor &&
         m_BackColor == o.m_BackColor && m_Transparent == o.m_Transparent;
}

void CFont::SetFaceType(int type) {
  // Callers check the range; anything else keeps the face.
  if (type >= 0 && type < 4) m_FaceName = kFaceNames[type];
}

// The caller must delete the handle. m_Escapement, in tenths of a degree, serves as orientation
// too, so the characters turn with the line.
HFONT CFont::_CreateFont() const {
  return CreateFontA(m_Height, m_Width, m_Escapement, m_Escapement, m_Weight, m_Italic ? 1 : 0,
                     m_Underline ? 1 : 0, m_StrikeOut ? 1 : 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, static_cast<DWORD>(m_Quality), 0, m_FaceName.c_str());
}

SIZE CFont::GetTextExtent(const std::string& text) const {
  if (text.empty()) return SIZE{0, 0};
  MeasuringDC dc(*this);
  const LONG lineHeight = dc.Extent(" ").cy;
  const std::vector<std::string> lines = SplitLines(text);
  // Line spacing counts after the last line as well: 3 lines of height 12 with spacing 2 give 3 *
  // 14 = 42.
  SIZE result{0, static_cast<LONG>(lines.size()) * (lineHeight + m_LineSpacing)};
  for (const std::string& line : lines) result.cx = std::max(result.cx, dc.Extent(line).cx);
  return result;
}

bool CFont::TextOut(const std::string& text, HDC hdc) const {
  if (text.empty()) return true;
  HFONT font = _CreateFont();
  HGDIOBJ oldFont = SelectObject(hdc, font);
  const COLORREF oldText = SetTextColor(hdc, ToColorRef(m_TextColor));
  const COLORREF oldBack = SetBkColor(hdc, ToColorRef(m_BackColor));
  const int oldMode = SetBkMode(hdc, m_Transparent ? TRANSPARENT : OPAQUE);
  int y = 0;
  for (const std::string& line : SplitLines(text)) {
    // An empty line draws nothing but still moves y: with height 12 and spacing 2, the third line
    // starts at 28 even if the second is empty.
    if (!line.empty()) TextOutA(hdc, 0, y, line.data(), static_cast<int>(line.size()));
    y += m_Height + m_LineSpacing;
  }
  SetBkMode(hdc, oldMode);
  SetBkColor(hdc, oldBack);
  SetTextColor(hdc, oldText);
  SelectObject(hdc, oldFont);
  DeleteObject(font);
  return true;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
