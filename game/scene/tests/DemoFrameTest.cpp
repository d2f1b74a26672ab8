// The demo game's frame scripts in a begin scene on the headless devices: the first scene calls
// the demo scene, a save is made while the demo scene runs, the demo scene returns, and the save
// loads back to it; then the title, its talk and the entry point.
#include "game/scene/BeginScene.h"
#include "game/core/GameConfigSlot.h"
#include "sdk/gameframewithscript/ExecutePlayViewScene.h"
#include "sdk/gameframewithscript/ExecuteSoundViewScene.h"
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"
#include "sdk/gameframewithscript/LayoutExecuteScene.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataCopy.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace Velmora {

// The demo frame's entry script counts its starts in this global int.
constexpr int kStartCount = 100;
namespace {

using GameFrameWithScriptTesting::FrameFixture;
using VostGameSDK4th::GameLibrary::SceneStackEntry;
namespace G2D = VostGameSDK4th::Base::Graphics::Graphics2D;

class DemoFrameTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    const char* tests = std::getenv("VOST_TEST_DATA");
    const std::string base = tests ? std::string(tests) + "/../../demo/cfg/init.ini" : "";
    ASSERT_TRUE(DemoData::CopyOfDemoData(m_Folder.Path(""), std::filesystem::exists(base) ? base : ""));
    // The demo's thumbnail (154 x 86) is larger than the test window: a later key replaces it.
    std::ifstream settings(m_Folder.Path("cfg/init.ini"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("SaveSmallImageSizeW 154\r\nSaveSmallImageSizeH 86\r\n"));
    WriteCfg("init.ini", text + "SaveSmallImageSizeW 32\r\nSaveSmallImageSizeH 18\r\n");
  }
  void Run(CBeginScene& scene, int frames) {
    for (int i = 0; i < frames; ++i) {
      scene.Update();
      if (m_Frame->BeginScene()) {
        scene.Draw();
        m_Frame->EndScene();
      }
      m_Mouse.wasDown = m_Mouse.down;
      m_Mouse.down = false;
    }
  }
  void Click(CBeginScene& scene, int x, int y) {
    m_Mouse.pos = POINT{x, y};
    Run(scene, 1);
    m_Mouse.down = true;
    Run(scene, 1);
  }
  std::string CurrentScript(CBeginScene& scene) {
    auto& control = scene.GetFrame().GetSceneControl();
    auto* task = dynamic_cast<VostGameSDK4th::GameFrameWithScript::CExecuteScriptScene*>(control.GetTaskControl().GetTask(0));
    return control.GetCurrentKind() == 0 && task ? task->GetScriptFile() : "";
  }
};

