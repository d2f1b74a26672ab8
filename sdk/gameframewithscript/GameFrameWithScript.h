// A self-contained game frame that runs inside one scene of a game: its own scene stack of
// execute scenes (made by kind through its inner factory), its own configuration, game data,
// texture pool, save thumbnail, system sounds and talk managers. Script scenes move between its
// scenes by name; every move is recorded in the game data's scene stack, so that a save holds
// the whole stack and a load builds it again.
#pragma once

#include "sdk/base/app/AppInterface.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/file/Archive.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gamebase/task/SceneTaskControl.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gameframewithscript/Squirrel.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "sdk/sound/SoundEx.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameLibrary {
class CScriptToolHelper;
}

namespace VostGameSDK4th::GameFrameWithScript {

enum ExecuteSceneKind : int32_t {
  ExecuteScene_Normal = 0,
  ExecuteScene_Talk = 1,
  ExecuteScene_Talk_PlayView = 2,
  ExecuteScene_Config = 3,
  ExecuteScene_CgView = 4,
  ExecuteScene_PlayView = 5,
  ExecuteScene_SoundView = 6,
  ExecuteScene_Save = 7,
  ExecuteScene_Load = 8,
  ExecuteScene_CgView_Inner = 9,
  ExecuteScene_ScriptTool = 10,
  ExecuteScene_Clear_JumpInitScene = 11,
  ExecuteScene_Clear_JumpTitleScene = 12,
};

struct EXECUTE_SCENE_NAME {
  int32_t kind;
  char name[60];
};
inline constexpr int kExecuteSceneCount = 13;
extern const std::array<EXECUTE_SCENE_NAME, kExecuteSceneCount> kExecuteSceneNameTable;

// The kind of the scene name (exact match), or -1.
int32_t FindExecuteSceneKind(const std::string& name);
// The transition of the name (exact match, first wins); Trans_None for any other name.
int32_t FindTransitionKind(const std::string& name);
// The menu scenes: entering one from another scene takes the save thumbnail first.
inline bool IsMenuSceneKind(int32_t kind) { return kind >= ExecuteScene_Config && kind <= ExecuteScene_CgView_Inner; }

class CGameFrameWithScript;

// Every scene of the frame: a task that knows its frame.
class IExecuteScene : public GameBase::ITask,
                      public Base::AppFrame::mediator<CGameFrameWithScript>,
                      public Base::File::ISerialize {
 public:
  IExecuteScene() : mediator<CGameFrameWithScript>(nullptr) {}
  void Serialize(Base::File::IArchive*) override {}
};

// A scene with nothing to do on a device reset, a suspension, a resumption or its end.
class CPlainExecuteScene : public IExecuteScene {
 public:
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
};

// Makes the frame's scenes by kind; negative kinds belong to a user factory (none is set).
class CGameFrameWithScript_InnerTaskFactory : public GameBase::ITaskFactory,
                                              public Base::AppFrame::mediator<CGameFrameWithScript> {
 public:
  explicit CGameFrameWithScript_InnerTaskFactory(CGameFrameWithScript* frame)
      : mediator<CGameFrameWithScript>(frame) {}
  ~CGameFrameWithScript_InnerTaskFactory() override;
  GameBase::ITask* Create(int32_t kind) override;
  void Release(GameBase::ITask* task) override;
  size_t GetTaskCount() const { return m_Tasks.size(); }

 private:
  IExecuteScene* _NewScene(int32_t kind);

  std::vector<GameBase::ITask*> m_Tasks;
};

class CGameFrameWithScript : public GameBase::ITask {
 public:
  static constexpr int kPhaseWindowCount = 200;
  static constexpr int kSystemSoundCount = 3;

  CGameFrameWithScript();
  ~CGameFrameWithScript() override;
  CGameFrameWithScript(const CGameFrameWithScript&) = delete;
  CGameFrameWithScript& operator=(const CGameFrameWithScript&) = delete;

