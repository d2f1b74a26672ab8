#include "game/menu/DataScene.h"
#include "game/core/GameConfigSlot.h"

#include "game/menu/tests/MenuSceneFixture.h"
#include "platform/win32/Windows.h"
#include "platform/win32/user/WorkArea.h"
#include "sdk/gamelibrary/save/tests/RecordTesting.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace MenuTesting {

using enum Velmora::GameGlobalSlot;
using enum VostGameSDK4th::GameLibrary::ConfigSlot;
using enum VostGameSDK4th::GameLibrary::GlobalSlot;
namespace {

using Velmora::CApp;
using Velmora::CDataScene;
using VostGameSDK4th::GameLibrary::CConfigData;
using VostGameSDK4th::GameLibrary::CGameData;
using VostGameSDK4th::GameLibrary::INotifyUpdateConfig;
using VostGameSDK4th::GameLibrary::Testing::StreamOf;

// The running story as the save screen sees it: a marker put into the live data, a picture file.
class StoryDouble : public Velmora::IStoryScene {
 public:
  explicit StoryDouble(CApp& app) : m_App(app) {}
  void StoreTalkData() override { m_App.m_GameData.LocalSenarioData[7] = ++stores; }
  bool SaveSmallImage(const std::string& path) override {
    std::ofstream(LocalPath(path), std::ios::binary) << "thumbnail " << stores;
    return true;
  }
  void _RestoreAfterLoad() override {}
  CApp& m_App;
  int stores = 0;
};

// At 1280 x 720 (s = 1): slot buttons 200 x 50, comment buttons 150 x 20, page buttons 40 x 30.
POINT SlotPoint(int i) { return POINT{59 + 510 * (i % 2) + 10, 109 + 119 * (i / 2) + 10}; }
POINT CommentPoint(int i) { return POINT{279 + 510 * (i % 2) + 10, 160 + 119 * (i / 2) + 5}; }
POINT PagePoint(int page) { return POINT{407 + 64 * page + 5, 28 + 5}; }

class DataSceneTest : public MenuSceneFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenApp(1280, 720);
    Write({"obj/e003_000.bmp", 200, 250, {0x101010, 0x202020, 0x303030, 0x404040, 0x505050}, true});
    Write({"obj/e003_003.bmp", 150, 100, {0x111111, 0x212121, 0x313131, 0x414141, 0x515151}, true});
    Write({"obj/e002_000.bmp", 400, 150, {0x606060}});
    Write({"obj/e003_001.bmp", 100, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
    Write({"obj/e003_002.bmp", 20, 20, {0xFF0000}});
    m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = -1;
  }
  void TearDown() override {
    m_Scene.reset();
    CloseApp();
    MenuFixture::TearDown();
  }

  void MakeScene(bool load) {
    m_Scene.reset();
    m_Scene = std::make_unique<CDataScene>(load);
    m_Scene->SetOwner(m_App.get());
    m_Scene->Initialize();
  }
  void UseStory() {
    m_Story = std::make_unique<StoryDouble>(*m_App);
    m_App->m_pStoryScene = m_Story.get();
  }
  // A slot file pair written as a save of the story would leave them.
  void PutSlot(int number, const std::string& comment, int systemInt = -1) {
    CGameData data;
    data.m_Comment = comment;
    if (systemInt >= 0) data.LocalSystemData[size_t(systemInt)] = 1;
    const Velmora::SlotFiles files = Velmora::GetSlotFiles(number);
    ASSERT_TRUE(data.Save(files.live, true));
    ASSERT_TRUE(data.Save(files.sceneStart, true));
  }

  void Frame() { MenuSceneFixture::Frame(*m_Scene); }
  void Click(POINT at, VostMouseButton button = VostButtonLeft) { MenuSceneFixture::Click(*m_Scene, at, button); }
  void Key(int key) { MenuSceneFixture::Key(*m_Scene, key); }
  CGameData Stored(int number) {
    CGameData data;
    data.Load(Velmora::GetSlotFiles(number).live);
    return data;
  }

  std::unique_ptr<CDataScene> m_Scene;
  std::unique_ptr<StoryDouble> m_Story;
};

TEST_F(DataSceneTest, SavingToSlot57WritesItsFilesAndTheNextVisitOpensItsPage) {
  UseStory();
  MakeScene(false);
  EXPECT_EQ(0, m_Scene->m_Page);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  Click(PagePoint(5));
  ASSERT_EQ(5, m_Scene->m_Page);
  Click(SlotPoint(6));
  const Velmora::SlotFiles files = Velmora::GetSlotFiles(57);
  EXPECT_EQ("save057.sav", std::filesystem::path(LocalPath(files.live)).filename());
  EXPECT_EQ("save057s.sav", std::filesystem::path(LocalPath(files.sceneStart)).filename());
  EXPECT_EQ("save057.bmp", std::filesystem::path(LocalPath(files.thumbnail)).filename());
  for (const std::string& file : {files.live, files.sceneStart, files.thumbnail}) EXPECT_TRUE(Exists(file)) << file;
  EXPECT_EQ("thumbnail 1", ReadAll(files.thumbnail));
  EXPECT_EQ(56, m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT]);
  EXPECT_TRUE(m_Scene->HoldsData(6));
  EXPECT_EQ(1, Stored(57).LocalSenarioData[7]) << "the talk state is stored before the write";
  MakeScene(false);
  EXPECT_EQ(5, m_Scene->m_Page);
  EXPECT_TRUE(m_Scene->HoldsData(6));
}

