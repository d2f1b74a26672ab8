/*
 * Runs a whole CConfigScene inside a real app window and steers it with injected mouse and key
 * events, then reads back config ints, button states, sounds, log lines and drawn pixels. A test
 * first sets the config and global values, then calls MakeScene, then acts through Frame and
 * Click. That order matters: values set before MakeScene are what the buttons first show and what
 * a cancel returns to, while values set after it stand for a change made by the player. The layout
 * fixture at the end repeats this at 800 x 600, where design coordinates shrink by 0.625.
 */
#include "game/menu/ConfigScene.h"
#include "game/core/GameConfigSlot.h"

#include "game/menu/tests/MenuSceneFixture.h"
#include "platform/win32/user/WorkArea.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/sound/tests/SoundTestSupport.h"

#include <functional>
#include <set>

namespace MenuTesting {

using enum Velmora::GameConfigSlot;
using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
using enum VostGameSDK4th::GameLibrary::GlobalSlot;
namespace {

using Velmora::CConfigScene;

// Cells: system 100 x 30, display / play / voice 80 x 20, test sound and option 40 x 20, steps
// 20 x 20, variant 80 x 20; track 410 x 4, fill 400 x 8, knob 16 x 20 (h = 8), digits 10 x 16.
class ConfigSceneTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenApp(1280, 720);
    WritePictures();
  }
  // The scene holds the app as its owner, so it is destroyed while the app is still open.
  void TearDown() override {
    m_Scene.reset();
    CloseApp();
    MenuFixture::TearDown();
  }
  void WritePictures() {
    for (const char* folder : {"obj/bg", "sys_4/obj"}) std::filesystem::create_directories(m_Folder.Path(folder));
    WriteSettingsPictures();
    const std::vector<D3DCOLOR> rows = {0x101010, 0x202020, 0x303030, 0x404040, 0x505050};
    Write({"obj/a001_003.bmp", 100, 150, rows, true});
    Write({"obj/h006_000.bmp", 300, 30, {0x606060}});
    Write({"obj/h004_001.bmp", 720, 100, rows, true});
    Write({"obj/h005_002.bmp", 480, 100, rows, true});
    Write({"obj/h005_001.bmp", 40, 100, rows, true});
    Write({"obj/n000_000.bmp", 1280, 240, {0x0000A0}});
  }
  // Can be called again within a test to rebuild the screen from changed settings. The old scene
  // is destroyed before the new one is made, and the owner is set before Initialize so that the
  // scene has its app while it loads.
  void MakeScene() {
    m_Scene.reset();
    m_Scene = std::make_unique<CConfigScene>();
    m_Scene->SetOwner(m_App.get());
    m_Scene->Initialize();
  }
  int& Config(int i) { return m_App->GetConfigData().ConfigData[size_t(i)]; }
  int& Global(int i) { return m_App->GetConfigData().GlobalData[size_t(i)]; }
  void Frame() { MenuSceneFixture::Frame(*m_Scene); }
  void Click(POINT at, VostMouseButton button = VostButtonLeft) {
    m_App->m_Mouse.SetGuardFrame(0);
    m_App->m_Keyboard.SetGuardFrame(0);
    MenuSceneFixture::Click(*m_Scene, at, button);
  }
  // A point inside a button (design = pixel at 1280 x 720).
  static POINT In(const IButton& button) {
    int x, y;
    // GetPosition is not a const method, though here it is used only to read.
    const_cast<IButton&>(button).GetPosition(&x, &y);
    return POINT{x + 3, y + 3};
  }
  // Button 0 puts the defaults back, 1 cancels and 2 leaves the screen.
  POINT System(int i) { return In(m_Scene->m_System[i]); }

  std::unique_ptr<CConfigScene> m_Scene;
};

