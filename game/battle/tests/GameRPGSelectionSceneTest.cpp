/*
 * Checks the digit layout as plain functions, and the command choice by stepping a real scene
 * update by update. The scene talks to a recording host, whose game data the tests set before
 * Start and read after a click, while the menu fixture supplies the window, the mouse and the log
 * of sounds. The pictures are flat colours written to a folder, so a single pixel tells which one
 * was drawn there.
 */
#include "game/widget/MenuApp.h"
#include "game/widget/tests/MenuFixture.h"

#include "game/battle/GameRPGSelectionScene.h"

namespace MenuTesting {
namespace {

namespace GameLibrary = VostGameSDK4th::GameLibrary;

// Size of one command label; the written sheet holds four side by side, 960 x 32.
constexpr int kCellWidth = 240, kCellHeight = 32;

// A keyboard whose Ctrl is held on demand and whose guards are recorded.
class FakeKeyboard : public Input::IKeyboard {
 public:
  bool Update() override { return true; }
  bool IsDown(int key) override { return key == VK_CONTROL && control; }
  bool IsPush(int) override { return false; }
  bool IsRelease(int) override { return false; }
  int GetState(int) override { return 0; }
  void SetGuardTime(DWORD) override {}
  // Update does not count the guard down, so a test can still read the full number after later
  // updates.
  void SetGuardFrame(int frames) override { guardFrames = frames; }
  bool IsGuard() override { return guardFrames > 0; }
  bool IsEnable() override { return true; }

  bool control = false;
  int guardFrames = 0;
};

// The story scene as the sub-scene sees it, without a talk manager.
class RecordingHost : public IStorySceneHost {
 public:
  explicit RecordingHost(RecordingApp* app) : m_App(app) {}
  bool IsBusy() override { return busy; }
  // Counts the runs instead of running anything, so a second run would show.
  void ExecuteStory() override { ++routeRuns; }
  // With null the scene skips updating and drawing the talk and putting away its message window.
  GameLibrary::CTalkManager* GetTalkManager() override { return nullptr; }
  GameLibrary::CGameData& GetGameData() override { return data; }
  IMenuApp& GetApp() override { return *m_App; }
  Input::IKeyboard& GetKeyboard() override { return keyboard; }

  bool busy = false;
  int routeRuns = 0;
  GameLibrary::CGameData data;
  FakeKeyboard keyboard;

 private:
  // Not owned: it points at the fixture's menu, which must outlive the host.
  RecordingApp* m_App;
};

class BattleCommandTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // At 1280 wide the scale is 1, so tests can use design units as pixels.
    OpenAt(1280, 720);
  }
  void TearDown() override {
    // The scene holds a pointer to the host and the host one to the menu, so they are torn down in
    // that order.
    m_Scene.reset();
    m_Host.reset();
    MenuFixture::TearDown();
  }
  // May be called again inside a test to change the size. It builds a new host with fresh data, so
  // changes made through Local must come after it.
  void OpenAt(int width, int height) {
    m_Scene.reset();
    Open(width, height);
    std::filesystem::create_directories(m_Folder.Path("obj/rpg"));
    for (int set = 0; set < 3; ++set) {
      const std::string stem = "obj/rpg/rpg" + std::to_string(set);
      // The joined name is a temporary that lives to the end of the statement, so its c_str()
      // stays valid during Write.
      Write({(stem + "00_000.bmp").c_str(), 200, 150, {0x202020}});
      // Digits 0-9 in ten columns of 16 x 24, each a grey of its own level.
      std::vector<D3DCOLOR> digits;
      // The + 1 keeps digit 0 from being black; digit 9 becomes 0xA0A0A0.
      for (int d = 0; d < 10; ++d) digits.push_back(0x101010u * D3DCOLOR(d + 1));
      Write({(stem + "00_001.bmp").c_str(), 160, 24, digits});
      Write({(stem + "01_000.bmp").c_str(), 300, 180, {0x000080}});
      Write({(stem + "01_001.bmp").c_str(), kCellWidth * 4, kCellHeight, {0x800000, 0x008000, 0x808000, 0x800080}});
      Write({(stem + "01_002.bmp").c_str(), 24, 24, {0xFFFFFF}});
      Write({(stem + "02_000.bmp").c_str(), 100, 180, {0x004040}});
    }
    m_Host = std::make_unique<RecordingHost>(m_Menu.get());
    Local(BATTLE_COMMAND_COUNT) = 4;
    Local(BATTLE_VALUE_1) = 405;
    Local(BATTLE_VALUE_2) = 63;
    Local(BATTLE_LAST_COMMAND_ON) = 1;
  }
  // A reference into the host's live data, so the same call sets a request entry and reads back
  // the answer.
  int32_t& Local(int index) { return m_Host->data.LocalSystemData[index]; }
  // Initialize reads the request, so entries set after this call do not change the values, the
  // count or the flag of the scene.
  void Start() {
    m_Scene = std::make_unique<CGameRPGSelectionScene>(m_Host.get());
    m_Scene->Initialize();
  }
  // Updates until the phase is reached; the updates it took.
  int UpdatesUntil(int phase) {
    int updates = 0;
    // The limit of 100 makes a phase that is never reached fail the test instead of hanging it.
    while (m_Scene->GetPhase() != phase && updates < 100) {
      m_Scene->Update();
      ++updates;
    }
    return updates;
  }
  // The first update lets the button see the cursor, the second sees the press and makes the
  // choice. The release comes without an update, so the roll-up has not yet stepped when this
  // returns.
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    m_Scene->Update();
    Press(VostButtonLeft, x, y);
    m_Scene->Update();
    Release(VostButtonLeft, x, y);
  }

  std::unique_ptr<RecordingHost> m_Host;
  std::unique_ptr<CGameRPGSelectionScene> m_Scene;
};

