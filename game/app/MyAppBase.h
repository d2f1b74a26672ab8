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
  // Whether the session was saved as the game ended (true until it has run).
  bool SessionSaved() const { return m_SessionSaved; }

 private:
  ISceneFactory* m_pSceneFactory;
  int m_FrameLimit;
  bool m_SessionSaved = true;
};

// How the game ends: played and saved; a start it refused (a second copy, an update cut short,
// no runtime folder, a 24-bit desktop) or, started by the script editor, a script it could not
// play; a session it could not save at the end (the player was told), so that a script or a
// launcher can tell. (2 is a command line it does not take.)
enum GameExitStatus : int { kGameEnded = 0, kGameRefused = 1, kGameNotSaved = 3 };

// The process entry after the settings were read, running the scenes of `sceneFactory` (the game's
// CSceneFactory, or a test's): returns the exit status.
int GameMain(ISceneFactory* sceneFactory, int frameLimit = 0);

}  // namespace Velmora