TEST_F(ConfigSceneTest, EachControlWritesItsConfigIntAndAppliesIt) {
  struct Case {
    const char* group;
    int button, config, before, after;
  };
  // Before and after differ in each row, so a click that wrote nothing would show. The right-click
  // buttons do not follow the order of their values: play 3 writes 2 and play 4 writes 1.
  const Case cases[] = {
      {"display", 10, CONFIG_EFFECTS, 0, 1},
      {"display", 11, CONFIG_EFFECTS, 1, 0},
      {"display", 12, CONFIG_TIMED_WAITS, 0, 1},
      {"display", 13, CONFIG_TIMED_WAITS, 1, 0},
      {"display", 14, CONFIG_CONFIRMATIONS, 0, 1},
      {"display", 15, CONFIG_CONFIRMATIONS, 1, 0},
      {"display", 16, CONFIG_CAPTIONS, 0, 1},
      {"display", 17, CONFIG_CAPTIONS, 1, 0},
      {"play", 0, CONFIG_SKIP_READ_ONLY, 0, 1},
      {"play", 1, CONFIG_SKIP_READ_ONLY, 1, 0},
      {"play", 2, CONFIG_RIGHT_CLICK, 4, 0},
      {"play", 3, CONFIG_RIGHT_CLICK, 0, 2},
      {"play", 4, CONFIG_RIGHT_CLICK, 0, 1},
      {"play", 5, CONFIG_RIGHT_CLICK, 0, 3},
      {"play", 6, CONFIG_RIGHT_CLICK, 0, 4},
      {"play", 7, CONFIG_KEY_SWAP, 1, 0},
      {"play", 8, CONFIG_KEY_SWAP, 0, 1},
      {"voice", 2, CONFIG_VOICE_STOP, 0, 1},
      {"voice", 3, CONFIG_VOICE_STOP, 1, 0},
      {"variant", 0, CONFIG_CG_VARIANT, 0, 1},
      {"variant", 1, CONFIG_CG_VARIANT, 1, 0},
  };
  // One scene serves all rows, so each row sets its own starting value but finds the other
  // settings as the earlier rows left them.
  MakeScene();
  for (const Case& c : cases) {
    Config(c.config) = c.before;
    m_App->ApplyConfig();
    // A group name that matches none of the three falls through to the variant pair.
    Velmora::CPlainButtonSet& set = std::string(c.group) == "display" ? m_Scene->m_DisplayPage.m_Display
                                    : std::string(c.group) == "play"  ? m_Scene->m_PlayPage.m_Play
                                    : std::string(c.group) == "voice" ? m_Scene->m_VoicePage.m_Voice
                                                                      : m_Scene->m_OptionPage.m_Variant;
    // Cleared after the ApplyConfig above, so that only applies caused by the click are counted.
    m_Applies.count = 0;
    Click(In(set[size_t(c.button)]));
    EXPECT_EQ(c.after, Config(c.config)) << c.group << " " << c.button;
    EXPECT_GE(m_Applies.count, 1) << c.group << " " << c.button;
    EXPECT_TRUE(set[size_t(c.button)].IsCheck()) << c.group << " " << c.button;
  }
}

TEST_F(ConfigSceneTest, OptionToggleWritesWithoutApplying) {
  Config(CONFIG_START_SCREEN) = 1;
  MakeScene();
  // The toggle is inverted: it is checked at 0 and unchecked at 1, so the first click takes the
  // setting from 1 to 0.
  EXPECT_FALSE(m_Scene->m_OptionPage.m_Option[0].IsCheck());
  m_Applies.count = 0;
  Click(In(m_Scene->m_OptionPage.m_Option[0]));
  EXPECT_EQ(0, Config(CONFIG_START_SCREEN));
  Click(In(m_Scene->m_OptionPage.m_Option[0]));
  EXPECT_EQ(1, Config(CONFIG_START_SCREEN));
  EXPECT_EQ(0, m_Applies.count);
}

TEST_F(ConfigSceneTest, KeyAssignmentBindsReturnAndSpaceAndDefaultsRestoreTheStandardPair) {
  MakeScene();
  auto& keys = m_App->GetVirtualKey();
  // Presses the key, samples whether the game key is down, and releases it again. The second
  // Update lets the keyboard see the release, so one call leaves no key held for the next.
  auto held = [&](int key, int gameKey) {
    m_App->m_Keyboard.SetGuardFrame(0);
    VostInjectKey(Window(), key, true);
    VostFlushDisplayEvents();
    m_App->m_Keyboard.Update();
    const bool down = keys.IsDown(gameKey);
    VostInjectKey(Window(), key, false);
    VostFlushDisplayEvents();
    m_App->m_Keyboard.Update();
    return down;
  };
  EXPECT_TRUE(held(VK_SPACE, GK_OK));
  // Play 8 turns the swap on: Return becomes OK and Space becomes NO. The defaults button further
  // down turns it off, which gives Space back to OK and Return to NO.
  Click(In(m_Scene->m_PlayPage.m_Play[8]));
  EXPECT_TRUE(held(VK_RETURN, GK_OK));
  EXPECT_TRUE(held(VK_SPACE, GK_NO));
  EXPECT_FALSE(held(VK_SPACE, GK_OK));
  Click(System(0));
  EXPECT_EQ(0, Config(CONFIG_KEY_SWAP));
  EXPECT_TRUE(held(VK_SPACE, GK_OK));
  EXPECT_TRUE(held(VK_RETURN, GK_NO));
}

