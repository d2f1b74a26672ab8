/*
 * Runs a two-button question window. Open loads the pictures, creates the buttons and starts a
 * zoom and fade, which Update steps until the window is open. From then on the cursor reaches the
 * buttons, and the index of the first one checked becomes the answer. Close runs the motion
 * backwards, and Update releases the pictures at its end. With confirmations switched off, Open
 * sets answer 0 at once and nothing is drawn.
 */
#include "game/widget/ConfirmationWindow.h"

#include "game/core/GameConfigSlot.h"
#include "game/widget/MenuScreen.h"
#include "game/widget/ScenePictureFiles.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
using VostGameSDK4th::Base::Math::MatrixProduct;
using VostGameSDK4th::Base::Math::Scaling;
using VostGameSDK4th::GameBase::SetCurrentTextureFilter;
using VostGameSDK4th::Base::Math::Translation;

constexpr int kMessageRows = 6;
// The row of the question picture each message 0..5 shows.
constexpr int kMessageRow[kMessageRows] = {3, 4, 1, 0, 2, 5};
constexpr BYTE kConfirmationsDefault = 1;

// Design positions of the 1280 x 720 picture.
constexpr float kPlateX = 341, kPlateY = 70;
constexpr float kMessageX = 364, kMessageY = 92;
constexpr float kButtonX[2] = {364, 364}, kButtonY[2] = {192, 300};
// Set when the buttons are created; _DrawMoving later replaces them with the kButtonX and kButtonY
// positions. Hit rectangles follow whichever was set last.
constexpr float kOpenButtonX[2] = {361, 361}, kOpenButtonY[2] = {188, 299};

}  // namespace

CConfirmationWindow::~CConfirmationWindow() { Close(); }

bool CConfirmationWindow::_IsConfirmationOn() {
  return GetMenuConfigInt(GetOwner(), Velmora::CONFIG_CONFIRMATIONS, kConfirmationsDefault) != 0;
}

void CConfirmationWindow::Open(int message) {
  // A second call while opening or open must not reset the answer or restart the motion.
  if (m_State == CONFIRMATION_OPENING || m_State == CONFIRMATION_OPEN) return;
  m_State = CONFIRMATION_OPENING;
  m_Answer = -1;
  m_Message = message;
  // Zoom is kept in thousandths, so this runs from half to full size while the fade runs from
  // alpha 0 to 255.
  m_Zoom.Set(500, 1000, -kMotionSteps);
  m_Fade.Set(0, 255, kMotionSteps);
  LoadScenePicture(m_ButtonFrame, "obj\\a003_003.bmp");
  _LoadPictures(message);
  _CreateButtons();
  if (_IsConfirmationOn()) return;
  // With confirmations off the question counts as answered by button 0, with no wait for the
  // motion. This has to follow _CreateButtons, as it acts on the created buttons.
  m_Buttons[0].Check();
  m_Buttons[1].Disable();
  m_State = CONFIRMATION_OPEN;
  m_Answer = 0;
}

// Numbers outside 0..6 load nothing and keep the previous row.
void CConfirmationWindow::_LoadPictures(int message) {
  if (message < 0 || message > kWholePictureMessage) return;
  LoadScenePicture(m_Plate, "obj\\a003_000.bmp");
  if (message == kWholePictureMessage) {
    LoadScenePicture(m_MessagePicture, "obj\\a003_001.bmp");
    // Lies outside the rows 0..5, which is how _DrawPlate tells a whole picture from a row of the
    // question picture.
    m_MessageCell = kWholePictureMessage;
  } else {
    LoadScenePicture(m_MessagePicture, "obj\\i000_000.bmp");
    m_MessageCell = kMessageRow[message];
  }
  LoadScenePicture(m_Label, "obj\\a003_002.bmp");
}

void CConfirmationWindow::_SetButtonsFlag() {
  for (auto& button : m_Buttons) button.SetMode(1);
}

