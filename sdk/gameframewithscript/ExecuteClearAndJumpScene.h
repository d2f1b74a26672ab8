// The frame's reset scenes: the talk managers fall silent on entry, the screen stays black for
// 70 frames, then the talk state, the scene stack and the game data are cleared and the entry
// script (kind 11) or the title script (kind 12) starts afresh.
#pragma once

#include "sdk/gameframewithscript/GameFrameWithScript.h"

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteClearAndJumpSceneBase : public CPlainExecuteScene {
 public:
  static constexpr int kWaitFrames = 70;

  void Initialize() override { GetOwner()->ResetTalkManagers(); }
  void Update() override;
  void Draw() override;

 protected:
  // The script that starts afresh: its file and function.
  virtual std::string _TargetScript() = 0;
  virtual std::string _TargetFunction() = 0;

 private:
  int m_Frames = 0;
};

class CExecuteClearAndJumpInitScene : public CExecuteClearAndJumpSceneBase {
 protected:
  std::string _TargetScript() override { return GetOwner()->GetEntryPointScriptFilename(); }
  std::string _TargetFunction() override { return GetOwner()->GetEntryPointFunctionName(); }
};

class CExecuteClearAndJumpTitleScene : public CExecuteClearAndJumpSceneBase {
 protected:
  std::string _TargetScript() override { return GetOwner()->GetTitleSceneScriptFilename(); }
  std::string _TargetFunction() override { return GetOwner()->GetTitleSceneFunctionName(); }
};

}  // namespace VostGameSDK4th::GameFrameWithScript