TEST_F(ConfigSceneTest, DisplayRulesDisableWhatTheDesktopAndAdapterCannotGive) {
  struct Case {
    int screenMode, windowType;
    std::vector<std::pair<int, int>> globals;
    std::vector<int> disabled;
  };
  // The two probe tables read in opposite senses: a desktop flag of 1 means the size does not fit,
  // a mode flag of 1 means a full-screen mode exists. Entry p belongs to size button 4 + p, so
  // desktop flags 2 and 5 disable buttons 6 and 9. Window type 10 is entry 3, which is why the two
  // middle rows set that one.
  const Case cases[] = {
      // Sizes that do not fit the desktop.
      {0, 0, {{GLOBAL_DESKTOP_PROBE + 2, 1}, {GLOBAL_DESKTOP_PROBE + 5, 1}, {GLOBAL_MODE_PROBE + 0, 1}}, {6, 9}},
      // Windowed: no full screen without a full-screen mode of the window's size.
      {0, 10, {{GLOBAL_MODE_PROBE + 3, 0}}, {1, 2, 3}},
      {0, 10, {{GLOBAL_MODE_PROBE + 3, 1}}, {}},
      // In full screen: no other size without a full-screen mode.
      {32, 0, {{GLOBAL_MODE_PROBE + 0, 1}, {GLOBAL_MODE_PROBE + 1, 1}, {GLOBAL_MODE_PROBE + 5, 1}}, {6, 7, 8}},
  };
  for (const Case& c : cases) {
    // The flags live in the app and outlast a scene, so all twelve are cleared before a row sets
    // its own.
    for (int k = 0; k < 6; ++k) Global(GLOBAL_DESKTOP_PROBE + k) = Global(GLOBAL_MODE_PROBE + k) = 0;
    for (auto [index, value] : c.globals) Global(index) = value;
    Config(CONFIG_SCREEN_MODE) = c.screenMode;
    Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = c.windowType;
    MakeScene();
    std::vector<int> disabled;
    for (int k = 0; k <= 9; ++k)
      if (m_Scene->m_DisplayPage.m_Display[size_t(k)].IsDisable()) disabled.push_back(k);
    EXPECT_EQ(c.disabled, disabled) << c.screenMode << " " << c.windowType;
  }
}

// The desktop measured again (a window manager started after the game and framed its window):
// the page offers the window sizes that fit now, and only those.
TEST_F(ConfigSceneTest, TheSizesOfferedFollowTheDesktopMeasuredAgain) {
  for (int k = 0; k < 6; ++k) Global(GLOBAL_DESKTOP_PROBE + k) = 0;
  Config(CONFIG_SCREEN_MODE) = 0;
  Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 0;
  MakeScene();
  // Returns probe entries rather than button numbers: button 4 becomes 0 and button 9 becomes 5.
  const auto disabledSizes = [&] {
    std::vector<int> disabled;
    for (int k = 4; k <= 9; ++k)
      if (m_Scene->m_DisplayPage.m_Display[size_t(k)].IsDisable()) disabled.push_back(k - 4);
    return disabled;
  };
  // Every size has to be on offer first, or the list after the change would not prove that the
  // page followed it.
  ASSERT_EQ(std::vector<int>{}, disabledSizes());
  Graphics3DTesting::Machine machine;
  machine.width = 800;
  machine.height = 600;
  UseMachine(machine);
  // A posted message waits in the queue, so the new desktop is measured during the Frame that
  // follows and not here. Entries 2 and 5, the two sizes 800 wide, remain.
  ASSERT_TRUE(PostMessageA(Window(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0));
  Frame();
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4}), disabledSizes()) << "only 800 x 450 and 800 x 600 fit";
}

