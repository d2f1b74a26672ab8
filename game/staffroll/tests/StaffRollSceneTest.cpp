/*
 * Runs the credits scene update by update with a music object and an owner that record what the
 * scene asks of them. Tests find their moments by polling the scene's getters through RunUntil and
 * then compare frame counts, so many expectations are lengths in frames. The owner supplies the
 * app, the keyboard and the busy flag, and the app's config holds the second-playthrough flag that
 * the scene both reads and sets. A window must be open and the bitmaps written before Start, and
 * the scene has to go before the owner it points to.
 */
#include "game/widget/MenuApp.h"
#include "game/widget/tests/MenuFixture.h"
#include "game/core/GameConfigSlot.h"

#include "game/staffroll/StaffRollScene.h"
#include "platform/win32/kernel/TimeApi.h"

#include <functional>
#include <map>

namespace MenuTesting {

using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

using VostGameSDK4th::Base::Sound::CSoundEx;

constexpr DWORD kStaffRollClock = 98765;
// The logo bitmap's size, from which the tests work out its left edge, 640 - 200 = 440, and its
// middle.
constexpr int kLogoWidth = 400, kLogoHeight = 100;

// The theme's sound object, recording what the scene asks of it.
class RecordingMusic : public CSoundEx {
 public:
  // The list belongs to the fixture and must outlive the scene that owns this object. The
  // overrides don't call the base class, so no sound file is needed, and they report success.
  explicit RecordingMusic(std::vector<std::string>* calls) : m_Calls(calls) {}
  bool Open(const std::string& file) override {
    m_Calls->push_back("open " + file);
    return true;
  }
  bool SetVolumeLinear(int level) override {
    m_Calls->push_back("volume " + std::to_string(level));
    return true;
  }
  bool PlayLoop(int count, double start) override {
    m_Calls->push_back("play " + std::to_string(count) + " " + std::to_string(int(start)));
    return true;
  }
  bool StopFadeOut(int ms) override {
    m_Calls->push_back("fade out " + std::to_string(ms));
    return true;
  }

 private:
  std::vector<std::string>* m_Calls;
};

// The story scene as the staff roll sees it: busy on demand, counting route runs; no talk
// manager.
class RecordingOwner : public IStorySceneHost {
 public:
  explicit RecordingOwner(RecordingApp* app) : m_App(app) {}
  bool IsBusy() override { return busy; }
  void ExecuteStory() override { calls.push_back("route"); }
  VostGameSDK4th::GameLibrary::CTalkManager* GetTalkManager() override { return nullptr; }
  VostGameSDK4th::GameLibrary::CGameData& GetGameData() override { return data; }
  IMenuApp& GetApp() override { return *m_App; }
  Input::IKeyboard& GetKeyboard() override { return keyboard; }

  // While true, the scene is expected to hold all its counts; a test may switch it between
  // updates.
  bool busy = false;
  std::vector<std::string> calls;
  VostGameSDK4th::GameLibrary::CGameData data;
  Input::CKeyboard keyboard;

 private:
  RecordingApp* m_App;
};

class StaffRollTest : public MenuFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    VostDriveClock(kStaffRollClock);
    OpenAt(1280, 720);
  }
  void TearDown() override {
    // The scene goes first because it was given the owner as a raw pointer.
    m_Scene.reset();
    m_Owner.reset();
    VostReleaseClock();
    MenuFixture::TearDown();
  }
  void OpenAt(int width, int height) {
    // Drops the old scene before its window and owner are replaced, which lets a test call this
    // again for another size.
    m_Scene.reset();
    Open(width, height);
    std::filesystem::create_directories(m_Folder.Path("effect"));
    Write({"effect/_fireL.bmp", 16, 16, {0x804020}});
    Write({"effect/_fireS.bmp", 8, 8, {0x804020}});
    Write({"obj/d000_003.bmp", kLogoWidth, kLogoHeight, {0x3060C0}});
    for (int i = 0; i < 8; ++i) {
      char name[40];
      // Picture i gets the red level 0x10 * (i + 1), from 0x10 to 0x80, so a single pixel tells
      // which picture is shown and a value between two levels means a crossfade.
      std::snprintf(name, sizeof name, "obj/n003_%03d.bmp", i);
      Write({name, 64, 72, {D3DCOLOR(0x10 * (i + 1)) << 16}});
    }
    // Built after Open because it keeps the raw app pointer.
    m_Owner = std::make_unique<RecordingOwner>(m_Menu.get());
    // The theme test expects the level 420 for this setting, six times 70.
    m_Menu->config.ConfigData[CONFIG_BGM_VOLUME] = 70;
  }
  // The recorded music calls aren't cleared here, so a test that starts several scenes finds the
  // calls of all of them in m_Music.
  void Start(int ending = 1) {
    m_Scene = std::make_unique<CGameStaffRollScene>(ending, m_Owner.get(), std::make_unique<RecordingMusic>(&m_Music));
    m_Scene->Initialize();
  }
  // Updates until the condition holds (at most `limit`); the updates it took.
  int RunUntil(const std::function<bool()>& done, int limit = 20000) {
    int updates = 0;
    // The condition is checked before the first update and again after each one. Tests rely on
    // this to collect data inside it, since it sees every frame once. The limit turns an endless
    // wait into a failure.
    while (!done() && updates < limit) {
      m_Scene->Update();
      ++updates;
    }
    EXPECT_LT(updates, limit) << "condition never met";
    return updates;
  }
  void PushOk() {
    // The button is down for exactly one update, so each push also advances the scene by one
    // frame, which the frame totals have to include.
    Press(VostButtonLeft, 10, 10);
    m_Scene->Update();
    Release(VostButtonLeft, 10, 10);
  }

  std::unique_ptr<RecordingOwner> m_Owner;
  std::vector<std::string> m_Music;
  // Declared last and so destroyed first, while the owner and the list of music calls still exist.
  std::unique_ptr<CGameStaffRollScene> m_Scene;
};