TEST_F(DataSceneTest, EmptySlotAsksToSaveAndUsedSlotToOverwrite) {
  UseStory();
  PutSlot(2, "old");
  MakeScene(false);
  Click(SlotPoint(0));
  EXPECT_EQ(CDataScene::kSaveMessage, m_Scene->m_Confirm->m_Message);
  EXPECT_EQ(0, m_Scene->m_PendingSlot);
  m_Scene->m_Confirm->Close();
  for (int i = 0; i < 20; ++i) Frame();
  Click(SlotPoint(1));
  EXPECT_EQ(CDataScene::kOverwriteMessage, m_Scene->m_Confirm->m_Message);
  EXPECT_EQ(1, m_Scene->m_PendingSlot);
  EXPECT_EQ(0, m_Story->stores) << "nothing is written before the answer";
}

TEST_F(DataSceneTest, WithoutConfirmationsAnEmptySlotIsWrittenOnTheClickAndAUsedOneOnTheNextUpdate) {
  UseStory();
  PutSlot(2, "kept comment");
  MakeScene(false);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  VostInjectMouseMove(Window(), SlotPoint(0).x, SlotPoint(0).y);
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, SlotPoint(0).x, SlotPoint(0).y);
  Frame();
  EXPECT_EQ(1, m_Story->stores) << "the empty slot is written on the click";
  EXPECT_TRUE(Exists(Velmora::GetSlotFiles(1).live));
  VostInjectMouseButton(Window(), VostButtonLeft, false, SlotPoint(0).x, SlotPoint(0).y);
  Frame();
  VostInjectMouseMove(Window(), SlotPoint(1).x, SlotPoint(1).y);
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, SlotPoint(1).x, SlotPoint(1).y);
  Frame();
  EXPECT_EQ(1, m_Story->stores) << "the used slot waits for the answer";
  Frame();
  EXPECT_EQ(2, m_Story->stores);
  EXPECT_EQ("kept comment", Stored(2).m_Comment) << "overwriting keeps the comment";
  EXPECT_EQ(1, m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT]);
}

TEST_F(DataSceneTest, LoadCopiesBothBlocksAndRestoresTheStory) {
  PutSlot(3, "to load");
  CGameData start;
  start.LocalSenarioData[9] = 99;
  ASSERT_TRUE(start.Save(Velmora::GetSlotFiles(3).sceneStart, true));
  MakeScene(true);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  Click(SlotPoint(2));
  EXPECT_EQ("to load", m_App->m_GameData.m_Comment);
  EXPECT_EQ(99, m_App->m_SceneStartGameData.LocalSenarioData[9]);
  EXPECT_TRUE(m_Control->IsBusy());
  m_Control->Update();
  EXPECT_EQ(std::vector<int>{Velmora::SCENE_JUMP_TO_GAME_MAIN_RESTORE}, m_Factory.kinds);
}

// The menu bar asks its own questions through the screen's confirmation window; yes to them
// leaves for the exit or the title from either screen (the screen closed the window on any yes,
// and the bar stayed stuck with its button checked).
TEST_F(DataSceneTest, YesToTheMenuBarsQuestionsLeavesForTheirScenes) {
  struct Case {
    bool load;
    int message, kind;
  } cases[] = {{false, 0, Velmora::SCENE_JUMP_TO_EXIT}, {true, 0, Velmora::SCENE_JUMP_TO_EXIT},
               {false, 1, Velmora::SCENE_JUMP_TO_TITLE}, {true, 1, Velmora::SCENE_JUMP_TO_TITLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.load ? "load" : "save") << " screen, message " << c.message);
    ResetControl();
    m_Factory.kinds.clear();
    MakeScene(c.load);
    m_Scene->m_Confirm->Open(c.message);
    for (int i = 0; i < 30 && m_Scene->m_Confirm->m_State != CONFIRMATION_OPEN; ++i) Frame();
    ASSERT_EQ(CONFIRMATION_OPEN, m_Scene->m_Confirm->m_State);
    m_Scene->m_Confirm->m_Answer = 0;  // yes, as the window's button leaves it
    Frame();
    EXPECT_TRUE(m_Scene->m_MenuBar.m_Leaving);
    m_Control->Update();
    EXPECT_EQ(std::vector<int>{c.kind}, m_Factory.kinds);
  }
}