TEST_F(ConfigSceneTest, AllVoicesOffThenOnRestoresEveryVoiceType) {
  MakeScene();
  // One click on voice button 4 takes all eight type volumes to 0 and checks buttons 4 to 7, since
  // a check here means off. The second click brings the volumes back to 100.
  Click(In(m_Scene->m_VoicePage.m_Voice[4]));
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(0, Config(CONFIG_VOICE_TYPE_VOLUME + t));
    EXPECT_EQ(0, Config(CONFIG_SECOND_VOICE_TYPE_VOLUME + 10 + t));
  }
  EXPECT_EQ(1, Config(CONFIG_ALL_VOICES_OFF));
  for (int k = 4; k <= 7; ++k) EXPECT_TRUE(m_Scene->m_VoicePage.m_Voice[size_t(k)].IsCheck()) << k;
  Click(In(m_Scene->m_VoicePage.m_Voice[4]));
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(100, Config(CONFIG_VOICE_TYPE_VOLUME + t)) << t;
    EXPECT_EQ(100, Config(CONFIG_SECOND_VOICE_TYPE_VOLUME + 10 + t)) << t;
  }
  EXPECT_EQ(0, Config(CONFIG_ALL_VOICES_OFF));
  EXPECT_EQ(1, Config(CONFIG_SECOND_VOICES_ON));
}

TEST_F(ConfigSceneTest, TrackClicksStepByTenAndClampToTheRange) {
  struct Case {
    int config, value;
    POINT at;
    int expected;
  };
  // A click beside the knob moves the value by 10 towards the cursor and then clamps it: 5 - 10
  // becomes 0, 195 + 10 becomes 200. The last row stays inside its range and goes from 50 to 40.
  const Case cases[] = {
      // Slider 0 at 5: knob from 89 - 8 + 20 = 101; a click at 90 is left of it.
      {CONFIG_WINDOW_OPACITY, 5, {90, 326}, 0},
      // Slider 3 at 195: knob from 89 - 8 + 390 = 471 to 487; a click at 490 is right of it.
      {CONFIG_EFFECT_SPEED, 195, {490, 635}, 200},
      {CONFIG_BGM_VOLUME, 50, {700, 326}, 40},
  };
  for (const Case& c : cases) {
    Config(c.config) = c.value;
    MakeScene();
    Click(c.at);
    EXPECT_EQ(c.expected, Config(c.config)) << c.config;
  }
}

TEST_F(ConfigSceneTest, DraggingTheKnobFollowsTheCursorUntilRelease) {
  Config(CONFIG_EFFECT_SPEED) = 20;  // slider 3: knob from 89 - 8 + 40 = 121
  MakeScene();
  // A frame with the cursor already on the knob comes before the press. The knob covers x 121 to
  // 137, so 125 grabs it.
  VostInjectMouseMove(Window(), 125, 635);
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, 125, 635);
  Frame();
  ASSERT_TRUE(m_Scene->m_SliderPage.m_Dragging);
  // The drag leaves the slider's row on purpose: once the knob is held, only x counts.
  VostInjectMouseMove(Window(), 289, 100);
  Frame();
  EXPECT_EQ(100, Config(CONFIG_EFFECT_SPEED)) << "(289 - 12 - 76) x 200 / 400";
  VostInjectMouseButton(Window(), VostButtonLeft, false, 289, 100);
  Frame();
  EXPECT_FALSE(m_Scene->m_SliderPage.m_Dragging);
  // Back on the slider's row but with the button up; a drag that had not ended would change the
  // value here.
  VostInjectMouseMove(Window(), 400, 635);
  Frame();
  EXPECT_EQ(100, Config(CONFIG_EFFECT_SPEED));
}

TEST_F(ConfigSceneTest, WithoutFillPictureADragKeepsTheValue) {
  // The picture has to go before MakeScene loads it. Its width, 400 in the drag tests, is the
  // divisor that turns a cursor position into a value, so without it the drag has no scale and 20
  // must stay.
  std::filesystem::remove(m_Folder.Path("obj/h002_002.bmp"));
  Config(CONFIG_EFFECT_SPEED) = 20;
  MakeScene();
  VostInjectMouseMove(Window(), 125, 635);
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, 125, 635);
  Frame();
  VostInjectMouseMove(Window(), 289, 635);
  Frame();
  EXPECT_EQ(20, Config(CONFIG_EFFECT_SPEED));
}

TEST_F(ConfigSceneTest, NothingMovesUnderAnOpenConfirmation) {
  Config(CONFIG_WINDOW_OPACITY) = 5;
  Config(CONFIG_EFFECTS) = 0;
  MakeScene();
  // Both clicks below would act on an open screen: the track click at x 90 takes 5 down to 0, and
  // display button 10 writes 1 to the effects. Unchanged values therefore show that the
  // confirmation blocks them.
  m_Scene->m_ConfirmationWindow->Open(0);
  Click(POINT{90, 326});
  Click(In(m_Scene->m_DisplayPage.m_Display[10]));
  EXPECT_EQ(5, Config(CONFIG_WINDOW_OPACITY));
  EXPECT_EQ(0, Config(CONFIG_EFFECTS));
}