void CConfirmationWindow::_CreateButtons() {
  _SetButtonsFlag();
  const SIZE client = GetMenuClientSize();
  // The scale comes from the width alone: a client 1920 wide gives 1.5, and design x 361 becomes
  // pixel 541 after truncation.
  const float s = float(client.cx) / 1280.0f;
  for (int i = 0; i < 2; ++i) {
    auto& button = m_Buttons[i];
    button.SetScreenSize(client.cx, client.cy);
    button.Create(&m_ButtonFrame, 1, 5, &m_Label, 2, 1, i, 0, true);
    button.SetAutoUncheck(false);
    button.SetEnableUncheck(false);
    button.SetFrameOnlyActive(true);
    button.SetPosition(ScaleToPixels(kOpenButtonX[i], s), ScaleToPixels(kOpenButtonY[i], s));
  }
}

void CConfirmationWindow::Close() {
  if (m_State == CONFIRMATION_CLOSING || m_State == CONFIRMATION_CLOSED) return;
  // No closing motion is run when confirmations are off, so the state changes directly.
  if (!_IsConfirmationOn()) {
    m_State = CONFIRMATION_CLOSED;
    return;
  }
  m_State = CONFIRMATION_CLOSING;
  m_Zoom.Set(1000, 500, kMotionSteps);
  m_Fade.Set(255, 0, kMotionSteps);
}

void CConfirmationWindow::UpdateCursor(bool click, int x, int y) {
  if (m_State != CONFIRMATION_OPEN) return;
  for (auto& button : m_Buttons) {
    // Once there is an answer the buttons get an off-screen point, so a later click cannot choose
    // again.
    if (m_Answer == -1)
      button.UpdateCursor(x, y, click);
    else
      button.UpdateCursor(kOffScreenCursor, kOffScreenCursor, false);
  }
}

void CConfirmationWindow::Update() {
  IMenuApp* app = GetOwner();
  for (int i = 0; i < 2; ++i) {
    auto& button = m_Buttons[i];
    button.Update();
    if (m_State != CONFIRMATION_OPEN || !app) continue;
    if (button.IsEnter()) app->PlaySystemSound2();
    // The test for -1 lets only the first check count; if both buttons were checked in one update,
    // button 0 would win.
    if (button.IsOnCheck() && m_Answer == -1) {
      if (i == 0)
        app->PlaySystemSound0();
      else
        app->PlaySystemSound1();
      m_Answer = i;
    }
  }
  for (auto& button : m_Buttons) button.SetFadeState(m_State);
  if (IsMoving()) {
    m_Zoom.Increment();
    m_Fade.Increment();
    // Together with the update at the top, the buttons are updated twice per call while the window
    // moves.
    for (auto& button : m_Buttons) button.Update();
    // Both counters must have ended before the state changes, so neither zoom nor fade is cut
    // short.
    if (m_Zoom.IsEnd() && m_Fade.IsEnd()) {
      if (m_State == CONFIRMATION_OPENING) {
        m_State = CONFIRMATION_OPEN;
      } else {
        _ReleasePictures();
        m_State = CONFIRMATION_CLOSED;
        // Clears the check that gave the answer, so that it does not carry over into the next
        // opening.
        for (auto& button : m_Buttons) button.Uncheck();
      }
    }
  }
  // Done on every update because drawing the motion changes the button positions. Positions are
  // already in pixels, so only the size is scaled.
  _UpdateHitRects();
}

void CConfirmationWindow::_ReleasePictures() {
  for (auto& button : m_Buttons) button.Release();
  m_Plate.Release();
  m_MessagePicture.Release();
  m_Label.Release();
}

void CConfirmationWindow::_UpdateHitRects() {
  const float s = GetMenuScale();
  for (auto& button : m_Buttons) {
    int x, y, width, height;
    button.GetPosition(&x, &y);
    button.GetSize(&width, &height);
    button.SetHitRect(x, y, x + ScaleToPixels(float(width), s), y + ScaleToPixels(float(height), s));
  }
}