  // --- set-up by the host ---
  void SetAppBase(Base::AppFrame::IAppBase* appBase);
  void SetDrawFrame(Base::Graphics::Graphics3D::CDirect3DDrawFrame* drawFrame) { m_pDrawFrame = drawFrame; }
  void SetKeyboard(Base::Input::IKeyboard* keyboard) { m_pKeyboard = keyboard; }
  // Once both are set the two talk managers are made.
  void SetMouse(Base::Input::IMouse* mouse);
  void SetVirtualKey(Base::Input::CVirtualKey* virtualKey);
  bool OpenSystemSound(int channel, const std::string& file);
  void SetStartScript(const std::string& file, const std::string& function);
  // The bridge to the script editor: the process-wide one unless the host gives another.
  void SetScriptTool(GameLibrary::CScriptToolHelper* tool) { m_pScriptTool = tool; }
  GameLibrary::CScriptToolHelper* GetScriptTool();
  void Start();

  void Initialize() override {}
  void Update() override;
  void Draw() override { m_pSceneControl->Draw(); }
  void Restore() override { m_pSceneControl->Restore(); }
  void Suspend() override { m_pSceneControl->Suspend(); }
  void Resume() override { m_pSceneControl->Resume(); }
  void Finalize() override {}
  void DrawCapture() override { m_pSceneControl->DrawCapture(); }

  // --- scene-stack operations of the execute scenes; they take effect at the next update ---
  void _JumpScriptScene(const std::string& file, const std::string& function, int32_t trans, int32_t frames) {
    _EnterScriptScene(&GameBase::CSceneTaskControl::JumpScene, file, function, trans, frames);
  }
  void _JumpScene(int32_t kind, int32_t trans, int32_t frames) {
    _EnterScene(&GameBase::CSceneTaskControl::JumpScene, kind, trans, frames);
  }
  void _JumpUserScene(int32_t userKind, int32_t trans, int32_t frames) { _JumpScene(-userKind, trans, frames); }
  void _CallScriptScene(const std::string& file, const std::string& function, int32_t trans, int32_t frames) {
    _EnterScriptScene(&GameBase::CSceneTaskControl::CallScene, file, function, trans, frames);
  }
  void _CallScene(int32_t kind, int32_t trans, int32_t frames) {
    _EnterScene(&GameBase::CSceneTaskControl::CallScene, kind, trans, frames);
  }
  void _CallUserScene(int32_t userKind, int32_t trans, int32_t frames) { _CallScene(-userKind, trans, frames); }
  void _CallTalkScene(const std::string& file, bool playView, int32_t trans, int32_t frames) {
    _EnterTalkScene(&GameBase::CSceneTaskControl::CallScene, file, playView, trans, frames);
  }
  // The fast forms keep the caller alive, suspended, until the return.
  void _CallFastScriptScene(const std::string& file, const std::string& function, int32_t trans, int32_t frames) {
    _EnterScriptScene(&GameBase::CSceneTaskControl::PushScene, file, function, trans, frames);
  }
  void _CallFastScene(int32_t kind, int32_t trans, int32_t frames) {
    _EnterScene(&GameBase::CSceneTaskControl::PushScene, kind, trans, frames);
  }
  void _CallFastUserScene(int32_t userKind, int32_t trans, int32_t frames) { _CallFastScene(-userKind, trans, frames); }
  void _CallFastTalkScene(const std::string& file, bool playView, int32_t trans, int32_t frames) {
    _EnterTalkScene(&GameBase::CSceneTaskControl::PushScene, file, playView, trans, frames);
  }
  void _ReturnScene(int32_t trans, int32_t frames);
  void ClearAndJumpTitle();
  void ResetTalkManagers();

