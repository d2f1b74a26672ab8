/*
 * Runs a Squirrel script as a scene: Initialize lends the script object the frame's input devices,
 * configuration and texture pool, then loads the script and calls its start function, and Finalize
 * closes the interpreter.
 */
#include "sdk/gameframewithscript/ExecuteScriptScene.h"

namespace VostGameSDK4th::GameFrameWithScript {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

void CExecuteScriptScene::Initialize() {
  CGameFrameWithScript* frame = GetOwner();
  m_GameScript.m_pKeyboard = frame->GetKeyboard();
  m_GameScript.m_pMouse = frame->GetMouse();
  m_GameScript.m_pVirtualKey = frame->GetVirtualKey();
  m_GameScript.m_pConfig = &frame->GetConfigData();
  m_GameScript.m_pTexturePool = &frame->GetTexturePool();
  CSquirrel& squirrel = m_GameScript.GetSquirrel();
  // Closing first gives each Initialize a fresh interpreter. The native functions are registered
  // before the script is loaded, so they are there when its code runs.
  squirrel.Close();
  if (squirrel.Open()) m_GameScript.RegisterFunctions();
  frame->RegisterFunctions(squirrel);
  squirrel.Load(m_ScriptFile);
  squirrel.CallFunction(m_FunctionName);
  // Paired with the removal in Finalize, so that the configuration doesn't go on notifying a
  // finished scene.
  frame->GetConfigData().AddNotifyUpdateConfig(this);
}

void CExecuteScriptScene::Draw() {
  if (Base::Graphics::Graphics3D::CDirect3DDrawFrame* drawFrame = GetOwner()->GetDrawFrame())
    drawFrame->Clear(0xFF000000);
  m_GameScript.Draw();
}

void CExecuteScriptScene::Suspend() {
  CGameFrameWithScript* frame = GetOwner();
  // When another scene is the current one, this scene is merely covered and keeps its pictures.
  const bool covered = frame && frame->GetSceneControl().GetCurrentScene() != static_cast<GameBase::ITask*>(this);
  if (covered)
    m_GameScript.SuspendKeepingPictures();
  else
    m_GameScript.Suspend();
}

void CExecuteScriptScene::Finalize() {
  m_GameScript.GetSquirrel().Close();
  GetOwner()->GetConfigData().RemoveNotifyUpdateConfig(this);
}

void CExecuteScriptScene::OnUpdateConfig(GameLibrary::CConfigData* config) {
  m_GameScript.SetBgmVolume(config->ConfigData[CONFIG_BGM_VOLUME] * CGameScript::kVolumeScale);
  m_GameScript.SetSeVolume(config->ConfigData[CONFIG_SE_VOLUME] * CGameScript::kVolumeScale);
  m_GameScript.SetVoiceVolume(config->ConfigData[CONFIG_VOICE_VOLUME] * CGameScript::kVolumeScale);
}

}  // namespace VostGameSDK4th::GameFrameWithScript