TEST_F(ConfigSceneTest, CancelAfterAWindowTypeChangeRequestsTheOldTypeAgain) {
  Config(CONFIG_SCREEN_MODE) = 0;
  Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 1;
  MakeScene();
  // Set after MakeScene, so the backup still holds type 1 and the cancel finds a type that differs
  // from it.
  Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 11;
  Click(System(1));
  EXPECT_EQ(1, m_Scene->m_PendingDisplay);
  // The type shown is marked -1 while the old type 1 waits in m_NextWindowType, until the window
  // change has been carried out.
  EXPECT_EQ(-1, Config(CONFIG_WINDOW_TYPE));
  EXPECT_EQ(1, m_App->m_NextWindowType);
  EXPECT_EQ(0, Config(CONFIG_SCREEN_MODE));
  EXPECT_EQ(1, Config(CONFIG_CHOSEN_WINDOW_TYPE));
  LogCapture log;
  // The two callbacks of a window change, called by hand. They finish the pending request, and the
  // rebuilt scene must not take a new backup from the settings of the moment.
  m_Scene->OnPreChangeWindow();
  m_Scene->OnReloadWindow();
  EXPECT_EQ(-1, m_Scene->m_PendingDisplay);
  EXPECT_EQ(1, m_Scene->m_Backup.ConfigData[CONFIG_CHOSEN_WINDOW_TYPE]) << "the backup survives the change";
}

// A start on a desktop too small for the chosen 1024 x 768 shows 800 x 600: the settings light the
// size shown, grey the chosen one, and a cancel puts the settings back without asking for a size
// the desktop cannot show (it once asked for the chosen size again, and the window change that
// followed rebuilt every screen under the settings).
TEST_F(ConfigSceneTest, OnADesktopTooSmallForTheChosenSizeCancelKeepsTheSizeShown) {
  // Entries 0, 1, 3 and 4 are the sizes wider than 800, so size buttons 4, 5, 7 and 8 go grey and
  // only 6 and 9 remain.
  for (int k : {0, 1, 3, 4}) Global(GLOBAL_DESKTOP_PROBE + k) = 1;  // an 800 x 600 desktop
  Global(GLOBAL_MODE_PROBE + 5) = 1;                              // full screen at 800 x 600 only
  Config(CONFIG_SCREEN_MODE) = 0;
  // Type 12 is the size on screen and type 11 the player's choice. The two are kept apart so that
  // the smaller size does not overwrite the choice.
  Config(CONFIG_WINDOW_TYPE) = 12;
  Config(CONFIG_CHOSEN_WINDOW_TYPE) = 11;
  Config(CONFIG_EFFECTS) = 1;
  m_App->m_NextWindowType = 12;
  MakeScene();
  auto& display = m_Scene->m_DisplayPage.m_Display;
  EXPECT_TRUE(display[9].IsCheck()) << "800 x 600, the size shown";
  EXPECT_TRUE(display[8].IsDisable()) << "1024 x 768 does not fit";
  Click(In(display[11]));  // effects off
  ASSERT_EQ(0, Config(CONFIG_EFFECTS));
  // The type shown is 12 both in the backup and now, so the cancel restores the effects setting
  // and asks for no window change.
  Click(System(1));
  EXPECT_EQ(1, Config(CONFIG_EFFECTS)) << "put back";
  EXPECT_EQ(-1, m_Scene->m_PendingDisplay);
  EXPECT_EQ(12, Config(CONFIG_WINDOW_TYPE));
  EXPECT_EQ(12, m_App->m_NextWindowType);
  EXPECT_EQ(11, Config(CONFIG_CHOSEN_WINDOW_TYPE)) << "the player's choice kept";
  EXPECT_TRUE(display[9].IsCheck());
  EXPECT_FALSE(display[1].IsDisable()) << "full screen at the size shown stays on offer";
  for (int k : {0, 1, 3, 4}) Global(GLOBAL_DESKTOP_PROBE + k) = 0;
  Global(GLOBAL_MODE_PROBE + 5) = 0;
}

