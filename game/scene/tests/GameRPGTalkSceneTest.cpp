#include "game/scene/GameRPGTalkScene.h"

#include "game/app/App.h"
#include "game/scene/GameTalkScene.h"
#include "game/scene/tests/StoryFixture.h"

namespace StoryTesting {
namespace {

using namespace Velmora;

constexpr int kNoRow = 99999;  // a story position the route has no row for
constexpr D3DCOLOR kPanel = 0x304050;

class GameRPGTalkSceneTest : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    std::filesystem::create_directories(m_Folder.Path("obj/rpg"));
    for (int set = 0; set < 3; ++set) {
      const std::string stem = "obj/rpg/rpg" + std::to_string(set);
      Write({(stem + "00_000.bmp").c_str(), 200, 150, {kPanel}});
      Write({(stem + "00_001.bmp").c_str(), 160, 24, {0xFFFFFF}});
      Write({(stem + "03_000.bmp").c_str(), 1000, 150, {0x101010u * D3DCOLOR(set + 1)}});
    }
    Script("scr/battle.txt", "");
    MakeScene();
    L(L_STORY_POSITION) = kNoRow;
  }
  // A battle scene the test owns, on the main talk manager.
  std::unique_ptr<CGameRPGTalkScene> Make() {
    auto scene = std::make_unique<CGameRPGTalkScene>(false);
    scene->SetOwner(m_Scene.get());
    scene->Initialize();
    return scene;
  }
  // The battle script started as the route starts it, its scene made, and run to its end.
  CGameRPGTalkScene& Fight(int change1, int change2) {
    m_Scene->StartRPGTalkScene("scr\\battle.txt", change1, change2, 1);
    m_Scene->Update();
    auto* task = m_Scene->GetSubSceneControl().GetTaskControl().GetTask(SUB_SCENE_RPG_TALK);
    auto* battle = dynamic_cast<CGameRPGTalkScene*>(task);
    EXPECT_NE(battle, nullptr);
    for (int i = 0; i < 10 && !battle->IsEnded(); ++i) m_Scene->Update();
    EXPECT_TRUE(battle->IsEnded());
    return *battle;
  }
  VostGameSDK4th::GameLibrary::CTalkMessageManager& Message() { return m_App->m_pTalkManager->GetMessageManager(); }
};

TEST_F(GameRPGTalkSceneTest, TheFirstBattleValuePicksTheLayoutItsWindowAndTextColour) {
  const struct {
    int value, layout;
    D3DCOLOR colour;
  } cases[] = {{95, 0, 0xFFFFFFFF}, {94, 1, 0xFFF4A200}, {1, 1, 0xFFF4A200}, {0, 2, 0xFFF40011}, {-4, 2, 0xFFF40011}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    L(L_BATTLE_VALUE1) = c.value;
    auto battle = Make();
    EXPECT_EQ(battle->GetLayout(), c.layout);
    EXPECT_TRUE(Message().IsRpgLayout());
    EXPECT_EQ(Message().GetRpgTextLayout().textColor, c.colour);
    EXPECT_FALSE(Message().plateDrawnByManager);
    EXPECT_FALSE(Message().GetWinTask().plateEnabled);
    EXPECT_TRUE(Message().GetWinTask().innerButtonsHidden);
  }
}

TEST_F(GameRPGTalkSceneTest, ATalkSceneAfterABattleBringsTheWindowsButtonsBack) {
  L(L_BATTLE_VALUE1) = 405;
  auto battle = Make();
  battle.reset();
  CGameTalkScene talk(false);
  talk.SetOwner(m_Scene.get());
  talk.Initialize();
  EXPECT_FALSE(Message().IsRpgLayout());
  EXPECT_TRUE(Message().plateDrawnByManager);
  EXPECT_TRUE(Message().GetWinTask().plateEnabled);
  EXPECT_FALSE(Message().GetWinTask().innerButtonsHidden);
}

TEST_F(GameRPGTalkSceneTest, DamageIsTakenOnceWhenTheScriptEndsAndNeverBelowZero) {
  L(L_BATTLE_VALUE1) = 100;
  L(L_BATTLE_VALUE2) = 7;
  CGameRPGTalkScene& first = Fight(134, 3);
  EXPECT_EQ(L(L_BATTLE_VALUE1), 0);
  EXPECT_EQ(L(L_BATTLE_VALUE2), 4);
  EXPECT_EQ(first.GetBattleValue1(), 0);
  EXPECT_EQ(first.GetBattleValue2(), 4);
  EXPECT_EQ(Config(CONFIG_BATTLE_CHANGE1), 0);
  EXPECT_EQ(Config(CONFIG_BATTLE_CHANGE2), 0);
  for (int i = 0; i < 5; ++i) m_Scene->Update();
  EXPECT_EQ(L(L_BATTLE_VALUE2), 4) << "once per scene";
  // A second battle scene without a new start changes nothing.
  L(L_BATTLE_VALUE1) = 50;
  m_App->m_pTalkManager->PlayScript("scr\\battle.txt");
  m_Scene->ChangeSubScene(SUB_SCENE_RPG_TALK);
  m_Scene->Update();
  for (int i = 0; i < 10; ++i) m_Scene->Update();
  EXPECT_EQ(L(L_BATTLE_VALUE1), 50);
  EXPECT_EQ(L(L_BATTLE_VALUE2), 4);
}

TEST_F(GameRPGTalkSceneTest, ThePanelShowsOnlyWhenAskedForWhileTheLayoutStillFollows) {
  L(L_BATTLE_VALUE1) = 40;
  for (int panel : {1, 0}) {
    SCOPED_TRACE(panel);
    Config(CONFIG_BATTLE_PANEL) = panel;
    auto battle = Make();
    EXPECT_EQ(battle->GetLayout(), 1);
    DrawFrame(0, [&] { battle->Draw(); });
    EXPECT_EQ(Pixel(85, 20), panel == 1 ? kPanel : 0u);
    EXPECT_EQ(Pixel(192 + 8, 68 + 12), panel == 1 ? 0xFFFFFFu : 0u) << "the 4 of 40";
  }
}

}  // namespace
}  // namespace StoryTesting