TEST_F(StaffRollTest, InitializePlaysTheThemeOnceAtTheMusicVolumeAndMarksItHeard) {
  Start();
  EXPECT_EQ((std::vector<std::string>{"open bgm\\bgm29.ogg", "volume 420", "play 1 0"}), m_Music);
  EXPECT_EQ(STAFF_ROLL_FADING_IN, m_Scene->GetState());
  EXPECT_EQ(255, m_Scene->GetOverlay());
  EXPECT_EQ(0, m_Scene->GetScreenSizeIndex());
}

TEST_F(StaffRollTest, WhiteFadeInThenTheLogoStepsTakeTheirFrames) {
  Start();
  // Holds the first frame of each step. A step that was never seen reads as 0 through operator[],
  // which makes the differences below fail instead of passing unnoticed.
  std::map<int, int> entered;  // logo step -> frame count of the update that entered it
  int fadeInEnd = 0;
  RunUntil([&] {
    if (!fadeInEnd && m_Scene->GetState() == STAFF_ROLL_RUNNING) fadeInEnd = m_Scene->GetFrameCount();
    // The phase is checked too, so that steps are noted during the logo phase alone.
    if (m_Scene->GetPhase() == 0 && !entered.count(m_Scene->GetLogoStep()))
      entered[m_Scene->GetLogoStep()] = m_Scene->GetFrameCount();
    if (m_Scene->GetLogoStep() == 10) {
      EXPECT_EQ(-50, m_Scene->GetLogoX());
    }
    return m_Scene->GetPhase() == 1;
  });
  EXPECT_EQ(120, fadeInEnd);
  EXPECT_EQ(120, entered[1]) << "the black overlay starts with the running state";
  EXPECT_EQ(90, entered[2] - entered[1]);
  EXPECT_EQ(1, entered[3] - entered[2]);
  EXPECT_EQ(120, entered[5] - entered[4]) << "the logo waits";
  EXPECT_EQ(180, entered[6] - entered[5]) << "then fades in";
  EXPECT_EQ(60, entered[7] - entered[6]);
  EXPECT_EQ(90, entered[9] - entered[8]);
  EXPECT_EQ(90, entered[10] - entered[9]) << "the slide";
  EXPECT_EQ(30, entered[11] - entered[10]);
  EXPECT_EQ(120, entered[12] - entered[11]) << "fade-out, overlay and shrink end together";
  EXPECT_EQ(0, m_Scene->GetCurrentPicture()) << "the first picture stays through the logo phase";
}

