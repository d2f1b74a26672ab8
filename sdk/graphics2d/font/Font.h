// The description of a GDI font for Japanese text, which measures and draws multi-line
// Shift-JIS text. It holds no GDI object between calls, so it is copied and compared freely.
#pragma once

#include <string>

#include "platform/win32/Windows.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CFont {
 public:
  CFont();
  CFont(const CFont& other);
  CFont& operator=(const CFont& other);
  virtual ~CFont();
  bool operator==(const CFont& other) const;

  // 0 gothic, 1 proportional gothic, 2 mincho, 3 proportional mincho.
  void SetFaceType(int type);
  HFONT _CreateFont() const;
  SIZE GetTextExtent(const std::string& text) const;
  bool TextOut(const std::string& text, HDC hdc) const;

  std::string m_FaceName;
  int m_Width;
  int m_Height;
  int m_Weight;
  int m_Escapement;
  bool m_Italic;
  bool m_Underline;
  bool m_StrikeOut;
  int m_Quality;
  int m_LineSpacing;
  DWORD m_TextColor;
  DWORD m_BackColor;
  bool m_Transparent;
};

// Keeps the system's font smoothing on while the program runs, so GDI draws anti-aliased
// glyphs; the user's setting comes back at process exit.
class CFontInitializer {
 public:
  static CFontInitializer& GetInstance();
  virtual ~CFontInitializer();

 private:
  friend class Thread::StaticInstance<CFontInitializer>;
  CFontInitializer();
  BOOL m_SavedFontSmoothing;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
