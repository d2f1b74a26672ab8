// What every menu scene shares: design positions scaled onto the window (pictures through a
// matrix, buttons in truncated screen pixels), the confirmation window and menu bar they carry,
// and the scrolling strip set up the same way in each.
#pragma once

#include "game/widget/ConfirmationWindow.h"
#include "game/widget/MenuApp.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScrollStrip.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <memory>

// A button out of sight: past the end of a list, or locked away.
inline constexpr int kParkedPosition = -9999;

// Position at the design point times s, hit rectangle over the cell size times s.
void PlaceButton(VostGameSDK4th::GameBase::IButton& button, float x, float y, float s);
// The hit rectangle again from the button's position and cell size.
void UpdateHitRect(VostGameSDK4th::GameBase::IButton& button, float s);
void ParkButton(VostGameSDK4th::GameBase::IButton& button);
bool IsParked(VostGameSDK4th::GameBase::IButton& button);
// Radio button (checks, stays checked) or push button (releases by itself).
void SetRadio(VostGameSDK4th::GameBase::IButton& button);
void SetPush(VostGameSDK4th::GameBase::IButton& button);

// The confirmation window and menu bar of a menu scene, with the bar's entry for the scene
// checked, and the scrolling strip.
class CMenuSceneChrome {
 public:
  void Create(IMenuApp* app, int barEntry, float s);
  void Restore() {
    if (m_Confirm) m_Confirm->Restore();
  }
  bool IsConfirmClosed() const { return !m_Confirm || m_Confirm->m_State == CONFIRMATION_CLOSED; }
  // The bar's update, then the strip's while no question is open.
  void UpdateBarAndStrip();
  // The question fed the click and cursor.
  void UpdateConfirm(bool click, POINT cursor);
  void DrawBarAndConfirm(float s);

  std::unique_ptr<CConfirmationWindow> m_Confirm;
  CMenuBar m_MenuBar;
  CScrollStrip m_Strip;
};
