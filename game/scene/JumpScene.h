// Scenes that only close one part of the game and open another: they stop sounds and talk
// state when they start, show black, and request their target once the scene control is idle.
#pragma once

#include "game/app/GameTask.h"

#include <vector>

namespace Velmora {

// What a jump scene does: the sound groups its talk clean-up stops (in order), whether it
// clears the scene stack and resets both talk managers, and its target.
struct JumpScenePlan {
  int kind;
  bool clearStack;          // clear the scene stack; reset the talk managers before the jump
  bool replayManagerToo;    // the clean-up covers the scene-replay talk manager too
  std::vector<int> soundGroups;
  int target;               // -1: end the game
  int transitionFrames;
};

// The jump scene of a kind 20-27, or null.
const JumpScenePlan* FindJumpScenePlan(int kind);

class CJumpScene : public IGameTask {
 public:
  explicit CJumpScene(const JumpScenePlan& plan) : m_Plan(plan) {}
  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }
  const JumpScenePlan& GetPlan() const { return m_Plan; }

 private:
  const JumpScenePlan& m_Plan;
};

}  // namespace Velmora
