// The modal yes/no question: the screen dims, a plate with the question picture and two buttons
// zooms in, the click is recorded as the answer, and the plate zooms out when the owner closes
// it. With confirmations switched off every question is answered yes at once, unseen.
#pragma once

#include "game/widget/MenuApp.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <cstdint>

enum CONFIRMATION_STATE : int32_t {
  CONFIRMATION_CLOSED = 0,
  CONFIRMATION_OPENING = 1,
  CONFIRMATION_OPEN = 2,
  CONFIRMATION_CLOSING = 3,
};

class CConfirmationWindow : public VostGameSDK4th::GameBase::ITask, public CMenuAppLink {
 public:
  static constexpr int kMotionSteps = 15;
  // How dark the open question makes the screen under it (black of this alpha).
  static constexpr int kDimAlpha = 160;
  // The message shown whole from its own picture.
  static constexpr int kWholePictureMessage = 6;

  explicit CConfirmationWindow(IMenuApp* app) : CMenuAppLink(app) {}
  ~CConfirmationWindow() override;
  CConfirmationWindow(const CConfirmationWindow&) = delete;
  CConfirmationWindow& operator=(const CConfirmationWindow&) = delete;

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  // Ignored while opening or open.
  void Open(int message);
  // Ignored while closing or closed.
  void Close();
  bool IsMoving() { return m_State == CONFIRMATION_OPENING || m_State == CONFIRMATION_CLOSING; }
  void UpdateCursor(bool click, int x, int y);
  // Both buttons draw the pulsing trail.
  void _SetButtonsFlag();

  // Read by the owner.
  int32_t m_Message = 0;
  int32_t m_State = CONFIRMATION_CLOSED;
  int32_t m_Answer = -1;  // 0 yes, 1 no

 private:
  bool _IsConfirmationOn();
  void _LoadPictures(int message);
  void _CreateButtons();
  void _ReleasePictures();
  void _UpdateHitRects();
  void _DrawOpen(float s);
  void _DrawMoving(float s);
  // Plate and message picture under the placement matrix after the scaling.
  void _DrawPlate(const D3DMATRIX& after, float s, D3DCOLOR color);

  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  CTextureMulti m_Plate;
  CTextureMulti m_MessagePicture;
  CTextureMulti m_Label;
  VostGameSDK4th::GameBase::CButton3 m_Buttons[2];
  VostGameSDK4th::Base::Math::CQuadraticCounter m_Zoom;  // per mille of full size
  VostGameSDK4th::Base::Math::CLinearCounter m_Fade;     // alpha
  int32_t m_MessageCell = 0;
  CTextureMulti m_ButtonFrame;
};
