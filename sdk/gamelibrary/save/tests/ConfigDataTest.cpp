/*
 * Checks the configuration object against real files in a temporary tree: the gallery, replay,
 * music and voice lists, the two save files, listeners, screen size, content flags and frame rate.
 * The list files are read while the object is being constructed, so a test writes them first and
 * then calls Make; cfg.sav and read.sav are touched by Load and Save. Tests that expect log lines
 * start the capture before the step that logs. The frame rate needs a process of its own, started
 * by its parent test.
 */
#include "sdk/gamelibrary/save/ConfigData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/gamelibrary/save/tests/ConfigTreeFixture.h"
#include "sdk/gamelibrary/save/tests/RecordTesting.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

constexpr int kFreeGlobal = 3;  // a global int the framework gives no use

class ConfigDataTest : public ConfigTreeTest {
 protected:
  // Each call reads the list files anew, so an object made earlier keeps the tables it was built
  // with.
  std::unique_ptr<CConfigData> Make() { return std::make_unique<CConfigData>(); }
  const std::string m_SaveFolder = "xdg/Tolbin/save/";
};

TEST_F(ConfigDataTest, CgListKeepsClosedRecordsWithVariantsInRange) {
  // Covers the ways an entry is lost: a variant line whose first column is not 0 (b.bmp), a record
  // left without variants (#p 0), an id outside 0 to 9999, a line outside any record, and a record
  // never closed by ## (#p 3). The line with commas is split like the ones with spaces.
  Put("cfg/cg_view2.ini",
      "// gallery\n"
      "#p 2 th.bmp cap.bmp x y\n"
      "0 5 a.bmp\n"
      "1 6 b.bmp\n"
      "0 7 c.bmp c_alias\n"
      "0 10000 big.bmp\n"
      ",-1,neg.bmp\n"
      "##\n"
      "#p 0 t2 c2\n"
      "1 8 z.bmp\n"
      "2 9 z.bmp\n"
      "##\n"
      "stray line\n"
      "#p 1 t3 c3\n"
      "0 9 d.bmp\n"
      "##\n"
      "#p 3 open\n"
      "0 11 e.bmp\n");
  LogCapture log;
  auto config = Make();
  ASSERT_EQ(config->GetCgViewTable().size(), 2u);
  // The page count is the largest kept category plus one, here 2 + 1. The unclosed category 3 does
  // not raise it, and the empty category 0 still counts as a page.
  EXPECT_EQ(config->GetCgViewPageCount(), 3);
  EXPECT_EQ(config->GetCgViewCount(2), 1);
  EXPECT_EQ(config->GetCgViewCount(0), 0);
  // The arguments are the category and the position within that category, not a position in the
  // whole table.
  const CG_VIEW_DATA* record = config->GetCgViewRecord(2, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->thumbnail, "th.bmp");
  EXPECT_EQ(record->fourth, "y");
  ASSERT_EQ(record->variants.size(), 2u);
  EXPECT_EQ(record->variants[1].alias, "c_alias");
  EXPECT_EQ(config->GetCgViewRecord(2, 1), nullptr);
  EXPECT_EQ(config->GetCgViewRecord(1, 0)->variants[0].image, "d.bmp");
  // The ids outside the flags are dropped, each with a log line.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"CConfigData::_LoadCgViewList() CG番号が範囲外のため無視[10000][big.bmp]",
                                                 "CConfigData::_LoadCgViewList() CG番号が範囲外のため無視[-1][neg.bmp]"}));

  config->SetCgViewed("a.bmp");
  config->SetCgViewed("c.bmp");  // has an alias: only the alias unlocks it
  // The variant's id is the index of its flag, so a.bmp with id 5 sets flag 5.
  EXPECT_EQ(config->CgViewFlag[5], 1);
  EXPECT_EQ(config->CgViewFlag[7], 0);
  config->SetCgViewed("c_alias");
  EXPECT_EQ(config->CgViewFlag[7], 1);
}