void CConfirmationWindow::Draw() {
  if (!_IsConfirmationOn() || m_State == CONFIRMATION_CLOSED) return;
  const float s = GetMenuScale();
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kLinearFilter, VostGameSDK4th::GameBase::kLinearFilter);
  if (m_State == CONFIRMATION_OPEN)
    _DrawOpen(s);
  else
    _DrawMoving(s);
  // Point filtering is set outright; the filter in use before the call is not saved.
  SetCurrentTextureFilter(VostGameSDK4th::GameBase::kPointFilter, VostGameSDK4th::GameBase::kPointFilter);
}

void CConfirmationWindow::_DrawPlate(const D3DMATRIX& after, float s, D3DCOLOR color) {
  const D3DMATRIX scale = Scaling(s, s);
  // Scale comes first, then the move to the scaled design position, then the caller's matrix, so
  // the zoom acts on the plate where it already stands.
  const D3DMATRIX plate = MatrixProduct(MatrixProduct(scale, Translation(kPlateX * s, kPlateY * s)), after);
  m_Plate.DrawTransform(&plate, 0, 0, color);
  const D3DMATRIX message = MatrixProduct(MatrixProduct(scale, Translation(kMessageX * s, kMessageY * s)), after);
  if (m_MessageCell == kWholePictureMessage) {
    m_MessagePicture.DrawTransform(&message, 0, 0, color);
    return;
  }
  const SIZE size = m_MessagePicture.GetSize();
  // Multiplying before dividing keeps the rows gapless and ends the last one exactly at the
  // picture's height. Message 0 uses row 3, which in a picture 600 high spans 300 to 400.
  const G3D::RECTF row{0.0f, float(m_MessageCell * size.cy / kMessageRows), float(size.cx),
                       float((m_MessageCell + 1) * size.cy / kMessageRows)};
  m_MessagePicture.DrawTransformSrc(&message, 0, 0, row, color);
}

void CConfirmationWindow::_DrawOpen(float s) {
  FillBackBuffer(D3DCOLOR(kDimAlpha) << 24);
  _DrawPlate(VostGameSDK4th::Base::Math::Identity(), s, 0xFFFFFFFF);
  for (auto& button : m_Buttons) button.DrawTransform(0xFFFFFFFF, Scaling(s, s));
}

void CConfirmationWindow::_DrawMoving(float s) {
  const int a = m_Fade.GetValue();
  const float z = float(m_Zoom.GetValue()) / 1000.0f;
  D3DMATRIX zoom;
  G3D::MatrixScalingCenter(&zoom, z, z, 1.0f, ScaleToPixels(1280, s), ScaleToPixels(720, s));
  // The dimming follows the fade: at 255 it equals kDimAlpha, the value _DrawOpen uses, so the
  // background does not jump when the motion ends.
  FillBackBuffer(D3DCOLOR(a * kDimAlpha / 255) << 24);
  const D3DCOLOR color = D3DCOLOR(a) << 24 | 0xFFFFFF;
  _DrawPlate(zoom, s, color);
  for (int i = 0; i < 2; ++i) {
    auto& button = m_Buttons[i];
    const float x = kButtonX[i] * s, y = kButtonY[i] * s;
    // At position 0 the matrix alone places the button, so the zoom moves it along with the plate.
    // The real position is put back after drawing, because the hit rectangles are built from it.
    button.SetPosition(0, 0);
    button.DrawTransform(color, MatrixProduct(MatrixProduct(Scaling(s, s), Translation(x, y)), zoom));
    button.SetPosition(int(x), int(y));
  }
}

void CConfirmationWindow::Restore() {
  if (!GetOwner()) return;
  for (auto& button : m_Buttons) button.Recreate();
}
