// The scene in which the story plays: its own scene control runs one sub-scene at a time
// (talk, choice, battle talk, battle command choice), the story route picks the next, and the
// story state is saved, restored and pictured from here.
#pragma once

#include <string>

#include "game/app/StoryScene.h"
#include "game/app/GameTask.h"
#include "game/scene/StoryRoute.h"
#include "game/story/StorySceneHost.h"
#include "game/widget/MenuApp.h"
#include "platform/win32/Owner.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace Velmora {

class CGameMainScene;

// The base of the story's own sub-scenes (talk, battle talk); the others reach the story scene
// through its story sub-scene host side.
class IGameMainTask : public VostGameSDK4th::GameBase::ITask,
                      public VostGameSDK4th::Base::AppFrame::mediator<CGameMainScene> {
 public:
  IGameMainTask() : mediator<CGameMainScene>(nullptr) {}
};

class CGameMainSceneFactory : public VostGameSDK4th::GameBase::ITaskFactory,
                              public VostGameSDK4th::Base::AppFrame::mediator<CGameMainScene> {
 public:
  explicit CGameMainSceneFactory(CGameMainScene* owner) : mediator<CGameMainScene>(owner) {}
  // Null for kinds without a sub-scene.
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override;
  void Release(gsl::owner<VostGameSDK4th::GameBase::ITask*> task) override { delete task; }
};

class CGameMainScene : public IGameTask, public IStoryRouteHost, public IStoryScene, public IStorySceneHost {
 public:
  CGameMainScene(bool restore, bool restoreSelection, bool skipTitle, bool playView, bool trial);
  ~CGameMainScene() override;
  CGameMainScene(const CGameMainScene&) = delete;
  CGameMainScene& operator=(const CGameMainScene&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override { m_pSubSceneControl->Restore(); }
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

  // The sub-scene of the kind replaces the running one at the control's next update.
  void ChangeSubScene(int kind) override;
  void StartTalkScene(const std::string& script) override;
  void StartRPGTalkScene(const std::string& script, int change1, int change2, int panel) override;
  void JumpToTitle() override;
  bool IsSkipTitle() const override { return m_IsSkipTitle; }
  bool IsPlayView() const { return m_IsPlayView; }
  // A scene change of the story or of the application is under way.
  bool IsBusy() override;

  // The story scene as its other sub-scenes (staff roll, battle command choice) see it.
  void ExecuteStory() override { _ExecuteStory(); }
  VostGameSDK4th::GameLibrary::CTalkManager* GetTalkManager() override { return GetTalkManager(m_IsPlayView); }
  VostGameSDK4th::GameLibrary::CGameData& GetGameData() override;
  IMenuApp& GetApp() override;
  VostGameSDK4th::Base::Input::IKeyboard& GetKeyboard() override;

  void _ExecuteStory() { _Route().ExecuteStory(); }
  void _SetStory(int position) { _Route().SetStory(position); }
  // Pending route counter increments added to their totals.
  void _UpdateRouteCounters();

  // The main talk manager's state into the live game data.
  void StoreTalkData() override;
  // The last-choice snapshot.
  void StoreSceneStartData();
  // The live game data was just loaded (or read back after a window change): the talk state and
  // the saved sub-scene come back. Acts on the story scene registered in the application.
  void _RestoreAfterLoad() override;
  void _RestoreSelection();
  // A scene replay ends: the story state from before it comes back and the replay pops.
  void _LoadPlayViewData() override;
  // The current picture as a 154 x 86 24-bit BMP; nothing written at an unknown aspect class
  // or without a texture to capture into. True when the file was written.
  bool SaveSmallImage(const std::string& path) override;

  VostGameSDK4th::GameBase::CSceneTaskControl& GetSubSceneControl() { return *m_pSubSceneControl; }
  // The talk manager of the form: main, or the scene replay's (may be null).
  VostGameSDK4th::GameLibrary::CTalkManager* GetTalkManager(bool playView);

 private:
  CStoryRoute _Route();
  void _NewGame(int position, int skipTitleMark);
  void _ResetTalkManager(VostGameSDK4th::GameLibrary::CTalkManager* manager);
  void _CopyContentValues();
  void _MarkRestored(const VostGameSDK4th::GameLibrary::CGameData& data);
  void _RestoreTalkState(const VostGameSDK4th::GameLibrary::CGameData& data);
  void _SwapBackgroundVariant();
  void _EnterSubScene(int kind);
  void _StartSubScene(int mainKind, int playViewKind, const std::string& script);

  bool m_IsPlayView;
  bool m_IsRestore;
  bool m_IsRestoreSelection;
  bool m_IsSkipTitle;
  bool m_IsTrial;
  gsl::owner<VostGameSDK4th::GameBase::CSceneTaskControl*> m_pSubSceneControl;
  gsl::owner<CGameMainSceneFactory*> m_pSubSceneFactory;
  VostGameSDK4th::Base::Graphics::Graphics3D::CTrans3DFactory m_Trans3DFactory;
};

// The save folder of the user data folder with a file name.
std::string SaveFolderFile(const char* name);

}  // namespace Velmora