TEST_F(StaffRollTest, TheLogoLineLightsFromTheMiddleUnderTheLogo) {
  Start();
  RunUntil([&] { return m_Scene->GetLogoStep() == 3; });
  CFireParticleLine& line = m_Scene->GetLogoLine();
  ASSERT_EQ(20, line.GetEmitterCount());
  const float x = 640 - kLogoWidth / 2;
  // The line is inset by 70 on both sides of the logo, from 510 to 770, and 8 is half the width of
  // the 16-pixel flame bitmap.
  EXPECT_FLOAT_EQ(x + 70 - 8, line.GetEmitter(0).GetX());
  EXPECT_FLOAT_EQ(x + kLogoWidth - 70 - 8, line.GetEmitter(19).GetX());
  EXPECT_FLOAT_EQ(430, line.GetEmitter(0).GetY());
  m_Scene->Update();
  // With 20 emitters the middle-out order begins at index 10, while the ends light last.
  EXPECT_TRUE(line.GetEmitter(10).IsEmitting());
  EXPECT_FALSE(line.GetEmitter(0).IsEmitting());
  const int frame = m_Scene->GetFrameCount();
  RunUntil([&] { return m_Scene->GetLogoStep() == 4; });
  // The interval is 90 / 20 = 4 whole frames, and 20 emitters times 4 make 80. The tolerance is
  // one interval.
  EXPECT_NEAR(m_Scene->GetFrameCount() - frame, 80, 4) << "20 emitters over 90 ignition frames";
  RunUntil([&] { return m_Scene->GetLogoStep() == 6; });
  EXPECT_EQ(255, m_Scene->GetLogoAlpha());
  RunUntil([&] { return m_Scene->GetLogoStep() == 12; });
  EXPECT_EQ(600, m_Scene->GetLogoScale());
  EXPECT_EQ(0, m_Scene->GetBlackOverlay());
  EXPECT_EQ(0, m_Scene->GetLogoAlpha());
}

TEST_F(StaffRollTest, CreditRowsLightOneAfterAnotherThenHoldAndFadeOutTogether) {
  Start();
  // The row count is part of the condition because the arrays below are sized from it.
  RunUntil([&] { return m_Scene->GetPhase() == 2 && m_Scene->GetRowCount() == 8; });
  const int rows = m_Scene->GetRowCount();
  std::vector<int> started(rows, 0), lit(rows, 0), faded(rows, 0), hold(rows, 0), out(rows, 0);
  RunUntil([&] {
    const int frame = m_Scene->GetFrameCount();
    for (int i = 0; i < rows; ++i) {
      const int step = m_Scene->GetRowStep(i);
      // Comparing with >= also catches a step that was passed within a single update. Zero means
      // not reached yet, which is no conflict since frame counts are far above 0 by now.
      if (!started[i] && step >= 2) started[i] = frame;
      if (!lit[i] && step >= 3) lit[i] = frame;
      if (!faded[i] && step >= 5) {
        faded[i] = frame;
        EXPECT_EQ(100, m_Scene->GetRowFade(i));
      }
      if (!hold[i] && step >= 7) hold[i] = frame;
      if (!out[i] && step >= 8) out[i] = frame;
    }
    return m_Scene->GetPhase() == 3;
  });
  // A row waits for the whole line of the row above: it starts in the update after that line is
  // fully lit.
  for (int i = 0; i + 1 < rows; ++i) EXPECT_EQ(lit[i] + 1, started[i + 1]) << "row " << i + 1;
  for (int i = 0; i < rows; ++i) {
    EXPECT_EQ(51, faded[i] - lit[i]) << "one frame lit, then 50 of fade-in; row " << i;
    // Rows that finished early wait for the last one, so all enter step 7 in the same frame and
    // leave it 140 frames later.
    EXPECT_EQ(hold[0], hold[i]);
    EXPECT_EQ(140, out[i] - hold[i]);
  }
  // Widened to double, 2.55f lies just below 2.55, so 100 gives 254.99999 and is cut to 254 rather
  // than reaching 255.
  EXPECT_EQ(254, CGameStaffRollScene::RowAlpha(100));
  EXPECT_EQ(127, CGameStaffRollScene::RowAlpha(50));
  EXPECT_EQ(0, CGameStaffRollScene::RowAlpha(0));
}

TEST_F(StaffRollTest, RowLinesTakeTheirYFromTheScreenSizeRowAndKeepTheirX) {
  struct Case {
    int width, height, index;
    float y1;  // the second row's line of the second credit sheet (column 1)
  };
  // From one screen size to the next the second row's line moves up by 5, while the first row's
  // stays at 163. The values are design units, so they don't shrink with the window.
  for (const Case& c : {Case{1280, 720, 0, 205}, Case{1024, 576, 1, 200}, Case{800, 450, 2, 195}}) {
    OpenAt(c.width, c.height);
    Start();
    EXPECT_EQ(c.index, m_Scene->GetScreenSizeIndex());
    RunUntil([&] { return m_Scene->GetPhase() == 2 && m_Scene->GetRowCount() == 8; });
    EXPECT_FLOAT_EQ(163, m_Scene->GetRowLine(0).GetEmitter(0).GetY()) << "fixed at every size";
    EXPECT_FLOAT_EQ(c.y1, m_Scene->GetRowLine(1).GetEmitter(0).GetY()) << c.width;
    EXPECT_FLOAT_EQ(173 - 4, m_Scene->GetRowLine(1).GetEmitter(0).GetX()) << c.width;
    // Emitter 31 is the last of 32 and marks the right end of the line. The 4 is half the width of
    // the 8-pixel flame bitmap.
    EXPECT_FLOAT_EQ(522 - 4, m_Scene->GetRowLine(2).GetEmitter(31).GetX()) << c.width;
  }
}

