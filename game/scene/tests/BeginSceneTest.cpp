/*
 * Checks that both begin scenes come out of the factory, start their own script and leave their
 * data on disk. The fixture writes two tiny scripts with different marks, so the global int read
 * after one update tells which of them ran. A scene gets its devices through StartFrame before its
 * first update, and saving is checked by loading the files into a separate configuration object
 * once the scene is gone.
 */
#include "game/scene/BeginScene.h"
#include "game/core/GameConfigSlot.h"
#include "game/scene/SceneFactory.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"

#include <filesystem>

namespace Velmora {

// The global int the test scripts write their mark into.
constexpr int kScriptMark = 0;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

using GameFrameWithScriptTesting::FrameFixture;
using VostGameSDK4th::GameLibrary::SceneStackEntry;

class BeginSceneTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    std::filesystem::create_directories(m_Folder.Path("pg"));
    std::filesystem::create_directories(m_Folder.Path("scene"));
    // The entry functions differ in name as well as in file, so a scene that pairs one file with
    // the other's function cannot set its mark.
    WriteFile("pg/main.txt", "function scene() { SetGlobalData(0, 1); }\n");
    WriteFile("scene/main.txt", "function main() { SetGlobalData(0, 2); }\n");
  }
  BeginSceneDevices Devices() { return BeginSceneDevices{m_App.get(), m_Frame.get(), &m_Keyboard, &m_Mouse, &m_VirtualKey}; }
};

TEST_F(BeginSceneTest, TheFactoryMakesBothBeginScenes) {
  CSceneFactory factory(nullptr);
  for (int kind : {SCENE_BEGIN, SCENE_BEGIN_SCRIPT}) {
    VostGameSDK4th::GameBase::ITask* scene = factory.Create(kind);
    ASSERT_NE(nullptr, scene) << kind;
    // Each cast is compared with the kind, so the scene must be of its own class and must not be
    // of the other one.
    EXPECT_EQ(kind == SCENE_BEGIN, dynamic_cast<CBeginScene*>(scene) != nullptr);
    EXPECT_EQ(kind == SCENE_BEGIN_SCRIPT, dynamic_cast<CBeginScriptScene*>(scene) != nullptr);
    factory.Release(scene);  // NOLINT(cppcoreguidelines-owning-memory): what Create made, handed back
  }
}

// The begin scene runs "pg\main.txt" with "scene"; the script begin scene keeps the frame's
// "scene\main.txt" with "main".
TEST_F(BeginSceneTest, EachStartsItsScript) {
  struct Case {
    std::unique_ptr<CBeginSceneBase> scene;
    SceneStackEntry record;
    int mark;
  };
  Case cases[] = {{std::make_unique<CBeginScene>(), {0, "pg\\main.txt", "scene"}, 1},
                  {std::make_unique<CBeginScriptScene>(), {0, "scene\\main.txt", "main"}, 2}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.record.scriptFile);
    c.scene->StartFrame(Devices());
    auto& frame = c.scene->GetFrame();
    EXPECT_NE(nullptr, frame.GetTalkManager());
    EXPECT_NE(nullptr, frame.GetPlayViewTalkManager());
    EXPECT_EQ(kClientWidth, frame.GetConfigData().m_ScreenWidth);
    c.scene->Update();
    EXPECT_EQ((std::vector<SceneStackEntry>{c.record}), frame.GetGameData().m_SceneStack);
    EXPECT_EQ(c.mark, frame.GetConfigData().GlobalData[kScriptMark]);
    // The first scene is finished and destroyed before the second starts on the same devices.
    c.scene->Finalize();
    c.scene.reset();
  }
}

TEST_F(BeginSceneTest, WhatTheFrameChangedIsSavedWhenItEnds) {
  {
    // Finalize is not called here: the end of the block destroys the scene, and the files must be
    // written by then.
    CBeginScene scene;
    scene.StartFrame(Devices());
    scene.Update();
    scene.GetFrame().GetConfigData().ConfigData[CONFIG_SE_VOLUME] = 33;
    scene.GetFrame().GetConfigData().GetReadChecker().SetRead("a.txt", 2);
  }
  VostGameSDK4th::GameLibrary::CConfigData application;
  // 90 differs from the 33 set in the scene, so the 33 read below can only have come from the
  // files.
  application.ConfigData[CONFIG_SE_VOLUME] = 90;
  ASSERT_TRUE(application.Reload());
  EXPECT_EQ(33, application.ConfigData[CONFIG_SE_VOLUME]);
  EXPECT_EQ(1, application.GlobalData[kScriptMark]);
  EXPECT_TRUE(application.GetReadChecker().IsRead("a.txt", 2));
  // Files that cannot be read change nothing.
  std::filesystem::remove_all(m_DataHome);
  EXPECT_FALSE(application.Reload());
  EXPECT_EQ(33, application.ConfigData[CONFIG_SE_VOLUME]);
}

}  // namespace
}  // namespace Velmora
