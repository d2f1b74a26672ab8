#include "game/scene/GameRPGTalkScene.h"

#include "game/app/App.h"
#include "game/scene/GameTalkScene.h"
#include "game/scene/tests/StoryFixture.h"

#include <map>
#include <vector>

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

// The demo's message window in the battle layouts: the text drawn in the colour of each, and
// reading only.
class BattleWindowTest : public DemoWindowStoryFixture {
 protected:
  // A message that waits for a click.
  static constexpr char kScript[] = "ShowMsgWindow\nShowMsg s0=\"\" s1=\"WWWWWW\" s2=\"\" i0=100\n";
  static constexpr char kTwoMessages[] =
      "ShowMsgWindow\nShowMsg s0=\"\" s1=\"one\" s2=\"\" i0=100\nShowMsg s0=\"\" s1=\"two\" s2=\"\" i0=100\n";
  static constexpr D3DCOLOR kWhite = 0xFFFFFF, kAmber = 0xF4A200, kRed = 0xF40011;

  void SetUp() override {
    DemoWindowStoryFixture::SetUp();
    Script("scr/battle.txt", kScript);
    Script("scr/read.txt", kTwoMessages);
    Script("scr/talk.txt", kScript);
    MakeScene();
    L(L_STORY_POSITION) = kNoRow;
  }
  VostGameSDK4th::GameLibrary::CTalkMessageManager& Message() { return m_App->m_pTalkManager->GetMessageManager(); }
  VostGameSDK4th::GameBase::CStringTexture& Text() { return Message().GetMsgTask().GetTextTexture(); }
  // Updates until the message stands whole in the shown window.
  void UntilTheMessageStands() {
    auto stands = [&] { return Text().IsVisible() && !Message().IsMessageTyping() && !Message().IsWindowMoving(); };
    for (int i = 0; i < 300 && !stands(); ++i) m_Scene->Update();
    ASSERT_TRUE(stands());
  }
  void Battle(int value1, const char* script = "scr\\battle.txt") {
    L(L_BATTLE_VALUE1) = value1;
    m_Scene->StartRPGTalkScene(script, 0, 0, 0);
    UntilTheMessageStands();
  }
  // One frame of the game's loop with what was injected.
  void Frame() {
    Input();
    m_App->m_Keyboard.Update();
    m_App->m_Mouse.Update();
    m_Scene->Update();
  }
  // The second message read to, then the backlog keys and the wheel both ways; whether any
  // opened the backlog.
  bool ReadOnAndAskForTheBacklog() {
    VostInjectMouseButton(Window(), VostButtonLeft, true, 640, 620);
    Frame();
    VostInjectMouseButton(Window(), VostButtonLeft, false, 640, 620);
    Frame();
    UntilTheMessageStands();
    EXPECT_EQ(Text().GetText(), "two");
    bool opened = false;
    auto& log = Message().GetLogTask();
    for (int delta : {120, -120}) {
      VostInjectWheel(Window(), delta);
      Frame();
      opened = opened || log.IsOpen();
      if (log.IsOpen()) Message().CloseLog();
    }
    VostInjectKey(Window(), VK_PRIOR, true);
    Frame();
    VostInjectKey(Window(), VK_PRIOR, false);
    Frame();
    return opened || log.IsOpen();
  }
  // The story as a save made now holds it: the talk state in the game data, written and read.
  std::unique_ptr<VostGameSDK4th::GameLibrary::CGameData> Save() {
    m_Scene->StoreTalkData();
    const std::string file = m_Folder.Path("slot.sav");
    EXPECT_TRUE(m_App->m_GameData.Save(file, true));
    auto saved = std::make_unique<VostGameSDK4th::GameLibrary::CGameData>();
    EXPECT_TRUE(saved->Load(file));
    return saved;
  }
  // Loaded as the load scene does: the story made again, restoring the saved sub-scene.
  void Load(const VostGameSDK4th::GameLibrary::CGameData& saved) {
    m_App->m_GameData.Assign(saved);
    MakeScene({.restore = true});
    UntilTheMessageStands();
  }
  // How many pixels of the text's area show each of the layouts' colours.
  std::map<D3DCOLOR, int> TextColours() {
    std::map<D3DCOLOR, int> counts;
    DrawFrame(0, [&] { m_Scene->Draw(); });
    int position[2] = {}, size[2] = {};
    Text().GetPosition(position);
    Text().GetSize(size);
    EXPECT_GT(size[0] * size[1], 0);
    const std::vector<uint32_t> target = ReadTarget();
    const int width = int(Device()->GetScreenSize().cx);
    for (int y = position[1]; y < position[1] + size[1]; ++y)
      for (int x = position[0]; x < position[0] + size[0]; ++x) {
        const D3DCOLOR c = target[size_t(y) * width + x] & 0xFFFFFF;
        if (c == kWhite || c == kAmber || c == kRed) ++counts[c];
      }
    return counts;
  }
  // The text is drawn in `colour` alone, its glyphs at the font size of the layout shown.
  void ExpectTextIn(D3DCOLOR colour, int fontSize) {
    std::map<D3DCOLOR, int> counts = TextColours();
    EXPECT_GT(counts[colour], 100) << std::hex << colour;
    for (D3DCOLOR other : {kWhite, kAmber, kRed}) {
      if (other == colour) continue;
      EXPECT_EQ(counts[other], 0) << std::hex << other << " in place of " << colour;
    }
    for (const auto* glyph : Text().GetGlyphs()) EXPECT_EQ(glyph->texture->m_Font.m_Height, fontSize);
  }
  int NormalFontSize() { return Message().GetNormalTextLayout().fontSize; }
  int BattleFontSize() { return Message().GetRpgTextLayout().fontSize; }
};