// The whole blocks reach the application, as the files hold them, with their talk state and
// scene records.
TEST_F(DataSceneTest, LoadGivesTheStoredBlocksWhole) {
  CGameData live, start;
  live.m_Comment = "whole";
  live.LocalSystemString[9999] = "system";
  live.LocalSenarioData[9999] = 5;
  live.m_pTalk->m_ScriptName = "scene.txt";
  live.PushSceneStack({1, "a.txt", "f"});
  start.LocalSenarioString[3] = "start";
  const Velmora::SlotFiles files = Velmora::GetSlotFiles(12);
  ASSERT_TRUE(live.Save(files.live, true));
  ASSERT_TRUE(start.Save(files.sceneStart, true));
  PutSlot(2, "the same slot of page 0");
  m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = 11;
  MakeScene(true);
  ASSERT_EQ(1, m_Scene->m_Page);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  Click(SlotPoint(1));
  EXPECT_EQ(StreamOf(live), StreamOf(m_App->m_GameData));
  EXPECT_EQ(StreamOf(start), StreamOf(m_App->m_SceneStartGameData));
  EXPECT_TRUE(m_Control->IsBusy());
}

// A slot whose live file went away after the page was read: the running game stays, the slot shows
// empty and its comment is not written back as a block of its own.
TEST_F(DataSceneTest, ASlotGoneSinceThePageWasReadLoadsAndWritesNothing) {
  PutSlot(1, "gone");
  PutSlot(2, "gone too");
  m_App->m_GameData.LocalSenarioData[4] = 44;
  MakeScene(true);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  for (int number : {1, 2}) std::filesystem::remove(LocalPath(Velmora::GetSlotFiles(number).live));
  Click(SlotPoint(0));
  EXPECT_EQ(44, m_App->m_GameData.LocalSenarioData[4]);
  EXPECT_FALSE(m_Control->IsBusy());
  EXPECT_FALSE(m_Scene->HoldsData(0));
  m_App->m_EditText.SetText("typed");
  m_Scene->_WriteComment(1, 0);
  EXPECT_FALSE(Exists(Velmora::GetSlotFiles(2).live));
}

// What each slot shows is what the whole block read from its file holds: its flag, comment, save
// time and locked-part ints, for an empty, a used, a damaged and a cut file.
TEST_F(DataSceneTest, SlotsShowWhatTheirWholeBlocksHold) {
  CGameData used;
  used.m_Comment = "used";
  used.LocalSystemData[60] = 1;
  used.LocalSystemData[62] = 7;
  used.LocalSystemString[5] = "kept";
  ASSERT_TRUE(used.Save(Velmora::GetSlotFiles(2).live, true));
  const std::string usedFile = ReadAll(Velmora::GetSlotFiles(2).live);
  struct Case {
    const char* name;
    std::string file;  // empty: no file
  };
  const Case cases[] = {
      {"empty", ""},
      {"used", usedFile},
      {"damaged", std::string(200, '\xAB')},
      {"cut", usedFile.substr(0, usedFile.size() / 2)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = LocalPath(Velmora::GetSlotFiles(int(i) + 1).live);
    const std::string copy = LocalPath(Velmora::GetSlotFiles(int(i) + 11).live);
    for (const std::string& file : {path, copy}) {
      std::filesystem::remove(file);
      if (!cases[i].file.empty()) std::ofstream(file, std::ios::binary) << cases[i].file;
    }
  }
  CGameData blocks[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) blocks[i].Load(Velmora::GetSlotFiles(int(i) + 11).live);
  MakeScene(true);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& heading = m_Scene->Heading(int(i));
    EXPECT_EQ(blocks[i].m_Saved, m_Scene->HoldsData(int(i))) << cases[i].name;
    EXPECT_EQ(blocks[i].m_Comment, heading.comment) << cases[i].name;
    ASSERT_LE(size_t(63), heading.systemInts.size()) << cases[i].name;
    EXPECT_TRUE(std::equal(heading.systemInts.begin(), heading.systemInts.end(), blocks[i].LocalSystemData.begin()))
        << cases[i].name;
  }
  EXPECT_TRUE(m_Scene->HoldsData(1));
  EXPECT_EQ(CDataScene::kDisabledAlpha, m_Scene->SlotAlpha(1)) << "system int 60 read";
}

TEST_F(DataSceneTest, LoadWithConfirmationAsksFirst) {
  PutSlot(1, "x");
  MakeScene(true);
  Click(SlotPoint(0));
  EXPECT_EQ(CDataScene::kLoadMessage, m_Scene->m_Confirm->m_Message);
  EXPECT_NE(CONFIRMATION_CLOSED, m_Scene->m_Confirm->m_State);
  EXPECT_FALSE(m_App->m_GameData.m_Saved) << "nothing is loaded before the answer";
}

