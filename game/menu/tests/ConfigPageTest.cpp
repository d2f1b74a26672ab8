// The settings screen's pages on their own, each on a stand-in of the screen that records what the
// page asks of it.
#include "game/menu/ConfigDisplayPage.h"
#include "game/menu/ConfigOptionPage.h"
#include "game/menu/ConfigSliderPage.h"
#include "game/core/GameConfigSlot.h"

#include "game/app/App.h"
#include "game/core/GameKey.h"
#include "game/menu/tests/MenuSceneFixture.h"

namespace MenuTesting {

using enum Velmora::GameConfigSlot;
using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
using enum VostGameSDK4th::GameLibrary::GlobalSlot;
namespace {

// The screen around one page at 1280 x 720: every Apply recorded with whether it synchronised the
// buttons, every stop of the test sounds counted.
class CPageHost : public Velmora::IConfigPageHost {
 public:
  explicit CPageHost(Velmora::CApp& app) : m_App(app) {}
  Velmora::CApp& App() override { return m_App; }
  float Scale() override { return 1.0f; }
  VostGameSDK4th::GameBase::CFadeMotionTexture& Caption(int index) override { return m_Captions[index]; }
  // The settings reach the app before the page reads them back, so SyncButtons sees whatever
  // ApplyConfig made of them. A false argument leaves the checks alone, and a null page, as before
  // the first MakePage, is skipped.
  void Apply(bool syncButtons) override {
    applies.push_back(syncButtons);
    m_App.ApplyConfig();
    if (syncButtons && page) page->SyncButtons();
  }
  void StopTestSounds() override { ++stops; }

  // Borrowed from the fixture's m_Page; MakePage renews it each time a page is built.
  Velmora::IConfigPage* page = nullptr;
  std::vector<bool> applies;
  int stops = 0;

 private:
  Velmora::CApp& m_App;
  VostGameSDK4th::GameBase::CFadeMotionTexture m_Captions[21];
};

// Cells: display 80 x 20, steps 20 x 20, option 40 x 20, variant and extra 80 x 20; track 410 x 4,
// fill 400 x 8, knob 16 x 20 (h = 8).
class ConfigPageTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenApp(1280, 720);
    std::filesystem::create_directories(m_Folder.Path("sys_4/obj"));
    WriteSettingsPictures();
    // Written for each test, even where the content flag is off, so that the flag and not a
    // missing picture decides whether the option page shows its extra group.
    Write({"sys_4/obj/o000_001.bmp", 160, 100, {0x101010, 0x202020, 0x303030, 0x404040, 0x505050}, true});
    m_Host = std::make_unique<CPageHost>(*m_App);
  }
  // The page refers to the host and the host to the app, so they go in that order.
  void TearDown() override {
    m_Page.reset();
    m_Host.reset();
    CloseApp();
    MenuFixture::TearDown();
  }
  // Replaces the page under test. The host gets its pointer before Create runs, so an Apply made
  // from there would sync the new page, and SyncButtons then lights the buttons from the config
  // ints the test set beforehand.
  template <class Page>
  Page& MakePage() {
    m_Page.reset();
    auto page = std::make_unique<Page>(*m_Host);
    Page& made = *page;
    m_Page = std::move(page);
    m_Host->page = m_Page.get();
    m_Page->Create();
    m_Page->SyncButtons();
    return made;
  }
  int& Config(int i) { return m_App->GetConfigData().ConfigData[size_t(i)]; }
  // One frame of the screen's steps that the page takes part in.
  void Frame() {
    // Input comes first: injected events have to be pumped before the devices are updated, and the
    // cursor and press have to reach the groups before Act looks at what was clicked.
    PumpMessages();
    m_App->m_Keyboard.Update();
    m_App->m_Mouse.Update();
    const POINT mouse = m_App->GetMouse().GetPos();
    m_Page->UpdateCursor(m_App->GetVirtualKey().IsPush(GK_OK), mouse);
    m_Page->UpdateGroups();
    m_Page->Act();
    if (auto* sliders = dynamic_cast<Velmora::CConfigSliderPage*>(m_Page.get())) sliders->UpdateSliders(mouse, false);
  }
  void Click(POINT at) {
    m_App->m_Mouse.SetGuardFrame(0);
    m_App->m_Keyboard.SetGuardFrame(0);
    ClickOverFrames(at.x, at.y, VostButtonLeft, [&] { Frame(); });
  }
  static POINT In(IButton& button) {
    int x, y;
    button.GetPosition(&x, &y);
    // Three pixels in from the corner lies inside even the smallest cell, a 20 x 20 step button.
    return POINT{x + 3, y + 3};
  }

