// The display page of the settings screen: windowed or full screen and how full screen shows, the six
// window sizes with a preview of the one under the cursor, and the switches for effects, timed
// waits, confirmations and captions. Sizes and modes the desktop or the display cannot give stay
// disabled, so they cannot be asked for.
#pragma once

#include "game/menu/ConfigPage.h"
#include "game/widget/ScenePictureFiles.h"
#include "game/widget/ScreenSizeSelector.h"

namespace Velmora {

class CConfigDisplayPage : public IConfigPage {
 public:
  explicit CConfigDisplayPage(IConfigPageHost& host) : m_Host(host) {}
  static ScenePictureFiles Pictures();

  void Create() override;
  std::vector<CButtonManager*> Groups() override { return {&m_DisplayButtons}; }
  void SyncButtons() override;
  void Act() override;
  // Also asks for the chosen window size again while windowed.
  void Restore() override;
  void Release() override;

  // The display rules, each from a reference window type: at the start and for a window size;
  // for a full-screen mode; back to a window.
  void _LimitDisplayChoices();
  void _LimitFullScreenChoices();
  void _LimitWindowChoices();
  // After the desktop was measured again (a window manager started and framed the window), the
  // window sizes that fit now are offered, and only those.
  void OfferFittingSizes();
  // The preview of the window size under the cursor, shown only while no question is open.
  void UpdateSizePreview(POINT cursor, bool questionClosed);
  void DrawSizePreview() { m_SizeSelector.Draw(); }

  // The colour depth of the full screen 全画面 goes to: 16 keeps the picture's shape, 32 fills
  // the screen.
  int FullScreenKind();
  static int AspectGroup(int index) { return index / 3; }
  static int SizeIndex(int index) { return index % 3; }

  CPlainButtonSet m_Display;
  CButtonManager m_DisplayButtons;
  CScreenSizeSelector m_SizeSelector;

 private:
  // The window sizes that do not fit on the desktop.
  void _DisableSizesOffDesktop();
  // Full screen, when the display has no full-screen mode of the window type's size.
  void _DisableFullScreenWithoutMode(int windowType);
  // Every other window size the display has no full-screen mode of.
  void _DisableOtherSizesWithoutMode(int windowType);
  void _UncheckWindowButtons();

  IConfigPageHost& m_Host;
  int m_DesktopMeasure = 0;  // the application's, when the sizes offered were last set
};

}  // namespace Velmora
