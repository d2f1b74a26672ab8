// The preview beside the window-size buttons: a miniature of the desktop with a miniature of the
// chosen game window inside it at the same reduction, the desktop tinted red when the window
// would not fit, and the desktop resolution in digits. The owner lays it out for the hovered
// size, moves its alpha every frame and draws it.
#pragma once

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>

class CScreenSizeSelector {
 public:
  // The window types of the settings, in the order of their buttons.
  static constexpr int kKindCount = 6;

  CScreenSizeSelector() = default;
  ~CScreenSizeSelector();
  CScreenSizeSelector(const CScreenSizeSelector&) = delete;
  CScreenSizeSelector& operator=(const CScreenSizeSelector&) = delete;

  // The panel may be null; false (nothing loaded) without either frame.
  bool Create(const char* panelFile, const char* desktopFrameFile, const char* windowFrameFile);
  // The miniatures of window kind `kind` (other kinds: the whole desktop) for a panel at (x, y);
  // scale 0 counts as 1.
  void Layout(int kind, float scale, int x, int y);
  // 10 a frame towards 255 while visible, towards 0 while not.
  void UpdateAlpha();
  void Draw();

  bool m_Visible = false;  // written by the owner
  int32_t m_Alpha = 0;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  D3DCOLOR _Color(int alpha) { return D3DCOLOR(alpha) << 24 | 0xFFFFFF; }
  void _DrawPicture(CTextureMulti& picture, float scaleX, float scaleY, float x, float y, D3DCOLOR color);
  void _DrawDigit(int cell, float x, float y);
  // The number's digits from `x0` on, `step` design pixels apart; the thousands only from 1000.
  void _DrawNumber(int value, float x0, float y, bool keepThousandsPlace);

  CTextureMulti m_Panel;
  CTextureMulti m_DesktopFrame;
  CTextureMulti m_WindowFrame;
  float m_PanelX = 0, m_PanelY = 0;
  float m_DesktopLeft = 0, m_DesktopTop = 0;
  float m_DesktopScaleX = 0, m_DesktopScaleY = 0;
  float m_DesktopWidth = 0, m_DesktopHeight = 0;
  float m_WindowLeft = 0, m_WindowTop = 0;
  float m_WindowScaleX = 0, m_WindowScaleY = 0;
  int32_t m_ScreenWidth = 0, m_ScreenHeight = 0;
  float m_Scale = 1.0f;
  CTextureMulti m_DigitPicture;
  VostGameSDK4th::GameBase::CDivideTexture m_Digits;
};
