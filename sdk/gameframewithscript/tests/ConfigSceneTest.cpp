/*
 * Drives the settings scene with simulated mouse and keys and compares the stored ints, the
 * checked buttons and the window's mode. Open writes the layout file, starts a script scene and
 * calls the settings on top of it, so leaving them shows as a single remaining scene record.
 * Clicks and drags reach the frame's config data through the scene; a test that writes an int
 * itself calls ApplyConfig where the controls have to follow. Buttons are clicked by their key in
 * the file but checked by place number, for example "#cfg_button_window" at place 11.
 */
#include "sdk/gameframewithscript/ExecuteConfigScene.h"
#include "sdk/gameframewithscript/tests/FrameFixture.h"

#include <map>

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

namespace GameBase = VostGameSDK4th::GameBase;

// Where the test file puts each button (10 x 10) and slider.
const std::map<std::string, POINT> kButtons = {
    {"#button_gotosave", {0, 0}},        {"#button_gotoload", {10, 0}},       {"#button_gotocgview", {20, 0}},
    {"#button_gotoplayview", {30, 0}},   {"#button_gotosoundview", {40, 0}},  {"#button_gotoconfig", {50, 0}},
    {"#button_gototitle", {60, 0}},      {"#button_gotoexit", {70, 0}},       {"#button_init", {0, 10}},
    {"#button_cancel", {10, 10}},        {"#button_ok", {20, 10}},            {"#cfg_button_window", {0, 20}},
    {"#cfg_button_full", {10, 20}},      {"#cfg_button_16bit", {20, 20}},     {"#cfg_button_24bit", {30, 20}},
    {"#cfg_button_32bit", {40, 20}},     {"#cfg_button_effect_on", {50, 20}}, {"#cfg_button_effect_off", {60, 20}},
    {"#cfg_button_rclick_save", {70, 20}}, {"#cfg_button_voice01", {0, 30}},  {"#cfg_button_voice20", {10, 30}},
    {"#button_bgm_preview", {20, 30}},
};
// Bars 100 x 4 at (200, y): win_bright (int 6) at y 0, wait_speed (int 12) at y 20.
constexpr int kBarX = 200, kBrightY = 0, kWaitY = 20;

class ConfigSceneTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_VirtualKey.Bind(1, &m_Keyboard, kCancelKey);
    // The recorded display offers 32 and 16 bits but not 24, which the test of the refused depth
    // depends on.
    const VostDisplayMode modes[] = {{kClientWidth, kClientHeight, 32, 60}, {kClientWidth, kClientHeight, 16, 60}};
    VostUseRecordedDisplay(modes, 2);
    m_ButtonImage = Image("button.bmp", 50, 10);
    m_Caption = Image("caption.bmp", 12, 4);
    m_Bar = Image("bar.bmp", 100, 4);
    m_Frame1 = Image("frame.bmp", 104, 8);
    m_Knob = Image("knob.bmp", 4, 8);
    m_Digits = Image("digits.bmp", 120, 8);  // twelve 10 x 8 glyphs
    // The script suspends in an endless loop, so its scene stays alive under the settings and is
    // there to return to.
    WriteFile("scene.nut", "function scene() { while (true) Suspend(); }\n");
  }
  // An empty caption still takes up its line, so the lines after it keep their order in the
  // record. The 50 x 10 image split 5 by 1 gives the 10 x 10 cells that the positions in kButtons
  // are spaced for. A key missing from kButtons makes at() throw.
  std::string Button(const std::string& key, const std::string& caption = "", int cx = 0, int cy = 0) {
    const POINT at = kButtons.at(key);
    return key + "\n" + m_ButtonImage + "\n" + std::to_string(at.x) + "," + std::to_string(at.y) +
           "\n5,1\n0,0\n1,0\n2,0\n3,0\n4,0\n" + caption + "\n" + std::to_string(cx) + "," + std::to_string(cy) +
           "\n0,0\n0,0\n1\n##\n";
  }
  std::string Slider(const std::string& key, int y, const std::string& max, const std::string& caption = "") {
    return key + "\n" + m_Frame1 + "\n" + m_Bar + "\n" + m_Knob + "\n" + std::to_string(kBarX - 2) + "," +
           std::to_string(y - 2) + "\n" + std::to_string(kBarX) + "," + std::to_string(y) + "\n" +
           std::to_string(kBarX) + "," + std::to_string(y - 2) + "\n" + max + "\n" + caption + "\n300,40\n0,0\n0,0\n1\n##\n";
  }
  // Twelve glyph lines, then four positions from right to left: digit 0 stands at x 400, digit 1
  // at 390, and so on to 370 for digit 3.
  std::string Number(const std::string& key, int y) {
    std::string text = key + "\n";
    for (int glyph = 0; glyph < 12; ++glyph) text += m_Digits + " 12 1 " + std::to_string(glyph) + " 0\n";
    for (int digit = 0; digit < 4; ++digit) text += std::to_string(400 - digit * 10) + "," + std::to_string(y) + "\n";
    return text + "##\n";
  }
  // Every button of kButtons, the two sliders with their displays.
  std::string FullFile() {
    std::string text = "#object\n" + Image("back.bmp", 64, 48) + "\n0,0\n1,1\n0,0\n##\n";
    for (const auto& [key, at] : kButtons) text += Button(key);
    return text + Slider("#mater_win_bright", kBrightY, "100") + Slider("#mater_wait_speed", kWaitY, "100") +
           Number("#number_win_bright", 100) + Number("#number_wait_speed", 120);
  }
  // A frame on a script scene that has called the settings scene.
  CExecuteConfigScene& Open(const std::string& file) {
    // Written before the scene is called, because the scene builds its parts from this file when
    // it initializes. A test may call Open several times and then has to use the reference from
    // the last call.
    WriteCfg("ConfigScene.ini", file);
    CGameFrameWithScript& frame = MakeFrame();
    frame.SetStartScript("scene.nut", "scene");
    frame.Start();
    Frames(2);
    frame._CallScene(ExecuteScene_Config, 0, 0);
    Frames(2);
    return *Scene();
  }
  CExecuteConfigScene* Scene() {
    return dynamic_cast<CExecuteConfigScene*>(
        m_GameFrame->GetSceneControl().GetTaskControl().GetTask(ExecuteScene_Config));
  }
  // Presses in the middle of the button for one frame and lets go in the next. Both are full
  // frames, so the frame's own check of the window's mode has run by the time the test looks.
  void Click(const std::string& key) {
    const POINT at = kButtons.at(key);
    m_Mouse.pos = POINT{at.x + 5, at.y + 5};
    m_Mouse.down = true;
    Frames(1);
    m_Mouse.down = false;
    Frames(1);
  }
  // Holds the OK button over (x, y) for a frame, then lets go.
  void Drag(int x, int y) {
    m_Mouse.pos = POINT{x, y};
    m_Mouse.down = true;
    Frames(1);
    m_Mouse.down = false;
    Frames(1);
  }
  // Also false for a button the file does not make, so a false result does not show that the
  // button exists.
  bool Checked(int place) {
    CGameScript_ButtonSpriteTask* task = Scene()->GetLayout()->Button(place);
    return task && task->GetButton() && task->GetButton()->IsCheck();
  }
  std::vector<int32_t>& Ints() { return m_GameFrame->GetConfigData().ConfigData; }
  // 0 in a window, otherwise the depth in bits. Int 0 uses the same coding, so the two can be
  // compared directly.
  int WindowDepth() { return m_App->GetWindow()->GetFullScreenBitDepth(); }

  std::string m_ButtonImage, m_Caption, m_Bar, m_Frame1, m_Knob, m_Digits;
};

