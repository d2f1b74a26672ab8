// A layout-file scene of the frame driven alone, standing for the top of the frame's scene stack
// over a script scene, with the sound driven by the test (FrameFixture::DriveTheSound), button
// pictures of five 10 x 10 state cells and a question box.
#pragma once

#include "sdk/gameframewithscript/LayoutExecuteScene.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"
#include "sdk/sound/tests/SoundFixtures.h"

#include <functional>
#include <memory>
#include <string>

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

template <class Scene>
class RoomSceneFixture : public FrameFixture {
 protected:
  // The rows the rooms' test layouts put their page, category and navigation buttons in.
  static constexpr int kPageY = 200, kCategoryY = 220, kNavigationY = 240;

  void SetUp() override {
    FrameFixture::SetUp();
    DriveTheSound();
    m_VirtualKey.Bind(1, &m_Keyboard, kCancelKey);
    m_Button = Image("button.bmp", 50, 10);    // five state cells in a row
    m_Column = Image("column.bmp", 10, 50);    // five state cells in a column
    const std::string plate = Image("plate.bmp", 32, 16), yesNo = Image("yesno.bmp", 40, 8);
    const auto box = [&](const std::string& key) {
      return key + "\n" + plate + "\n10,20\n1 1\n0 0\n" + yesNo + "\n12,24\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" + yesNo +
             "\n30,24\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n##\n";
    };
    WriteCfg("MessageBox.ini", box("#msgbox_exit") + box("#msgbox_gototitle"));
  }
  void TearDown() override {
    if (m_Scene) m_Scene->Finalize();
    m_Scene.reset();
    FrameFixture::TearDown();
  }

  // A button record at (x, y) on the five-in-a-row picture, with a caption at (cx, cy) or none.
  std::string ButtonRecord(const std::string& key, int x, int y, const std::string& caption = ",", int cx = 0,
                           int cy = 0) {
    return key + "\n" + m_Button + "\n" + std::to_string(x) + "," + std::to_string(y) +
           "\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" + caption + "\n" + std::to_string(cx) + "," + std::to_string(cy) +
           "\n0,0\n0,0\n1\n##\n";
  }
  // The scene on a frame made now (the lists under cfg\ read as they stand), as the top of the
  // scene stack over a script scene, after its layout file (a name under cfg\) is written; no
  // file when `text` is null.
  Scene& Open(const char* layoutFile, const std::string* text, const std::function<void(CGameFrameWithScript&)>& prepare = nullptr) {
    if (m_Scene) m_Scene->Finalize();
    m_Scene.reset();
    if (text) WriteCfg(layoutFile, *text);
    CGameFrameWithScript& frame = MakeFrame();
    frame.GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;  // no questions unless a test asks for them
    if (prepare) prepare(frame);
    frame.GetGameData().PushSceneStack(SceneStackEntry{0, "title.nut", "title"});
    frame.GetGameData().PushSceneStack(SceneStackEntry{m_Kind, "", ""});
    m_Scene = MakeScene();
    m_Scene->SetOwner(&frame);
    m_Scene->Initialize();
    return *m_Scene;
  }
  virtual std::unique_ptr<Scene> MakeScene() { return std::make_unique<Scene>(); }
  void Frames(int count) { FramesOf(*m_Scene, count); }
  // A press of the left button at (x, y), and its release in the next frame.
  void Click(int x, int y) {
    m_Mouse.pos = POINT{x, y};
    m_Mouse.down = true;
    Frames(1);
    m_Mouse.down = false;
    Frames(1);
  }
  void PressCancel() {
    m_Keyboard.now.insert(kCancelKey);
    Frames(1);
    m_Keyboard.now.clear();
    Frames(1);
  }
  void SettleBox() {
    for (int i = 0; i < 200 && m_Scene->GetMessageBox()->IsMoving(); ++i) Frames(1);
  }
  VostGameSDK4th::GameBase::IButton* Button(int place) {
    CGameScript_ButtonSpriteTask* task = m_Scene->GetLayout()->Button(place);
    return task ? task->GetButton() : nullptr;
  }

  int32_t m_Kind = 0;
  std::string m_Button, m_Column;
  std::unique_ptr<Scene> m_Scene;
};

}  // namespace GameFrameWithScriptTesting
