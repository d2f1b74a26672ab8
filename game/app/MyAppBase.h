// The game program's entry and its application base: one running copy, no 24-bit desktop,
// the log, the window at the saved window type, and the close question.
#pragma once

#include "sdk/base/app/GameAppBase.h"

namespace Velmora {

class ISceneFactory;

class CMyAppBase : public VostGameSDK4th::Base::AppFrame::CGameAppBase {
 public:
  // See CApp for both arguments.
  explicit CMyAppBase(ISceneFactory* sceneFactory = nullptr, int frameLimit = 0)
      : m_pSceneFactory(sceneFactory), m_FrameLimit(frameLimit) {}
  ~CMyAppBase() override;
  void Main() override;
  void GetWindowInfo(VostGameSDK4th::Base::AppFrame::CWindowInfo* info) override;
  bool ConfirmClose() override;

 private:
  ISceneFactory* m_pSceneFactory;
  int m_FrameLimit;
};

// The process entry after the settings were read, running the scenes of `sceneFactory` (the game's
// CSceneFactory, or a test's): returns the exit code, 1 when it refused to start or a script the
// script editor asked for could not be played, else 0.
int GameMain(ISceneFactory* sceneFactory, int frameLimit = 0);

}  // namespace Velmora