  std::unique_ptr<CPageHost> m_Host;
  std::unique_ptr<Velmora::IConfigPage> m_Page;
};

TEST_F(ConfigPageTest, StepButtonsMoveByOneAndStopAtTheEndsOfTheRange) {
  struct Case {
    int config, before, button, after;
  };
  // Step buttons come in pairs, down then up, so button b belongs to slider b / 2: button 7 is the
  // up step of slider 3 and button 14 the down step of slider 7. The rows that start on a limit
  // (0, 100, 200) and step outwards must stay there.
  const Case cases[] = {
      {CONFIG_WINDOW_OPACITY, 0, 0, 0},        {CONFIG_WINDOW_OPACITY, 100, 1, 100},
      {CONFIG_EFFECT_SPEED, 199, 7, 200},      {CONFIG_EFFECT_SPEED, 200, 7, 200},
      {CONFIG_SECOND_VOICE_VOLUME, 1, 14, 0},  {CONFIG_BGM_VOLUME, 60, 9, 61},
  };
  for (const Case& c : cases) {
    Config(c.config) = c.before;
    auto& page = MakePage<Velmora::CConfigSliderPage>();
    m_Host->applies.clear();
    Click(In(page.m_Step[size_t(c.button)]));
    EXPECT_EQ(c.after, Config(c.config)) << c.config << " from " << c.before;
    EXPECT_EQ(std::vector<bool>{true}, m_Host->applies) << "one click, one apply with the buttons synchronised";
  }
}

TEST_F(ConfigPageTest, ADraggedKnobAppliesWithoutSynchronisingTheButtons) {
  Config(CONFIG_EFFECT_SPEED) = 20;  // slider 3: knob from 89 - 8 + 40 = 121
  auto& page = MakePage<Velmora::CConfigSliderPage>();
  ASSERT_EQ(121, page.KnobX(3));
  VostInjectMouseMove(Window(), 125, 635);
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, 125, 635);
  Frame();
  ASSERT_TRUE(page.m_Dragging);
  m_Host->applies.clear();
  // The cursor leaves the slider's row, from y 635 to 100, and the held knob still follows its x.
  // By the formula below the two stops give 56 and then 100, the latter cut down from 100.5.
  for (int x : {200, 289}) {
    VostInjectMouseMove(Window(), x, 100);
    Frame();
  }
  EXPECT_EQ(100, Config(CONFIG_EFFECT_SPEED)) << "(289 - 12 - 76) x 200 / 400";
  EXPECT_EQ((std::vector<bool>{false, false}), m_Host->applies);
}

TEST_F(ConfigPageTest, OnlyWindowSizeButtonsStopTheTestSounds) {
  Config(CONFIG_SCREEN_MODE) = 0;
  Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 0;
  auto& page = MakePage<Velmora::CConfigDisplayPage>();
  Click(In(page.m_Display[11]));  // effects off
  EXPECT_EQ(0, m_Host->stops);
  EXPECT_EQ(0, Config(CONFIG_EFFECTS));
  // Type 11 splits into aspect class 1 and size class 1. Of the two clicks this one alone ends the
  // test sounds, while both apply, which makes the two applies counted at the end.
  Click(In(page.m_Display[8]));  // window type 11
  EXPECT_EQ(1, m_Host->stops);
  EXPECT_EQ(11, Config(CONFIG_CHOSEN_WINDOW_TYPE));
  EXPECT_EQ(1, Config(CONFIG_ASPECT_CLASS));
  EXPECT_EQ(1, Config(CONFIG_SIZE_CLASS));
  EXPECT_EQ(11, m_App->m_NextWindowType);
  EXPECT_EQ(2u, m_Host->applies.size());
}

