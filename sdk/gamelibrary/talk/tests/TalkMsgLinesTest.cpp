/*
 * Checks a message line, its backlog and a wait mark without a real display or sound card. One
 * fixture lays text out with fixed-size glyphs, one adds a hand-stepped mixer and wave files in a
 * scratch folder, and one records the quads drawn for the mark. The tasks read settings that the
 * tests own and change directly between calls, so the expectations depend on volumes and the size
 * class being looked up at the time of a call. A message or entry has to be set before its voice
 * or view can be checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "sdk/base/app/AppManager.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "sdk/gamebase/text/tests/GlyphDoubles.h"
#include "sdk/gamelibrary/talk/TalkMsgLogTask.h"
#include "sdk/gamelibrary/talk/TalkMsgTask.h"
#include "sdk/gamelibrary/talk/TalkMsgWaitMarkTask.h"
#include "sdk/sound/tests/ManualIntervalTimer.h"
#include "sdk/sound/tests/SoundFixtures.h"
#include "sdk/sound/tests/SoundTestSupport.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

MSG_INFO Message(const std::string& name, const std::string& text, const std::string& voice = "", int type = 0,
                 int volume = 100, int pan = 0) {
  MSG_INFO message;
  message.m_Name = name;
  message.m_Text = text;
  message.m_VoiceFile = voice;
  message.m_VoiceType = type;
  message.m_VoiceVolume = volume;
  message.m_VoicePan = pan;
  return message;
}

// Lines laid out with glyphs of fixed sizes, no device needed.
class TalkMsgLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Config->SetDefaultConfig();
    for (GameBase::CStringTexture* texture : {&m_Line.GetNameTexture(), &m_Line.GetTextTexture(),
                                              &m_Log.GetNameTexture(), &m_Log.GetTextTexture()})
      texture->SetTextPool(&m_Pool);
  }
  void Fill(int count) {
    // Entries are named in push order, so the last one is the newest: after Fill(3), index 0 is t2
    // and index 2 is t0.
    for (int i = 0; i < count; ++i) m_Log.PushEntry(Message("n", 't' + std::to_string(i)));
  }

  // The tasks below are given pointers to the pool and the settings, so both are declared first
  // and destroyed last.
  GameBaseTesting::FixedGlyphPool m_Pool;
  std::unique_ptr<CConfigData> m_Config = std::make_unique<CConfigData>();
  CTalkMsgTask m_Line{nullptr, m_Config.get()};
  CTalkMsgLogTask m_Log{nullptr, m_Config.get()};
};

TEST_F(TalkMsgLinesTest, ATextTheLayoutRefusesKeepsTheOldMessage) {
  ASSERT_TRUE(m_Line.SetMessage(Message("ab", "cd")));
  // The pool now refuses the glyph x. It stands in the text of the first attempt and in the name
  // of the second, so a failure in either part must leave the earlier message.
  m_Pool.m_FailOn = "x";
  EXPECT_FALSE(m_Line.SetMessage(Message("ef", "gxh")));
  EXPECT_EQ("cd", m_Line.GetMessage().m_Text);
  EXPECT_FALSE(m_Line.SetMessage(Message("x", "ok")));
  EXPECT_EQ("ab", m_Line.GetMessage().m_Name);

  m_Line.GetTextTexture().Show();
  m_Line.Clear();
  EXPECT_EQ(MSG_INFO{}, m_Line.GetMessage());
  EXPECT_FALSE(m_Line.GetTextTexture().IsVisible());
}

TEST_F(TalkMsgLinesTest, FadeOutEmptiesTheMessageAndSendsTheTextOut) {
  ASSERT_TRUE(m_Line.SetMessage(Message("ab", "cd")));
  m_Line.GetNameTexture().Show();
  m_Line.GetTextTexture().Show();
  // The name disappears at once while the text goes into its out state, so the message is already
  // empty while the text is still leaving.
  m_Line.FadeOut();
  EXPECT_EQ(MSG_INFO{}, m_Line.GetMessage());
  EXPECT_FALSE(m_Line.GetNameTexture().IsVisible());
  EXPECT_TRUE(m_Line.GetTextTexture().IsOut());
}

TEST_F(TalkMsgLinesTest, TheBacklogKeepsItsCapacityNewestFirst) {
  // Sixty entries fit. The 61st push, t60, drops t0, which leaves t60 at index 0 and t1 at index
  // 59.
  Fill(61);
  EXPECT_EQ(60u, m_Log.GetEntries().size());
  ASSERT_NE(nullptr, m_Log.GetEntry(0));
  EXPECT_EQ("t60", m_Log.GetEntry(0)->m_Text);
  ASSERT_NE(nullptr, m_Log.GetEntry(59));
  EXPECT_EQ("t1", m_Log.GetEntry(59)->m_Text);
  EXPECT_EQ(nullptr, m_Log.GetEntry(60));
  EXPECT_EQ(nullptr, m_Log.GetEntry(-1));
}

TEST_F(TalkMsgLinesTest, TheViewOpensAtTheNewestAndClosesPastIt) {
  Fill(3);
  m_Log.ShowNewer();  // closed: the newest
  EXPECT_TRUE(m_Log.IsOpen());
  EXPECT_EQ(0, m_Log.GetShownIndex());
  EXPECT_EQ("t2", m_Log.GetTextTexture().GetText());

  m_Log.Show(2);  // the oldest stays shown
  EXPECT_TRUE(m_Log.IsOpen());
  EXPECT_EQ("t0", m_Log.GetTextTexture().GetText());
  EXPECT_TRUE(m_Log.GetTextTexture().IsVisible());
  // Newer means a lower index: this call goes from 2 to 1, the next to 0, and the one after that
  // closes the view.
  m_Log.ShowNewer();
  EXPECT_EQ(1, m_Log.GetShownIndex());
  m_Log.ShowNewer();
  m_Log.ShowNewer();  // past the newest
  EXPECT_FALSE(m_Log.IsOpen());
  EXPECT_FALSE(m_Log.GetTextTexture().IsVisible());

  m_Log.Show(0);
  m_Log.Show(3);  // no such entry
  EXPECT_FALSE(m_Log.IsOpen());
  EXPECT_FALSE(m_Log.GetNameTexture().IsVisible());
}

TEST_F(TalkMsgLinesTest, AudibilityFollowsTheMastersAndTypeVolumes) {
  // A voice is audible when it has a file and both the master and the type volume of its group are
  // above 0. Type 3 uses the first master and table; type 12 uses the second ones, so it sounds at
  // 60 and 100 even with the first pair at 0. Type -1 depends on the first master alone, and type
  // 950 is silent although both masters are on.
  struct Case {
    const char* what;
    int type;
    const char* file;
    int master, typeVolume, secondMaster, secondTypeVolume;
    bool audible;
  } cases[] = {
      {"plain type", 3, "v.wav", 80, 100, 0, 0, true},
      {"no file", 3, "", 80, 100, 60, 100, false},
      {"master off", 3, "v.wav", 0, 100, 60, 100, false},
      {"type off", 3, "v.wav", 80, 0, 60, 100, false},
      {"second group off", 12, "v.wav", 80, 100, 0, 100, false},
      {"second group", 12, "v.wav", 0, 0, 60, 100, true},
      {"second group type off", 12, "v.wav", 80, 100, 60, 0, false},
      {"no type", -1, "v.wav", 80, 0, 0, 0, true},
      {"no type, master off", -1, "v.wav", 0, 100, 60, 100, false},
      {"type beyond the table", 950, "v.wav", 80, 100, 60, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index is the table's start plus the type. Type -1 lands just before the table and a
    // large type can run past index 999, so the writes below are skipped outside that range.
    const int typeIndex = CONFIG_VOICE_TYPE_VOLUME + c.type, secondIndex = CONFIG_SECOND_VOICE_TYPE_VOLUME + c.type;
    m_Config->ConfigData[CONFIG_VOICE_VOLUME] = c.master;
    if (typeIndex >= 0 && typeIndex < 1000) m_Config->ConfigData[size_t(typeIndex)] = c.typeVolume;
    m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = c.secondMaster;
    if (secondIndex >= 0 && secondIndex < 1000) m_Config->ConfigData[size_t(secondIndex)] = c.secondTypeVolume;
    ASSERT_TRUE(m_Line.SetMessage(Message("a", "b", c.file, c.type)));
    EXPECT_EQ(c.audible, m_Line.HasAudibleVoice());
  }
}

TEST_F(TalkMsgLinesTest, LayoutRecordsReachTheTexture) {
  // Pairs that are easily swapped get different numbers, such as offsets 3 and 4, so an exchange
  // shows up in the checks.
  MsgTextLayout layout;
  layout.fontSize = 24;
  layout.textColor = 0xFF102030;
  layout.shadowOffsetX = 3;
  layout.shadowOffsetY = 4;
  layout.shadowColor = 0xFF405060;
  layout.shadowParam = 128;
  layout.charInterval = 2;
  layout.lineInterval = 6;
  layout.charsPerLine = 30;
  layout.lines = 2;
  layout.x = 100;
  layout.y = 500;
  m_Line.SetLayout(layout);
  GameBase::CStringTexture& text = m_Line.GetTextTexture();
  EXPECT_EQ(24, text.GetFont()->m_Height);
  EXPECT_EQ(0, text.GetFont()->m_Width);
  EXPECT_EQ(0xFF102030u, text.GetTextColor());
  int offset[2] = {};
  text.GetShadowOffset(offset);
  EXPECT_EQ(3, offset[0]);
  EXPECT_EQ(4, offset[1]);
  EXPECT_EQ(0xFF405060u, text.GetShadowColor());
  EXPECT_EQ(128, text.GetShadowParam());
  EXPECT_EQ(2, text.GetCharInterval());
  EXPECT_EQ(6, text.GetLineInterval());
  EXPECT_EQ(30, text.GetMaxCharNum());
  EXPECT_EQ(2, text.GetMaxLineNum());
  int position[2] = {};
  text.GetPosition(position);
  EXPECT_EQ(100, position[0]);
  EXPECT_EQ(500, position[1]);
  EXPECT_EQ(40, m_Line.GetNameTexture().GetMaxCharNum());  // the name keeps its own
}

// Voices on a mixer that runs only when the test steps it; "va_" files are of voice type 3.
class TalkMsgVoiceTest : public Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(Win().c_str()));
    Put("cfg/voice_type.ini", "#type 3\nva_\n##\n");
    const std::vector<short> samples = SoundFixtures::Pattern(8820, 2);
    for (const char* name : {"va_1.wav", "plain.wav"})
      SoundFixtures::WriteWave(Disk(name).string(), SoundFixtures::Pcm16(44100, 2), samples.data(),
                               DWORD(samples.size() * 2));
    Base::AppFrame::CAppManager::GetInstance()->RegisterAppBase(&m_App);
    m_Config = std::make_unique<CConfigData>();
    m_Config->SetDefaultConfig();
    m_Config->ConfigData[CONFIG_VOICE_VOLUME] = 80;
    m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = 100;
    m_Line = std::make_unique<CTalkMsgTask>(nullptr, m_Config.get());
    m_Log = std::make_unique<CTalkMsgLogTask>(nullptr, m_Config.get());
    GameBase::CStringTexture* textures[] = {&m_Line->GetNameTexture(), &m_Line->GetTextTexture(),
                                            &m_Log->GetNameTexture(), &m_Log->GetTextTexture()};
    for (GameBase::CStringTexture* texture : textures) texture->SetTextPool(&m_Pool);
  }
  // The tasks hold a raw pointer to the settings and go first. The app is unregistered once the
  // tasks are gone, and the current folder leaves the tree before the base fixture cleans up.
  void TearDown() override {
    m_Line.reset();
    m_Log.reset();
    m_Config.reset();
    Base::AppFrame::CAppManager::GetInstance()->UnregisterAppBase(&m_App);
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }

  char m_SavedFolder[MAX_PATH] = {};
  SoundTesting::DeviceWindow m_Window{33};
  ManualIntervalTimer m_Timer;
  TestApp m_App{m_Window.window, &m_Timer};
  GameBaseTesting::FixedGlyphPool m_Pool;
  std::unique_ptr<CConfigData> m_Config;
  std::unique_ptr<CTalkMsgTask> m_Line;
  std::unique_ptr<CTalkMsgLogTask> m_Log;
};

TEST_F(TalkMsgVoiceTest, TheVoicePlaysAtTheMessagesLevels) {
  // The level runs to 1000 and is message volume times master times type volume: 50 at master 80
  // and type 100 is 40 percent, so 400. A pan of -40 becomes -400. A voice without a type counts
  // as type volume 100, which gives 800 at full volume.
  struct Case {
    const char* what;
    const char* file;
    int type, volume, pan;
    int level, panLevel;
  } cases[] = {
      {"half volume at master 80", "va_1.wav", 3, 50, 100, 400, 1000},
      {"full volume, left", "va_1.wav", 3, 100, -40, 800, -400},
      {"no type plays at type volume 100", "plain.wav", -1, 100, 0, 800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_Line->SetMessage(Message("a", "b", c.file, c.type, c.volume, c.pan)));
    m_Line->PlayVoice();
    EXPECT_TRUE(m_Line->GetVoice().IsPlay());
    EXPECT_EQ(c.level, m_Line->GetVoice().GetVolumeLinear());
    EXPECT_EQ(c.panLevel, m_Line->GetVoice().GetPanLinear());
  }
}

TEST_F(TalkMsgVoiceTest, ASilencedSecondGroupVoiceDoesNotPlay) {
  // Type 12 belongs to the second group, whose master at 0 keeps PlayVoice from starting anything
  // although the first group's volumes are on.
  m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 0;
  m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 12] = 100;
  ASSERT_TRUE(m_Line->SetMessage(Message("a", "b", "va_1.wav", 12)));
  m_Line->PlayVoice();
  EXPECT_FALSE(m_Line->GetVoice().IsPlay());

  m_Config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 60;
  m_Config->ConfigData[CONFIG_SECOND_VOICE_TYPE_VOLUME + 12] = 100;
  m_Line->PlayVoice();  // the level still comes from the first group's volumes
  EXPECT_TRUE(m_Line->GetVoice().IsPlay());
  // Master 80 and type volume 100 of the first group give 800; the second group's 60 would give
  // 600.
  EXPECT_EQ(800, m_Line->GetVoice().GetVolumeLinear());
}

TEST_F(TalkMsgVoiceTest, StopVoiceStopsOnlyWhenTheSettingsSaySo) {
  ASSERT_TRUE(m_Line->SetMessage(Message("a", "b", "va_1.wav", 3)));
  for (int index : {24, 25}) {
    SCOPED_TRACE(index);
    // Both flags are cleared again because the previous round left one set, and with either set
    // the first StopVoice would already end the voice.
    m_Config->ConfigData[CONFIG_VOICE_STOP] = m_Config->ConfigData[CONFIG_STORY_LEAVE] = 0;
    m_Line->PlayVoice();
    m_Line->StopVoice();
    EXPECT_TRUE(m_Line->GetVoice().IsPlay());
    m_Config->ConfigData[size_t(index)] = 1;
    m_Line->StopVoice();
    EXPECT_FALSE(m_Line->GetVoice().IsPlay());
  }
}

TEST_F(TalkMsgVoiceTest, TheBacklogReplaysTheShownEntrysVoice) {
  m_Log->PushEntry(Message("a", "b", "va_1.wav", 3, 50, 20));
  m_Log->PushEntry(Message("c", "d"));
  EXPECT_FALSE(m_Log->HasVoice());  // closed
  m_Log->Show(0);
  EXPECT_FALSE(m_Log->HasVoice());  // no file
  m_Log->Show(1);
  ASSERT_TRUE(m_Log->HasVoice());
  m_Log->PlayVoice();
  EXPECT_TRUE(m_Log->GetVoice().IsPlay());
  EXPECT_EQ(400, m_Log->GetVoice().GetVolumeLinear());
  EXPECT_EQ(200, m_Log->GetVoice().GetPanLinear());

  // The voice is stopped by hand so that the last check can tell whether PlayVoice started it
  // again.
  m_Log->GetVoice().Stop();
  m_Config->ConfigData[CONFIG_VOICE_TYPE_VOLUME + 3] = 0;  // the type the file name gives
  EXPECT_FALSE(m_Log->HasVoice());
  m_Log->PlayVoice();
  EXPECT_FALSE(m_Log->GetVoice().IsPlay());
}

// The wait mark on the software device: a strip of four 16 x 16 cells.
class TalkMsgWaitMarkTest : public GameBaseTesting::GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    m_Config->SetDefaultConfig();
    std::vector<std::vector<bmpfixture::Pixel>> rows(16, std::vector<bmpfixture::Pixel>(64, {10, 20, 30, 0}));
    m_File = m_Folder.Write("mark.bmp", bmpfixture::MakeBmp(rows, 24));
  }
  bmpfixture::Folder m_Folder;
  std::string m_File;
  std::unique_ptr<CConfigData> m_Config = std::make_unique<CConfigData>();
  CTalkMsgWaitMarkTask m_Mark{m_Config.get()};
};

TEST_F(TalkMsgWaitMarkTest, EachCellShowsForItsShareOfTheUpdates) {
  ASSERT_TRUE(m_Mark.SetImage(m_File, 4, 0.5f));
  m_Mark.active = true;
  std::vector<int> cells;
  // The cell is the whole part of a counter that grows by 0.5 per update, so a cell lasts two
  // updates. It is read before Update, so the first value is that of the untouched counter. The
  // eighth update reaches 4.0, the number of cells, and wraps to 0.
  for (int i = 0; i < 10; ++i) {
    cells.push_back(m_Mark.GetCell());
    m_Mark.Update();
  }
  EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 0, 0}), cells);

  EXPECT_FLOAT_EQ(1.0f, m_Mark.GetCounter());  // ten half steps, one wrap
  m_Mark.active = false;
  m_Mark.Update();
  EXPECT_FLOAT_EQ(1.0f, m_Mark.GetCounter());
}

TEST_F(TalkMsgWaitMarkTest, DrawsTheCellScaledWithTheScreen) {
  ASSERT_TRUE(m_Mark.SetImage(m_File, 4, 1.0f));
  m_Mark.x = 100;
  m_Mark.y = 50;
  StartRecording();
  m_Mark.Draw();
  EXPECT_TRUE(DrawnQuads().empty());  // inactive
  // The mark has to be active before these updates, or the counter stays at 0. Two steps of 1.0
  // lead to cell 2, which starts at u = 2 / 4 in the strip.
  m_Mark.active = true;
  m_Mark.Update();
  m_Mark.Update();
  // The 16-pixel cell shrinks with the size class: factor 1 ends at 116, 0.8 at 100 + 12.8 and
  // 0.625 at 100 + 10. The position itself is not scaled, and class 3 draws nothing.
  struct Case {
    int index;
    float right, bottom;
    size_t quads;
  } cases[] = {{0, 116, 66, 1}, {1, 112.8f, 62.8f, 1}, {2, 110, 60, 1}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    m_Config->ConfigData[CONFIG_SIZE_CLASS] = c.index;
    StartRecording();
    m_Mark.Draw();
    const auto quads = DrawnQuads();
    ASSERT_EQ(c.quads, quads.size());
    if (c.quads == 0) continue;
    // Corner 0 is the top left and corner 3 the bottom right, both shifted by half a pixel.
    EXPECT_FLOAT_EQ(100 - 0.5f, quads[0][0].x);
    EXPECT_FLOAT_EQ(50 - 0.5f, quads[0][0].y);
    EXPECT_FLOAT_EQ(c.right - 0.5f, quads[0][3].x);
    EXPECT_FLOAT_EQ(c.bottom - 0.5f, quads[0][3].y);
    EXPECT_FLOAT_EQ(0.5f, quads[0][0].u);  // cell 2 of 4
  }
}

TEST_F(TalkMsgWaitMarkTest, AMissingImageOrPatternLeavesAQuietMark) {
  EXPECT_FALSE(m_Mark.SetImage(m_Folder.Path("none.bmp"), 4, 1.0f));
  EXPECT_FALSE(m_Mark.HasCells());
  m_Mark.active = true;
  StartRecording();
  m_Mark.Draw();
  EXPECT_TRUE(DrawnQuads().empty());

  // Nine steps of 0.75 sum to 6.75, yet with a single cell the answer stays 0 after each of them.
  ASSERT_TRUE(m_Mark.SetImage(m_File, 0, 0.75f));  // settings without a pattern: one cell
  for (int i = 0; i < 9; ++i) {
    m_Mark.Update();
    EXPECT_EQ(0, m_Mark.GetCell());
  }
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