TEST_F(ConfigSceneTest, FactoryMakesItAndItsFileBuildsEveryPart) {
  CExecuteConfigScene& scene = Open(FullFile());
  EXPECT_EQ(1u, scene.GetLayout()->ObjectCount());
  size_t buttons = 0;
  // A key that found no place, or two keys on the same place, would leave this count below the
  // size of kButtons.
  for (int place = 0; place < CSceneLayout::kPlaces; ++place) buttons += scene.GetLayout()->Button(place) != nullptr;
  EXPECT_EQ(kButtons.size(), buttons);
  EXPECT_TRUE(Checked(5)) << "the scene's own navigation button";
  EXPECT_EQ(100, scene.GetSlider(0)->GetBarSize().cx);
  EXPECT_EQ(0, scene.GetSlider(4)->GetBarSize().cx) << "no record";
  EXPECT_EQ(100, scene.GetSlider(4)->m_Max);
  EXPECT_EQ(390, scene.GetDigitPosition(0, 1).x);
  EXPECT_EQ(100, scene.GetDigitPosition(0, 1).y);
  for (int glyph = 0; glyph < 12; ++glyph) EXPECT_TRUE(scene.GetNumber(3)->IsLoaded(glyph)) << glyph;
  EXPECT_FALSE(scene.GetNumber(3)->IsLoaded(12));
}

// Each screen-mode button writes int 0 and leaves its buttons checked; the window follows.
TEST_F(ConfigSceneTest, ScreenModeButtonsWriteAndCheck) {
  struct Case {
    const char* key;
    int mode;
    std::vector<int> checked;  // of places 11-15
  } const cases[] = {{"#cfg_button_full", 32, {12, 15}},
                     {"#cfg_button_16bit", 16, {12, 13}},
                     {"#cfg_button_32bit", 32, {12, 15}},
                     {"#cfg_button_window", 0, {11}}};
  // The cases run one after another in the same scene, so each also shows that the check marks of
  // the mode before are taken away. The last one brings the window back from full screen.
  Open(FullFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Click(c.key);
    EXPECT_EQ(c.mode, Ints()[0]);
    EXPECT_EQ(c.mode, WindowDepth());
    // Place 11 is the window, 12 full screen, and 13 to 15 the depths 16, 24 and 32. Full screen
    // checks 12 and one depth, the window only 11.
    for (int place = 11; place <= 15; ++place)
      EXPECT_EQ(std::count(c.checked.begin(), c.checked.end(), place) > 0, Checked(place)) << place;
  }
}

// The display has no 24-bit mode: the button writes 24, the window stays, and the frame's next
// update writes the window's mode back.
TEST_F(ConfigSceneTest, RefusedDepthFallsBackToTheWindow) {
  Open(FullFile());
  const POINT at = kButtons.at("#cfg_button_24bit");
  m_Mouse.pos = POINT{at.x + 5, at.y + 5};
  m_Mouse.down = true;
  m_GameFrame->GetSceneControl().Update();  // the scene alone: the frame's own check comes after
  // The update above did not go through Frames, so the mouse state is carried on by hand.
  m_Mouse.wasDown = true;
  m_Mouse.down = false;
  EXPECT_EQ(24, Ints()[0]);
  EXPECT_TRUE(Checked(12) && Checked(14) && !Checked(11) && !Checked(13) && !Checked(15));
  EXPECT_EQ(0, WindowDepth());
  Frames(1);
  EXPECT_EQ(0, Ints()[0]);
  EXPECT_TRUE(Checked(11));
}

TEST_F(ConfigSceneTest, SwitchesVoiceTypesAndRightClick) {
  Open(FullFile());
  Click("#cfg_button_effect_off");
  EXPECT_EQ(0, Ints()[1]);
  EXPECT_TRUE(Checked(17) && !Checked(16));
  Click("#cfg_button_rclick_save");
  EXPECT_EQ(3, Ints()[11]);
  // Int 100 starts from 0 and ApplyConfig passes it on, so the first click switches it to 100 and
  // the second back to 0.
  Ints()[100] = 0;
  m_GameFrame->ApplyConfig();
  for (int expected : {100, 0}) {
    Click("#cfg_button_voice01");
    EXPECT_EQ(expected, Ints()[100]);
    EXPECT_EQ(expected != 0, Checked(40));
  }
  Click("#cfg_button_voice20");
  // The starting value of this voice type is left open; its check mark and its int, 100 or 0, only
  // have to agree.
  EXPECT_EQ(Checked(59) ? 100 : 0, Ints()[119]);
  const std::vector<int32_t> before = Ints();
  Click("#button_bgm_preview");
  EXPECT_EQ(before, Ints()) << "the preview changes nothing";
  EXPECT_TRUE(Checked(31));
}