// The row under 全画面 says how full screen shows (比率維持 keeps the picture's shape, 全体拡大
// fills the screen): in a window it shows the kind 全画面 goes to and a click only chooses it
// (it once showed neither and went to full screen at once); in full screen a click switches.
TEST_F(ConfigPageTest, TheFullScreenRowChoosesHowFullScreenShows) {
  constexpr int kWindowed = 0, kFullScreen = 1, kKeepShape = 2, kFill = 3;
  Config(CONFIG_SCREEN_MODE) = 0;
  Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 0;
  Config(CONFIG_FULL_SCREEN_KIND) = 0;
  // Without this flag the three full-screen buttons would stand disabled in a window and the
  // clicks below would do nothing.
  m_App->GetConfigData().GlobalData[GLOBAL_MODE_PROBE + 0] = 1;  // a full-screen mode of 1280 x 720
  m_App->m_NextWindowType = 0;
  auto& page = MakePage<Velmora::CConfigDisplayPage>();
  // Collects the checked buttons among the first four in ascending order, which fixes the order of
  // the expected lists: one for window or full screen, then one for the kind. A kind of 0 lights
  // the same button as 32.
  auto lit = [&] {
    std::vector<int> checked;
    for (int k = kWindowed; k <= kFill; ++k)
      if (page.m_Display[size_t(k)].IsCheck()) checked.push_back(k);
    return checked;
  };
  EXPECT_EQ((std::vector<int>{kWindowed, kFill}), lit()) << "a window; full screen would fill the screen";
  Click(In(page.m_Display[kKeepShape]));
  EXPECT_EQ(16, Config(CONFIG_FULL_SCREEN_KIND));
  EXPECT_EQ(0, Config(CONFIG_SCREEN_MODE)) << "still a window";
  EXPECT_EQ((std::vector<int>{kWindowed, kKeepShape}), lit());
  Click(In(page.m_Display[kFullScreen]));
  EXPECT_EQ(16, Config(CONFIG_SCREEN_MODE)) << "full screen keeping the picture's shape";
  EXPECT_EQ((std::vector<int>{kFullScreen, kKeepShape}), lit());
  Click(In(page.m_Display[kFill]));
  EXPECT_EQ(32, Config(CONFIG_SCREEN_MODE)) << "in full screen the row switches at once";
  EXPECT_EQ(32, Config(CONFIG_FULL_SCREEN_KIND));
  Click(In(page.m_Display[kWindowed]));
  EXPECT_EQ(0, Config(CONFIG_SCREEN_MODE));
  EXPECT_EQ((std::vector<int>{kWindowed, kFill}), lit());
  EXPECT_EQ(0, m_App->m_NextWindowType) << "the window's size never changed";
}

TEST_F(ConfigPageTest, TheExtraGroupAndTheLowerVariantPairComeOnlyWithTheExtraContent) {
  for (bool extra : {false, true}) {
    m_App->GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS] = extra ? 1 << 3 : 0;
    auto& page = MakePage<Velmora::CConfigOptionPage>();
    const std::vector<CButtonManager*> groups = page.Groups();
    EXPECT_EQ(extra ? 2u : 1u, groups.size()) << extra;
    // The variant group stays last with or without the extra one, and its first button drops by 60
    // rows, from 623 to 683, to make room.
    EXPECT_EQ(&page.m_VariantButtons, groups.back()) << extra;
    int x, y;
    page.m_Variant[0].GetPosition(&x, &y);
    EXPECT_EQ(extra ? 683 : 623, y);
    EXPECT_EQ(extra ? 2u : 0u, page.m_ExtraButtons.m_Buttons.size());
    page.Release();
    EXPECT_TRUE(page.m_ExtraButtons.m_Buttons.empty());
    EXPECT_TRUE(page.m_VariantButtons.m_Buttons.empty());
  }
}

}  // namespace
}  // namespace MenuTesting