TEST_F(BattleWindowTest, EachLayoutDrawsItsMessageInItsColour) {
  const struct {
    int value;
    D3DCOLOR colour;
  } cases[] = {{95, kWhite}, {40, kAmber}, {0, kRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    m_App->m_pTalkManager->Reset();
    Battle(c.value);
    ExpectTextIn(c.colour, BattleFontSize());
  }
}

TEST_F(BattleWindowTest, ALoadedMessageTakesTheLookOfTheSceneItIsLoadedInto) {
  // A save made in a battle, loaded by a game whose talk manager was just made.
  Battle(40);
  const auto battle = Save();
  m_App->CreateTalkManager();
  ASSERT_FALSE(Message().IsRpgLayout());
  Load(*battle);
  EXPECT_TRUE(Message().IsRpgLayout());
  ExpectTextIn(kAmber, BattleFontSize());
  // A save made in a talk, loaded while the talk manager is still in a battle layout.
  m_App->m_pTalkManager->Reset();
  m_App->m_pTalkManager->PlayScript("scr\\talk.txt");
  m_Scene->ChangeSubScene(SUB_SCENE_TALK);
  UntilTheMessageStands();
  const auto talk = Save();
  m_App->m_pTalkManager->Reset();
  Battle(0);
  Load(*talk);
  EXPECT_FALSE(Message().IsRpgLayout());
  ExpectTextIn(kWhite, NormalFontSize());
}

TEST_F(BattleWindowTest, NeitherKeysNorTheWheelOpenTheBacklogInABattle) {
  Battle(40, "scr\\read.txt");
  EXPECT_FALSE(ReadOnAndAskForTheBacklog());
  // The same input in a talk scene opens it.
  m_App->m_pTalkManager->Reset();
  m_App->m_pTalkManager->PlayScript("scr\\read.txt");
  m_Scene->ChangeSubScene(SUB_SCENE_TALK);
  UntilTheMessageStands();
  EXPECT_TRUE(ReadOnAndAskForTheBacklog());
}

}  // namespace
}  // namespace StoryTesting
