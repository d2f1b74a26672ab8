// The story's question: over the talk picture a plate with up to four options zooms and fades
// in, takes one click, keeps the last-choice snapshot, writes the option's index into the live
// game data, zooms out and runs the route. The message window's buttons and the yes/no question
// work meanwhile much as in the talk scene.
#pragma once

#include <string>

#include "game/core/ChangeWindow.h"
#include "game/scene/StorySubScene.h"
#include "game/widget/ButtonManager.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace Velmora {

class CGameSelectionScene2 : public CStorySubScene, public IChangeWindow {
 public:
  static constexpr int kMaxOptions = 4;
  static constexpr int kMotionSteps = 15;
  enum Phase : int { PHASE_START, PHASE_OPENING, PHASE_CHOOSING, PHASE_CLOSING, PHASE_ROUTE, PHASE_DONE };

  // The option buttons' frame picture and its grid.
  CGameSelectionScene2(const std::string& buttonImage, int buttonCols, int buttonRows, bool playView);
  ~CGameSelectionScene2() override;
  CGameSelectionScene2(const CGameSelectionScene2&) = delete;
  CGameSelectionScene2& operator=(const CGameSelectionScene2&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void DrawCapture() override;

  void OnPreChangeWindow() override;
  void OnPostChangeWindow() override;
  void OnReloadWindow() override {}

  int GetPhase() const { return m_Phase; }
  int GetOptionCount() const { return m_OptionCount; }
  VostGameSDK4th::GameBase::CButton3& GetOption(int i) { return m_OptionButtons[i]; }
  // The plate's and the options' zoom (thousandths) and alpha.
  int GetZoom() { return m_ZoomCounter.GetValue(); }
  int GetAlpha() { return m_AlphaCounter.GetValue(); }

 private:
  void _Build();
  void _LoadPictures();
  void _CreateOptions();
  void _PlaceOptions();
  float _SizeFactor();
  void _UpdatePhase();
  void _UpdateChoosing();
  void _FitHitRects();
  void _RightClickAction(bool consumed);
  void _UpdateBackSelection();
  // False when the frame ends at the button.
  bool _ButtonActions();
  void _DrawChoice(int screenWidth, int screenHeight, float plateX, float plateY);
  bool _IsChoiceShown();

  std::string m_ButtonImageName;
  int m_ButtonCols, m_ButtonRows;
  VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti m_PlateTexture, m_PlateInnerTexture, m_ButtonTexture,
      m_LabelTexture;
  CButtonManager m_ButtonManager;
  VostGameSDK4th::GameBase::CButton3 m_OptionButtons[kMaxOptions];
  int m_OptionCount = 0;
  VostGameSDK4th::Base::Math::CQuadraticCounter m_ZoomCounter;
  VostGameSDK4th::Base::Math::CLinearCounter m_AlphaCounter;
  int m_Phase = PHASE_START;
};

}  // namespace Velmora
