// The app-level scenes that embed the script-driven game frame: each hands the frame the
// application's devices, starts it and forwards every task operation to it.
#pragma once

#include "game/app/GameTask.h"
#include "sdk/gameframewithscript/GameFrameWithScript.h"

#include <memory>

namespace Velmora {

// The devices a host hands the frame.
struct BeginSceneDevices {
  VostGameSDK4th::Base::AppFrame::IAppBase* appBase;
  VostGameSDK4th::Base::Graphics::Graphics3D::CDirect3DDrawFrame* drawFrame;
  VostGameSDK4th::Base::Input::IKeyboard* keyboard;
  VostGameSDK4th::Base::Input::IMouse* mouse;
  VostGameSDK4th::Base::Input::CVirtualKey* virtualKey;
};

class CBeginSceneBase : public IGameTask {
 public:
  CBeginSceneBase();
  // The frame goes first (it saves its configuration); the application's configuration then
  // reads the files again, so that what changed in the frame stays.
  ~CBeginSceneBase() override;

  // Starts the frame on the owner's devices.
  void Initialize() override;
  void Update() override { m_pFrame->Update(); }
  void Draw() override { m_pFrame->Draw(); }
  void Restore() override { m_pFrame->Restore(); }
  void Suspend() override { m_pFrame->Suspend(); }
  void Resume() override { m_pFrame->Resume(); }
  void Finalize() override { m_pFrame->Finalize(); }

  // The frame on the devices, its system sounds opened and its start script run.
  void StartFrame(const BeginSceneDevices& devices);
  VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript& GetFrame() { return *m_pFrame; }

 protected:
  // The start script, when the scene has its own.
  virtual void _SetStartScript() {}

 private:
  std::unique_ptr<VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript> m_pFrame;
};

// Starts the frame with the fixed script "pg\main.txt", function "scene".
class CBeginScene : public CBeginSceneBase {
 protected:
  void _SetStartScript() override;
};

// Keeps the frame's own start script; the first scene while the script tool is attached.
class CBeginScriptScene : public CBeginSceneBase {};

}  // namespace Velmora