TEST_F(DataSceneTest, LockedPartsLoadOnlyWithTheirContentFlag) {
  struct Case {
    int systemInt, flags;
    bool loadable;
  };
  const Case cases[] = {
      {-1, 0, true}, {60, 0, false}, {60, 4, true}, {62, 0, false}, {62, 16, true}, {60, 9, false}, {62, 9, false},
  };
  for (const Case& c : cases) {
    PutSlot(1, "", c.systemInt);
    m_App->GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS] = c.flags;
    MakeScene(true);
    EXPECT_EQ(c.loadable ? 255 : CDataScene::kDisabledAlpha, m_Scene->SlotAlpha(0)) << c.systemInt << " " << c.flags;
    EXPECT_EQ(!c.loadable, m_Scene->m_SlotButtons.m_Buttons[0].button->IsDisable());
  }
  m_Applies.count = 0;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(0, m_Applies.count) << "flags as loaded never set bit 8";
  m_App->GetConfigData().GlobalData[GLOBAL_CONTENT_FLAGS] = 1 << 8;
  Frame();
  EXPECT_EQ(1, m_Applies.count);
}

TEST_F(DataSceneTest, SaveScreenShowsEmptySlotsEnabledAndTheirCommentsDisabled) {
  PutSlot(1, "c");
  MakeScene(false);
  EXPECT_FALSE(m_Scene->m_SlotButtons.m_Buttons[1].button->IsDisable());
  EXPECT_EQ(255, m_Scene->SlotAlpha(1));
  EXPECT_TRUE(m_Scene->m_CommentButtons.m_Buttons[1].button->IsDisable());
  EXPECT_EQ(CDataScene::kDisabledAlpha, m_Scene->m_CommentButtons.m_Buttons[1].alpha);
  EXPECT_FALSE(m_Scene->m_CommentButtons.m_Buttons[0].button->IsDisable());
}

TEST_F(DataSceneTest, WithoutStoryNothingIsWritten) {
  MakeScene(false);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  Click(SlotPoint(0));
  const Velmora::SlotFiles files = Velmora::GetSlotFiles(1);
  for (const std::string& file : {files.live, files.sceneStart, files.thumbnail}) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_EQ(-1, m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT]);
}

TEST_F(DataSceneTest, ReadOnlySaveFolderLeavesOldFilesMarkAndPage) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  UseStory();
  PutSlot(12, "old");
  const Velmora::SlotFiles files = Velmora::GetSlotFiles(12);
  const std::string before = ReadAll(files.live), beforeStart = ReadAll(files.sceneStart);
  m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = 11;
  MakeScene(false);
  ASSERT_EQ(1, m_Scene->m_Page);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  const std::string folder = std::filesystem::path(LocalPath(files.live)).parent_path();
  chmod(folder.c_str(), 0555);
  Click(SlotPoint(1));
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(1, m_Story->stores) << "the write was tried";
  EXPECT_EQ(1, m_Scene->m_Page);
  EXPECT_EQ(before, ReadAll(files.live));
  EXPECT_EQ(beforeStart, ReadAll(files.sceneStart));
  EXPECT_EQ(11, m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT]);
}

TEST_F(DataSceneTest, UnwritableLiveFileWritesNothingElse) {
  UseStory();
  PutSlot(13, "old");
  const Velmora::SlotFiles files = Velmora::GetSlotFiles(13);
  const std::string beforeStart = ReadAll(files.sceneStart);
  std::filesystem::remove(LocalPath(files.live));
  std::filesystem::create_directories(LocalPath(files.live) + "/blocked");
  m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = 11;
  MakeScene(false);
  m_App->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 0;
  m_Scene->_WriteSlot(2, 1);
  EXPECT_EQ(1, m_Story->stores) << "the write was tried";
  EXPECT_EQ(beforeStart, ReadAll(files.sceneStart)) << "the scene-start file follows only a written live file";
  EXPECT_FALSE(Exists(files.thumbnail));
  EXPECT_EQ(11, m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT]);
}

TEST_F(DataSceneTest, TruncatedSlotShowsEmpty) {
  PutSlot(4, "whole");
  const std::string path = LocalPath(Velmora::GetSlotFiles(4).live);
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, size / 2);
  PutSlot(5, "whole");
  MakeScene(true);
  EXPECT_FALSE(m_Scene->HoldsData(3));
  EXPECT_TRUE(m_Scene->HoldsData(4));
  EXPECT_EQ(CDataScene::kDisabledAlpha, m_Scene->SlotAlpha(3));
}

TEST_F(DataSceneTest, PageDrawsThumbnailMarkAndEmptyLoadDigitsDimmed) {
  PutSlot(1, "drawn");
  std::vector<std::vector<bmpfixture::Pixel>> rows(20, std::vector<bmpfixture::Pixel>(40, bmpfixture::Pixel{0, 0xC0, 0, 0}));
  const std::string thumbnail = LocalPath(Velmora::GetSlotFiles(1).thumbnail);
  std::ofstream(thumbnail, std::ios::binary).write(reinterpret_cast<const char*>(bmpfixture::MakeBmp(rows, 24).data()),
                                                   std::streamsize(bmpfixture::MakeBmp(rows, 24).size()));
  Write({"obj/e003_001.bmp", 100, 16, {0x0000F0}});
  m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = 0;
  MakeScene(true);
  DrawFrame(0, [&] { m_Scene->Draw(); });
  EXPECT_EQ(0x00C000u, Pixel(88 + 5, 119 + 5)) << "the thumbnail";
  EXPECT_EQ(0xFF0000u, Pixel(454 + 5, 96 + 5)) << "the last-saved mark";
  EXPECT_EQ(0x0000F0u, Pixel(344 + 2, 118 + 2)) << "a used slot's number in full";
  // An empty slot of the load screen: its number at alpha 0x96 over black.
  EXPECT_EQ(0x00008Du, Pixel(344 + 510 + 2, 118 + 2));
}

