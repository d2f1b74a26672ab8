/*
 * Hosts the script-driven game frame as a scene. The constructor makes the frame, Initialize
 * gathers the owner's devices, and StartFrame wires them in and starts the frame. Derived scenes
 * choose their script through the _SetStartScript hook.
 */
#include "game/scene/BeginScene.h"

#include "game/app/App.h"

namespace Velmora {

namespace {
// The frame's channels in order; the application opens the same files as 001, 002, 004.
constexpr const char* kFrameSystemSounds[] = {"sys\\004.ogg", "sys\\001.ogg", "sys\\002.ogg"};
}  // namespace

CBeginSceneBase::CBeginSceneBase()
    : m_pFrame(std::make_unique<VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript>()) {}

CBeginSceneBase::~CBeginSceneBase() {
  m_pFrame.reset();
  // A scene without an owner skips the reload.
  if (CApp* app = GetOwner()) app->GetConfigData().Reload();
}

void CBeginSceneBase::Initialize() {
  CApp* app = GetOwner();
  StartFrame(BeginSceneDevices{app->GetAppBase(), &app->m_DrawFrame, &app->m_Keyboard, &app->m_Mouse,
                               &app->m_VirtualKey});
}

void CBeginSceneBase::StartFrame(const BeginSceneDevices& devices) {
  m_pFrame->Initialize();
  m_pFrame->SetAppBase(devices.appBase);
  m_pFrame->SetDrawFrame(devices.drawFrame);
  m_pFrame->SetKeyboard(devices.keyboard);
  m_pFrame->SetMouse(devices.mouse);
  m_pFrame->SetVirtualKey(devices.virtualKey);
  for (int channel = 0; channel < 3; ++channel) m_pFrame->OpenSystemSound(channel, kFrameSystemSounds[channel]);
  // Called just before Start, once devices and sounds are in place; the base version does nothing,
  // so the frame keeps its own script.
  _SetStartScript();
  m_pFrame->Start();
}

void CBeginScene::_SetStartScript() { GetFrame().SetStartScript("pg\\main.txt", "scene"); }

}  // namespace Velmora
