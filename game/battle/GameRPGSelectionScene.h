// The battle command choice, a sub-scene of the story: over the talk picture a status panel with
// the two battle values and a fixed number, and a command window that unrolls, takes one click,
// writes the command's index into the live game data, rolls up and runs the route.
#pragma once

#include "game/battle/BattleStatusPanel.h"
#include "game/story/StorySceneHost.h"
#include "game/widget/ButtonManager.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <memory>

// Entries of the command request in `LocalSystemData`.
enum BattleRequest {
  BATTLE_COMMAND_COUNT = 130,
  BATTLE_ANSWER = 131,
  BATTLE_VALUE_1 = 700,
  BATTLE_VALUE_2 = 701,
  BATTLE_LAST_COMMAND_ON = 702,
};

class CGameRPGSelectionScene : public VostGameSDK4th::GameBase::ITask,
                               public VostGameSDK4th::Base::AppFrame::mediator<IStorySceneHost> {
 public:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;

  static constexpr int kMaxCommands = 4;
  static constexpr int kMotionSteps = 10;

  explicit CGameRPGSelectionScene(IStorySceneHost* host = nullptr);
  ~CGameRPGSelectionScene() override;
  CGameRPGSelectionScene(const CGameRPGSelectionScene&) = delete;
  CGameRPGSelectionScene& operator=(const CGameRPGSelectionScene&) = delete;

  void Initialize() override { _Create(); }
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override {}

  int GetPhase() const { return m_Phase; }
  int GetPictureSet() const { return m_PictureSet; }
  int GetButtonCount() const { return m_ButtonCount; }
  int GetHoverIndex() const { return m_HoverIndex; }
  int GetOpenValue() { return m_OpenCounter.GetValue(); }
  VostGameSDK4th::GameBase::CButton& GetButton(int i) { return m_pButtons[i]; }

 private:
  void _Create();
  void _LoadPictures();
  void _CreateButtons();
  void _UpdateCursor();
  void _UpdatePhase();
  void _UpdateChoosing();
  void _DrawWindow(float s);

  CTextureMulti m_PlateTexture, m_CursorTexture, m_SideTexture, m_ButtonTexture;
  CBattleStatusPanel m_Status;
  CButtonManager m_ButtonManager;
  std::unique_ptr<VostGameSDK4th::GameBase::CButton[]> m_pButtons;
  int m_ButtonCount = 0;
  VostGameSDK4th::Base::Math::CQuadraticCounter m_OpenCounter;
  int m_Phase = 0;
  int m_BattleValue1 = 0, m_BattleValue2 = 0;
  int m_PictureSet = 0;
  int m_HoverIndex = 0;
};