  bool SaveGame(const std::string& path);
  // A failed load changes nothing.
  bool LoadGame(const std::string& path);
  // The thumbnail: the scene stack's capture picture scaled to the configured size.
  bool CreateSaveSmallImage();
  void ApplyConfig();
  void PlaySystemSound0() { _PlaySystemSound(0); }
  void PlaySystemSound1() { _PlaySystemSound(1); }
  void PlaySystemSound2() { _PlaySystemSound(2); }
  void _ApplyPhaseWindow();

  std::string GetEntryPointScriptFilename() const { return m_EntryPointScriptFile; }
  std::string GetEntryPointFunctionName() const { return m_EntryPointFunction; }
  std::string GetTitleSceneScriptFilename() const { return m_TitleSceneScriptFile; }
  std::string GetTitleSceneFunctionName() const { return m_TitleSceneFunction; }
  std::string GetCurrentScriptFilename() const { return m_CurrentScriptFile; }
  std::string GetCurrentFunctionName() const { return m_CurrentFunction; }
  std::string GetStartScriptFilename() const { return m_StartScriptFile; }
  std::string GetStartFunctionName() const { return m_StartFunction; }

  // The frame's script functions, after the script object's on every Open of a scene's VM.
  void RegisterFunctions(GameBase::CSquirrel& squirrel);

  // --- what the scenes reach through their frame ---
  GameLibrary::CConfigData& GetConfigData() { return m_ConfigData; }
  GameLibrary::CGameData& GetGameData() { return m_GameData; }
  GameBase::CTexturePool& GetTexturePool() { return m_TexturePool; }
  Base::Graphics::Graphics2D::CDIB& GetSaveSmallImage() { return m_SaveSmallImage; }
  SIZE GetSaveSmallImageSize() const { return SIZE{m_SaveSmallImageWidth, m_SaveSmallImageHeight}; }
  POINT GetPhaseWindowPos() const { return POINT{m_PhaseWinX, m_PhaseWinY}; }
  const std::string& GetPhaseWindowFile(int index) const { return m_PhaseWinFiles[size_t(index)]; }
  Base::Input::IKeyboard* GetKeyboard() { return m_pKeyboard; }
  Base::Input::IMouse* GetMouse() { return m_pMouse; }
  Base::Input::CVirtualKey* GetVirtualKey() { return m_pVirtualKey; }
  Base::AppFrame::IAppBase* GetAppBase() { return m_pAppBase; }
  Base::Graphics::Graphics3D::CDirect3DDrawFrame* GetDrawFrame() { return m_pDrawFrame; }
  GameLibrary::CTalkManager* GetTalkManager() { return m_pTalkManager.get(); }
  GameLibrary::CTalkManager* GetPlayViewTalkManager() { return m_pPlayViewTalkManager.get(); }
  GameBase::CSceneTaskControl& GetSceneControl() { return *m_pSceneControl; }
  CGameFrameWithScript_InnerTaskFactory& GetInnerTaskFactory() { return *m_pInnerTaskFactory; }
  Base::Sound::CSoundEx& GetSystemSound(int channel) { return m_SystemSound[channel]; }

 private:
  // The function the scene scripts start at: the init file's and those the scripts move to by name.
  static constexpr char kSceneFunction[] = "scene";