TEST_F(ConfigSceneTest, CancelAfterOnlyAScreenModeChangeRequestsNoWindowType) {
  Config(CONFIG_SCREEN_MODE) = 0;
  Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 0;
  MakeScene();
  // Set to the type already shown, so that a request for any other would be visible afterwards.
  m_App->m_NextWindowType = 0;
  // Only the screen mode differs from the backup. The cancel puts it back through ApplyConfig, and
  // the type stays 0 instead of going to -1 as it does when the window type changed.
  Config(CONFIG_SCREEN_MODE) = 16;
  Click(System(1));
  EXPECT_EQ(-1, m_Scene->m_PendingDisplay);
  EXPECT_EQ(0, m_App->m_NextWindowType);
  EXPECT_EQ(0, Config(CONFIG_SCREEN_MODE)) << "ApplyConfig returns to a window";
  EXPECT_EQ(0, Config(CONFIG_WINDOW_TYPE));
}

TEST_F(ConfigSceneTest, LeavingDefaultsAndSizeButtonsStopTheTestSounds) {
  const std::vector<std::string> files = {"bgm/m01.ogg", "se/se_114b.ogg", "voice/qul0_0253.ogg", "voice/qul9_0000.ogg"};
  for (const std::string& file : files) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(file)).parent_path());
    SoundFixtures::WriteOgg(m_Folder.Path(file), 1, 22050, 2.0);
  }
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // A sound device on the mixer's virtual clock.
  vost::dsound::testing::UseVirtualClock(true);
  auto device = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(Window());
  // Needed only while the device is being built, so it is switched off again at once.
  vost::dsound::testing::UseVirtualClock(false);
  const Case cases[] = {
      {"back", [&] { Click(System(2)); }},
      {"cancel key", [&] { Click(POINT{5, 700}, VostButtonRight); }},
      {"defaults", [&] { Click(System(0)); }},
      {"window size", [&] { Click(In(m_Scene->m_DisplayPage.m_Display[5])); }},
  };
  for (const Case& c : cases) {
    // Each row starts from type 0, so the click on size button 5 is a change to another size, type
    // 1.
    Config(CONFIG_WINDOW_TYPE) = Config(CONFIG_CHOSEN_WINDOW_TYPE) = 0;
    MakeScene();
    for (int n = 0; n < Velmora::CConfigTestSoundPage::kTestSounds; ++n) m_Scene->m_TestSoundPage._PlayTestSound(n);
    // Without a sound that is really playing, the checks after the action would pass for nothing.
    ASSERT_TRUE(m_Scene->m_TestSoundPage.TestSound(1).IsPlay()) << c.name;
    c.act();
    for (int n = 0; n < Velmora::CConfigTestSoundPage::kTestSounds; ++n) EXPECT_FALSE(m_Scene->m_TestSoundPage.TestSound(n).IsPlay()) << c.name << n;
    ResetControl();
  }
}

TEST_F(ConfigSceneTest, PlayingMusicOrSecondVoicesDisableTheirTestSounds) {
  std::filesystem::create_directories(m_Folder.Path("bgm"));
  SoundFixtures::WriteOgg(m_Folder.Path("bgm/tone.ogg"), 1, 22050, 2.0);
  vost::dsound::testing::UseVirtualClock(true);
  auto device = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(Window());
  vost::dsound::testing::UseVirtualClock(false);
  struct Case {
    int group, channel, volume;
    bool musicDisabled, voiceDisabled;
  };
  // A group of -1 plays nothing. Group 0 blocks the music test and group 3 the second-voice test,
  // but a channel at volume 0 counts as silent: the third row plays the same music as the second
  // and disables nothing.
  const Case cases[] = {
      {-1, 0, 0, false, false}, {0, 2, 100, true, false}, {0, 2, 0, false, false}, {3, 5, 100, false, true},
  };
  for (const Case& c : cases) {
    auto& sounds = m_App->m_pTalkManager->GetSoundManager();
    if (c.group >= 0) {
      ASSERT_TRUE(sounds.Load(c.group, c.channel, "bgm\\tone.ogg"));
      sounds.SetVolume(c.group, c.channel, c.volume);
      ASSERT_TRUE(sounds.Play(c.group, c.channel, 0, 0, 0.0));
    }
    // Built after the sound has started, because the states checked below are those the scene sets
    // while it is being created.
    MakeScene();
    EXPECT_EQ(c.musicDisabled, m_Scene->m_TestSoundPage.m_TestSound[0].IsDisable()) << c.group << " " << c.volume;
    EXPECT_EQ(c.voiceDisabled, m_Scene->m_TestSoundPage.m_TestSound[3].IsDisable()) << c.group << " " << c.volume;
    EXPECT_FALSE(m_Scene->m_TestSoundPage.m_TestSound[1].IsDisable());
    // The sound would otherwise run on into the next row and disable its button there.
    if (c.group >= 0) sounds.Stop(c.group, c.channel, 0);
  }
}