TEST(BattleDigits, ValuesStandRightAlignedWithTheirPictureSet) {
  struct Case {
    int value, set;
    std::vector<std::pair<float, int>> digits;
  };
  // Covers both sides of the borders between the sets, 94 and 95 as well as 0 and 1, and zeros
  // that must stay behind a hundred, as in 405 and 100.
  const Case cases[] = {
      {405, 0, {{172, 4}, {192, 0}, {212, 5}}},
      {95, 0, {{192, 9}, {212, 5}}},
      {94, 1, {{192, 9}, {212, 4}}},
      {100, 0, {{172, 1}, {192, 0}, {212, 0}}},
      {7, 1, {{212, 7}}},
      {5, 1, {{212, 5}}},
      {40, 1, {{192, 4}, {212, 0}}},
      {1, 1, {{212, 1}}},
      {0, 2, {{212, 0}}},
      {-5, 2, {{212, 0}}},
  };
  for (const Case& c : cases) {
    BattleDigit out[3];
    const int n = BattleValue1Digits(c.value, out);
    std::vector<std::pair<float, int>> digits;
    for (int i = 0; i < n; ++i) digits.emplace_back(out[i].x, out[i].digit);
    EXPECT_EQ(c.digits, digits) << c.value;
    EXPECT_EQ(c.set, BattlePictureSet(c.value)) << c.value;
  }
  // Unlike value 1, a 7 here keeps its leading zero.
  const std::pair<int, std::vector<std::pair<float, int>>> second[] = {
      {63, {{192, 6}, {212, 3}}}, {7, {{192, 0}, {212, 7}}}, {0, {{212, 0}}}, {-3, {{212, 0}}}};
  for (const auto& [value, expected] : second) {
    BattleDigit out[3];
    const int n = BattleValue2Digits(value, out);
    std::vector<std::pair<float, int>> digits;
    for (int i = 0; i < n; ++i) digits.emplace_back(out[i].x, out[i].digit);
    EXPECT_EQ(expected, digits) << value;
  }
}

TEST_F(BattleCommandTest, TheWindowUnrollsInTenStepsAndTheCommandsTakeTheCursorFromThe12thUpdate) {
  Start();
  EXPECT_EQ(0, m_Scene->GetPictureSet());
  EXPECT_EQ(11, UpdatesUntil(2)) << "phase 0 in the first update, then ten increments";
  EXPECT_EQ(1000, m_Scene->GetOpenValue());
  // The cursor over the second command enters it in the next (12th) update.
  MoveTo(170, 558 + 32 + 10);
  m_Scene->Update();
  EXPECT_EQ(1, m_Scene->GetHoverIndex());
  // One sound in the whole log also shows that the opening itself was silent.
  EXPECT_EQ((std::vector<std::string>{"sound2"}), m_Menu->Take());
}

TEST_F(BattleCommandTest, ControlOpensTheWindowAtOnce) {
  Start();
  m_Host->keyboard.control = true;
  // The first update only sets the counter; the second takes one step, finds Ctrl held and opens
  // the window.
  EXPECT_EQ(2, UpdatesUntil(2));
}

TEST_F(BattleCommandTest, AClickWritesTheAnswerBeforeTheRollUpAndTheRouteRunsInThe11thUpdateAfter) {
  Start();
  UpdatesUntil(2);
  ClickAt(170, 558 + 64 + 10);  // the third command
  EXPECT_EQ(3, m_Scene->GetPhase());
  EXPECT_EQ(2, Local(BATTLE_ANSWER));
  EXPECT_EQ(30, m_Host->keyboard.guardFrames);
  const std::vector<std::string> calls = m_Menu->Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("sound0", calls.back());
  // The tenth update ends the roll-up and only enters the route phase, so the count is still 0
  // after it.
  for (int update = 1; update <= 10; ++update) {
    m_Scene->Update();
    EXPECT_EQ(0, m_Host->routeRuns) << "update " << update;
  }
  m_Scene->Update();
  EXPECT_EQ(1, m_Host->routeRuns) << "the 11th update after the click";
  m_Scene->Update();
  EXPECT_EQ(1, m_Host->routeRuns) << "once";
}