// Held over the bar: 37 of max 100 stores 37, on the wait slider 74; without holding nothing.
TEST_F(ConfigSceneTest, SlidersStoreTheirInts) {
  CExecuteConfigScene& scene = Open(FullFile());
  Drag(kBarX + 37, kBrightY + 1);
  EXPECT_EQ(37, scene.GetSlider(0)->m_Value);
  EXPECT_EQ(37, Ints()[6]);
  Drag(kBarX + 37, kWaitY + 1);
  // The wait slider's max is 100 while its int goes up to 200, so each step counts double: 37 * 2
  // = 74.
  EXPECT_EQ(74, Ints()[12]);
  m_Mouse.pos = POINT{kBarX + 90, kBrightY + 1};
  Frames(2);
  EXPECT_EQ(37, Ints()[6]);
  // An int the player never moved keeps its exact value, also where the slider's step is 2.
  Ints()[12] = 75;
  m_GameFrame->ApplyConfig();
  Frames(2);
  // 75 falls between two steps of the slider, so a scene that wrote the slider's value back every
  // frame would leave an even number here.
  EXPECT_EQ(75, Ints()[12]);
}

// A slider without its record, or with max 0, runs to 100.
TEST_F(ConfigSceneTest, SliderWithoutMaxActsAsHundred) {
  for (const std::string max : {"0", "-3", ""}) {
    SCOPED_TRACE(max);
    std::string file = Slider("#mater_win_bright", kBrightY, max);
    if (max.empty()) file = "#mater_win_bright\n" + m_Frame1 + "\n" + m_Bar + "\n##\n";
    CExecuteConfigScene& scene = Open(file);
    EXPECT_EQ(100, scene.GetSlider(0)->m_Max);
    // Slider 4 has no record in this file and still follows int 8: with the default max of 100, a
    // stored 40 gives the value 40.
    Ints()[8] = 40;
    m_GameFrame->ApplyConfig();
    EXPECT_EQ(40, scene.GetSlider(4)->m_Value) << "no record";
    const int barX = max.empty() ? 0 : kBarX;  // a record cut short has its bar at (0, 0)
    Drag(barX + 50, kBrightY + 1);
    EXPECT_EQ(50, Ints()[6]);
  }
}

