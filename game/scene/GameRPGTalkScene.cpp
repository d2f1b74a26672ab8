/*
 * Plays a battle script as a story sub-scene. Creation copies the two battle values from the local
 * system data, picks one of three layouts from the first, and dresses the main message window to
 * match. Each update feeds the question and input state to the talk manager, advances it, and
 * subtracts the pending battle changes once the script has finished. Drawing reads the member
 * copies of the values, so they must be kept in step with the game data.
 */
#include "game/scene/GameRPGTalkScene.h"

#include <algorithm>

#include "game/app/App.h"
#include "game/widget/MenuScreen.h"
#include "sdk/gamebase/texture/TextureFilter.h"

namespace Velmora {

using namespace VostGameSDK4th;
using GameLibrary::CTalkManager;
using namespace GameLibrary;
using GameLibrary::CTalkMessageManager;

namespace {

// The question is never opened here; were it, it would act as the talk scene's.
constexpr StoryQuestionRule kBattleTalkQuestionRule{false, 30, true};
// The message text colour of each layout.
constexpr D3DCOLOR kTextColor[3] = {0xFFFFFFFF, 0xFFF4A200, 0xFFF40011};

}  // namespace

void CGameRPGTalkScene::_Create() {
  CApp& app = _App();
  m_pConfirmation = std::make_unique<CConfirmationWindow>(&app);
  const auto& local = app.m_GameData.LocalSystemData;
  m_BattleValue1 = local[L_BATTLE_VALUE1];
  m_BattleValue2 = local[L_BATTLE_VALUE2];
  const int layout = BattlePictureSet(m_BattleValue1);
  // m_Layout starts at -1, so the first creation of a scene counts as a change and sets the text
  // colour.
  const bool changed = layout != m_Layout;
  if (changed && app.m_pTalkManager) app.m_pTalkManager->GetMessageManager().SetRpgTextColor(kTextColor[layout]);
  m_Layout = layout;
  m_Status.Load(layout);
  _ShowBattleWindow(changed);
  CTalkManager* talk = _Talk();
  if (!talk) return;
  if (!m_PlayView) {
    _UncheckQuestionButtons();
  } else {
    talk->UncheckMsgWinButton(kMsgActionExit);
  }
}

// The main window without its button plate and buttons, no wait mark, the layout's picture.
void CGameRPGTalkScene::_ShowBattleWindow(bool layoutChanged) {
  // This is the main manager even in a scene replay, where _Talk() may give another one.
  CTalkManager* main = _App().m_pTalkManager;
  if (!main) return;
  CTalkMessageManager& message = main->GetMessageManager();
  message.plateDrawnByManager = false;
  message.GetWinTask().plateEnabled = false;
  message.GetWinTask().innerButtonsHidden = true;
  message.GetWaitMark().active = false;
  message.ChangeRpgLayout(BattlePicture(m_Layout, 3, 0), layoutChanged);
}

// The pending changes taken off the battle values, never below 0, and spent.
void CGameRPGTalkScene::_ApplyDamage() {
  CApp& app = _App();
  auto& local = app.m_GameData.LocalSystemData;
  auto& config = app.m_ConfigData.ConfigData;
  // With a value of 20 and a change of 35, max(0, -15) stores 0. The layout is not picked again
  // here, so the window keeps its look even if the value crosses a threshold.
  m_BattleValue1 = local[L_BATTLE_VALUE1] = std::max(0, local[L_BATTLE_VALUE1] - config[CONFIG_BATTLE_CHANGE1]);
  m_BattleValue2 = local[L_BATTLE_VALUE2] = std::max(0, local[L_BATTLE_VALUE2] - config[CONFIG_BATTLE_CHANGE2]);
  config[CONFIG_BATTLE_CHANGE1] = config[CONFIG_BATTLE_CHANGE2] = 0;
  m_DamageApplied = true;
}

void CGameRPGTalkScene::_StopVoicesOnLeave() {
  _Talk()->StopVoice();
  _Talk()->StopMultiVoice();
}

void CGameRPGTalkScene::Update() {
  CTalkManager* talk = _Talk();
  if (!talk || !m_pConfirmation) return;
  if (m_PlayView) {
    for (int action : {kMsgActionSave, kMsgActionLoad, kMsgActionBackSelection, kMsgActionConfig, kMsgActionTitle})
      talk->DisableMsgWinButton(action);
  }
  const bool busy = GetOwner()->IsBusy();
  if (busy || !_IsConfirmationClosed()) talk->inputLock = true;
  _UpdateQuestion(busy);
  _AnswerQuestion(kBattleTalkQuestionRule);
  const bool answeredYes = _IsAnsweredYes();
  // Reading only: neither keys nor the wheel open the backlog.
  _FeedTalkInput(busy, false);
  talk->Update();
  // Tested after the talk update, so a script that ends in this frame is charged before
  // _EndOfScript runs. The flag stops a second charge while the script stays finished.
  if (talk->IsFinished() && !m_DamageApplied) _ApplyDamage();
  _EndOfScript(answeredYes);
}

void CGameRPGTalkScene::Draw() {
  CApp& app = _App();
  CTalkManager* talk = _Talk();
  app.m_DrawFrame.Clear(0xFF000000);
  if (!talk) return;
  if (!m_PlayView) {
    talk->GetCgManager().Draw();
    // A hidden window takes the selections and messages with it, but the CG and the square are
    // still drawn.
    if (talk->windowVisible) {
      talk->GetSelectionManager().Draw();
      talk->GetMessageManager().Draw();
    }
    auto& window = talk->GetMessageManager().GetWinTask();
    const bool glasses = (app.m_ConfigData.GlobalData[GameLibrary::GLOBAL_CONTENT_FLAGS] & CONTENT_GLASSES) != 0;
    if (glasses && _Config(CONFIG_GLASSES_FRAME) == 1) window.DrawGlassesFrame();
    window.DrawSquare();
  } else {
    talk->Draw();
  }
  // Linear filtering covers the status panel only; point filtering is set again before the
  // confirmation, which is drawn last and so lies on top.
  GameBase::SetCurrentTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  if (_Config(CONFIG_BATTLE_PANEL) == 1) m_Status.Draw(m_BattleValue1, m_BattleValue2, GetMenuScale());
  GameBase::SetCurrentTextureFilter(D3DTEXF_POINT, D3DTEXF_POINT);
  if (m_pConfirmation) m_pConfirmation->Draw();
}

}  // namespace Velmora
