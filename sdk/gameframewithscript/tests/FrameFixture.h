// A script-driven frame in a temporary program folder, handed the test window, draw frame and
// input devices as a begin scene hands it the application's.
#pragma once

#include "platform/dsound/DSoundTesting.h"
#include "sdk/gameframewithscript/ExecuteScriptScene.h"
#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/tests/LayoutFixture.h"
#include "sdk/sound/DirectSound.h"
#include "sdk/sound/tests/ManualIntervalTimer.h"

#include <memory>
#include <string>

namespace GameFrameWithScriptTesting {

using VostGameSDK4th::GameLibrary::SceneStackEntry;

class FrameFixture : public LayoutFixture {
 protected:
  // The key the scene tests bind to the game key "no".
  static constexpr int kCancelKey = 0x1B;

  void SetUp() override {
    LayoutFixture::SetUp();
    m_Sound = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(Window());
  }
  void TearDown() override {
    m_GameFrame.reset();
    m_Sound.reset();
    m_App->intervalTimer = nullptr;
    LayoutFixture::TearDown();
  }
  // The mixer on a clock and the sound fades on an interval timer that move only in Run.
  void DriveTheSound() {
    m_Sound.reset();
    vost::dsound::testing::UseVirtualClock(true);
    m_Sound = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(Window());
    vost::dsound::testing::UseVirtualClock(false);
    m_App->intervalTimer = &m_Timer;
  }
  // Sound and its fades for `milliseconds`: the mixer and the interval timer in step.
  void Run(DWORD milliseconds) {
    for (DWORD i = 0; i < milliseconds; ++i) {
      const DWORD t = m_Timer.Now();
      vost::dsound::testing::AdvanceVirtualClock(DWORD((t + 1) * 441 / 10 - t * 441 / 10));
      m_Timer.Tick();
    }
  }

  void WriteFile(const std::string& name, const std::string& text) {
    m_Folder.Write(name, std::vector<BYTE>(text.begin(), text.end()));
  }
  // A frame reading the cfg\init.ini written so far, with every device handed over.
  CGameFrameWithScript& MakeFrame() {
    m_GameFrame.reset();
    m_GameFrame = std::make_unique<CGameFrameWithScript>();
    m_GameFrame->SetAppBase(m_App.get());
    m_GameFrame->SetDrawFrame(m_Frame.get());
    m_GameFrame->SetKeyboard(&m_Keyboard);
    m_GameFrame->SetMouse(&m_Mouse);
    m_GameFrame->SetVirtualKey(&m_VirtualKey);
    return *m_GameFrame;
  }
  // Frames of the frame: its update, and its draw inside a scene of the device.
  void Frames(int count) { FramesOf(*m_GameFrame, count); }
  // Frames of one task (a scene driven alone); the input moves on after each.
  void FramesOf(VostGameSDK4th::GameBase::ITask& task, int count) {
    for (int i = 0; i < count; ++i) {
      task.Update();
      if (m_Frame->BeginScene()) {
        task.Draw();
        m_Frame->EndScene();
      }
      m_Mouse.wasDown = m_Mouse.down;
      m_Keyboard.before = m_Keyboard.now;
    }
  }
  std::vector<SceneStackEntry> Records() { return m_GameFrame->GetGameData().m_SceneStack; }
  int Global(int index) { return m_GameFrame->GetConfigData().GlobalData[size_t(index)]; }
  // The script scene the frame shows now; null when the current scene is of another kind.
  CExecuteScriptScene* CurrentScriptScene() {
    auto& control = m_GameFrame->GetSceneControl();
    if (control.GetCurrentKind() != ExecuteScene_Normal) return nullptr;
    return dynamic_cast<CExecuteScriptScene*>(control.GetCurrentScene());
  }

  std::unique_ptr<VostGameSDK4th::Base::Sound::CDirectSoundFrame> m_Sound;
  ManualIntervalTimer m_Timer;
  std::unique_ptr<CGameFrameWithScript> m_GameFrame;
};

}  // namespace GameFrameWithScriptTesting