TEST_F(DataSceneTest, CommentsAreCutOnWholeCharacters) {
  const std::string ascii30(30, 'a'), ascii31(31, 'b');
  // 27 single bytes, then a two-byte character whose lead byte is byte 28.
  const std::string split = std::string(27, 'c') + "\x82\xA0" + "dd";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {ascii30, ascii30},
      {ascii31, std::string(28, 'b') + "\x81\x63"},
      {split, std::string(27, 'c') + "\x81\x63"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].out, Velmora::ClipComment(cases[i].in)) << i;
  // Fourteen two-byte characters fill 28 bytes exactly.
  std::string wide;
  for (int i = 0; i < 16; ++i) wide += "\x82\xA0";
  EXPECT_EQ(wide.substr(0, 28) + "\x81\x63", Velmora::ClipComment(wide));
}

TEST_F(DataSceneTest, EditingACommentKeepsDateSceneStartAndThumbnail) {
  PutSlot(1, "before");
  const Velmora::SlotFiles files = Velmora::GetSlotFiles(1);
  std::ofstream(LocalPath(files.thumbnail), std::ios::binary) << "picture";
  CGameData dated;
  dated.Load(files.live);
  dated.LocalSystemData[0] = 1999;
  dated.Save(files.live, false);
  const std::string start = ReadAll(files.sceneStart);
  MakeScene(false);
  Click(CommentPoint(0));
  ASSERT_TRUE(m_Scene->m_Editing);
  ASSERT_TRUE(m_App->m_EditText.IsInputActive());
  m_App->m_EditText.SetText(std::string(31, 'z'));
  for (int i = 0; i < 10; ++i) Frame();
  Key(VK_RETURN);
  EXPECT_FALSE(m_App->m_EditText.IsInputActive());
  const CGameData stored = Stored(1);
  EXPECT_EQ(std::string(28, 'z') + "\x81\x63", stored.m_Comment);
  EXPECT_EQ(1999, stored.LocalSystemData[0]) << "the date stays";
  EXPECT_EQ(start, ReadAll(files.sceneStart));
  EXPECT_EQ("picture", ReadAll(files.thumbnail));
}

TEST_F(DataSceneTest, EnterFinishesOnlyAfterTenQuietFrames) {
  PutSlot(1, "");
  MakeScene(false);
  Click(CommentPoint(0));
  ASSERT_TRUE(m_App->m_EditText.IsInputActive());
  m_App->m_EditText.SetText("abc");
  Key(VK_RETURN);
  EXPECT_TRUE(m_App->m_EditText.IsInputActive()) << "within ten frames of the start";
  for (int i = 0; i < 10; ++i) Frame();
  VostInjectComposition(Window(), "ka", 2);
  Frame();
  ASSERT_TRUE(m_App->m_EditText.IsComposing());
  Key(VK_RETURN);
  EXPECT_TRUE(m_App->m_EditText.IsInputActive()) << "while composing";
  EXPECT_EQ("", Stored(1).m_Comment);
}

TEST_F(DataSceneTest, CancelWhileTypingLeavesWithoutSaving) {
  PutSlot(1, "first");
  MakeScene(false);
  Click(CommentPoint(0));
  ASSERT_TRUE(m_App->m_EditText.IsInputActive());
  m_App->m_EditText.SetText("second");
  VostInjectMouseMove(Window(), 5, 700);
  Frame();
  Click(POINT{5, 700}, VostButtonRight);
  EXPECT_FALSE(m_App->m_EditText.IsInputActive());
  EXPECT_TRUE(m_Control->IsBusy()) << "the scene pops itself";
  EXPECT_EQ("first", Stored(1).m_Comment);
}

// Typing shows: the field framed in the checked colour, where the slot's own comment stood, its
// ground lighter than the black caret; nothing of it once typing ends.
TEST_F(DataSceneTest, TheFieldBeingTypedInIsFramed) {
  PutSlot(1, "");
  MakeScene(false);
  const POINT edge{259 - 6, 190}, ground{259 + 200, 189 + 8};
  DrawFrame(0, [&] { m_Scene->Draw(); });
  EXPECT_NE(0xF0C060u, Pixel(edge.x, edge.y));
  Click(CommentPoint(0));
  ASSERT_TRUE(m_Scene->IsTyping());
  DrawFrame(0, [&] { m_Scene->Draw(); });
  EXPECT_EQ(0xF0C060u, Pixel(edge.x, edge.y)) << "the frame's edge";
  EXPECT_EQ(0x4A6898u, Pixel(ground.x, ground.y)) << "its ground";
  const POINT caret = m_App->m_EditText.GetCaretPosition();
  EXPECT_EQ(0x000000u, Pixel(caret.x + 1, caret.y + 2)) << "the caret, black on the ground";
  for (int i = 0; i < 10; ++i) Frame();
  Key(VK_RETURN);
  EXPECT_FALSE(m_Scene->IsTyping());
  DrawFrame(0, [&] { m_Scene->Draw(); });
  EXPECT_NE(0xF0C060u, Pixel(edge.x, edge.y));
}

