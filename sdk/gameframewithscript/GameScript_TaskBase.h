// The tasks of the script frame answer most task operations with nothing; each overrides the
// few it needs.
#pragma once

#include "sdk/gamebase/task/Task.h"

namespace VostGameSDK4th::GameFrameWithScript {

class CGameScript_TaskBase : public GameBase::ITask {
 public:
  void Initialize() override {}
  void Update() override {}
  void Draw() override {}
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
};

}  // namespace VostGameSDK4th::GameFrameWithScript
