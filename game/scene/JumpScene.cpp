/*
 * Carries out one row of a fixed table per scene. Initialize does the clean-up that can start at
 * once, and Update waits for the scene control before it resets the talk managers and asks for the
 * target or closes the game. The row is shared and read-only, so the scene keeps no progress of
 * its own.
 */
#include "game/scene/JumpScene.h"

#include "game/app/App.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace Velmora {

namespace {

constexpr int kMusicFadeMs = 1000;
constexpr int kExit = -1;

// Scenes hold a reference to their row, so the table needs static storage.
const JumpScenePlan kJumpScenes[] = {
    {SCENE_JUMP_TO_EXIT, false, false, {}, kExit, 0},
    {SCENE_JUMP_TO_TITLE, true, true, {0, 1, 2, 4}, SCENE_TITLE_MENU, 60},
    {SCENE_JUMP_TO_GAME_MAIN, false, false, {}, SCENE_GAME_MAIN, 30},
    {SCENE_JUMP_TO_GAME_MAIN_PLAY_VIEW, false, false, {0, 1, 2}, SCENE_GAME_MAIN_PLAY_VIEW, 30},
    {SCENE_JUMP_TO_GAME_MAIN_SKIP_TITLE, false, false, {}, SCENE_GAME_MAIN_SKIP_TITLE, 30},
    {SCENE_JUMP_TO_GAME_MAIN_RESTORE, true, true, {0, 1, 2}, SCENE_GAME_MAIN_RESTORE, 30},
    {SCENE_JUMP_TO_GAME_MAIN_RESTORE_SELECTION, true, true, {0, 1, 4, 2}, SCENE_GAME_MAIN_RESTORE_SELECTION, 30},
    {SCENE_JUMP_TO_GAME_MAIN_TRIAL, false, false, {}, SCENE_GAME_MAIN_TRIAL, 30},
};

// Stops the listed sound groups, the multi-voice sequence, the line's voice (kept from starting
// again) and the backlog's voice replay.
void CleanUpTalk(VostGameSDK4th::GameLibrary::CTalkManager* manager, const std::vector<int>& groups) {
  // Either manager may be missing; the clean-up is then skipped.
  if (!manager) return;
  for (int group : groups) manager->GetSoundManager().StopAll(group, kMusicFadeMs);
  manager->StopMultiVoice();
  manager->StopMessageVoices();
  manager->GetMessageManager().voiceStarted = true;
}

}  // namespace

const JumpScenePlan* FindJumpScenePlan(int kind) {
  for (const JumpScenePlan& plan : kJumpScenes)
    if (plan.kind == kind) return &plan;
  return nullptr;
}

void CJumpScene::Initialize() {
  CApp* app = GetOwner();
  if (m_Plan.clearStack) app->GetSceneControl()->ClearSceneStack();
  // An empty group list skips the main manager's clean-up altogether, its voices included; the
  // background music fades out regardless.
  if (!m_Plan.soundGroups.empty()) CleanUpTalk(app->m_pTalkManager, m_Plan.soundGroups);
  if (m_Plan.replayManagerToo) CleanUpTalk(app->m_pPlayViewTalkManager, m_Plan.soundGroups);
  app->m_BgmSound.StopFadeOut(kMusicFadeMs);
}

void CJumpScene::Update() {
  CApp* app = GetOwner();
  // Resetting waits for an idle scene control, so a running transition does not lose the talk
  // state under it.
  if (app->IsSceneBusy()) return;
  if (m_Plan.clearStack) {
    if (app->m_pTalkManager) app->m_pTalkManager->Reset();
    if (app->m_pPlayViewTalkManager) app->m_pPlayViewTalkManager->Reset();
  }
  if (m_Plan.target == kExit) {
    app->ForceClose();
    return;
  }
  app->JumpScene(m_Plan.target, VostGameSDK4th::Base::Graphics::Graphics3D::Trans_Fade, m_Plan.transitionFrames);
}

void CJumpScene::Draw() { GetOwner()->GetDrawFrame().Clear(0xFF000000); }

}  // namespace Velmora