TEST_F(ConfigDataTest, CgListDropsCategoriesPastTheFlags) {
  // The galleries step through every category up to the largest: a huge one would never end.
  Put("cfg/cg_view2.ini",
      "#p 9999 last.bmp c\n0 1 a.bmp\n##\n"
      "#p 10000 past.bmp c\n0 2 b.bmp\n##\n"
      "#p 2147483647 far.bmp c\n0 3 c.bmp\n##\n");
  LogCapture log;
  auto config = Make();
  ASSERT_EQ(config->GetCgViewTable().size(), 1u);
  // 9999 is the last category accepted, which makes 10000 pages; the two rejected records leave no
  // trace in the count.
  EXPECT_EQ(config->GetCgViewPageCount(), 10000);
  EXPECT_EQ(config->GetCgViewCount(9999), 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"CConfigData::_LoadCgViewList() ページ番号が範囲外のため無視[10000][past.bmp]",
                                                 "CConfigData::_LoadCgViewList() ページ番号が範囲外のため無視[2147483647][far.bmp]"}));
}

TEST_F(ConfigDataTest, MissingListsGiveEmptyTables) {
  auto config = Make();
  // One page even with an empty table, since the count is the largest category, 0 by default, plus
  // one.
  EXPECT_EQ(config->GetCgViewPageCount(), 1);
  EXPECT_EQ(config->GetCgViewRecord(0, 0), nullptr);
  EXPECT_EQ(config->GetPlayViewCount(0), 0);
  EXPECT_TRUE(config->IsNoSoundViewed());
  EXPECT_EQ(config->GetSoundViewFile(0), "");
  // -1 means that no listed prefix fits, which keeps it apart from the type numbers.
  EXPECT_EQ(config->GetVoiceType("voice\\a.ogg"), -1);
  EXPECT_EQ(config->m_FPS, 0);  // no FPS setting
}

// The folder is cut off before comparing, so abc0_0001.ogg is what the prefixes meet and voice\abc
// cannot match. Of abc and abc0 the longer wins in either file order; at equal length the first
// listed wins, hence 7 and not 8 in the last case.
TEST_F(ConfigDataTest, VoiceTypeIsTheLongestPrefixOfTheNamePart) {
  const struct {
    const char* list;
    int type;
  } cases[] = {
      {"#type 3\nabc\n##\n#type 4\nabc0\n", 4},
      {"#type 4\nabc0\n##\n#type 3\nabc\n", 4},
      {"#type 3\nabc\n##\n", 3},
      {"#type 3\nxyz\n##\n", -1},
      {"#type 5\nvoice\\abc\n##\n", -1},
      {"#type 6\nab\nabc\n", 6},  // a type still open at the end counts
      {"#type 7\nabc\n##\n#type 8\nabc\n##\n", 7},
  };
  for (const auto& c : cases) {
    // The list is replaced for every case, and only a newly made object sees the new text.
    Put("cfg/voice_type.ini", c.list);
    EXPECT_EQ(Make()->GetVoiceType("voice\\abc0_0001.ogg"), c.type) << c.list;
  }
}

