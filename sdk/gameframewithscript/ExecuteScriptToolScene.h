// The preview driver of the script tool: with the tool attached it plays talk scripts one after
// another in the frame's talk scene (the scripts named on the command line, or the one the
// editor asks for) and closes the program after the last.
#pragma once

#include "sdk/gameframewithscript/GameFrameWithScript.h"

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteScriptToolScene : public CPlainExecuteScene {
 public:
  void Initialize() override;
  // Runs while the scene is current: after the talk scene it pushed has returned.
  void Update() override;
  void Draw() override;

 private:
  void _Play(const std::string& script);

  bool m_ArgumentMode = false;
  int m_NextArgument = 0;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