TEST_F(BattleCommandTest, WithoutTheFlagTheFourthCommandIsParkedAndDisabled) {
  Local(BATTLE_LAST_COMMAND_ON) = 0;
  Start();
  int x = 0, y = 0;
  m_Scene->GetButton(3).GetPosition(&x, &y);
  EXPECT_EQ(9999, x);
  EXPECT_EQ(9999, y);
  EXPECT_TRUE(m_Scene->GetButton(3).IsDisable());
  m_Scene->GetButton(2).GetPosition(&x, &y);
  EXPECT_EQ(166, x);
  EXPECT_EQ(558 + 64, y);
}

// The scale is 800 / 1280 = 0.625, which turns the step of 32 into 20 and a 240 x 32 label into
// 150 x 20.
TEST_F(BattleCommandTest, At800WideTheCommandsAndTheirHitAreasAreScaled) {
  OpenAt(800, 450);
  Start();
  for (int i = 0; i < 4; ++i) {
    int x = 0, y = 0;
    m_Scene->GetButton(i).GetPosition(&x, &y);
    EXPECT_EQ(103, x);
    EXPECT_EQ(348 + 20 * i, y);
  }
  UpdatesUntil(2);
  // Inside the 150 x 20 area of the first command, then just outside it.
  MoveTo(103 + 149, 348 + 19);
  m_Scene->Update();
  EXPECT_TRUE(m_Scene->GetButton(0).IsEnter());
  // The area ends at x 103 + 150 = 253, so 254 is outside although y is still inside.
  MoveTo(103 + 151, 348 + 10);
  m_Scene->Update();
  EXPECT_FALSE(m_Scene->GetButton(0).IsEnter());
}

TEST_F(BattleCommandTest, CountsFromASaveAreKeptToTheFourCommands) {
  for (const auto& [count, built] : {std::pair{7, 4}, std::pair{-1, 0}, std::pair{0, 0}, std::pair{2, 2}}) {
    Local(BATTLE_COMMAND_COUNT) = count;
    Start();
    EXPECT_EQ(built, m_Scene->GetButtonCount()) << count;
    UpdatesUntil(2);
    // One update in the choosing phase shows that the loop over the buttons also copes with an
    // empty list.
    m_Scene->Update();
    m_Scene.reset();
  }
}

TEST_F(BattleCommandTest, ABusyStorySceneKeepsTheCursorAway) {
  Start();
  UpdatesUntil(2);
  m_Host->busy = true;
  ClickAt(170, 558 + 10);
  // Still choosing: the press never reached the command under the cursor.
  EXPECT_EQ(2, m_Scene->GetPhase());
  EXPECT_EQ(0, Local(BATTLE_ANSWER));
}

TEST_F(BattleCommandTest, DrawsThePanelTheDigitsAndTheOpenWindow) {
  // 94 is the highest value of set 1 and has no hundreds, which leaves that column empty for the
  // check below.
  Local(BATTLE_VALUE_1) = 94;
  Start();
  EXPECT_EQ(1, m_Scene->GetPictureSet());
  UpdatesUntil(2);
  DrawFrame(0xFF000000, [&] { m_Scene->Draw(); });
  EXPECT_EQ(0x202020u, Pixel(85, 20)) << "the status panel";
  // Cells are 16 x 24, so + 8 and + 12 hit the middle of a digit; a 9 has the grey level 10.
  EXPECT_EQ(0x101010u * 10, Pixel(192 + 8, 68 + 12)) << "the 9 of 94";
  EXPECT_EQ(0x101010u * 5, Pixel(212 + 8, 68 + 12)) << "the 4 of 94";
  EXPECT_EQ(0x101010u * 3, Pixel(192 + 8, 132 + 12)) << "the 2 of the fixed 25";
  // The plate covers x 80 to 280 and y 16 to 166, so its own grey shows where no digit is drawn.
  EXPECT_EQ(0x202020u, Pixel(172 + 8, 68 + 12)) << "no hundreds";
  EXPECT_EQ(0x008000u, Pixel(166 + 10 + 30, 558 + 32 + 10)) << "the second command's label";
  EXPECT_EQ(0xFFFFFFu, Pixel(136 + 4, 562 + 4)) << "the marker beside the first command";
  EXPECT_EQ(0x004040u, Pixel(382 + 10, 504 + 10)) << "the side image";
}

}  // namespace
}  // namespace MenuTesting
