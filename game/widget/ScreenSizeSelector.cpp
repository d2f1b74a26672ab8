/*
 * Works out and draws a small preview of a game window on the desktop. Create loads the pictures,
 * Layout turns the screen resolution and a window kind into stored positions and scales,
 * UpdateAlpha moves the fade, and Draw only reads what those left behind. Layout must therefore
 * run after Create, whose picture sizes it divides by, and again whenever the kind, place or scale
 * changes.
 */
#include "game/widget/ScreenSizeSelector.h"

#include "platform/win32/Windows.h"
#include "sdk/base/math/Matrix2D.h"

#include <algorithm>

namespace {

using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::Base::Math::Translation;

constexpr int kSizeDigitColumns = 11;
constexpr int kTimesCell = 10;  // the "x" between width and height
constexpr int kAlphaStep = 10;
// Indexed by Layout's kind: three 16:9 sizes, then three 4:3 ones.
constexpr SIZE kWindowSize[CScreenSizeSelector::kKindCount] = {{1280, 720}, {1024, 576}, {800, 450},
                                                               {1280, 960}, {1024, 768}, {800, 600}};
// Design pixels of the digit row on the panel.
constexpr float kDigitsY = 34, kWidthX = 20, kHeightX = 115, kDigitStep = 13;

// Miniature size over picture size; 0 for a picture that did not load.
float FrameScale(float miniature, LONG picture) { return picture > 0 ? miniature / float(picture) : 0.0f; }

}  // namespace

CScreenSizeSelector::~CScreenSizeSelector() {
  m_Panel.Release();
  m_DesktopFrame.Release();
  m_WindowFrame.Release();
  m_DigitPicture.Release();
}

bool CScreenSizeSelector::Create(const char* panelFile, const char* desktopFrameFile, const char* windowFrameFile) {
  // The panel is optional but both frames are required. A frame file that fails to load does not
  // change the result; Layout gives that frame a scale of 0.
  if (!desktopFrameFile || !windowFrameFile) return false;
  constexpr D3DFORMAT format = D3DFMT_A8R8G8B8;
  if (panelFile) m_Panel.CreateFromFile(panelFile, format, D3DPOOL_MANAGED, false);
  m_DesktopFrame.CreateFromFile(desktopFrameFile, format, D3DPOOL_MANAGED, false);
  m_WindowFrame.CreateFromFile(windowFrameFile, format, D3DPOOL_MANAGED, false);
  m_DigitPicture.CreateFromFile("obj\\a004_001.bmp", format, D3DPOOL_MANAGED, false);
  m_Digits = VostGameSDK4th::GameBase::CDivideTexture(&m_DigitPicture, kSizeDigitColumns, 1);
  m_Alpha = 0;
  return true;
}

void CScreenSizeSelector::Layout(int kind, float scale, int x, int y) {
  m_ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  m_ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  m_Scale = scale == 0.0f ? 1.0f : scale;
  m_PanelX = float(x);
  m_PanelY = float(y);
  const float W = float(m_ScreenWidth), H = float(m_ScreenHeight);
  // The desktop's aspect, fitted into 160 x 100.
  float w = W / 10, h = H / 10, f = 0.1f;
  // f is the reduction shared by desktop and window, so it must follow each clamp. A 1920 x 1080
  // desktop starts at 192 x 108, is cut to 160 wide, and f = 160 / 1920 = 1/12 gives a height of
  // 90.
  if (w > 160) {
    w = 160;
    f = 160 / W;
    h = f * H;
  }
  // The height is tested after the width clamp since both can apply: 2048 x 1536 first becomes 160
  // x 120, then about 133 x 100.
  if (h > 100) {
    h = 100;
    f = 100 / H;
    w = W * f;
  }
  m_DesktopWidth = w * m_Scale;
  m_DesktopHeight = h * m_Scale;
  const SIZE desktopFrame = m_DesktopFrame.GetSize();
  m_DesktopScaleX = FrameScale(m_DesktopWidth, desktopFrame.cx);
  m_DesktopScaleY = FrameScale(m_DesktopHeight, desktopFrame.cy);
  const SIZE panel = m_Panel.IsCreated() ? m_Panel.GetSize() : SIZE{0, 0};
  m_DesktopLeft = m_PanelX + float(panel.cx) / 2 - m_DesktopWidth / 2;
  m_DesktopTop = m_PanelY + float(panel.cy) / 2 - m_DesktopHeight / 2;

  float windowWidth = m_DesktopWidth, windowHeight = m_DesktopHeight;
  // On a 1920 x 1080 desktop the 1280 x 720 window becomes about 107 x 60 at scale 1.
  if (kind >= 0 && kind < kKindCount) {
    windowWidth = float(kWindowSize[kind].cx) * f * m_Scale;
    windowHeight = float(kWindowSize[kind].cy) * f * m_Scale;
  }
  const SIZE windowFrame = m_WindowFrame.GetSize();
  m_WindowScaleX = FrameScale(windowWidth, windowFrame.cx);
  m_WindowScaleY = FrameScale(windowHeight, windowFrame.cy);
  m_WindowLeft = m_DesktopLeft + m_DesktopWidth / 2 - windowWidth / 2;
  m_WindowTop = m_DesktopTop + m_DesktopHeight / 2 - windowHeight / 2;
}