TEST_F(ConfigSceneTest, AWindowChangeRebuildsEveryGroupOnceAndTraces) {
  MakeScene();
  // Capturing starts after MakeScene, so the lines found below come from the window change and not
  // from the first load.
  LogCapture log;
  m_Scene->OnPreChangeWindow();
  EXPECT_TRUE(m_Scene->m_DisplayPage.m_DisplayButtons.m_Buttons.empty());
  m_Scene->OnReloadWindow();
  struct Group {
    const char* name;
    CButtonManager& group;
    size_t count;
  };
  const Group groups[] = {{"system", m_Scene->m_SystemButtons, 3},  {"display", m_Scene->m_DisplayPage.m_DisplayButtons, 18},
                          {"play", m_Scene->m_PlayPage.m_PlayButtons, 9},      {"voice", m_Scene->m_VoicePage.m_VoiceButtons, 8},
                          {"test", m_Scene->m_TestSoundPage.m_TestSoundButtons, 4}, {"step", m_Scene->m_SliderPage.m_StepButtons, 16},
                          {"variant", m_Scene->m_OptionPage.m_VariantButtons, 2}};
  for (const Group& g : groups) {
    EXPECT_EQ(g.count, g.group.m_Buttons.size()) << g.name;
    // A size check alone would miss a button entered twice in place of another; the number of
    // distinct pointers has to match as well. The 16 step buttons are two for each of eight
    // sliders.
    std::set<IButton*> distinct;
    for (const BUTTON_ENTRY& entry : g.group.m_Buttons) distinct.insert(entry.button);
    EXPECT_EQ(g.count, distinct.size()) << g.name;
  }
  EXPECT_EQ(1u, m_Scene->m_OptionPage.m_OptionToggle.m_Buttons.size());
  // Looks for the text anywhere in a line, so whatever a log line carries before or after it does
  // not matter.
  auto traced = [&](const std::string& line) {
    return std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
  };
  EXPECT_TRUE(traced("ConfigSceneリリース"));
  EXPECT_TRUE(traced("ConfigScene読み込み終了"));
}

TEST_F(ConfigSceneTest, DeviceResetWhileWindowedRequestsTheSelectedTypeAgain) {
  Config(CONFIG_SCREEN_MODE) = 0;
  Config(CONFIG_WINDOW_TYPE) = 12;
  Config(CONFIG_CHOSEN_WINDOW_TYPE) = 11;
  MakeScene();
  m_Scene->Restore();
  // The request is for the chosen type 11 and not for type 12, which was shown before the reset.
  // The size class follows the chosen type too, its last digit 1.
  EXPECT_EQ(11, m_App->m_NextWindowType);
  EXPECT_EQ(1, Config(CONFIG_SIZE_CLASS));
}

TEST_F(ConfigSceneTest, VariantButtonsSwitchTheMarkedBackground) {
  Write({"obj/bg/ev_019_104.bmp", 8, 8, {0x804000}});
  Write({"obj/bg/ev_019_004.bmp", 8, 8, {0x408000}});
  Write({"obj/bg/plain_room.bmp", 8, 8, {0x404080}});
  auto& layers = m_App->m_pTalkManager->GetCgManager();
  // Characters 10..16 of "obj\bg\bg019_104.bmp" are "019_104".
  ASSERT_TRUE(layers.LoadImage(99, true, "obj\\bg\\ev_019_104.bmp"));
  // A position other than the origin, so that the checks below can tell whether the swapped
  // picture took over the place of the old one.
  layers.SetPosition(99, 12, 34);
  Config(CONFIG_CG_VARIANT) = 0;
  MakeScene();
  // Variant button 0 writes 1 and swaps the picture in layer 99 from 019_104 to 019_004 at once,
  // at full brightness and without waiting for the next scene.
  Click(In(m_Scene->m_OptionPage.m_Variant[0]));
  EXPECT_EQ(1, Config(CONFIG_CG_VARIANT));
  const auto* record = layers.GetLiveSaveData().Find(99);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ("obj\\bg\\ev_019_004.bmp", record->m_FileName);
  EXPECT_EQ(12, record->m_PosX);
  EXPECT_EQ(34, record->m_PosY);
  EXPECT_EQ(255, layers.GetBright(99));
  // An unmarked name changes only the setting.
  layers.DeleteImage(99, true);
  ASSERT_TRUE(layers.LoadImage(99, true, "obj\\bg\\plain_room.bmp"));
  Click(In(m_Scene->m_OptionPage.m_Variant[1]));
  EXPECT_EQ(0, Config(CONFIG_CG_VARIANT));
  EXPECT_EQ("obj\\bg\\plain_room.bmp", layers.GetLiveSaveData().Find(99)->m_FileName);
}