TEST_F(ConfigDataTest, ReplayAndMusicLists) {
  Put("cfg/play_view_room.ini", "#p 1 a.bmp a_cap.bmp\nignored 5\n#p 2 b.bmp b_cap.bmp\n#p 1 c.bmp c_cap.bmp\n");
  // After the two numbers behind the pictures come ten cell values, filled in as five pairs: the
  // tenth lands in cells[4][1]. The second record leaves all of these out and is still accepted.
  std::string music = "bgm\\01.ogg btn1.bmp title1.bmp 2 3 1 2 3 4 5 6 7 8 9 10\nbgm\\02.ogg btn2.bmp title2.bmp\n";
  // Adds 99 records to the two above, one more than the 100 music flags can cover.
  for (int i = 2; i < 101; ++i) music += "bgm\\more.ogg b t\n";
  Put("cfg/sound_view.ini", music);
  LogCapture log;
  auto config = Make();
  EXPECT_EQ(config->GetPlayViewCount(1), 2);
  EXPECT_EQ(config->GetPlayViewCount(2), 1);
  ASSERT_EQ(config->GetPlayViewTable().size(), 3u);
  // The third record was written as #p 1, so number is not the category from the file.
  EXPECT_EQ(config->GetPlayViewTable()[2].number, 2);
  EXPECT_EQ(config->GetPlayViewTable()[2].caption, "c_cap.bmp");

  // The 101st record has no music flag: dropped with a log line.
  ASSERT_EQ(config->GetSoundViewTable().size(), 100u);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CConfigData::_LoadSoundViewList() 登録数が上限(100)を超えたため無視[bgm\\more.ogg]"});
  const SOUND_VIEW_DATA& first = config->GetSoundViewTable()[0];
  EXPECT_EQ(first.rows, 3);
  EXPECT_EQ(first.cells[0][0], 1);
  EXPECT_EQ(first.cells[4][1], 10);
  EXPECT_EQ(config->GetSoundViewTitle(1), "title2.bmp");
  // An index past the table gives an empty name instead of reading outside it.
  EXPECT_EQ(config->GetSoundViewFile(100), "");
  EXPECT_TRUE(config->IsNoSoundViewed());
  // Every record with this file name is marked, so indexes 2 to 99 are set together and the
  // differently named record 1 stays clear.
  config->SetSoundViewed("bgm\\more.ogg");
  EXPECT_FALSE(config->IsNoSoundViewed());
  EXPECT_EQ(config->SoundViewFlag[1], 0);
  EXPECT_EQ(config->SoundViewFlag[2], 1);
  EXPECT_EQ(config->SoundViewFlag[99], 1);
}

TEST_F(ConfigDataTest, LoadWithoutCfgSavGivesDefaults) {
  auto config = Make();
  // Puts values in place that differ from the defaults, so the checks below show that a failed
  // Load resets them rather than leaving them alone.
  config->ConfigData[CONFIG_SECOND_VOICE_VOLUME] = 5;
  config->GlobalData[kFreeGlobal] = 9;
  config->GetReadChecker().SetRead("a.txt", 1);
  EXPECT_FALSE(config->Load());
  EXPECT_EQ(config->ConfigData[CONFIG_SECOND_VOICE_VOLUME], 60);
  // The volumes per voice type fill the slots from CONFIG_VOICE_TYPE_VOLUME up to, but not
  // including, CONFIG_SECOND_VOICE_VOLUME, which has its own default of 60.
  for (int i = CONFIG_VOICE_TYPE_VOLUME; i < CONFIG_SECOND_VOICE_VOLUME; ++i) EXPECT_EQ(config->ConfigData[i], 100) << i;
  constexpr int kNoSlot = 3;  // a config int without a use
  const std::pair<int, int> defaults[] = {
      {CONFIG_SCREEN_MODE, 0},     {CONFIG_EFFECTS, 1},          {CONFIG_TIMED_WAITS, 1},       {kNoSlot, 0},
      {CONFIG_MESSAGE_SPEED, 50},  {CONFIG_AUTO_SPEED, 50},      {CONFIG_WINDOW_OPACITY, 100},  {CONFIG_SKIP_READ_ONLY, 0},
      {CONFIG_BGM_VOLUME, 60},     {CONFIG_SE_VOLUME, 60},       {CONFIG_VOICE_VOLUME, 80},     {CONFIG_RIGHT_CLICK, 0},
      {CONFIG_EFFECT_SPEED, 100},  {CONFIG_CAPTIONS, 1},         {CONFIG_CONFIRMATIONS, 1},     {CONFIG_UNUSED_15, 2},
      {CONFIG_EXTRA_CONTENT, 0},   {CONFIG_SECOND_VOICES_ON, 1}, {CONFIG_VOICE_STOP, 1},        {CONFIG_STORY_LEAVE, 0},
      {CONFIG_START_SCREEN, 1},    {CONFIG_WINDOW_TYPE, -1},     {CONFIG_SIZE_CLASS, 0},        {CONFIG_SECOND_VOICE_VOLUME + 1, 0}};
  for (const auto& [index, value] : defaults) EXPECT_EQ(config->ConfigData[index], value) << index;
  EXPECT_EQ(config->GlobalData[kFreeGlobal], 0);
  EXPECT_FALSE(config->GetReadChecker().IsRead("a.txt", 1));  // read.sav is read all the same: none
}

