// The demo's replay list against the story: the route's first scene, played by its talk scene to
// its end, unlocks the replay row that names it, and only that row; the row replays that scene
// and ends the replay after it.
#include "game/menu/PlayViewList.h"
#include "game/scene/GameTalkScene.h"
#include "game/scene/StoryRoute.h"
#include "game/scene/tests/StoryFixture.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/demodata/DemoData.h"
#include "tools/talkscript/TalkScriptText.h"

#include <filesystem>

namespace StoryTesting {
namespace {

using namespace Velmora;

class ReplayUnlockTest : public StoryFixture {
 protected:
  // The route's script `name`, a scene with nothing to show.
  void Script(const std::string& name) {
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    ASSERT_TRUE(VostGameSDK4th::Tools::AssembleTalkScript("", records, error)) << error.message;
    const std::vector<uint8_t> bytes = VostGameSDK4th::GameLibrary::WriteCompiledScript(records);
    const std::string file = LocalPath(CStoryRoute::ScriptFile(name));
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(file)).parent_path());
    m_Folder.Write(file, std::vector<BYTE>(bytes.begin(), bytes.end()));
  }
  bool Unlocked(const PLAY_VIEW_ENTRY& entry) {
    return IsPlayViewUnlocked(entry, m_App->m_ConfigData.GetReadChecker());
  }
};

TEST_F(ReplayUnlockTest, TheFirstSceneReadToItsEndUnlocksItsRow) {
  DemoData::CDemoDataWriter writer(LocalPath(m_Folder.Path("")));
  DemoData::WriteMenuViewData(writer);
  ASSERT_TRUE(writer.WriteLists());
  Script("SCENE01_00_00");
  const PlayViewRooms rooms = ReadPlayViewList("cfg\\play_view.ini");
  ASSERT_EQ(rooms[0].size(), 2u);
  const PLAY_VIEW_ENTRY& first = rooms[0][0];
  EXPECT_FALSE(Unlocked(first));

  MakeScene({.skipTitle = true});
  m_Scene->Update();  // the route starts the talk scene
  m_Scene->Update();  // which is made
  auto* talk = dynamic_cast<CGameTalkScene*>(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_TALK));
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(m_App->m_pTalkManager->GetScriptFileName(), CStoryRoute::ScriptFile("SCENE01_00_00"));
  EXPECT_FALSE(Unlocked(first)) << "not before its end";
  for (int i = 0; i < 10 && !talk->IsEnded(); ++i) talk->Update();
  ASSERT_TRUE(talk->IsEnded());

  EXPECT_TRUE(Unlocked(first));
  EXPECT_FALSE(Unlocked(rooms[0][1]));
  EXPECT_FALSE(Unlocked(rooms[1][0]));

  // The replay, as the list starts it.
  m_App->CreatePlayViewTalkManager();
  G(GLOBAL_REPLAY_START) = first.position;
  G(GLOBAL_REPLAY_RUNNING) = 1;
  MakeScene({.playView = true});
  m_Scene->Update();
  m_Scene->Update();
  auto* replay =
      dynamic_cast<CGameTalkScene*>(m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_TALK_PLAY_VIEW));
  ASSERT_NE(replay, nullptr);
  EXPECT_EQ(m_App->m_pPlayViewTalkManager->GetScriptFileName(), CStoryRoute::ScriptFile("SCENE01_00_00"));
  for (int i = 0; i < 10 && !replay->IsEnded(); ++i) replay->Update();
  ASSERT_TRUE(replay->IsEnded());
  for (int i = 0; i < 10 && m_App->m_ViewReturnState != 2; ++i) m_Scene->Update();
  EXPECT_EQ(m_App->m_ViewReturnState, 2) << "the replay ended and handed back to the list";
}

}  // namespace
}  // namespace StoryTesting