// The same scene and helpers on a 4:3 window. SetUp does not call the one of ConfigSceneTest,
// which would open the app at 1280 x 720.
class ConfigSceneLayoutTest : public ConfigSceneTest {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenApp(800, 600);
    WritePictures();
  }
};

TEST_F(ConfigSceneLayoutTest, At800x600ButtonsBandFillAndVariantPairSitWhereTheyScale) {
  Config(CONFIG_ASPECT_CLASS) = 1;
  Config(CONFIG_WINDOW_OPACITY) = 7;
  Config(CONFIG_EFFECT_SPEED) = 50;
  Config(CONFIG_BGM_VOLUME) = 100;
  MakeScene();
  int x, y;
  m_Scene->m_System[0].GetPosition(&x, &y);
  EXPECT_EQ(387, x);
  EXPECT_EQ(18, y);
  m_Scene->m_OptionPage.m_Variant[0].GetPosition(&x, &y);
  // Positions are cut to whole pixels after scaling: 623 x 0.625 = 389.375 gives 389.
  EXPECT_EQ(int(623 * 0.625f), y);
  // Cleared to white because the digit pictures are coloured by their value, 0x000005 for a 5,
  // which makes a zero black. On a black ground a drawn zero and an empty place would look the
  // same.
  DrawFrame(0xFFFFFF, [&] { m_Scene->Draw(); });
  // The picture takes 720 x 0.625 = 450 rows, so the band fills the rest of the 600. Rows 451 and
  // 449 lie on either side of that edge.
  EXPECT_EQ(0x0000A0u, Pixel(2, 451)) << "the bottom band from design row 720";
  EXPECT_NE(0x0000A0u, Pixel(2, 449));
  // Slider 4 at 100: its fill from design x 625 spans 250 pixels (to 640), the track over it.
  const int fillY = int(329 * 0.625f) + 3;  // below the track
  // The fill starts at 390, cut from 390.625, and is 400 x 0.625 = 250 wide. An offset of 200
  // falls inside it and 252 just past its end.
  EXPECT_EQ(0x00C000u, Pixel(int(625 * 0.625f) + 200, fillY));
  EXPECT_NE(0x00C000u, Pixel(int(625 * 0.625f) + 252, fillY)) << "the fill ends at 250";
  // Slider 3 at 50 shows "050": a zero in the hundreds place.
  EXPECT_EQ(0x000000u, Pixel(int(427 * 0.625f) + 2, int(608 * 0.625f) + 2) & 0xFFFFFF);
  EXPECT_EQ(0x000005u, Pixel(int(449 * 0.625f) + 2, int(608 * 0.625f) + 2));
  // Slider 0 at 7: only a units digit.
  EXPECT_EQ(0x000007u, Pixel(int(468 * 0.625f) + 2, int(299 * 0.625f) + 2));
  // The tens place of slider 0 keeps the white ground: a leading zero is left out here, unlike on
  // slider 3.
  EXPECT_EQ(0xFFFFFFu, Pixel(int(449 * 0.625f) + 2, int(299 * 0.625f) + 2));
}

TEST_F(ConfigSceneLayoutTest, ExtraContentMovesTheVariantPairDown) {
  // WritePictures leaves this picture out, so the test supplies it along with the content flag.
  // The pair then moves from row 389 to row 426, which is 683 x 0.625 cut to a whole pixel.
  Write({"sys_4/obj/o000_001.bmp", 160, 100, {0x707070}});
  Global(GLOBAL_CONTENT_FLAGS) = 1 << 3;
  MakeScene();
  int x, y;
  m_Scene->m_OptionPage.m_Variant[0].GetPosition(&x, &y);
  EXPECT_EQ(int(683 * 0.625f), y);
  EXPECT_EQ(2u, m_Scene->m_OptionPage.m_ExtraButtons.m_Buttons.size());
}

}  // namespace
}  // namespace MenuTesting
