/*
 * Counts updates behind a black screen and, on the 70th, clears the running state before jumping
 * to the script that the derived class names.
 */
#include "sdk/gameframewithscript/ExecuteClearAndJumpScene.h"

namespace VostGameSDK4th::GameFrameWithScript {

namespace {
constexpr int kFadeInFrames = 20;
}  // namespace

void CExecuteClearAndJumpSceneBase::Update() {
  // Tests for equality, so the reset and the jump run once even if more updates follow.
  if (++m_Frames != kWaitFrames) return;
  CGameFrameWithScript* frame = GetOwner();
  for (GameLibrary::CTalkManager* manager : {frame->GetTalkManager(), frame->GetPlayViewTalkManager()})
    if (manager) manager->Reset();
  frame->GetGameData().m_SceneStack.clear();
  frame->GetSceneControl().ClearSceneStack();
  frame->GetGameData().Clear();
  frame->_JumpScriptScene(_TargetScript(), _TargetFunction(), Base::Graphics::Graphics3D::Trans_Fade, kFadeInFrames);
}

void CExecuteClearAndJumpSceneBase::Draw() {
  if (Base::Graphics::Graphics3D::CDirect3DDrawFrame* drawFrame = GetOwner()->GetDrawFrame())
    drawFrame->Clear(0xFF000000);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