// The caret is 2 pixels wide and as tall as the field's font, at the left edge of the character
// after it: blinking, it hides nothing but its own two columns, at every size class's font.
TEST_F(DataSceneTest, TheCaretIsTwoPixelsWideAndAsTallAsTheFont) {
  struct Case {
    int sizeClass, fontHeight;
  };
  for (const Case c : {Case{0, 16}, Case{1, 12}, Case{2, 10}}) {
    SCOPED_TRACE(c.sizeClass);
    m_App->GetConfigData().ConfigData[CONFIG_SIZE_CLASS] = c.sizeClass;
    PutSlot(1, "WWWW");
    MakeScene(false);
    Frame();
    Click(CommentPoint(0));
    ASSERT_TRUE(m_Scene->IsTyping());
    m_App->m_EditText.ResetBlink();
    const POINT caret = m_App->m_EditText.GetCaretPosition();
    const auto drawn = [&] {
      DrawFrame(0, [&] { m_Scene->Draw(); });
      return ReadTarget();
    };
    ASSERT_TRUE(m_App->m_EditText.IsCaretShown());
    const std::vector<uint32_t> shown = drawn();
    for (int i = 0; i < 40 && m_App->m_EditText.IsCaretShown(); ++i) Frame();
    ASSERT_FALSE(m_App->m_EditText.IsCaretShown());
    const std::vector<uint32_t> hidden = drawn();
    const int width = int(Device()->GetScreenSize().cx);
    int differing = 0;
    for (int y = caret.y - 4; y < caret.y + c.fontHeight + 4; ++y)
      for (int x = caret.x - 4; x < caret.x + 24; ++x) {
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        const bool onCaret = x >= caret.x && x < caret.x + 2 && y >= caret.y && y < caret.y + c.fontHeight;
        if (onCaret) EXPECT_EQ(0u, shown[at] & 0xFFFFFF) << "the caret at " << x << "," << y;
        else differing += (shown[at] & 0xFFFFFF) != (hidden[at] & 0xFFFFFF);
      }
    EXPECT_EQ(0, differing) << "pixels off the caret that it changes";
    m_Scene.reset();
  }
}

