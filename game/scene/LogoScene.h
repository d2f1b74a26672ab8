// The two opening logos before the title: each fades in, holds and fades out; once they have
// been seen to the end, a click or key cuts a hold short.
#pragma once

#include "game/scene/ScenePicture.h"
#include "game/app/GameTask.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/texture/DivideTexture.h"

namespace Velmora {

class CLogoScene : public IGameTask {
 public:
  static constexpr int kStripCells = 5;
  static constexpr int kJumpState = 30, kDoneState = 31;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  int GetState() const { return m_State; }
  int GetCell() const { return m_Cell; }
  // The pictures held: all six until the jump, then only those the fade into the title draws.
  int GetHeldPictureCount();

 private:
  bool _SkipPushed();
  void _Step();
  void _ReleaseUndrawn();

  CScenePicture m_Background, m_Strip, m_SecondLogo[3], m_Band;
  VostGameSDK4th::GameBase::CDivideTexture m_StripCells;
  VostGameSDK4th::Base::Math::CLinearCounter m_Alpha, m_Hold;
  int m_State = 0;
  int m_Cell = 1;
};

}  // namespace Velmora