TEST_F(DemoFrameTest, CallSaveReturnLoadBackThenTitleTalkAndEntry) {
  const SceneStackEntry main{0, "pg\\main.txt", "scene"}, demo{0, "pg\\demo.txt", "scene"};
  CBeginScene scene;
  scene.StartFrame(BeginSceneDevices{m_App.get(), m_Frame.get(), &m_Keyboard, &m_Mouse, &m_VirtualKey});
  auto& frame = scene.GetFrame();
  EXPECT_EQ("pg\\entry.txt", frame.GetEntryPointScriptFilename());
  EXPECT_EQ("pg\\title.txt", frame.GetTitleSceneScriptFilename());
  Run(scene, 3);
  EXPECT_EQ("pg\\main.txt", CurrentScript(scene));
  EXPECT_EQ(1, frame.GetConfigData().GlobalData[kStartCount]);
  EXPECT_EQ("main 1", frame.GetGameData().LocalSenarioString[1]) << "read and written through the include's scene";

  Click(scene, 10, 10);
  Run(scene, 40);
  EXPECT_EQ((std::vector<SceneStackEntry>{main, demo}), frame.GetGameData().m_SceneStack);
  EXPECT_EQ("pg\\demo.txt", CurrentScript(scene));

  const std::string slot = m_Folder.Path("save001.sav");
  ASSERT_TRUE(frame.SaveGame(slot));
  ASSERT_TRUE(frame.CreateSaveSmallImage());
  const std::string picture = m_Folder.Path("save001.bmp");
  ASSERT_TRUE(G2D::ISurface::SaveBmp(&frame.GetSaveSmallImage(), picture));
  G2D::CImageFileBMP written;
  ASSERT_TRUE(written.Open(picture));
  EXPECT_EQ(32, written.GetSize().cx);
  EXPECT_EQ(18, written.GetSize().cy);

  // The first button returns; the first scene starts again.
  Click(scene, 420, 584);
  Run(scene, 40);
  EXPECT_EQ((std::vector<SceneStackEntry>{main}), frame.GetGameData().m_SceneStack);
  EXPECT_EQ("pg\\main.txt", CurrentScript(scene));
  EXPECT_EQ(2, frame.GetConfigData().GlobalData[kStartCount]);
  EXPECT_EQ(2, frame.GetGameData().LocalSenarioData[1]);

  ASSERT_TRUE(frame.LoadGame(slot));
  Run(scene, 45);
  EXPECT_EQ((std::vector<SceneStackEntry>{main, demo}), frame.GetGameData().m_SceneStack);
  EXPECT_EQ("pg\\demo.txt", CurrentScript(scene));
  EXPECT_EQ(1, frame.GetGameData().LocalSenarioData[1]) << "the slot's data";
  EXPECT_EQ(2, frame.GetConfigData().GlobalData[kStartCount]) << "the configuration is not in the slot";

  // The third button resets to the title script, whose click plays the opening's first talk in a
  // talk scene; once the talk has returned the title starts again and resets to the entry point
  // by name, which starts the first scene again.
  const SceneStackEntry title{0, "pg\\title.txt", "scene"};
  auto& control = frame.GetSceneControl();
  auto runUntil = [&](const std::function<bool()>& done, int limit, bool clicking) {
    for (int i = 0; i < limit && !done(); ++i) {
      if (clicking && i % 4 == 0) Click(scene, 640, 360);
      Run(scene, 1);
    }
    return done();
  };
  Click(scene, 860, 584);
  ASSERT_TRUE(runUntil([&] { return CurrentScript(scene) == "pg\\title.txt"; }, 300, false));
  EXPECT_EQ((std::vector<SceneStackEntry>{title}), frame.GetGameData().m_SceneStack);
  Run(scene, 25);
  Click(scene, 10, 10);
  ASSERT_TRUE(runUntil([&] { return control.GetCurrentKind() == 1; }, 10, false));
  EXPECT_EQ((std::vector<SceneStackEntry>{title, {1, "", ""}}), frame.GetGameData().m_SceneStack);
  EXPECT_EQ("scr\\se_00_00_00.txt", frame.GetTalkManager()->GetScriptFileName());
  Run(scene, 60);
  EXPECT_FALSE(frame.GetTalkManager()->IsFinished()) << "the talk waits for clicks";
  ASSERT_TRUE(runUntil([&] { return control.GetCurrentKind() == 11; }, 3000, true)) << "the talk ends and returns";
  EXPECT_TRUE(frame.GetTalkManager()->IsFinished());
  EXPECT_EQ((std::vector<SceneStackEntry>{{11, "", ""}}), frame.GetGameData().m_SceneStack);
  ASSERT_TRUE(runUntil([&] { return CurrentScript(scene) == "pg\\main.txt"; }, 300, false));
  EXPECT_EQ((std::vector<SceneStackEntry>{main}), frame.GetGameData().m_SceneStack);
  EXPECT_EQ(3, frame.GetConfigData().GlobalData[kStartCount]);
  scene.Finalize();
}