// A damaged cfg.sav is kept aside and logged; the intact read.sav is still read, and the save at
// exit writes it back whole. A damaged read.sav is kept aside the same way.
TEST_F(ConfigDataTest, DamagedFilesAreKeptAsideAndTheIntactOneIsStillRead) {
  auto config = Make();
  config->Clear();
  config->GlobalData[kFreeGlobal] = 1;
  config->GetReadChecker().SetRead("scr\\a.txt", 12);
  ASSERT_TRUE(config->Save());
  // Kept to compare later: loading beside a damaged cfg.sav and saving again must reproduce this
  // file byte for byte.
  const Testing::Bytes marks = GetBytes(m_SaveFolder + "read.sav");
  const Testing::Bytes damaged(260, 0x5A);
  PutBytes(m_SaveFolder + "cfg.sav", damaged);
  LogCapture log;
  auto loaded = Make();
  // False stands for the lost cfg.sav; the read marks are loaded regardless.
  EXPECT_FALSE(loaded->Load());
  EXPECT_EQ(loaded->GlobalData[kFreeGlobal], 0);
  EXPECT_TRUE(loaded->GetReadChecker().IsRead("scr/a.txt", 12));
  EXPECT_EQ(GetBytes(m_SaveFolder + "cfg.sav.damaged"), damaged);
  // One line in all: the intact read.sav adds none.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cfg.sav.damaged"), std::string::npos) << log.lines[0];
  ASSERT_TRUE(loaded->Save());
  EXPECT_EQ(GetBytes(m_SaveFolder + "read.sav"), marks);
  // Saving writes a new cfg.sav and leaves the set-aside copy as it was.
  EXPECT_EQ(GetBytes(m_SaveFolder + "cfg.sav.damaged"), damaged);

  PutBytes(m_SaveFolder + "read.sav", damaged);
  PutBytes(m_SaveFolder + "~vost1-0.tmp", damaged);  // a save cut short by an earlier process
  auto again = Make();
  // The result follows cfg.sav alone, which the Save above made whole again, so a damaged read.sav
  // costs the marks but not the success.
  EXPECT_TRUE(again->Load());
  EXPECT_FALSE(again->GetReadChecker().IsRead("scr/a.txt", 12));
  EXPECT_EQ(GetBytes(m_SaveFolder + "read.sav.damaged"), damaged);
  // The capture has been running since the first damaged load, so this is one line for each
  // damaged file.
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(Disk(m_SaveFolder + "~vost1-0.tmp")));
}

TEST_F(ConfigDataTest, SaveAndLoadKeepEveryArrayAndTheReadMarks) {
  auto config = Make();
  config->Clear();
  config->ConfigData[CONFIG_BGM_VOLUME] = 33;
  // For most arrays the last element is set, so an array stored too short would show up in the
  // comparison.
  config->GlobalData.back() = -4;
  config->GlobalString[GLOBAL_STRING_LAST_PICTURE] = "bg\\a.bmp";
  config->CgViewFlag[9999] = 1;
  config->ExtraData[999] = 7;
  config->SoundViewFlag[99] = 1;
  config->GetReadChecker().SetRead("scr\\a.txt", 12);
  ASSERT_TRUE(config->Save());
  EXPECT_FALSE(GetBytes(m_SaveFolder + "read.sav").empty());

  auto loaded = Make();
  ASSERT_TRUE(loaded->Load());
  // Compares the stored arrays as a whole; the read marks live in a separate file and are checked
  // on their own below.
  EXPECT_EQ(Testing::StreamOf(*loaded), Testing::StreamOf(*config));
  EXPECT_EQ(loaded->GlobalString[GLOBAL_STRING_LAST_PICTURE], "bg\\a.bmp");
  EXPECT_TRUE(loaded->GetReadChecker().IsRead("scr/a.txt", 12));
  // cfg.sav: the six arrays in order, nothing else.
  Testing::CArchive file(false);
  ASSERT_TRUE(file.Load(Win(m_SaveFolder + "cfg.sav")));
  // Every int takes 4 bytes and every string a 4-byte length plus its text. Of the 1000 strings
  // only the picture name has text, 8 bytes, so the sum is 44000 + 4008 + 44400 = 92408.
  EXPECT_EQ(file.GetBuffer()->size(), 4u * (1000 + 10000) + 4 * 1000 + 8 + 4u * (10000 + 1000 + 100));
}