TEST_F(StaffRollTest, EndingPicturesSwitchEvery750FramesFromTheFirstCreditFrame) {
  Start();
  RunUntil([&] { return m_Scene->GetPhase() == 1; });
  // The switches are counted from the first update after phase 1 is reached, so this one is taken
  // before the origin is noted.
  m_Scene->Update();
  const int origin = m_Scene->GetFrameCount();
  std::vector<int> switches;
  std::vector<int> crossfadeLengths;
  int crossfadeStart = 0;
  // Eight pictures need seven switches. The last comes at 5251 and its crossfade ends at 5370, so
  // 6000 updates cover them all.
  for (int update = 0; update < 6000; ++update) {
    const int before = m_Scene->GetCurrentPicture();
    const bool wasFading = m_Scene->IsCrossfading();
    m_Scene->Update();
    if (m_Scene->GetCurrentPicture() != before) {
      switches.push_back(m_Scene->GetFrameCount() - origin);
      crossfadeStart = m_Scene->GetFrameCount();
    }
    if (wasFading && !m_Scene->IsCrossfading()) crossfadeLengths.push_back(m_Scene->GetFrameCount() - crossfadeStart);
  }
  // Each switch comes one frame after a full multiple of 750.
  EXPECT_EQ((std::vector<int>{751, 1501, 2251, 3001, 3751, 4501, 5251}), switches);
  EXPECT_EQ(std::vector<int>(7, 119), crossfadeLengths) << "120 steps, the first in the switching update";
}

TEST_F(StaffRollTest, TheRollEndsAfterPhaseElevenAnd7500FramesThenRunsTheRoute) {
  Start();
  // The button is never released, so it is held down for the whole roll.
  Press(VostButtonLeft, 10, 10);  // without the second-playthrough flag: no effect
  int fadeOutFrame = 0;
  RunUntil([&] {
    if (m_Scene->GetState() == STAFF_ROLL_FADING_OUT) {
      fadeOutFrame = m_Scene->GetFrameCount();
      return true;
    }
    EXPECT_TRUE(m_Owner->calls.empty());
    return false;
  });
  EXPECT_EQ(CGameStaffRollScene::kMinimumFrames, fadeOutFrame) << "phase 12 is reached before 7500 frames";
  EXPECT_EQ(12, m_Scene->GetPhase());
  EXPECT_EQ("fade out 2000", m_Music.back());
  RunUntil([&] { return m_Scene->GetState() == STAFF_ROLL_FINISHED; });
  EXPECT_EQ(fadeOutFrame + 119, m_Scene->GetFrameCount()) << "120 steps, the first in the trigger's update";
  // Reaching the finished state doesn't run the route yet. The next update does, and by then the
  // second-playthrough flag is set as well.
  EXPECT_TRUE(m_Owner->calls.empty());
  EXPECT_EQ(0, m_Menu->config.GlobalData[GLOBAL_SECOND_ROUND]);
  m_Scene->Update();
  EXPECT_EQ((std::vector<std::string>{"route"}), m_Owner->calls);
  EXPECT_EQ(1, m_Menu->config.GlobalData[GLOBAL_SECOND_ROUND]);
}