// The title's buttons open the music room, with the demo's tracks and a track played from its
// list, and the replay gallery with the demo's rooms; each returns to the title.
TEST_F(DemoFrameTest, TitleOpensTheMusicRoomAndTheReplayGallery) {
  namespace Frame = VostGameSDK4th::GameFrameWithScript;
  CBeginScene scene;
  scene.StartFrame(BeginSceneDevices{m_App.get(), m_Frame.get(), &m_Keyboard, &m_Mouse, &m_VirtualKey});
  auto& frame = scene.GetFrame();
  frame.GetConfigData().SoundViewFlag[3] = 1;
  frame.GetConfigData().ExtraData[0] = 1;
  Run(scene, 3);
  frame.ClearAndJumpTitle();
  Run(scene, 110);
  ASSERT_EQ("pg\\title.txt", CurrentScript(scene));
  auto& tasks = frame.GetSceneControl().GetTaskControl();

  Click(scene, 130, 644);
  Run(scene, 30);
  ASSERT_EQ(Frame::ExecuteScene_SoundView, frame.GetSceneControl().GetCurrentKind());
  auto* room = dynamic_cast<Frame::CExecuteSoundViewScene*>(tasks.GetTask(Frame::ExecuteScene_SoundView));
  ASSERT_NE(nullptr, room);
  EXPECT_EQ(11, room->GetTrackCount()) << "the menus', story's and ending's music and the frame's eight";
  EXPECT_EQ(2, room->GetPageCount());
  Click(scene, 190, 350);  // track 3, the frame's first, fourth in the first column
  Run(scene, 2);
  EXPECT_EQ(3, room->GetSelectedTrack());
  EXPECT_TRUE(room->IsPlaying());
  Click(scene, 1180, 680);  // return
  Run(scene, 30);
  ASSERT_EQ("pg\\title.txt", CurrentScript(scene));

  Click(scene, 330, 644);
  Run(scene, 30);
  ASSERT_EQ(Frame::ExecuteScene_PlayView, frame.GetSceneControl().GetCurrentKind());
  auto* gallery = dynamic_cast<Frame::CExecutePlayViewScene*>(tasks.GetTask(Frame::ExecuteScene_PlayView));
  ASSERT_NE(nullptr, gallery);
  EXPECT_EQ(6, gallery->GetPlacesPerPage());
  EXPECT_EQ(2, gallery->GetPageCount(0));
  EXPECT_EQ(1, gallery->GetPageCount(1));
  EXPECT_NE(nullptr, gallery->GetThumbnail(0)) << "entry 0 unlocked";
  EXPECT_EQ(nullptr, gallery->GetThumbnail(1));
  scene.Finalize();
}

// The title's two buttons call the frame's CG gallery and its load scene on their demo layouts;
// the return key goes back to the title.
TEST_F(DemoFrameTest, TitleButtonsCallTheGalleryAndTheLoadScene) {
  namespace Frame = VostGameSDK4th::GameFrameWithScript;
  m_VirtualKey.Bind(1, &m_Keyboard, 0x1B);
  struct Case {
    int x;
    int32_t kind;
  } const cases[] = {{900, Frame::ExecuteScene_CgView}, {1080, Frame::ExecuteScene_Load}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CBeginScene scene;
    scene.StartFrame(BeginSceneDevices{m_App.get(), m_Frame.get(), &m_Keyboard, &m_Mouse, &m_VirtualKey});
    auto& frame = scene.GetFrame();
    Run(scene, 3);
    frame.ClearAndJumpTitle();
    for (int i = 0; i < 300 && CurrentScript(scene) != "pg\\title.txt"; ++i) Run(scene, 1);
    ASSERT_EQ("pg\\title.txt", CurrentScript(scene));
    Run(scene, 25);
    Click(scene, c.x, 620);
    Run(scene, 30);
    ASSERT_EQ(c.kind, frame.GetSceneControl().GetCurrentKind());
    auto* layout = dynamic_cast<Frame::CLayoutExecuteScene*>(frame.GetSceneControl().GetTaskControl().GetTask(c.kind));
    ASSERT_NE(nullptr, layout);
    EXPECT_NE(nullptr, layout->GetLayout()->Button(Frame::CLayoutExecuteScene::PLACE_RETURN)) << "the demo layout";
    m_Keyboard.before.clear();
    m_Keyboard.now = {0x1B};
    Run(scene, 1);
    m_Keyboard.before = m_Keyboard.now;
    m_Keyboard.now.clear();
    Run(scene, 30);
    EXPECT_EQ("pg\\title.txt", CurrentScript(scene));
    scene.Finalize();
  }
}

// The demo's questions: each opens with its plate and both answers.
TEST_F(DemoFrameTest, MessageBoxQuestionsOpen) {
  VostGameSDK4th::GameBase::CTexturePool pool;
  VostGameSDK4th::GameFrameWithScript::CGameScript_MessageBoxTask box(&pool, 1280, 720);
  ASSERT_TRUE(box.HasDimLayer()) << "the file was read";
  for (int question = 0; question < 3; ++question) {
    ASSERT_TRUE(box.Open(question)) << question;
    EXPECT_NE(nullptr, box.GetButton(0));
    EXPECT_NE(nullptr, box.GetButton(1));
    EXPECT_EQ(nullptr, box.GetButton(2));
    box.Release();
  }
}

}  // namespace
}  // namespace Velmora