// Glyphs by digit position 0-3 (-1 none).
TEST_F(ConfigSceneTest, NumberDisplaysShowClampedDigits) {
  CExecuteConfigScene& scene = Open(FullFile());
  // Glyphs are listed from the rightmost digit, so 37 reads 7, 3. Place 0 limits its int to 0 to
  // 100. Place 3 limits its int to 0 to 200 and shows (200 - int) / 10, with glyphs 11 and 10
  // fixed at positions 1 and 3: 150 gives 5, so position 0 holds 5 and position 2 holds 0, while
  // -50 counts as 0 and gives 20.
  struct Case {
    int place, stored;
    std::array<int, 4> glyphs;
  } const cases[] = {
      {0, 5, {5, -1, -1, -1}},  {0, 37, {7, 3, -1, -1}},  {0, 100, {0, 0, 1, -1}}, {0, -50, {0, -1, -1, -1}},
      {0, 250, {0, 0, 1, -1}},  {3, 100, {0, 11, 1, 10}}, {3, 0, {0, 11, 2, 10}},  {3, 150, {5, 11, 0, 10}},
      {3, -50, {0, 11, 2, 10}}, {3, 250, {0, 11, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.place << " " << c.stored);
    Ints()[c.place == 3 ? 12 : 6] = c.stored;
    std::array<int, 4> glyphs;
    scene.GetShownGlyphs(c.place, glyphs.data());
    EXPECT_EQ(c.glyphs, glyphs);
  }
  // Drawn: the wait display's four glyphs at their positions, each its own cell of the strip.
  Ints()[12] = 100;
  Ints()[6] = 5;
  m_GameFrame->ApplyConfig();
  m_Mouse.pos = POINT{-50, -50};
  StartRecording();
  Frames(1);
  std::map<LONG, float> cellAt;  // x of a glyph drawn at y 120 -> its left texture u
  int brightGlyphs = 0;
  for (const auto& quad : DrawnQuads()) {
    const POINT at = TopLeft(quad);
    // Texture coordinates run from 0 to 1 here, so starting from 1 the minimum over the corners is
    // the quad's left edge.
    float u = 1;
    for (const auto& vertex : quad) u = std::min(u, vertex.u);
    if (at.y == 120) cellAt[at.x] = u;
    if (at.y == 100) ++brightGlyphs;
  }
  EXPECT_EQ(1, brightGlyphs) << "5 shows one digit";
  ASSERT_EQ(4u, cellAt.size());
  // Glyphs 0, 11, 1, 10 at x 400, 390, 380, 370: cell g starts at g glyph widths.
  const float glyph = cellAt[380];
  // Glyph 1 starts one cell into the strip, so its left edge measures the cell width. Measuring it
  // avoids assuming that the texture is exactly as wide as the 120-pixel strip.
  EXPECT_GT(glyph, 0.0f);
  EXPECT_NEAR(0.0f, cellAt[400], 1e-4f);
  EXPECT_NEAR(11 * glyph, cellAt[390], 1e-3f);
  EXPECT_NEAR(10 * glyph, cellAt[370], 1e-3f);
}

// Cancel after changes puts every value back, voice types and window included; ok and the
// return key keep them.
TEST_F(ConfigSceneTest, CancelRestoresOkAndReturnKeep) {
  for (const std::string leave : {"#button_cancel", "#button_ok", "return key"}) {
    SCOPED_TRACE(leave);
    Open(FullFile());
    const std::vector<int32_t> before = Ints();
    Click("#cfg_button_full");
    Click("#cfg_button_effect_off");
    Click("#cfg_button_voice01");
    Drag(kBarX + 60, kWaitY + 1);
    const std::vector<int32_t> changed = Ints();
    // Restoring proves something only if values have changed and full screen is really on, so both
    // are asserted before the scene is left.
    ASSERT_NE(before, changed);
    ASSERT_EQ(32, WindowDepth());
    if (leave == "return key") {
      m_Keyboard.now.insert(kCancelKey);
      Frames(1);
      m_Keyboard.now.clear();
    } else {
      Click(leave);
    }
    Frames(2);
    EXPECT_EQ(leave == "#button_cancel" ? before : changed, Ints());
    EXPECT_EQ(leave == "#button_cancel" ? 0 : 32, WindowDepth());
    EXPECT_EQ(1u, Records().size()) << "back on the script scene";
  }
}

TEST_F(ConfigSceneTest, InitGivesTheDefaultsAndTheWindowFollows) {
  Open(FullFile());
  Click("#cfg_button_full");
  Drag(kBarX + 10, kBrightY + 1);
  Ints()[105] = 0;
  Click("#button_init");
  VostGameSDK4th::GameLibrary::CConfigData defaults;
  // GlobalData is copied before SetDefaultConfig, so that the expected defaults start from the
  // same data as those of the frame.
  defaults.GlobalData = m_GameFrame->GetConfigData().GlobalData;
  defaults.SetDefaultConfig();
  EXPECT_EQ(defaults.ConfigData, Ints());
  EXPECT_EQ(defaults.ConfigData[CONFIG_SCREEN_MODE], WindowDepth());
  EXPECT_EQ(defaults.ConfigData[CONFIG_SCREEN_MODE] == 0, Checked(11));
}

// Hovering a slider or an unchecked button brings its caption in; a checked option button
// under the cursor asks for none.
TEST_F(ConfigSceneTest, CaptionsOfSlidersAndOptionButtons) {
  const std::string file = Button("#cfg_button_window", m_Caption, 300, 0) + Button("#cfg_button_full", m_Caption, 300, 10) +
                           Slider("#mater_win_bright", kBrightY, "100", m_Caption);
  CExecuteConfigScene& scene = Open(file);
  Ints()[0] = 0;
  m_GameFrame->ApplyConfig();
  // A caption on its way out may still be visible, so it counts as shown only while IsOut is
  // false. Buttons use their own place number here, and slider 0 uses 100.
  const auto shown = [&](int place) {
    const GameBase::CMotionTextureBase* motion = scene.GetLayout()->Caption(place)->motion.get();
    return motion && const_cast<GameBase::CMotionTextureBase*>(motion)->IsVisible() &&
           !const_cast<GameBase::CMotionTextureBase*>(motion)->IsOut();
  };
  m_Mouse.pos = POINT{kBarX - 5, kBrightY + 1};  // in the hover margin left of the bar
  Frames(2);
  EXPECT_TRUE(shown(100));
  m_Mouse.pos = POINT{15, 25};  // the unchecked full-screen button
  Frames(2);
  EXPECT_TRUE(shown(12));
  EXPECT_FALSE(shown(100));
  m_Mouse.pos = POINT{5, 25};  // the checked window button
  Frames(2);
  EXPECT_FALSE(shown(11));
  EXPECT_FALSE(shown(12));
}

// Places 0-4 jump with a 20-frame transition; title and quit follow the confirmation switch.
TEST_F(ConfigSceneTest, NavigationFromTheSettings) {
  const std::pair<const char*, int32_t> jumps[] = {{"#button_gotosave", ExecuteScene_Save},
                                                   {"#button_gotoload", ExecuteScene_Load},
                                                   {"#button_gotocgview", ExecuteScene_CgView},
                                                   {"#button_gotoplayview", ExecuteScene_PlayView},
                                                   {"#button_gotosoundview", ExecuteScene_SoundView}};
  for (const auto& [key, kind] : jumps) {
    SCOPED_TRACE(key);
    // Opened anew for each jump, since the click before has led away from the settings.
    Open(FullFile());
    Click(key);
    EXPECT_EQ(kind, Records().back().kind);
    // Click has already run two frames, so the count may fall a little short of 20. The bound of
    // 100 ends the loop if the scene stays busy.
    int busy = 0;
    while (m_GameFrame->GetSceneControl().IsBusy() && busy < 100) ++busy, Frames(1);
    EXPECT_NEAR(20, busy, 2);
  }
  Open(FullFile());
  // Int 14 at 0 turns the confirmation off, so the click quits without asking.
  Ints()[14] = 0;
  Click("#button_gotoexit");
  EXPECT_TRUE(Scene()->IsQuitting());
  Open(FullFile());
  Ints()[14] = 0;
  Click("#button_gototitle");
  EXPECT_EQ(ExecuteScene_Clear_JumpTitleScene, Records().back().kind);
}

TEST_F(ConfigSceneTest, WithoutItsFileTheSceneIsEmptyAndReturns) {
  CExecuteConfigScene& scene = Open("// unused\n");
  // Open always writes the file, so it can be removed only afterwards. Finalize then drops what
  // was built from it, and Initialize has to manage without it.
  std::filesystem::remove(m_Folder.Path("cfg/ConfigScene.ini"));
  scene.Finalize();
  scene.Initialize();
  EXPECT_EQ(0u, scene.GetLayout()->ObjectCount());
  EXPECT_EQ(nullptr, scene.GetLayout()->Button(5));
  m_Keyboard.now.insert(kCancelKey);
  Frames(1);
  m_Keyboard.now.clear();
  Frames(2);
  EXPECT_EQ(1u, Records().size());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