// A full field (the 34 bytes the edit field takes, the widest letters) keeps its letters and its
// caret inside its frame at every window size: the letters do not scale with the page, and ran
// past the frame's right edge, the caret drawn outside it.
TEST_F(DataSceneTest, AFullFieldKeepsItsTextAndCaretInsideItsFrame) {
  struct Case {
    int width, height, sizeClass;
  };
  for (const Case c : {Case{1280, 720, 0}, Case{1024, 576, 1}, Case{800, 600, 2}, Case{800, 450, 2}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    m_Scene.reset();
    CloseApp();
    OpenApp(c.width, c.height);
    m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = -1;
    m_App->GetConfigData().ConfigData[CONFIG_SIZE_CLASS] = c.sizeClass;
    PutSlot(1, "c");
    MakeScene(false);
    Frame();
    const float s = float(c.width) / 1280.0f;
    Click(POINT{LONG(float(CommentPoint(0).x) * s), LONG(float(CommentPoint(0).y) * s)});
    ASSERT_TRUE(m_Scene->IsTyping());
    m_App->m_EditText.SetText(std::string(34, 'W'));
    m_App->m_EditText.SetCaretColumn(34);
    m_App->m_EditText.UpdateCaret();
    m_App->m_EditText.ResetBlink();
    DrawFrame(0, [&] { m_Scene->Draw(); });
    const std::vector<uint32_t> picture = ReadTarget();
    const auto field = m_Scene->TypingField();
    const POINT caret = m_App->m_EditText.GetCaretPosition();
    EXPECT_GT(float(caret.x), field.left) << "the caret";
    EXPECT_LT(float(caret.x + m_App->m_EditText.GetCaretWidth()), field.right - 1) << "the caret";
    // The frame's right edge shows its own colour on every row: no letter over it.
    const int edge = int(field.right) - 1;
    int covered = 0;
    for (int y = int(field.top) + 2; y < int(field.bottom) - 2; ++y)
      covered += (picture[size_t(y) * size_t(c.width) + size_t(edge)] & 0xFFFFFF) != 0xF0C060u;
    EXPECT_EQ(0, covered) << "rows of the frame's right edge under letters";
    // Letters (light pixels) past the frame's edge.
    int outside = 0;
    for (int y = int(field.top); y < int(field.bottom); ++y)
      for (int x = int(field.right); x < std::min(c.width, int(field.right) + 40); ++x) {
        const uint32_t pixel = picture[size_t(y) * size_t(c.width) + size_t(x)];
        outside += (pixel >> 16 & 0xFF) >= 0xC0 && (pixel >> 8 & 0xFF) >= 0xC0 && (pixel & 0xFF) >= 0xC0;
      }
    EXPECT_EQ(0, outside) << "light pixels right of the frame";
  }
}

// A window larger than the desktop's room shows scaled down (every size is, on a 640 x 480 screen:
// the 800 x 600 window at about three quarters). Its comments, shown and typed, have 12-pixel
// letters there instead of the size class's 10, which showed as an 8-pixel smear whose kanji could
// not be told apart. Before the desktop is measured the window counts as fitting.
TEST_F(DataSceneTest, CommentsOfAWindowShownScaledDownKeepReadableLetters) {
  m_Scene.reset();
  CloseApp();
  OpenApp(800, 600, 640, 480);
  m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = -1;
  m_App->GetConfigData().ConfigData[CONFIG_SIZE_CLASS] = 2;
  m_App->GetConfigData().ConfigData[CONFIG_WINDOW_TYPE] = Velmora::WINDOW_800x600;
  PutSlot(1, "\x93\xFA\x93\xFA\x93\xFA");  // 日日日
  const float s = 800.0f / 1280.0f;
  // Rows with ink where slot 1 shows its comment, between its comment button and the next slots.
  const auto inkedRows = [&] {
    MakeScene(false);
    Frame();
    DrawFrame(0, [&] { m_Scene->Draw(); });
    const std::vector<uint32_t> picture = ReadTarget();
    int inked = 0;
    for (int y = int(185 * s); y < int(224 * s); ++y) {
      bool ink = false;
      for (int x = int(259 * s); x < int(500 * s); ++x)
        ink = ink || (picture[size_t(y) * 800 + size_t(x)] & 0xC0C0C0) != 0;
      inked += ink;
    }
    return inked;
  };
  const int fitting = inkedRows();
  ASSERT_TRUE(PostMessageA(Window(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0));
  PumpMessages();
  const int scaledDown = inkedRows();
  EXPECT_GE(scaledDown, fitting + 2) << "rows of the shown comment's ink, " << fitting << " where the window fits";
  EXPECT_LE(scaledDown, 12);
  Click(POINT{LONG(float(CommentPoint(0).x) * s), LONG(float(CommentPoint(0).y) * s)});
  ASSERT_TRUE(m_Scene->IsTyping());
  Frame();
  EXPECT_EQ(12, m_App->m_EditText.GetTextTexture().GetFont()->m_Height) << "the typed letters";
}

// The foot says how typing ends and how much of a comment is kept, in the numbers the store keeps
// by: whole up to a length, else cut to fewer bytes and an ellipsis; two bytes a Japanese character.
TEST_F(DataSceneTest, TheFootSaysHowTypingEndsAndHowMuchOfACommentIsKept) {
  size_t kept = 0;
  while (Velmora::ClipComment(std::string(kept + 1, 'a')).size() == kept + 1) ++kept;
  const std::string ellipsis = "…";
  const std::string longer = Velmora::ClipComment(std::string(kept + 1, 'a'));
  ASSERT_EQ(ellipsis, longer.substr(longer.size() - ellipsis.size()));
  const size_t cut = longer.size() - ellipsis.size();
  std::string foot;
  for (const std::string& line : CDataScene::TypingHintLines()) foot += line;
  const std::string said[] = {"Return", "Esc", std::to_string(kept) + "バイト", "全角" + std::to_string(kept / 2) + "文字",
                              std::to_string(cut) + "バイト＋「" + ellipsis + "」"};
  for (const std::string& words : said) EXPECT_NE(std::string::npos, foot.find(words)) << words;
}

// While a comment is typed, its lines stand on plates that hide no slot and no button at any
// window size, whichever slot is typed in: a 4:3 window's under the page, a 16:9 one's between the
// page buttons and the slots and under the last slots (the plate at the foot covered slot 9's
// comment button, time and slot 10, and typing in slot 9 moved it over that slot's number). Their
// letters have at least 15 pixels of ink (12 in the 800-pixel 16:9 window, whose rows between
// allow 15-pixel letters), and the field stays clear.
TEST_F(DataSceneTest, TheLinesTypingShowsHideNoSlotAndNoButtonAndAreReadable) {
  struct Case {
    int width, height, sizeClass, slot, ink;
  };
  struct Area {
    float left, top, width, height;
  };
  // Design rectangles of the demo's slots (plate and frame, its cells 105 high from 109), page
  // buttons and menu bar.
  std::vector<Area> kept;
  for (int i = 0; i < 10; ++i) kept.push_back({50.0f + 510 * (i % 2), 100.0f + 119 * (i / 2), 500, 114.5f});
  for (int i = 0; i < 10; ++i) kept.push_back({407.0f + 64 * i, 28, 56, 40});
  kept.push_back({1095, 0, 185, 720});
  const Case cases[] = {{800, 450, 2, 0, 12},  {800, 450, 2, 8, 12},  {800, 600, 2, 8, 15},  {1024, 576, 1, 9, 15},
                        {1024, 768, 1, 1, 15}, {1280, 720, 0, 8, 15}, {1280, 960, 0, 9, 15}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", slot " + std::to_string(c.slot));
    m_Scene.reset();
    CloseApp();
    OpenApp(c.width, c.height);
    m_App->GetConfigData().GlobalData[GLOBAL_LAST_SAVED_SLOT] = -1;
    m_App->GetConfigData().ConfigData[CONFIG_SIZE_CLASS] = c.sizeClass;
    PutSlot(c.slot + 1, "c");
    MakeScene(false);
    Frame();
    const float s = float(c.width) / 1280.0f;
    const auto scaled = [s](POINT design) { return POINT{LONG(float(design.x) * s), LONG(float(design.y) * s)}; };
    Click(scaled(CommentPoint(c.slot)));
    ASSERT_TRUE(m_Scene->IsTyping());
    m_App->m_EditText.ResetBlink();
    DrawFrame(0, [&] { m_Scene->Draw(); });
    const std::vector<uint32_t> picture = ReadTarget();
    const auto at = [&](POINT p) { return picture[size_t(p.y) * size_t(c.width) + size_t(p.x)] & 0xFFFFFF; };
    const auto field = m_Scene->TypingField();
    for (int line = 0; line < CDataScene::kHintLines; ++line) {
      SCOPED_TRACE(line);
      const RECT plate = m_Scene->TypingHintPlate(line);
      EXPECT_GE(plate.left, 0);
      EXPECT_GE(plate.top, 0);
      EXPECT_LE(plate.right, c.width);
      EXPECT_LE(plate.bottom, c.height);
      for (const Area& area : kept) {
        const float left = area.left * s, top = area.top * s, right = (area.left + area.width) * s,
                    bottom = (area.top + area.height) * s;
        EXPECT_TRUE(float(plate.right) <= left || float(plate.left) >= right || float(plate.bottom) <= top ||
                    float(plate.top) >= bottom)
            << "over the slot or button at design " << area.left << "," << area.top;
      }
      EXPECT_TRUE(float(plate.bottom) <= field.top || float(plate.top) >= field.bottom || float(plate.right) <= field.left ||
                  float(plate.left) >= field.right)
          << "over the field";
      // The longest run of rows holding light letters.
      int ink = 0;
      for (int y = plate.top, run = 0; y < plate.bottom; ++y) {
        bool lit = false;
        for (int x = plate.left + 3; x < plate.right - 3 && !lit; ++x) {
          const uint32_t pixel = at(POINT{x, y});
          lit = (pixel >> 16 & 0xFF) >= 0xC0 && (pixel >> 8 & 0xFF) >= 0xC0 && (pixel & 0xFF) >= 0xC0;
        }
        run = lit ? run + 1 : 0;
        ink = std::max(ink, run);
      }
      EXPECT_GE(ink, c.ink);
    }
    const POINT caret = m_App->m_EditText.GetCaretPosition();
    EXPECT_EQ(0u, at(POINT{caret.x, caret.y + 1})) << "the caret shows";
    const POINT ground = scaled(POINT{259 + 510 * (c.slot % 2) + 200, 189 + 119 * (c.slot / 2) + 8});
    EXPECT_EQ(0x4A6898u, at(ground)) << "the field's ground shows";
  }
}

// Escape or a left click off the field ends typing and keeps the stored comment; the click does
// nothing else (no question opens for the slot under it). A click in the field or on its comment
// button's slot keeps typing.
TEST_F(DataSceneTest, EscapeOrAClickElsewhereEndsTypingWithoutKeepingIt) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool typing;
  };
  const Case cases[] = {
      {"Escape", [&] { Key(VK_ESCAPE); }, false},
      {"a click on another slot", [&] { Click(SlotPoint(3)); }, false},
      {"a click on a page button", [&] { Click(PagePoint(4)); }, false},
      {"a click in the field", [&] { Click(POINT{259 + 100, 189 + 8}); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutSlot(1, "stored");
    PutSlot(4, "other");
    MakeScene(false);
    Click(CommentPoint(0));
    ASSERT_TRUE(m_Scene->IsTyping());
    m_App->m_EditText.SetText("typed");
    for (int i = 0; i < 10; ++i) Frame();
    c.act();
    EXPECT_EQ(c.typing, m_Scene->IsTyping());
    EXPECT_EQ(c.typing, m_App->m_EditText.IsInputActive());
    EXPECT_EQ("stored", Stored(1).m_Comment);
    EXPECT_EQ(CONFIRMATION_CLOSED, m_Scene->m_Confirm->m_State) << "no question for the slot";
    EXPECT_EQ(0, m_Scene->m_Page);
    EXPECT_FALSE(m_Control->IsBusy()) << "the screen stays";
    if (c.typing) continue;
    Click(SlotPoint(3));
    EXPECT_NE(CONFIRMATION_CLOSED, m_Scene->m_Confirm->m_State) << "the slots answer clicks again";
  }
}

}  // namespace
}  // namespace MenuTesting
