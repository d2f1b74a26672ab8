/*
 * Checks which scene the factory makes for a kind number, and what the jump scenes among them plan
 * and do. The first tests need no application and read only the result of Create and the jump's
 * plan. The last one uses a real application with both talk managers, starts sounds in each,
 * initializes a jump scene and compares the sound records. Scenes obtained from Create are given
 * back through Release.
 */
#include "game/scene/JumpScene.h"
#include "game/scene/SceneFactory.h"
#include "game/scene/tests/StoryFixture.h"
#include "sdk/gamelibrary/talk/TalkManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Velmora {
namespace {

TEST(SceneFactoryTest, KindsWithoutASceneGiveNull) {
  CSceneFactory factory(nullptr);
  // Gaps between the known kinds and a negative number must give null, not a default scene.
  for (int kind : {2, 3, 28, -1}) EXPECT_EQ(factory.Create(kind), nullptr) << kind;
}

TEST(SceneFactoryTest, JumpKindsMakeTheirJumpScenes) {
  struct Row {
    int kind, target, frames;
    bool clearStack;
  };
  const Row rows[] = {
      {20, -1, 0, false}, {21, 6, 60, true},  {22, 14, 30, false}, {23, 15, 30, false},
      {24, 16, 30, false}, {25, 17, 30, true}, {26, 18, 30, true},  {27, 19, 30, false},
  };
  CSceneFactory factory(nullptr);
  for (const Row& row : rows) {
    // The cast gives null both for no scene and for a scene of another type, so the check below
    // covers both.
    auto* scene = dynamic_cast<CJumpScene*>(factory.Create(row.kind));
    ASSERT_NE(scene, nullptr) << row.kind;
    EXPECT_EQ(scene->GetPlan().target, row.target) << row.kind;
    EXPECT_EQ(scene->GetPlan().transitionFrames, row.frames) << row.kind;
    EXPECT_EQ(scene->GetPlan().clearStack, row.clearStack) << row.kind;
    factory.Release(scene);  // NOLINT(cppcoreguidelines-owning-memory): what Create made, handed back
  }
}

// A jump scene stops the talk's sound groups of its kind as it starts: the story's talk, and with
// the stack cleared the replay's talk too; the other groups play on.
class JumpSceneTest : public StoryTesting::DemoWindowStoryFixture {};

TEST_F(JumpSceneTest, EachJumpStopsItsSoundGroupsAsItStarts) {
  using VostGameSDK4th::GameLibrary::CTalkManager;
  using VostGameSDK4th::GameLibrary::TalkSoundManagerData;
  m_App->CreatePlayViewTalkManager();
  struct Row {
    int kind;
    std::vector<int> groups;
    bool replayToo;
  };
  const Row rows[] = {
      {20, {}, false},           {21, {0, 1, 2, 4}, true}, {22, {}, false},       {23, {0, 1, 2}, false},
      {24, {}, false},           {25, {0, 1, 2}, true},    {26, {0, 1, 2, 4}, true}, {27, {}, false},
  };
  CSceneFactory factory(m_App.get());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    CTalkManager* talks[] = {m_App->m_pTalkManager, m_App->m_pPlayViewTalkManager};
    // The loops are started again for each row, since the row before may have stopped some of
    // them.
    for (CTalkManager* talk : talks)
      for (int group = 0; group < TalkSoundManagerData::kGroupCount; ++group)
        talk->GetSoundManager().Play(group, 1, 0, 0, 0.0);  // an endless loop, as far as the record knows
    VostGameSDK4th::GameBase::ITask* scene = factory.Create(row.kind);
    ASSERT_NE(scene, nullptr);
    // No update follows, so the sounds must already be stopped when Initialize returns.
    scene->Initialize();
    for (int t = 0; t < 2; ++t) {
      TalkSoundManagerData sounds;
      talks[t]->GetSoundManager().GetSaveData(sounds);
      for (int group = 0; group < TalkSoundManagerData::kGroupCount; ++group) {
        const bool listed = std::find(row.groups.begin(), row.groups.end(), group) != row.groups.end();
        // For kind 23, group 1 is listed but replayToo is false: the story's loop must be stopped
        // and the replay's must still run.
        const bool stopped = listed && (t == 0 || row.replayToo);
        EXPECT_EQ(!stopped, sounds.m_Sound[group][1].m_Loop) << (t == 0 ? "story" : "replay") << " group " << group;
      }
    }
    factory.Release(scene);  // NOLINT(cppcoreguidelines-owning-memory): what Create made, handed back
  }
}

}  // namespace
}  // namespace Velmora