TEST_F(StaffRollTest, OkCutsTheRollShortOnlyOnASecondPlaythrough) {
  Start();
  for (int i = 0; i < 30; ++i) m_Scene->Update();
  PushOk();
  EXPECT_EQ(STAFF_ROLL_FADING_IN, m_Scene->GetState()) << "flag clear";

  m_Menu->config.GlobalData[GLOBAL_SECOND_ROUND] = 1;
  const int overlay = m_Scene->GetOverlay();
  PushOk();
  EXPECT_EQ(STAFF_ROLL_FADING_OUT, m_Scene->GetState());
  EXPECT_EQ("fade out 2000", m_Music.back());
  // A cut during the fade-in doesn't restart the overlay counter: it keeps falling towards 0, so
  // the roll ends when the fade-in would have.
  EXPECT_LT(m_Scene->GetOverlay(), overlay) << "the fade-in's course runs on";
  PushOk();
  EXPECT_EQ(2, std::count(m_Music.begin(), m_Music.end(), "fade out 2000")) << "again during the fade-out";
  EXPECT_EQ(STAFF_ROLL_FADING_OUT, m_Scene->GetState());
  RunUntil([&] { return m_Scene->GetState() == STAFF_ROLL_FINISHED; });
  EXPECT_EQ(0, m_Scene->GetOverlay());
  // The pushes count too: 30 updates, three pushes and the rest add up to 120.
  EXPECT_EQ(120, m_Scene->GetFrameCount()) << "the fade-in's 120 frames";
  DrawFrame(0xFF336699, [&] { m_Scene->Draw(); });
  // The overlay value is the grey level of an opaque fill, so 0 hides the backdrop under black,
  // where 255 would have shown white.
  EXPECT_EQ(0u, Pixel(640, 360)) << "grey level 0 covers the screen";
}

TEST_F(StaffRollTest, ABusyStorySceneFreezesEveryCount) {
  Start();
  RunUntil([&] { return m_Scene->GetPhase() == 1; });
  for (int i = 0; i < 10; ++i) m_Scene->Update();
  m_Owner->busy = true;
  // With the flag set, OK would cut the roll short, so the unchanged state shows that being busy
  // also blocks the input.
  m_Menu->config.GlobalData[GLOBAL_SECOND_ROUND] = 1;
  const int frame = m_Scene->GetFrameCount(), step = m_Scene->GetRowStep(0);
  // More than the 750 frames between pictures, so a count that kept running would have changed the
  // picture.
  for (int i = 0; i < 1000; ++i) m_Scene->Update();
  PushOk();
  EXPECT_EQ(frame, m_Scene->GetFrameCount());
  EXPECT_EQ(step, m_Scene->GetRowStep(0));
  EXPECT_EQ(0, m_Scene->GetCurrentPicture());
  EXPECT_EQ(STAFF_ROLL_RUNNING, m_Scene->GetState());
}

TEST_F(StaffRollTest, DrawsTheFadeTheLogoTheRowsAndTheCrossfade) {
  // Half-size window: every picture is scaled by 0.5 about the origin.
  OpenAt(640, 360);
  // Written before Start, so the first credit sheet is there when the scene needs it. Pure green
  // sets it apart from the red pictures.
  Write({"obj/n001_041.bmp", 300, 40, {0x00FF00}});
  Start();
  DrawFrame(0xFF000000, [&] { m_Scene->Draw(); });
  EXPECT_EQ(0xFFFFFFu, Pixel(10, 10)) << "white at the start of the fade-in";

  RunUntil([&] { return m_Scene->GetLogoStep() == 6; });
  DrawFrame(0xFF000000, [&] { m_Scene->Draw(); });
  // The logo's top is at 110 in design units, so its middle is at 160, or pixel 80 at half size.
  EXPECT_EQ(0x3060C0u, Pixel(320, (110 + kLogoHeight / 2) / 2)) << "the logo at full alpha";
  EXPECT_EQ(0u, Pixel(320, 20)) << "the black overlay";

  RunUntil([&] { return m_Scene->GetPhase() == 1 && m_Scene->GetRowCount() == 1 && m_Scene->GetRowStep(0) == 5; });
  DrawFrame(0xFF000000, [&] { m_Scene->Draw(); });
  const uint32_t row = Pixel((133 + 150) / 2, (253 + 20) / 2);
  EXPECT_EQ(0u, row & 0xFF00FF);
  // Red is 0 by the check above, so the shift leaves the green level alone. Alpha 254 gives about
  // 0xFE, and the lower bound leaves room for rounding in the blend.
  EXPECT_GE(row >> 8, 0xFCu) << "the row at alpha 254";
  EXPECT_LT(row >> 8, 0xFFu) << "the row at alpha 254";
  EXPECT_EQ(0x100000u, Pixel((627 + 32) / 2, 36 / 2)) << "the first ending picture";

  RunUntil([&] { return m_Scene->IsCrossfading(); });
  // Brings the crossfade of 120 steps to about its middle, where the red level lies between 0x10
  // of the first picture and 0x20 of the second.
  for (int i = 0; i < 59; ++i) m_Scene->Update();
  DrawFrame(0xFF000000, [&] { m_Scene->Draw(); });
  const uint32_t red = Pixel((627 + 32) / 2, 36 / 2) >> 16;
  EXPECT_GT(red, 0x10u);
  EXPECT_LT(red, 0x20u) << "between the first and the second picture";
}

}  // namespace
}  // namespace MenuTesting