void CScreenSizeSelector::UpdateAlpha() {
  // A full fade takes 26 calls: 25 steps of 10 reach 250 and the clamp ends the last one at 255.
  m_Alpha = m_Visible ? std::min(m_Alpha + kAlphaStep, 255) : std::max(m_Alpha - kAlphaStep, 0);
}

void CScreenSizeSelector::_DrawPicture(CTextureMulti& picture, float scaleX, float scaleY, float x, float y,
                                       D3DCOLOR color) {
  const D3DMATRIX placed = MatrixProduct(Scaling(scaleX, scaleY), Translation(x, y));
  picture.DrawTransform(&placed, 0, 0, color);
}

void CScreenSizeSelector::_DrawDigit(int cell, float x, float y) {
  const D3DMATRIX placed = MatrixProduct(Scaling(m_Scale, m_Scale), Translation(x, y));
  m_Digits.DrawTransform(placed, 0, 0, _Color(m_Alpha), cell, 0);
}

void CScreenSizeSelector::_DrawNumber(int value, float x0, float y, bool keepThousandsPlace) {
  // The cell number is the digit itself. A width of 800 leaves the first place blank, so its 8
  // starts one 13-pixel step further right; a height of 800 starts at x0.
  const int places[4] = {value / 1000 % 10, value / 100 % 10, value / 10 % 10, value % 10};
  int k = 0;
  for (int place = 0; place < 4; ++place) {
    if (place == 0 && value < 1000) {
      if (keepThousandsPlace) ++k;
      continue;
    }
    _DrawDigit(places[place], m_PanelX + (x0 + kDigitStep * float(k)) * m_Scale, y);
    ++k;
  }
}

void CScreenSizeSelector::Draw() {
  const D3DCOLOR color = _Color(m_Alpha);
  if (m_Panel.IsCreated()) _DrawPicture(m_Panel, m_Scale, m_Scale, m_PanelX, m_PanelY, color);
  _DrawPicture(m_DesktopFrame, m_DesktopScaleX, m_DesktopScaleY, m_DesktopLeft, m_DesktopTop, color);
  _DrawPicture(m_WindowFrame, m_WindowScaleX, m_WindowScaleY, m_WindowLeft, m_WindowTop, color);
  // The desktop frame is drawn again over the window in red at half the alpha, at most 127.
  // Comparing scales equals comparing sizes only when both frame pictures have the same
  // dimensions.
  if (m_WindowScaleX > m_DesktopScaleX || m_WindowScaleY > m_DesktopScaleY)
    _DrawPicture(m_DesktopFrame, m_DesktopScaleX, m_DesktopScaleY, m_DesktopLeft, m_DesktopTop,
                 D3DCOLOR(m_Alpha / 2) << 24 | 0xFF8080);
  const float y = m_PanelY + kDigitsY * m_Scale;
  _DrawNumber(m_ScreenWidth, kWidthX, y, true);
  int cell[2];
  m_Digits.GetCellSize(cell);
  const float panelWidth = float(m_Panel.IsCreated() ? m_Panel.GetSize().cx : 0);
  _DrawDigit(kTimesCell, m_PanelX + (panelWidth / 2 - float(cell[0]) / 2) * m_Scale, y);
  _DrawNumber(m_ScreenHeight, kHeightX, y, false);
}
