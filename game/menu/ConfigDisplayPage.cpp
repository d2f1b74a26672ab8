/*
 * Turns clicks on the display buttons into configuration values and a requested window type, then
 * has the host apply them. Act writes the values, the _Limit methods disable what cannot be
 * chosen, and SyncButtons sets the check marks from the configuration. CONFIG_CHOSEN_WINDOW_TYPE
 * holds the player's choice, while CONFIG_WINDOW_TYPE is what the size marks and the current size
 * are read from; the two can differ when the choice does not fit the desktop.
 */
#include "game/menu/ConfigDisplayPage.h"

#include "game/app/App.h"
#include "game/core/ChangeWindow.h"

namespace Velmora {

namespace {

// The other methods address a button by its position in this table, not by the first number of its
// row, which repeats as 10 and 11 for the switches. The order therefore has to agree with
// DisplayButton and kSwitches.
const PlainButtonLayout kDisplayLayouts[] = {
    {0, 257, 127, 0, BUTTON_RADIO},  {1, 376, 127, 0, BUTTON_RADIO},  {2, 257, 155, 1, BUTTON_RADIO},
    {3, 376, 155, 1, BUTTON_RADIO},  {4, 211, 183, 2, BUTTON_RADIO},  {5, 317, 183, 2, BUTTON_RADIO},
    {6, 423, 183, 2, BUTTON_RADIO},  {7, 211, 211, 2, BUTTON_RADIO},  {8, 317, 211, 2, BUTTON_RADIO},
    {9, 423, 211, 2, BUTTON_RADIO},  {10, 257, 239, 3, BUTTON_RADIO}, {11, 376, 239, 3, BUTTON_RADIO},
    {10, 257, 267, 4, BUTTON_RADIO}, {11, 376, 267, 4, BUTTON_RADIO}, {10, 257, 351, 6, BUTTON_RADIO},
    {11, 376, 351, 6, BUTTON_RADIO}, {10, 257, 379, 7, BUTTON_RADIO}, {11, 376, 379, 7, BUTTON_RADIO},
};
// The display group: screen modes, the six window sizes in size-index order, then an on and an off
// button for each of kSwitches.
enum DisplayButton : int {
  kWindowedButton = 0,
  kFullScreenButton = 1,
  kFullScreen16Button = 2,
  kFullScreen32Button = 3,
  kFirstSizeButton = 4,
  kLastSizeButton = kFirstSizeButton + kWindowSizeCount - 1,
  // Has to stay one past kLastSizeButton, which is 4 + 6 - 1 = 9 with six window sizes.
  kFirstSwitchButton = 10,
};
// Entry p belongs to buttons 10 + 2p (on) and 11 + 2p (off), so reordering this list means
// reordering the rows of kDisplayLayouts as well.
constexpr int kSwitches[4] = {CONFIG_EFFECTS, CONFIG_TIMED_WAITS, CONFIG_CONFIRMATIONS, CONFIG_CAPTIONS};

}  // namespace

ScenePictureFiles CConfigDisplayPage::Pictures() { return {"obj\\h001_001.bmp"}; }

void CConfigDisplayPage::Create() {
  CreatePageButtons(m_Host, m_Display, m_DisplayButtons, Pictures()[0], kDisplayLayouts, 12);
  // Remembered so that OfferFittingSizes can tell when the desktop has been measured anew. The
  // limits follow the button creation because they disable those buttons.
  m_DesktopMeasure = m_Host.App().GetDesktopMeasure();
  _LimitDisplayChoices();
  m_SizeSelector.Create("obj\\a004_000.bmp", "obj\\a004_003.bmp", "obj\\a004_002.bmp");
}

void CConfigDisplayPage::Release() {
  ReleasePageButtons(m_Display, m_DisplayButtons);
}

void CConfigDisplayPage::Restore() {
  m_DisplayButtons.Restore();
  const int selected = m_Host.Config(CONFIG_CHOSEN_WINDOW_TYPE);
  const int index = WindowSizeIndex(selected);
  // An unknown chosen type gives a negative index and full screen a nonzero mode; in both cases no
  // window is requested.
  if (m_Host.Config(CONFIG_SCREEN_MODE) == 0 && index >= 0) {
    m_Host.Config(CONFIG_SIZE_CLASS) = SizeIndex(index);
    m_Host.App().m_NextWindowType = selected;
    m_Host.Config(CONFIG_SCREEN_MODE) = 0;
    _LimitWindowChoices();
  }
}

void CConfigDisplayPage::Act() {
  CApp& app = m_Host.App();
  auto config = [&](int i) -> int& { return m_Host.Config(i); };
  for (int k = 0; k < int(m_Display.size()); ++k) {
    if (!m_Display[size_t(k)].IsOnCheck()) continue;
    app.PlaySystemSound0();
    // The size in use before this click, or negative when its type is not in the size table; a
    // full-screen click then switches nothing.
    const int current = WindowSizeIndex(config(CONFIG_WINDOW_TYPE));
    if (k == kWindowedButton) {
      const int selected = WindowSizeIndex(config(CONFIG_CHOSEN_WINDOW_TYPE));
      if (selected >= 0) {
        config(CONFIG_SIZE_CLASS) = SizeIndex(selected);
        app.m_NextWindowType = config(CONFIG_CHOSEN_WINDOW_TYPE);
        config(CONFIG_SCREEN_MODE) = 0;
        _LimitWindowChoices();
      }
    } else if (k <= kFullScreen32Button) {
      // The row of the two full-screen kinds chooses how full screen shows: in a window it only
      // chooses, and 全画面 goes there; in full screen it switches at once.
      if (k != kFullScreenButton) config(CONFIG_FULL_SCREEN_KIND) = k == kFullScreen16Button ? 16 : 32;
      // Works on `current`, not on the chosen size: full screen starts from the size now shown.
      if (current >= 0 && (k == kFullScreenButton || config(CONFIG_SCREEN_MODE) != 0)) {
        _LimitFullScreenChoices();
        // A choice the desktop shows at this size stays the player's, for a larger desktop.
        if (app.FittingWindowType(config(CONFIG_CHOSEN_WINDOW_TYPE)) != kWindowSizes[current].type)
          config(CONFIG_CHOSEN_WINDOW_TYPE) = kWindowSizes[current].type;
        config(CONFIG_SIZE_CLASS) = SizeIndex(current);
        app.m_NextWindowType = kWindowSizes[current].type;
        // FullScreenKind reads the kind stored at the top of this branch, so a click on the 16 or
        // 32 button takes effect in the same pass.
        config(CONFIG_SCREEN_MODE) = FullScreenKind();
      }
    } else if (k <= kLastSizeButton) {
      m_Host.StopTestSounds();
      // Button 8 gives index 4, which is aspect group 4 / 3 = 1 and size class 4 % 3 = 1.
      const int index = k - kFirstSizeButton;
      _LimitDisplayChoices();
      config(CONFIG_CHOSEN_WINDOW_TYPE) = kWindowSizes[index].type;
      config(CONFIG_ASPECT_CLASS) = AspectGroup(index);
      config(CONFIG_SIZE_CLASS) = SizeIndex(index);
      if (!app.IsFullScreen()) {
        app.m_NextWindowType = kWindowSizes[index].type;
        config(CONFIG_SCREEN_MODE) = 0;
      } else if (config(CONFIG_SCREEN_MODE) == 16 || config(CONFIG_SCREEN_MODE) == 32) {
        app.m_NextWindowType = kWindowSizes[index].type;
      }
    } else {
      const int place = k - kFirstSwitchButton;
      // Button 13 is place 3, so it writes 0 to kSwitches[1], the timed waits; button 12 is place
      // 2 and writes 1 to the same entry.
      config(kSwitches[place / 2]) = (place % 2 == 0) ? 1 : 0;
    }
    m_Host.GuardInput();
    // Applied with button syncing, so that the check marks removed by the _Limit methods are set
    // again from the configuration.
    m_Host.Apply(true);
  }
}

void CConfigDisplayPage::OfferFittingSizes() {
  const int measure = m_Host.App().GetDesktopMeasure();
  // No buttons exist before Create or after Release, and the limit methods index into them.
  if (m_Display.size() == 0 || measure == m_DesktopMeasure) return;
  m_DesktopMeasure = measure;
  const int mode = m_Host.Config(CONFIG_SCREEN_MODE);
  if (mode == 16 || mode == 32) _LimitFullScreenChoices();
  else _LimitWindowChoices();
  // The limit methods have just unchecked the mode and size buttons, so the marks must be put
  // back.
  SyncButtons();
}

void CConfigDisplayPage::UpdateSizePreview(POINT cursor, bool questionClosed) {
  bool any = false;
  for (int k = kFirstSizeButton; k <= kLastSizeButton; ++k) {
    IButton& button = m_Display[size_t(k)];
    if (!button.IsHit(cursor.x, cursor.y)) continue;
    int x, y, lastX, lastY, width, height;
    button.GetPosition(&x, &y);
    m_Display[kLastSizeButton].GetPosition(&lastX, &lastY);
    m_Display[kLastSizeButton].GetSize(&width, &height);
    // The preview lines up with the hovered button but sits below the last row of sizes. The
    // position is used as it comes and only the height is scaled: lastY 400, height 20 and scale
    // 1.5 give 430.
    m_SizeSelector.Layout(k - kFirstSizeButton, 0, x, int(float(lastY) + m_Host.Scale() * float(height)));
    // An open question keeps a hover from turning the preview on.
    if (questionClosed) m_SizeSelector.m_Visible = true;
    any = true;
  }
  if (!any) m_SizeSelector.m_Visible = false;
  m_SizeSelector.UpdateAlpha();
}

void CConfigDisplayPage::SyncButtons() {
  if (m_Display.size() == 0) return;
  auto config = [&](int i) { return m_Host.Config(i); };
  const int mode = config(CONFIG_SCREEN_MODE);
  // In a window the full-screen row shows the kind 全画面 goes to.
  const int kind = mode == 0 ? FullScreenKind() : mode;
  for (int k = kWindowedButton; k <= kLastSizeButton; ++k) {
    IButton& button = m_Display[size_t(k)];
    // Disabled buttons are passed over, so syncing leaves them as the limits set them.
    if (button.IsDisable()) continue;
    bool checked = false;
    if (k == kWindowedButton) checked = mode == 0;
    if (k == kFullScreenButton) checked = mode != 0;
    if (k == kFullScreen16Button) checked = kind == 16;
    if (k == kFullScreen32Button) checked = kind == 32;
    if (k >= kFirstSizeButton) checked = config(CONFIG_WINDOW_TYPE) == kWindowSizes[k - kFirstSizeButton].type;
    SetChecked(button, checked);
  }
  for (int pair = 0; pair < 4; ++pair) {
    SetChecked(m_Display[size_t(kFirstSwitchButton + 2 * pair)], config(kSwitches[pair]) != 0);
    SetChecked(m_Display[size_t(kFirstSwitchButton + 2 * pair + 1)], config(kSwitches[pair]) == 0);
  }
}

// Any stored value other than 16 counts as 32, including one that was never set to either.
int CConfigDisplayPage::FullScreenKind() { return m_Host.Config(CONFIG_FULL_SCREEN_KIND) == 16 ? 16 : 32; }

void CConfigDisplayPage::_DisableSizesOffDesktop() {
  const auto& global = m_Host.App().GetConfigData().GlobalData;
  // This probe marks a size that does not fit with a nonzero value, the opposite sense of the mode
  // probe, where 1 means the mode exists.
  for (int k = 0; k < kWindowSizeCount; ++k)
    if (global[size_t(GLOBAL_DESKTOP_PROBE + k)] != 0) m_Display[size_t(kFirstSizeButton + k)].Disable();
}

void CConfigDisplayPage::_DisableFullScreenWithoutMode(int windowType) {
  const int k = WindowSizeIndex(windowType);
  // A type outside the size table has no probe entry, so the full-screen buttons are left alone.
  if (k < 0 || m_Host.App().GetConfigData().GlobalData[size_t(GLOBAL_MODE_PROBE + k)] == 1) return;
  for (int b = kFullScreenButton; b <= kFullScreen32Button; ++b) m_Display[size_t(b)].Disable();
}

void CConfigDisplayPage::_DisableOtherSizesWithoutMode(int windowType) {
  const int k = WindowSizeIndex(windowType);
  if (k < 0) return;
  const auto& global = m_Host.App().GetConfigData().GlobalData;
  // The reference size itself is skipped and stays selectable even when its own probe is not 1.
  for (int j = 0; j < kWindowSizeCount; ++j)
    if (j != k && global[size_t(GLOBAL_MODE_PROBE + j)] != 1) m_Display[size_t(kFirstSizeButton + j)].Disable();
}

void CConfigDisplayPage::_UncheckWindowButtons() {
  for (int k = kWindowedButton; k <= kLastSizeButton; ++k) m_Display[size_t(k)].Uncheck();
}

void CConfigDisplayPage::_LimitDisplayChoices() {
  _DisableSizesOffDesktop();
  const int mode = m_Host.Config(CONFIG_SCREEN_MODE);
  // In a window the open question is whether full screen is possible at this size; in full screen
  // it is which other sizes have a mode.
  if (mode != 16 && mode != 32) _DisableFullScreenWithoutMode(m_Host.Config(CONFIG_WINDOW_TYPE));
  else _DisableOtherSizesWithoutMode(m_Host.Config(CONFIG_WINDOW_TYPE));
}

void CConfigDisplayPage::_LimitFullScreenChoices() {
  // Unchecking goes before the disabling calls, so those have the last word on the buttons.
  _UncheckWindowButtons();
  _DisableSizesOffDesktop();
  _DisableOtherSizesWithoutMode(m_Host.Config(CONFIG_WINDOW_TYPE));
}

void CConfigDisplayPage::_LimitWindowChoices() {
  _UncheckWindowButtons();
  _DisableSizesOffDesktop();
  // The window the chosen type shows on this desktop.
  _DisableFullScreenWithoutMode(m_Host.App().FittingWindowType(m_Host.Config(CONFIG_CHOSEN_WINDOW_TYPE)));
}

}  // namespace Velmora