TEST_F(ConfigDataTest, UnwritableReadSavMakesSaveFalse) {
  // Makes read.sav a folder with something in it, so no file can take that name.
  std::filesystem::create_directories(Disk(m_SaveFolder + "read.sav/inside"));
  auto config = Make();
  config->Clear();
  LogCapture log;
  EXPECT_FALSE(config->Save());
  EXPECT_FALSE(GetBytes(m_SaveFolder + "cfg.sav").empty());  // what could be written was
  ASSERT_EQ(log.lines.size(), 2u);  // why, then what
  // The file as a person finds it on this system.
  const std::string readSav = Disk(m_SaveFolder + "read.sav").string();
  EXPECT_EQ(log.lines[0], "CArchive::Save() 保存できない[" + readSav + "][同じ名前のフォルダーがある]");
  EXPECT_EQ(log.lines[1], "CConfigData::Save() 保存に失敗[" + readSav + "]");
}

TEST_F(ConfigDataTest, AssignCopiesTheStoredArraysOnly) {
  Put("cfg/voice_type.ini", "#type 3\nabc\n");
  auto source = Make();
  source->ConfigData[CONFIG_EFFECTS] = 9;
  source->GlobalString[999] = "g";
  source->ExtraData[0] = 2;
  // The source has already read its list; emptying the file now gives the target different tables,
  // so a copied table would be noticed.
  Put("cfg/voice_type.ini", "");
  auto target = Make();
  target->Assign(*source);
  EXPECT_EQ(Testing::StreamOf(*target), Testing::StreamOf(*source));
  // Still the target's own, empty voice list.
  EXPECT_EQ(target->GetVoiceType("abc.ogg"), -1);
}

// Records the pointer of each call, so a test can check both how often it was told and by which
// object.
struct Listener : INotifyUpdateConfig {
  void OnUpdateConfig(CConfigData* config) override { calls.push_back(config); }
  std::vector<CConfigData*> calls;
};

TEST_F(ConfigDataTest, ListenersAreCalledOnceEachInOrder) {
  auto config = Make();
  Listener first, second;
  config->AddNotifyUpdateConfig(&first);
  config->AddNotifyUpdateConfig(&second);
  // A second registration of the same listener has no effect: it is called once below, and a
  // single removal is enough.
  config->AddNotifyUpdateConfig(&first);
  config->NotifyUpdateConfig();
  EXPECT_EQ(first.calls, std::vector<CConfigData*>{config.get()});
  EXPECT_EQ(second.calls.size(), 1u);
  config->RemoveNotifyUpdateConfig(&first);
  config->NotifyUpdateConfig();
  EXPECT_EQ(first.calls.size(), 1u);
  EXPECT_EQ(second.calls.size(), 2u);
}

TEST_F(ConfigDataTest, ScreenSizeFollowsTheWindowType) {
  auto config = Make();
  // Types 0 to 2 give 16:9 sizes and 10 to 12 give 4:3 ones. Anything else falls back to 800x600,
  // including -1, the default window type.
  const struct {
    int windowType, width, height;
  } cases[] = {{0, 1280, 720}, {1, 1024, 576}, {2, 800, 450}, {10, 1280, 960}, {11, 1024, 768}, {12, 800, 600},
               {-1, 800, 600}, {3, 800, 600}};
  for (const auto& c : cases) {
    config->ConfigData[CONFIG_WINDOW_TYPE] = c.windowType;
    config->SetScreenSize();
    EXPECT_EQ(config->m_ScreenWidth, c.width) << c.windowType;
    EXPECT_EQ(config->m_ScreenHeight, c.height) << c.windowType;
  }
}

