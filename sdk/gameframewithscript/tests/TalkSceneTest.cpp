#include "sdk/gameframewithscript/ExecuteTalkScene.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/talkscript/TalkScriptText.h"

namespace GameFrameWithScriptTesting {
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
constexpr int kCancelKey = 0x1B;

class TalkSceneTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_VirtualKey.Bind(1, &m_Keyboard, kCancelKey);
    // Two messages: the scene waits for a click after each.
    Talk("talk.bin", "ShowMsg s0=\"n\" s1=\"one\"\nShowMsg s0=\"n\" s1=\"two\"\n");
  }
  void Talk(const std::string& file, const std::string& source) {
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    ASSERT_TRUE(VostGameSDK4th::Tools::AssembleTalkScript(source, records, error)) << error.message;
    const std::vector<uint8_t> bytes = VostGameSDK4th::GameLibrary::WriteCompiledScript(records);
    m_Folder.Write(file, std::vector<BYTE>(bytes.begin(), bytes.end()));
  }
  CGameFrameWithScript& StartOnScript() {
    WriteFile("scene.nut", "function scene() { while (true) Suspend(); }\n");
    CGameFrameWithScript& frame = MakeFrame();
    frame.SetStartScript("scene.nut", "scene");
    frame.Start();
    Frames(2);
    return frame;
  }
  CExecuteTalkScene* TalkScene(int32_t kind) {
    return dynamic_cast<CExecuteTalkScene*>(m_GameFrame->GetSceneControl().GetTaskControl().GetTask(kind));
  }
  // Clicks until the scene stack changes back to the script scene; the clicks it took, or -1.
  int ClickUntilReturned(int limit) {
    for (int i = 1; i <= limit; ++i) {
      m_Mouse.down = i % 2 == 0;
      Frames(1);
      if (m_GameFrame->GetSceneControl().GetCurrentKind() == ExecuteScene_Normal) return i;
    }
    return -1;
  }
};

// Played by the manager of its kind to the end, the talk scene returns to the script scene.
TEST_F(TalkSceneTest, PlaysToTheEndAndReturnsOnItsKindsManager) {
  for (bool playView : {false, true}) {
    SCOPED_TRACE(playView);
    CGameFrameWithScript& frame = StartOnScript();
    const SceneStackEntry start{0, "scene.nut", "scene"};
    frame._CallFastTalkScene("talk.bin", playView, G3D::Trans_None, 0);
    Frames(1);
    const int32_t kind = playView ? ExecuteScene_Talk_PlayView : ExecuteScene_Talk;
    EXPECT_EQ((std::vector<SceneStackEntry>{start, {kind, "", ""}}), Records());
    CExecuteTalkScene* scene = TalkScene(kind);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(playView, scene->IsPlayView());
    auto* played = playView ? frame.GetPlayViewTalkManager() : frame.GetTalkManager();
    auto* other = playView ? frame.GetTalkManager() : frame.GetPlayViewTalkManager();
    EXPECT_EQ("talk.bin", played->GetScriptFileName());
    EXPECT_EQ("", other->GetScriptFileName());
    EXPECT_GT(ClickUntilReturned(400), 2) << "two messages wait for clicks";
    EXPECT_EQ((std::vector<SceneStackEntry>{start}), Records());
  }
}

TEST_F(TalkSceneTest, ScriptThatCannotBePlayedReturnsAtOnce) {
  CGameFrameWithScript& frame = StartOnScript();
  frame._CallTalkScene("missing.bin", false, G3D::Trans_None, 0);
  Frames(3);
  EXPECT_EQ(ExecuteScene_Normal, frame.GetSceneControl().GetCurrentKind());
  EXPECT_EQ(1u, Records().size());
}

// The right-click action: 1 settings, 3 save, 4 load, 2 (and others) nothing.
TEST_F(TalkSceneTest, RightClickOpensTheConfiguredMenu) {
  const std::pair<int, int32_t> cases[] = {{1, ExecuteScene_Config}, {3, ExecuteScene_Save}, {4, ExecuteScene_Load}, {2, -1}};
  for (const auto& [action, kind] : cases) {
    SCOPED_TRACE(action);
    CGameFrameWithScript& frame = StartOnScript();
    frame.GetConfigData().ConfigData[11] = action;
    frame._CallFastTalkScene("talk.bin", false, G3D::Trans_None, 0);
    Frames(3);
    m_Keyboard.now.insert(kCancelKey);
    Frames(1);
    m_Keyboard.now.clear();
    const auto records = Records();
    if (kind < 0) {
      EXPECT_EQ(2u, records.size());
    } else {
      ASSERT_EQ(3u, records.size());
      EXPECT_EQ(kind, records.back().kind);
    }
  }
}

TEST_F(TalkSceneTest, ExitFadesOverSixtyFramesAndTitleClearsAndJumps) {
  CGameFrameWithScript& frame = StartOnScript();
  frame._CallFastTalkScene("talk.bin", false, G3D::Trans_None, 0);
  Frames(2);
  CExecuteTalkScene* scene = TalkScene(ExecuteScene_Talk);
  ASSERT_NE(nullptr, scene);
  scene->_BeginExit();
  EXPECT_TRUE(scene->IsExiting());
  Frames(CExecuteTalkScene::kExitFadeFrames);
  EXPECT_EQ(ExecuteScene_Talk, frame.GetSceneControl().GetCurrentKind()) << "no return while exiting";
  scene->_GoToTitle();
  EXPECT_EQ((std::vector<SceneStackEntry>{{0, "scene.nut", "scene"}, {12, "", ""}}), Records());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