  // The script functions (registered in this order).
  int JumpScene(GameBase::CSquirrel* squirrel);
  int JumpUserScene(GameBase::CSquirrel* squirrel);
  int CallScene(GameBase::CSquirrel* squirrel);
  int CallUserScene(GameBase::CSquirrel* squirrel);
  int CallTalkScene(GameBase::CSquirrel* squirrel);
  int CallFastScene(GameBase::CSquirrel* squirrel);
  int CallFastUserScene(GameBase::CSquirrel* squirrel);
  int CallFastTalkScene(GameBase::CSquirrel* squirrel);
  int ReturnScene(GameBase::CSquirrel* squirrel);
  int IsTransition(GameBase::CSquirrel* squirrel);
  template <class Holder, class Value, std::vector<Value> Holder::*Array>
  int _SetData(GameBase::CSquirrel* squirrel);
  template <class Holder, class Value, std::vector<Value> Holder::*Array>
  int _GetData(GameBase::CSquirrel* squirrel);
  // The scene form (by name) or the script form (any other text) of an operation.
  using KindOperation = void (CGameFrameWithScript::*)(int32_t, int32_t, int32_t);
  using ScriptOperation = void (CGameFrameWithScript::*)(const std::string&, const std::string&, int32_t, int32_t);
  int _SceneFunction(GameBase::CSquirrel* squirrel, KindOperation byKind, ScriptOperation byScript);
  int _UserSceneFunction(GameBase::CSquirrel* squirrel, KindOperation operation);
  int _TalkSceneFunction(GameBase::CSquirrel* squirrel, bool fast);
  template <class Holder>
  Holder& _DataHolder();

  using SceneCommand = void (GameBase::CSceneTaskControl::*)(int32_t);
  void _Enter(SceneCommand command, const GameLibrary::SceneStackEntry& record, int32_t trans, int32_t frames);
  void _EnterScriptScene(SceneCommand command, const std::string& file, const std::string& function, int32_t trans,
                         int32_t frames);
  void _EnterScene(SceneCommand command, int32_t kind, int32_t trans, int32_t frames);
  void _EnterTalkScene(SceneCommand command, const std::string& file, bool playView, int32_t trans, int32_t frames);
  void _ReadInitFile();
  // The thumbnail rule before a scene of the kind is entered.
  void _CaptureBeforeMenu(int32_t kind);
  void _SetCurrentScript(const std::string& file, const std::string& function);
  void _CreateTalkManagers();
  void _PlaySystemSound(int channel);
  Base::AppFrame::IWindow* _Window();
  bool _RenderSmallImage(Base::Graphics::Graphics3D::CD3DDevice* device);

  std::string m_StartScriptFile;
  std::string m_StartFunction;
  std::unique_ptr<CGameFrameWithScript_InnerTaskFactory> m_pInnerTaskFactory;
  GameBase::ITaskFactory* m_pUserTaskFactory = nullptr;
  std::string m_CurrentScriptFile;
  std::string m_CurrentFunction;
  std::string m_EntryPointScriptFile;
  std::string m_EntryPointFunction;
  std::string m_TitleSceneScriptFile;
  std::string m_TitleSceneFunction;
  int m_SaveSmallImageWidth = 0;
  int m_SaveSmallImageHeight = 0;
  int m_PhaseWinX = 0;
  int m_PhaseWinY = 0;
  std::vector<std::string> m_PhaseWinFiles = std::vector<std::string>(kPhaseWindowCount);
  std::unique_ptr<GameBase::CSceneTaskControl> m_pSceneControl;
  std::unique_ptr<Base::Graphics::Graphics3D::CTrans3DFactory> m_pTransFactory;
  GameLibrary::CConfigData m_ConfigData;
  GameLibrary::CGameData m_GameData;
  Base::AppFrame::IAppBase* m_pAppBase = nullptr;
  GameLibrary::CScriptToolHelper* m_pScriptTool = nullptr;
  Base::Graphics::Graphics3D::CDirect3DDrawFrame* m_pDrawFrame = nullptr;
  Base::Input::IKeyboard* m_pKeyboard = nullptr;
  Base::Input::IMouse* m_pMouse = nullptr;
  Base::Input::CVirtualKey* m_pVirtualKey = nullptr;
  GameBase::CTexturePool m_TexturePool;
  Base::Graphics::Graphics2D::CDIB m_SaveSmallImage;
  Base::Sound::CSoundEx m_SystemSound[kSystemSoundCount];
  std::unique_ptr<GameLibrary::CTalkManager> m_pTalkManager;
  std::unique_ptr<GameLibrary::CTalkManager> m_pPlayViewTalkManager;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
