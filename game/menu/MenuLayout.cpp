/*
 * Places menu buttons in window pixels with matching hit rectangles, sets how they check and
 * release, and runs the confirmation window, menu bar and strip a scene carries.
 * CMenuSceneChrome::Create must come before the bar is used.
 */
#include "game/menu/MenuLayout.h"

#include "game/widget/MenuScreen.h"
#include "sdk/base/math/Matrix2D.h"

using VostGameSDK4th::GameBase::IButton;

void PlaceButton(IButton& button, float x, float y, float s) {
  button.SetPosition(ScaleToPixels(x, s), ScaleToPixels(y, s));
  UpdateHitRect(button, s);
}

void UpdateHitRect(IButton& button, float s) {
  int x = 0, y = 0, width = 0, height = 0;
  // The position is already in pixels, so just the size is scaled: a 100 x 40 cell at (300, 150)
  // with s = 1.5 ends at (450, 210).
  button.GetPosition(&x, &y);
  button.GetSize(&width, &height);
  button.SetHitRect(x, y, x + ScaleToPixels(float(width), s), y + ScaleToPixels(float(height), s));
}

void ParkButton(IButton& button) {
  button.SetPosition(kParkedPosition, kParkedPosition);
  // The empty rectangle goes along with the position, or the button could still be hit at its old
  // place.
  button.SetHitRect(kParkedPosition, kParkedPosition, kParkedPosition, kParkedPosition);
}

bool IsParked(IButton& button) {
  int x = 0, y = 0;
  button.GetPosition(&x, &y);
  return x == kParkedPosition && y == kParkedPosition;
}

void SetRadio(IButton& button) {
  button.SetAutoUncheck(false);
  button.SetEnableCheck(true);
  button.SetEnableUncheck(false);
}

void SetPush(IButton& button) {
  button.SetAutoUncheck(true);
  button.SetEnableCheck(true);
  button.SetEnableUncheck(false);
}

void CMenuSceneChrome::Create(IMenuApp* app, int barEntry, float s) {
  m_Confirm = std::make_unique<CConfirmationWindow>(app);
  m_MenuBar.SetOwner(app);
  m_MenuBar.Initialize();
  // The bar borrows the window, which m_Confirm keeps owning.
  m_MenuBar.m_Confirm = m_Confirm.get();
  m_MenuBar.m_Buttons.m_Buttons[barEntry].button->Check();
  CreateMenuScrollStrip(m_Strip, s);
}

void CMenuSceneChrome::UpdateBarAndStrip() {
  m_MenuBar.Update();
  if (IsConfirmClosed()) m_Strip.Update();
}

void CMenuSceneChrome::UpdateConfirm(bool click, POINT cursor) {
  if (!m_Confirm) return;
  m_Confirm->UpdateCursor(click, cursor.x, cursor.y);
  m_Confirm->Update();
}

void CMenuSceneChrome::DrawBarAndConfirm(float s) {
  m_MenuBar.DrawTransform(VostGameSDK4th::Base::Math::Scaling(s, s));
  // Drawn last, so the question lies over the bar.
  if (m_Confirm) m_Confirm->Draw();
}