TEST_F(ConfigDataTest, ContentFlagsComeFromTheArchivesAndTheCheckFile) {
  // Builds a new object per call because the archives are examined during construction.
  auto flags = [&] { return Make()->GlobalData[GLOBAL_CONTENT_FLAGS]; };
  EXPECT_EQ(flags(), 0);
  PutDirectoryArchive("sys_3.pak", {{"sc\\a101_100.bmp", "picture"}});
  EXPECT_EQ(flags(), 0);  // the loose "check" is missing
  Put("check", "");
  // Bit 0 needs both the picture inside sys_3.pak and the loose file.
  EXPECT_EQ(flags(), 1);
  PutDirectoryArchive("sys_4.pak", {{"obj\\o000_000.bmp", "picture"}});
  EXPECT_EQ(flags(), 1 | 8);
  // The archive is still there but lacks the expected picture, so bit 0 goes away: the contents
  // decide, not the archive's name.
  PutDirectoryArchive("sys_3.pak", {{"sc\\other.bmp", "picture"}});
  EXPECT_EQ(flags(), 8);

  // The second archive switches CONFIG_EXTRA_CONTENT on the first time it is seen.
  auto config = Make();
  EXPECT_EQ(config->ConfigData[CONFIG_EXTRA_CONTENT], 1);
  EXPECT_EQ(config->GlobalData[GLOBAL_SECOND_CONTENT_SEEN], 1);
  // Stands for a player switching the extra content off. With the archive already marked as seen,
  // checking again must not switch it back on.
  config->ConfigData[CONFIG_EXTRA_CONTENT] = 0;
  config->_CheckContentFiles();
  EXPECT_EQ(config->ConfigData[CONFIG_EXTRA_CONTENT], 0);
  config->SetDefaultConfig();
  EXPECT_EQ(config->ConfigData[CONFIG_EXTRA_CONTENT], 1);  // from bit 3
  std::filesystem::remove(Disk("sys_4.pak"));
  config->_CheckContentFiles();
  // Once the archive is gone the mark is cleared as well.
  EXPECT_EQ(config->GlobalData[GLOBAL_SECOND_CONTENT_SEEN], 0);
}

constexpr char kFrameRateChild[] = "VOST_CONFIG_FRAME_RATE_CHILD";

// Runs as a program of its own, started in a folder whose settings say FPS 30.
TEST_IN_OWN_PROCESS(ConfigDataChild, ReadsTheFrameRateSetting) {
  // Without the variable set by the parent the working folder has no known settings, so the test
  // stops here.
  ASSERT_TRUE(std::getenv(kFrameRateChild)) << "started only by its parent test";
  std::string commandLine = GetCommandLineA();
  // Takes a writable character pointer, hence the local copy of the command line, which must
  // outlive the call.
  Base::AppFrame::CAppInitializer initializer(nullptr, nullptr, commandLine.data(), 1);
  CConfigData config;
  EXPECT_EQ(config.m_FPS, 30);
  // Wiped to show that SetScreenSize reads the setting again and does not rely on the
  // constructor's value.
  config.m_FPS = 0;
  config.SetScreenSize();
  EXPECT_EQ(config.m_FPS, 30);
}

TEST_F(ConfigDataTest, FrameRateComesFromTheSettings) {
  Put("cfg/init.ini", "FPS 30\n");
  // The child starts in the test's tree, where the settings file was just written, and 0 means its
  // test passed. The filter goes through the environment and so stays off the command line that
  // the child hands to its initializer.
  EXPECT_EQ(vost::test::RunChildTest({.test = "ConfigDataChild.*",
                                      .environment = {{kFrameRateChild, "1"}},
                                      .folder = Win(),
                                      .filterInEnvironment = true}),
            0u);
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
