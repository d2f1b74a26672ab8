#include "game/scene/GameTalkScene.h"

#include "game/scene/tests/StoryFixture.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/talkscript/TalkScriptText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace StoryTesting {
namespace {

using namespace Velmora;
using VostGameSDK4th::GameLibrary::ScriptCommand;

class GameTalkSceneTest : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    for (int i = 0; i < 5; ++i) Script("scr/se_00_00_0" + std::to_string(i) + ".txt", "");
  }
  void Script(const std::string& file, const std::string& source) {
    std::vector<ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    ASSERT_TRUE(VostGameSDK4th::Tools::AssembleTalkScript(source, records, error)) << error.message;
    const std::vector<uint8_t> bytes = VostGameSDK4th::GameLibrary::WriteCompiledScript(records);
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(file)).parent_path());
    m_Folder.Write(file, std::vector<BYTE>(bytes.begin(), bytes.end()));
  }
  // The story started and its first talk scene made.
  CGameTalkScene& StartTalk() {
    MakeScene();
    m_Scene->Update();
    m_Scene->Update();
    auto* talk = dynamic_cast<CGameTalkScene*>(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_TALK));
    EXPECT_NE(talk, nullptr);
    return *talk;
  }
  void Frame() {
    Input();
    m_App->m_Mouse.Update();
    m_Scene->Update();
  }
};

TEST_F(GameTalkSceneTest, EndOfScriptAddsTheCountersAndRunsTheRouteOnce) {
  CGameTalkScene& talk = StartTalk();
  EXPECT_EQ(L(L_STORY_POSITION), 1);
  L(300) = 2;
  for (int i = 0; i < 5 && !talk.IsEnded(); ++i) talk.Update();
  ASSERT_TRUE(talk.IsEnded());
  EXPECT_EQ(L(L_STORY_POSITION), 2);
  EXPECT_EQ(L(200), 2);
  EXPECT_EQ(L(300), 0);
  talk.Update();
  talk.Update();
  EXPECT_EQ(L(L_STORY_POSITION), 2) << "once per scene";
  for (int i = 0; i < 40 && L(L_STORY_POSITION) < 5; ++i) m_Scene->Update();
  EXPECT_EQ(L(L_STORY_POSITION), 5) << "each opening script in its own talk scene";
}

TEST_F(GameTalkSceneTest, StoryLeaveFlagHoldsTheRouteBack) {
  CGameTalkScene& talk = StartTalk();
  Config(CONFIG_STORY_LEAVE) = 1;
  for (int i = 0; i < 5; ++i) talk.Update();
  EXPECT_FALSE(talk.IsEnded());
  EXPECT_EQ(L(L_STORY_POSITION), 1);
}

TEST_F(GameTalkSceneTest, GlassesDarkenAllButTheSquareEndingAtTheCursor) {
  G(6) = CONTENT_GLASSES;
  CGameTalkScene& talk = StartTalk();
  L(L_GLASSES_ON) = 1;
  m_App->m_pTalkManager->windowVisible = false;
  MoveTo(500, 300);
  m_App->m_Mouse.Update();
  talk.Update();
  const RECTF* r = talk.GetGlassesRects();
  const RECTF expected[4] = {{0, 0, 392, 720}, {392, 0, 500, 192}, {500, 0, 1280, 720}, {392, 300, 500, 720}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(r[i].left, expected[i].left);
    EXPECT_FLOAT_EQ(r[i].top, expected[i].top);
    EXPECT_FLOAT_EQ(r[i].right, expected[i].right);
    EXPECT_FLOAT_EQ(r[i].bottom, expected[i].bottom);
  }
  EXPECT_EQ(Config(17), 1) << "the window draws its glasses frames";
  EXPECT_EQ(L(L_GLASSES_ON), 1);
}

TEST_F(GameTalkSceneTest, CancelWithTheGlassesOnOnlyTakesThemOff) {
  G(6) = CONTENT_GLASSES;
  CGameTalkScene& talk = StartTalk();
  L(L_GLASSES_ON) = 1;
  Config(11) = 3;  // a right click would open the save screen
  m_App->m_pTalkManager->windowVisible = false;
  m_Factory.kinds.clear();
  Press(VostButtonRight, 500, 300);
  m_App->m_Mouse.Update();
  talk.Update();
  EXPECT_EQ(L(L_GLASSES_ON), 0);
  EXPECT_TRUE(m_App->m_pTalkManager->windowVisible);
  EXPECT_FALSE(m_Control->IsBusy()) << "no menu pushed";
}

TEST_F(GameTalkSceneTest, WindowChangeCarriesTheStoryThroughTwoFilesAndDeletesThem) {
  CGameTalkScene& talk = StartTalk();
  S(7) = 42;
  talk.OnPreChangeWindow();
  const std::string live = LocalPath(SaveFolderFile("save00.sav"));
  const std::string sceneStart = LocalPath(SaveFolderFile("save00s.sav"));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(sceneStart));
  S(7) = 0;  // what the files hold comes back
  talk.OnPostChangeWindow();
  EXPECT_EQ(S(7), 42);
  EXPECT_EQ(L(L_STORY_POSITION), 1);
  EXPECT_FALSE(std::filesystem::exists(live));
  EXPECT_FALSE(std::filesystem::exists(sceneStart));
  m_Scene->Update();
  EXPECT_NE(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_TALK), nullptr);
}

TEST_F(GameTalkSceneTest, WindowChangeWithoutAWritableSaveFolderKeepsTheStoryInMemory) {
  CGameTalkScene& talk = StartTalk();
  const std::string folder = LocalPath(SaveFolderFile(""));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path().parent_path());
  { std::ofstream(std::filesystem::path(folder).parent_path()) << "not a folder"; }
  S(7) = 42;
  talk.OnPreChangeWindow();
  EXPECT_FALSE(std::filesystem::exists(LocalPath(SaveFolderFile("save00.sav"))));
  S(7) = 43;  // the state in memory is all there is
  talk.OnPostChangeWindow();
  EXPECT_EQ(S(7), 43);
  EXPECT_EQ(L(L_STORY_POSITION), 1);
  EXPECT_EQ(L(L_SUB_SCENE_KIND), SUB_SCENE_TALK);
}

}  // namespace
}  // namespace StoryTesting
