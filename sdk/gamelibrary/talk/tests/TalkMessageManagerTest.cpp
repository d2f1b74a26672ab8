/*
 * Checks the talk message manager end to end through real files: each test writes an init.ini and
 * a button declaration file into a scratch folder, builds a manager from them, and drives it with
 * updates, cursor input and draw calls. The configuration fields that decide scale and layout are
 * set before the manager is made, since positions are fixed while it reads its settings. Results
 * are read back from task state, from recorded quads, from rendered pixels or from counted file
 * opens. Expected numbers follow from the picture sizes and settings text shared by the tests, so
 * changing either moves expectations in many places.
 */
#include "sdk/gamelibrary/talk/TalkMessageManager.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "sdk/gamebase/text/tests/GlyphDoubles.h"
#include "testsupport/ScratchFolder.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using bmpfixture::Pixel;

constexpr int kWinHeight = 150;

// Builds a one-colour 24-bit BMP in memory. The sizes passed here feed the tests' expectations: a
// 30 x 150 button image cut into five rows gives cells 30 pixels wide.
std::vector<BYTE> Solid(int width, int height, Pixel pixel = {200, 100, 50, 255}) {
  return bmpfixture::MakeBmp(std::vector<std::vector<Pixel>>(size_t(height), std::vector<Pixel>(size_t(width), pixel)), 24);
}

// One declaration record: a 10 x 10 mark on a button image of five rows, a plate item and a
// hover image of the given motion kind, all placed at (x, y).
std::string Record(const std::string& header, int x, int y, const std::string& image = "btn_a.bmp",
                   int motion = 1, const std::string& grid = "1 1") {
  std::ostringstream r;
  // Line order is the format. After the header come mark file, grid, a pair, the kind, the
  // position, the button image and its grid. The item and hover parts each add file, position,
  // grid, pair and motion, and "##" closes the record. The grid argument reaches the mark, item
  // and hover but not the button image, which stays "1 5".
  r << header << "\nlbl.bmp\n" << grid << "\n0 0\n1\n" << x << ' ' << y << '\n' << image << "\n1 5\n"
    << "item.bmp\n" << x << ' ' << y << '\n' << grid << "\n0 0\n" << motion << '\n'
    << "hover.bmp\n" << x << ' ' << y << '\n' << grid << "\n0 0\n" << motion << "\n##\n";
  return r.str();
}

// The opens of the files of a folder as the system reports them, whatever layer opened them.
// Closes are watched too, so that two opens of one file in a row stay two events.
class OpenCounter {
 public:
  // The descriptor is non-blocking so that Take can drain what is queued and return instead of
  // waiting. The watch covers entries directly in the folder, not those in its subfolders.
  explicit OpenCounter(const std::filesystem::path& folder) : m_Fd(inotify_init1(IN_NONBLOCK)) {
    EXPECT_GE(inotify_add_watch(m_Fd, folder.c_str(), IN_OPEN | IN_CLOSE), 0);
  }
  ~OpenCounter() { close(m_Fd); }
  // The object owns its descriptor; a copy would close the same one twice.
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;
  // The opens of each file name since the last call.
  std::map<std::string, int> Take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[16384];
    // A read with nothing left queued fails with -1 and ends the loop, so one call collects
    // everything pending, and the next call starts from zero.
    for (ssize_t size; (size = read(m_Fd, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < size;) {
        // Events are packed back to back with a variable-length name after each header, which is
        // why the buffer carries the event type's alignment and is walked by hand.
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // A zero length means the event is about the watched folder itself and has no name. Close
        // events are read past without being counted.
        if (event->len > 0 && (event->mask & IN_OPEN) != 0) ++opens[event->name];
        // The length field includes the padding after the name, so header size plus length lands
        // exactly on the next event.
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    return opens;
  }

 private:
  int m_Fd;
};

// A manager over the software device, its settings in the program's cfg\init.ini and its
// pictures made here; the configuration's screen is 1280 x 720 unless a test says otherwise.
class TalkMessageManagerTest : public GameBaseTesting::GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    // Tests draw directly, so the scene must be open before any of them runs.
    ASSERT_TRUE(m_Frame->BeginScene());
    // Make changes the process-wide current directory; the original is kept so that TearDown can
    // put it back for later tests.
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    m_Folder = vost::test::MakeScratchFolder("vost-msgwin");
    std::filesystem::create_directories(m_Folder / "cfg");
    std::filesystem::create_directories(m_Folder / "obj");
    Write("win.bmp", Solid(100, kWinHeight));
    Write("plate.bmp", Solid(40, 20));
    Write("mark.bmp", Solid(64, 16));
    Write("btn_a.bmp", Solid(20, 100));
    Write("btn_b.bmp", Solid(30, 150));
    Write("lbl.bmp", Solid(10, 10));
    Write("item.bmp", Solid(10, 10));
    Write("hover.bmp", Solid(10, 10));
    Write("g0.bmp", Solid(20, 20));
    Write("g1.bmp", Solid(40, 30));
    Write("g2.bmp", Solid(10, 10));
    Write("obj/l002_002.bmp", Solid(50, 10));
    // Defaults come first because the lines after it override single fields. A width of 1280 makes
    // the position scale 1, so coordinates in the settings text can be expected unchanged.
    m_Config.SetDefaultConfig();
    m_Config.m_ScreenWidth = 1280;
    m_Config.m_ScreenHeight = 720;
    m_Config.ConfigData[CONFIG_WINDOW_OPACITY] = 100;
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = 0;
  }
  void TearDown() override {
    // The manager goes before the initializer and before the base fixture's teardown, the reverse
    // of the order they were set up in. The current directory is left before its folder is
    // deleted.
    m_Manager.reset();
    m_Initializer.reset();
    SetCurrentDirectoryA(m_SavedFolder);
    std::filesystem::remove_all(m_Folder);
    GameBaseFixture::TearDown();
  }
  void Write(const std::string& name, const std::vector<BYTE>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // anything opens the file.
    std::ofstream(m_Folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(m_Folder / name) << text; }

  // Coordinates are given for a screen 1280 wide. The text ends in a newline, so a test can append
  // further keys directly. The name colour sets red alone, which the first test expects to read
  // back as pure red.
  static std::string FullSettings() {
    return "MsgWaitMarkFilename mark.bmp\nMsgWaitMarkPattern 4\nMsgWaitMarkSpeed 0.5\n"
           "MsgWaitMarkPosX 1000\nMsgWaitMarkPosY 640\n"
           "MsgWinFilename win.bmp\nMsgWinPosX 0\nMsgWinPosY 600\n"
           "MsgWinButtonPlateFilename plate.bmp\nMsgWinButtonPlatePosX 100\nMsgWinButtonPlatePosY 500\n"
           "MsgWinButtonPlateBottomPosX 100\nMsgWinButtonPlateBottomPosY 700\n"
           "MsgWinSquareFilename win.bmp\nMsgWinSquarePosX 8\nMsgWinSquarePosY 16\nMsgWinSquareMovement 100\n"
           "MsgNamePosX 40\nMsgNamePosY 560\nMsgStringPosX 60\nMsgStringPosY 600\n"
           "MsgFontSize 24\nMsgColorR 255\nMsgColorG 255\nMsgColorB 255\nMsgNameColorR 255\n"
           "MsgMaxCharNum 30\nMsgMaxLineNum 3\n"
           "GlassesFrameName0 g0.bmp\nGlassesFrameName1 g1.bmp\nGlassesFrameName2 g2.bmp\n"
           "RpgMsgWinPosX 200\nRpgMsgWinPosY 40\nRpgMsgStringPosX 220\nRpgMsgStringPosY 60\n"
           "RpgMsgFontSize 20\nRpgMsgMaxCharNum 20\nRpgMsgMaxLineNum 2\n"
           "MsgButtonDeclFilename decl.txt\n";
  }
  // The settings, the declaration file and a manager that reads them.
  void Make(const std::string& settings, const std::string& decl) {
    // The old pair is released first, so a test may call this repeatedly to compare settings. Both
    // files are overwritten each time and nothing of an earlier declaration remains. A failed
    // assertion here leaves this helper only, not the calling test.
    m_Manager.reset();
    m_Initializer.reset();
    WriteText("cfg/init.ini", settings);
    WriteText("decl.txt", decl);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));
    m_Initializer = std::make_unique<Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    // Set a second time so that the relative names the manager opens, such as decl.txt and
    // win.bmp, resolve in the scratch folder wherever the initializer's constructor left the
    // current directory.
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));
    m_Manager = std::make_unique<CTalkMessageManager>(&m_Config, false);
    // All four text textures draw from the fixture's glyph pool, so glyph counts, colours and
    // heights can be inspected. The pool is declared before the manager and therefore outlives it.
    for (GameBase::CStringTexture* texture : {&Msg().GetNameTexture(), &Msg().GetTextTexture(),
                                              &m_Manager->GetLogTask().GetNameTexture(),
                                              &m_Manager->GetLogTask().GetTextTexture()})
      texture->SetTextPool(&m_Glyphs);
  }
  CTalkMsgWinTask& Win() { return m_Manager->GetWinTask(); }
  CTalkMsgTask& Msg() { return m_Manager->GetMsgTask(); }
  GameBase::CStringTexture& Text() { return Msg().GetTextTexture(); }
  // A message on the line and in the record, as the talk manager sets it.
  void SetMessage(const std::string& text) {
    MSG_INFO message;
    message.m_Name = "n";
    message.m_Text = text;
    ASSERT_TRUE(Msg().SetMessage(message));
    // The task holds the line being shown and the data holds what a save would contain. Both must
    // be set, or requests and saved state would speak of different messages.
    m_Manager->GetData().m_Current = message;
  }
  void Updates(int count) {
    for (int i = 0; i < count; ++i) m_Manager->Update();
  }
  void ShowWindowNow() {
    // Type 0 has no transition, so the window is shown as soon as StartShow returns. This
    // overrides the type read from the settings and must therefore come after Make.
    Win().showType = 0;
    Win().StartShow();
  }
  // The diffuse colour is packed as ARGB, with alpha in the top byte.
  static D3DCOLOR Alpha(const GameBaseTesting::DRAW_VERTEX& vertex) { return vertex.diffuse >> 24; }

  char m_SavedFolder[MAX_PATH] = {};
  char m_CommandLine[8] = "msgwin";
  std::filesystem::path m_Folder;
  std::unique_ptr<Base::AppFrame::CAppInitializer> m_Initializer;
  CConfigData m_Config;
  GameBaseTesting::FixedGlyphPool m_Glyphs;
  std::unique_ptr<CTalkMessageManager> m_Manager;
};

// --- settings and declarations ---

TEST_F(TalkMessageManagerTest, PositionsAreScaledToTheScreenWidth) {
  m_Config.m_ScreenWidth = 800;
  Make(FullSettings(), Record("#under Save", 160, 640));
  // The scale is 800 / 1280 = 0.625, and vertical places use it too: 600 becomes 375 and 640
  // becomes 400. The font size shrinks by the same factor, from 24 to 15.
  EXPECT_EQ(375, Win().GetWindowPosition().y);
  EXPECT_EQ(625, m_Manager->GetWaitMark().x);
  EXPECT_EQ(400, m_Manager->GetWaitMark().y);
  int button[2];
  Win().GetButton(0).GetPosition(&button[0], &button[1]);
  EXPECT_EQ(100, button[0]);
  EXPECT_EQ(400, button[1]);
  EXPECT_EQ(15, m_Manager->GetNormalTextLayout().fontSize);
  EXPECT_TRUE(m_Manager->GetWaitMark().HasCells());
  EXPECT_EQ(4, m_Manager->GetWaitMark().GetPattern());
  EXPECT_FLOAT_EQ(0.5f, m_Manager->GetWaitMark().GetSpeed());
  EXPECT_EQ(0xFFFFFFFFu, m_Manager->GetNormalTextLayout().textColor);
  int name[2];
  Msg().GetNameTexture().GetPosition(name);
  EXPECT_EQ(350, name[1]);
  EXPECT_EQ(0xFFFF0000u, Msg().GetNameTexture().GetTextColor());
}

// Runs the same files twice, differing only in the aspect setting, and compares every vertical
// place. Normal-layout parts must drop by 62 pixels; the battle layout and the square must not
// move.
TEST_F(TalkMessageManagerTest, TheSquareScreenMovesTheNormalLayoutOnly) {
  m_Config.m_ScreenWidth = 800;
  struct Values {
    int waitMark, window, plate, plateBottom, name, text, button, item, hover, rpgText, rpgWindow, square;
  };
  auto read = [&](int square) {
    // Set before Make, because the offset is worked into the positions while the files are read.
    m_Config.ConfigData[CONFIG_ASPECT_CLASS] = square;
    Make(FullSettings(), Record("#under Save", 160, 501));
    Values v{};
    v.waitMark = m_Manager->GetWaitMark().y;
    v.window = Win().GetWindowPosition().y;
    v.plate = Win().GetPlatePosition().y;
    v.plateBottom = Win().GetPlateBottomPosition().y;
    int position[2];
    Msg().GetNameTexture().GetPosition(position);
    v.name = position[1];
    Text().GetPosition(position);
    v.text = position[1];
    Win().GetButton(0).GetPosition(&position[0], &position[1]);
    v.button = position[1];
    Win().GetPlateItem(0)->GetPosition(&position[0], &position[1]);
    v.item = position[1];
    Win().GetHover(0)->GetPosition(&position[0], &position[1]);
    v.hover = position[1];
    v.rpgText = m_Manager->GetRpgTextLayout().y;
    // Comes after the normal values have been read, since switching the layout replaces the window
    // position that GetWindowPosition reports.
    m_Manager->ChangeRpgLayout("win.bmp", false);
    v.rpgWindow = Win().GetWindowPosition().y;
    v.square = Win().GetSquarePosition().y;
    return v;
  };
  const Values wide = read(0), square = read(1);
  EXPECT_EQ(wide.waitMark + 62, square.waitMark);
  EXPECT_EQ(wide.window + 62, square.window);
  EXPECT_EQ(wide.plate + 62, square.plate);
  EXPECT_EQ(wide.plateBottom + 62, square.plateBottom);
  EXPECT_EQ(wide.name + 62, square.name);
  EXPECT_EQ(wide.text + 62, square.text);
  EXPECT_EQ(313, wide.button);  // 501 x 0.625 = 313.125
  EXPECT_EQ(375, square.button);  // truncated after the offset: 375.125
  EXPECT_EQ(wide.item + 62, square.item);
  EXPECT_EQ(wide.hover + 62, square.hover);
  EXPECT_EQ(wide.rpgText, square.rpgText);
  // 40 x 0.625 = 25, with no offset added.
  EXPECT_EQ(25, square.rpgWindow);
  EXPECT_EQ(wide.rpgWindow, square.rpgWindow);
  EXPECT_EQ(wide.square, square.square);
}

TEST_F(TalkMessageManagerTest, ActionsBindTheLaterButtonAndUnknownNamesNothing) {
  Make(FullSettings(), Record("#under Save", 0, 0) + Record("#under Bogus", 20, 0) + Record("#inner Save", 40, 0) +
                           Record("#inner Auto", 60, 0) + Record("#under2 Config", 80, 0) + Record("#under", 90, 0));
  // Indexes are given per layer: under buttons count from 0, inner ones from 20, and the second
  // under set from 40. Save is declared at 0 and again at 20, and the later one holds the action.
  EXPECT_EQ(20, m_Manager->GetActionButton(kMsgActionSave));
  EXPECT_EQ(21, m_Manager->GetActionButton(kMsgActionAuto));
  EXPECT_EQ(40, m_Manager->GetActionButton(kMsgActionConfig));
  // Actions without a button and numbers outside the table, negative ones included, must both
  // answer -1.
  for (int action : {int(kMsgActionLoad), int(kMsgActionSkip), 16, 17, 99, -1, 100})
    EXPECT_EQ(-1, m_Manager->GetActionButton(action)) << action;
  EXPECT_TRUE(Win().GetButton(1).IsCreate());  // the unbound button is still made
  EXPECT_TRUE(Win().GetButton(2).IsCreate());
  EXPECT_FALSE(Win().GetButton(40).IsCreate());  // the second plate set has no image
  int x, y;
  Win().GetButton(40).GetPosition(&x, &y);
  EXPECT_EQ(80, x);
  EXPECT_TRUE(Win().GetButton(40).IsAutoUncheck());  // kind 1
}

TEST_F(TalkMessageManagerTest, RecordEndsAreReadOnlyFromTheEighthLine) {
  const std::string early = "#under Skip\n##\n## 3\n2 2\n1\n10 20\nbtn_a.bmp\n1 5\nitem.bmp\n1 2\n1 1\n0 0\n1\n##\n";
  const std::string cut = "#inner Voice\nlbl.bmp\n1 1\n0 0\n2\n30 40\nbtn_a.bmp\n1 5\n##\n";
  const std::string after = Record("#inner HideWin", 50, 60);
  WriteText("decl.txt", early + cut + after);
  // Called directly with scale 1 and offset 0, so the record's fields can be compared with the
  // text as written.
  const MsgButtonDecl decl = ReadMsgButtonDecl((m_Folder / "decl.txt").string(), 1.0f, 0);
  ASSERT_EQ(3u, decl.buttons.size());
  const MSG_BUTTON_DECL& first = decl.buttons[0].record;
  EXPECT_EQ("##", first.markFile);
  EXPECT_EQ(0, first.markCols);  // "##" read as a number
  EXPECT_EQ(3, first.markRows);
  EXPECT_EQ(20, first.y);
  EXPECT_EQ("item.bmp", first.itemFile);
  EXPECT_EQ("", first.hoverFile);  // ended by "##" at line 13
  EXPECT_EQ(kMsgActionSkip, decl.buttons[0].action);
  const MsgButtonDeclEntry& second = decl.buttons[1];
  EXPECT_EQ(20, second.index);
  EXPECT_EQ(kMsgActionVoice, second.action);
  EXPECT_EQ(2, second.record.kind);
  EXPECT_EQ("", second.record.itemFile);
  EXPECT_EQ(0, second.record.itemCells[0]);
  // The cut record still uses up index 20 and the next header is still found, so a short record
  // does not disturb those after it.
  EXPECT_EQ(21, decl.buttons[2].index);
  EXPECT_EQ(50, decl.buttons[2].record.x);

  Make(FullSettings(), cut);
  EXPECT_TRUE(Win().GetButton(20).IsCreate());  // cut at line 8, still a button
  EXPECT_TRUE(Win().GetButton(20).IsEnableUncheck());  // kind 2 toggles
  // No item file was read, so no plate item is made; callers have to allow for null here.
  EXPECT_EQ(nullptr, Win().GetPlateItem(20));
}

TEST_F(TalkMessageManagerTest, DisableWaitMarkAnywhereSilencesTheMark) {
  Make(FullSettings(), Record("#under Save", 0, 0) + "DisableWaitMark\n");
  EXPECT_FALSE(m_Manager->GetWaitMark().HasCells());
  EXPECT_TRUE(Win().GetButton(0).IsCreate());
  Make(FullSettings(), Record("#under Save", 0, 0));
  EXPECT_TRUE(m_Manager->GetWaitMark().HasCells());
}

TEST_F(TalkMessageManagerTest, MalformedDeclarationsLoadWithoutAFault) {
  std::string many;
  // One record more than a layer holds. The first twenty keep their places and the last is dropped
  // instead of running into the inner layer's indexes.
  for (int i = 0; i < 21; ++i) many += Record("#under", i, 0);
  struct Case {
    const char* what;
    std::string decl;
    int underButtons, innerButtons;
  } cases[] = {
      {"empty", "", 0, 0},
      {"header only", "#under Save\n", 0, 0},
      {"grid 0 0", Record("#under Save", 0, 0, "btn_a.bmp", 1, "0 0") + Record("#inner Auto", 0, 0, "btn_b.bmp", 2, "0 0"),
       1, 1},
      {"21 records in a layer", many, 20, 0},
      {"missing lines", "#inner Auto\nlbl.bmp\n1 1\n", 0, 0},
      {"no such file", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string settings = FullSettings();
    // Make still writes decl.txt, but the settings now name a file that does not exist. Both names
    // have eight characters, which is the length replaced.
    if (std::string(c.what) == "no such file")
      settings.replace(settings.find("decl.txt"), 8, "none.txt");
    Make(settings, c.decl);
    int under = 0, inner = 0;
    // Counts both layers in one pass: i covers the under buttons and 20 + i the inner ones.
    for (int i = 0; i < 20; ++i) under += Win().GetButton(i).IsCreate(), inner += Win().GetButton(20 + i).IsCreate();
    EXPECT_EQ(c.underButtons, under);
    EXPECT_EQ(c.innerButtons, inner);
    // A whole frame with every part on screen runs through the odd grids.
    ShowWindowNow();
    Win().plateShowType = 0;
    Win().UpdateInput(110, 600, false);
    SetMessage("ab");
    m_Manager->CompleteMessage();
    Updates(2);
    m_Manager->Draw();
    Win().DrawCapture();
  }
  // Without settings, numbers fall back to 0 and there is no mark picture; updating and drawing
  // must still work.
  Make("", "");  // no settings at all
  EXPECT_EQ(0, Win().GetWindowPosition().y);
  EXPECT_FALSE(m_Manager->GetWaitMark().HasCells());
  Updates(2);
  m_Manager->Draw();
}

// A modder's file may hold any number: one far past every screen stays far off, in the right
// direction, where the screen's scale used to carry it past the int range; the window still
// draws and takes the cursor.
TEST_F(TalkMessageManagerTest, FarNumbersInTheFilesStayFarOff) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // 2^24 = 16777216 is the largest distance a place may have. A float holds every whole number up
  // to it exactly, and adding an offset to it cannot overflow an int.
  constexpr int kFar = 1 << 24;
  struct Case {
    int value;
    float scale;
    int offset;
    int x, y;  // the button's place as read
  } cases[] = {
      {kMax, 1.0f, 0, kFar, kFar},     {kMax, 0.625f, 0, kFar, kFar},    {kMax, 1.5f, 30, kFar, kFar},
      {kMin, 1.0f, 0, -kFar, -kFar},   {kMin, 1.5f, 30, -kFar, -kFar},   {1000000000, 0.8f, 0, kFar, kFar},
      {160, 0.625f, 0, 100, 100},      {160, 0.625f, 30, 100, 130},      {-160, 0.625f, 30, -100, -70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " x " + std::to_string(c.scale) + " + " + std::to_string(c.offset));
    WriteText("decl.txt", Record("#under Save", c.value, c.value));
    const MsgButtonDecl decl = ReadMsgButtonDecl((m_Folder / "decl.txt").string(), c.scale, c.offset);
    ASSERT_EQ(1u, decl.buttons.size());
    // For the button the limit applies after scale and offset: the largest int x 1.5 + 30 still
    // ends at 16777216. An ordinary value passes unchanged: -160 x 0.625 + 30 = -70.
    const MSG_BUTTON_DECL& r = decl.buttons[0].record;
    EXPECT_EQ(c.x, r.x);
    EXPECT_EQ(c.y, r.y);
    for (const int32_t place : {r.itemX, r.hoverX}) EXPECT_EQ(c.x, place);
    // Item and hover images are limited first and offset afterwards, so a far one with offset 30
    // ends at 16777216 + 30, slightly past the button's own limit.
    for (const int32_t place : {r.itemY, r.hoverY}) EXPECT_EQ(c.x + c.offset, place);
  }
  std::string settings = FullSettings();
  // Keeps the key's name up to the blank and swaps its number for the largest int. Each key is
  // searched with its old value, so a longer key that merely contains the name does not match.
  for (const char* key : {"MsgWinPosX 0", "MsgWaitMarkPosY 640"}) {
    const std::string far = std::string(key).substr(0, std::string(key).find(' ')) + " 2147483647";
    settings.replace(settings.find(key), std::strlen(key), far);
  }
  // 1920 / 1280 = 1.5, a scale above 1, which would push the largest int out of range if it were
  // applied without a limit.
  m_Config.m_ScreenWidth = 1920;
  Make(settings, Record("#under Save", kMax, kMin) + Record("#inner Auto", kMin, kMax));
  EXPECT_EQ(kFar, Win().GetWindowPosition().x);
  EXPECT_EQ(kFar, m_Manager->GetWaitMark().y);
  ShowWindowNow();
  Win().plateShowType = 0;
  Win().UpdateInput(110, 600, true);
  SetMessage("ab");
  m_Manager->CompleteMessage();
  Updates(2);
  m_Manager->Draw();
  Win().DrawCapture();
}

// --- requests ---

TEST_F(TalkMessageManagerTest, AHideRequestWaitsForTheTextToFade) {
  Make(FullSettings() + "MsgWinShowType 1\n", "");
  Text().SetOutMotionKind(1);
  // Six frames of fading give the loop below room to see the window still standing while the text
  // leaves.
  Text().SetOutMotionFrame(6);
  SetMessage("abc");
  m_Manager->CompleteMessage();
  // More than the 15 updates a window of show type 1 needs, so both window and text have settled
  // before the hide is asked for.
  Updates(20);
  ASSERT_EQ(CTalkMsgWinTask::kShown, Win().GetState());
  ASSERT_TRUE(Text().IsVisible());
  m_Manager->HideWindow();
  // HideWindow only files two requests. The update loop carries them out in order, text first.
  EXPECT_EQ(CTalkMessageManager::kTextFade, m_Manager->textRequest);
  EXPECT_EQ(CTalkMessageManager::kWindowHide, m_Manager->windowRequest);
  // Remembers the update in which the text vanished. The window must still be shown in that update
  // and hiding in the next, so the window request is taken up one update after the fade ends.
  int gone = -1;
  for (int update = 0; update < 30; ++update) {
    m_Manager->Update();
    if (gone < 0 && !Text().IsVisible()) {
      gone = update;
      EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetState());
    } else if (gone < 0) {
      EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetState()) << update;
    } else {
      EXPECT_EQ(CTalkMsgWinTask::kHiding, Win().GetState());
      EXPECT_EQ(gone + 1, update);
      break;
    }
  }
  // Catches both a text that never vanished, which leaves -1, and one that vanished in the very
  // first update without fading.
  EXPECT_GT(gone, 0);
  EXPECT_FALSE(m_Manager->GetData().m_Window);
}

TEST_F(TalkMessageManagerTest, TheTextWaitsForTheWindowToBeShown) {
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    Make(FullSettings() + "MsgWinShowType " + std::to_string(type) + "\n", "");
    SetMessage("abc");
    m_Manager->StartMessage();
    // Already true before any update, even for show type 0: a pending request counts as movement,
    // so a caller polling these right after StartMessage does not run ahead.
    EXPECT_TRUE(m_Manager->IsWindowMoving());
    EXPECT_TRUE(m_Manager->IsMessageTyping());
    int shown = -1, text = -1;
    for (int update = 0; update < 20 && text < 0; ++update) {
      m_Manager->Update();
      if (shown < 0 && Win().GetState() == CTalkMsgWinTask::kShown) shown = update;
      if (text < 0 && Text().IsVisible()) text = update;
    }
    ASSERT_GE(shown, 0);
    // Type 0 shows the window within the update that handles the request, and the text follows in
    // that same update. The moving types finish first, and the text starts one update later.
    EXPECT_EQ(type == 0 ? shown : shown + 1, text);
    EXPECT_TRUE(m_Manager->GetData().m_Window);
    EXPECT_TRUE(m_Manager->GetData().m_Complete);
  }
}

TEST_F(TalkMessageManagerTest, ASavedStateComesBackAtOnceWithoutItsVoice) {
  Make(FullSettings() + "MsgWinShowType 2\n", "");
  TalkMessageManagerData saved;
  saved.m_Window = saved.m_Complete = true;
  saved.m_Current.m_Name = "n";
  saved.m_Current.m_Text = "whole";
  saved.m_Current.m_VoiceFile = "voice.ogg";
  saved.m_GlyphInWait = 3;
  saved.m_InMotionKind = 1;
  saved.m_InMotionFrames = 9;
  saved.m_BacklogCapacity = 5;
  // Entry 0 of the backlog is the newest. The order of this list has to survive loading unchanged.
  for (const char* text : {"b2", "b1", "b0"}) {
    MSG_INFO entry;
    entry.m_Text = text;
    saved.m_Backlog.push_back(entry);
  }
  m_Manager->SetSaveData(saved);
  // Marking the voice as already started keeps the next update from playing it again, while the
  // file name stays in the data and is saved again.
  EXPECT_TRUE(m_Manager->voiceStarted);
  m_Manager->Update();
  // Show type 2 normally takes 15 updates; a restored window stands after one.
  EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetState());
  EXPECT_TRUE(Text().IsVisible());
  EXPECT_FALSE(Text().IsIn());  // whole at once
  EXPECT_EQ("whole", Text().GetText());
  EXPECT_FALSE(Msg().GetVoice().IsPlay());
  TalkMessageManagerData live;
  m_Manager->GetSaveData(live);
  // A full round trip: every compared field, including the voice file and the motion settings,
  // must come out as it went in.
  EXPECT_EQ(saved, live);
  ASSERT_EQ(3u, m_Manager->GetLogTask().GetEntries().size());
  EXPECT_EQ("b2", m_Manager->GetLogTask().GetEntry(0)->m_Text);
  EXPECT_EQ("b0", m_Manager->GetLogTask().GetEntry(2)->m_Text);
  EXPECT_EQ(5, m_Manager->GetLogTask().GetCapacity());

  m_Manager->Reset();
  m_Manager->GetSaveData(live);
  // After a reset the saved state must equal a default-constructed one, so nothing of the loaded
  // game leaks into the next.
  EXPECT_EQ(TalkMessageManagerData{}, live);
  EXPECT_EQ(CTalkMsgWinTask::kHidden, Win().GetState());
  EXPECT_TRUE(m_Manager->GetLogTask().GetEntries().empty());
}

TEST_F(TalkMessageManagerTest, TheBattleLayoutStartsNoWaitMark) {
  Make(FullSettings(), "");
  m_Manager->ChangeRpgLayout("plate.bmp", false);
  EXPECT_EQ(200, Win().GetWindowPosition().x);
  int position[2];
  Text().GetPosition(position);
  EXPECT_EQ(220, position[0]);
  EXPECT_EQ(20, Text().GetFont()->m_Height);
  Text().SetOutMotionKind(1);
  Text().SetOutMotionFrame(6);
  SetMessage("abc");
  m_Manager->CompleteMessage();
  Updates(5);
  ASSERT_TRUE(Text().IsVisible());
  // The text is complete and visible, which in the normal layout would start the mark; the battle
  // layout alone holds it back.
  EXPECT_FALSE(m_Manager->GetWaitMark().active);
  m_Manager->ChangeNormalLayout();
  EXPECT_EQ(600, Win().GetWindowPosition().y);
  EXPECT_EQ(24, Text().GetFont()->m_Height);
  m_Manager->Update();
  // The message on the line is still complete, so one update after the switch is enough for the
  // mark to appear.
  EXPECT_TRUE(m_Manager->GetWaitMark().active);
  m_Manager->FadeOutMessage();
  // Four updates stay inside the six-frame fade, so the text is still leaving at each check.
  for (int i = 0; i < 4; ++i) {  // not back while the text fades
    m_Manager->Update();
    EXPECT_TRUE(Text().IsOut());
    EXPECT_FALSE(m_Manager->GetWaitMark().active);
  }
}

// Glyphs keep the look they were rendered in: a message laid out before a layout change (a save
// loaded into a battle) is laid out again in the new one, shown as it was; one fading out is left.
TEST_F(TalkMessageManagerTest, ALayoutChangeRendersTheLinesTextAgainInTheNewLook) {
  constexpr D3DCOLOR kAmber = 0xFFF4A200;
  Make(FullSettings(), "");
  m_Manager->SetRpgTextColor(kAmber);
  // Checks the glyphs themselves, not the texture's settings: those can change while glyphs
  // already rendered keep the old colour and height.
  auto look = [&](D3DCOLOR colour, int height) {
    ASSERT_EQ(Text().GetGlyphs().size(), 3u);
    for (const auto* glyph : Text().GetGlyphs()) {
      EXPECT_EQ(glyph->texture->GetColor(), colour);
      EXPECT_EQ(glyph->texture->m_Font.m_Height, height);
    }
  };
  Text().SetOutMotionKind(1);
  Text().SetOutMotionFrame(6);
  SetMessage("abc");
  // The message was laid out at height 24 in white; the switch has to replace its glyphs with
  // amber ones at 20.
  m_Manager->ChangeRpgLayout("plate.bmp", true);
  look(kAmber, 20);
  EXPECT_FALSE(Text().IsVisible()) << "a text not yet started stays hidden";
  ShowWindowNow();
  m_Manager->CompleteMessage();
  Updates(3);
  ASSERT_TRUE(Text().IsVisible());
  m_Manager->ChangeNormalLayout();
  look(0xFFFFFFFF, 24);
  EXPECT_TRUE(Text().IsVisible());
  // A text already shown must not play its entry motion a second time after being laid out again.
  EXPECT_FALSE(Text().IsIn());
  m_Manager->FadeOutMessage();
  Updates(1);
  ASSERT_TRUE(Text().IsOut());
  m_Manager->ChangeRpgLayout("plate.bmp", true);
  // The text is leaving when the layout changes, so it keeps the white glyphs at height 24 until
  // it is gone.
  look(0xFFFFFFFF, 24);
  EXPECT_EQ(m_Glyphs.Held(), 4) << "the name's glyph and the text's three, the replaced ones released";
}

TEST_F(TalkMessageManagerTest, TheBacklogOpensAtTheNewestAndStaysAtTheOldest) {
  Make(FullSettings(), "");
  for (const char* text : {"old", "mid", "new"}) {
    MSG_INFO entry;
    entry.m_Text = text;
    m_Manager->GetLogTask().PushEntry(entry);
  }
  m_Manager->ShowOlderLog();
  // The first call opens the log at the last entry pushed, not one step behind it.
  EXPECT_EQ("new", m_Manager->GetLogTask().GetTextTexture().GetText());
  // With three entries, index 2 is the oldest. Two of these calls move there and the other two
  // must change nothing, rather than close the log or run past its end.
  for (int i = 0; i < 4; ++i) m_Manager->ShowOlderLog();
  EXPECT_TRUE(m_Manager->GetLogTask().IsOpen());
  EXPECT_EQ(2, m_Manager->GetLogTask().GetShownIndex());
  m_Manager->CloseLog();
  EXPECT_FALSE(m_Manager->GetLogTask().IsOpen());
  EXPECT_FALSE(m_Manager->GetLogTask().GetTextTexture().IsVisible());
}

// --- the window ---

TEST_F(TalkMessageManagerTest, WindowShowTypesRunThroughTheirStates) {
  struct Case {
    int type;
    int firstOffset, firstAlpha;
    int updatesToShow;
  } cases[] = {{0, 0, 255, 0}, {1, 0, 17, 15}, {2, 130, 17, 15}, {7, 0, 255, 0}, {-1, 0, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Make(FullSettings() + "MsgWinShowType " + std::to_string(c.type) + "\n", "");
    Win().StartShow();
    // Type 0 and the unknown types 7 and -1 act at once, in both directions and without any
    // update.
    if (c.updatesToShow == 0) {
      EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetState());
      Win().StartHide();
      EXPECT_EQ(CTalkMsgWinTask::kHidden, Win().GetState());
      continue;
    }
    EXPECT_EQ(CTalkMsgWinTask::kShowing, Win().GetState());
    Win().Update();
    EXPECT_EQ(c.firstOffset, Win().GetOffsetY());
    // The fade takes 15 updates, so each adds 255 / 15 = 17.
    EXPECT_EQ(c.firstAlpha, Win().GetAlpha());
    StartRecording();
    Win().Draw();
    const auto quads = DrawnQuads();
    ASSERT_FALSE(quads.empty());
    // Quads are moved half a pixel up and left, as Direct3D 9 needs to line texels up with pixels.
    // With offset 130 the top edge lies at 600 + 130 - 0.5 = 729.5.
    EXPECT_FLOAT_EQ(float(600 + c.firstOffset) - 0.5f, quads[0][0].y);
    EXPECT_EQ(D3DCOLOR(c.firstAlpha), Alpha(quads[0][0]));
    // One update has run and this loop adds thirteen, so the check after it sees update 14, still
    // moving; the next one completes the show.
    for (int i = 2; i < c.updatesToShow; ++i) Win().Update();
    EXPECT_EQ(CTalkMsgWinTask::kShowing, Win().GetState());
    Win().Update();
    EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetState());
    EXPECT_EQ(255, Win().GetAlpha());
    EXPECT_EQ(0, Win().GetOffsetY());

    Win().StartHide();
    EXPECT_EQ(CTalkMsgWinTask::kHiding, Win().GetState());
    Win().Update();
    // Hiding runs the same steps backwards: 255 - 17 = 238.
    EXPECT_EQ(238, Win().GetAlpha());
    for (int i = 1; i < 15; ++i) Win().Update();
    EXPECT_EQ(CTalkMsgWinTask::kHidden, Win().GetState());
    StartRecording();
    Win().Draw();
    // A hidden window issues no quads at all, rather than drawing with alpha 0.
    EXPECT_TRUE(DrawnQuads().empty());
  }
}

TEST_F(TalkMessageManagerTest, ThePlateFollowsTheCursorInEveryShowType) {
  for (int setting : {0, 1, 2, 3, 9}) {  // 9 acts as 0
    SCOPED_TRACE(setting);
    const int type = setting == 9 ? 0 : setting;
    Make(FullSettings() + "MsgWinButtonShowType " + std::to_string(setting) + "\n", "");
    ShowWindowNow();
    // In type 3 a hidden plate stays on screen at its bottom place. The offset 200 is the distance
    // from 500 to 700 in the settings.
    if (type == 3) {
      EXPECT_EQ(0, Win().GetPlateOffsetX());
      EXPECT_EQ(200, Win().GetPlateOffsetY());
      EXPECT_EQ(255, Win().GetPlateAlpha());
      StartRecording();
      Win().DrawWindow();
      const auto quads = DrawnQuads();
      ASSERT_FALSE(quads.empty());
      EXPECT_FLOAT_EQ(700 - 0.5f, quads[0][0].y);  // resting at the bottom, opaque
      EXPECT_EQ(255u, Alpha(quads[0][0]));
    }
    // The cursor must meet the plate where it currently rests: at 700 for type 3 and at 500 for
    // the others.
    Win().UpdateInput(110, type == 3 ? 705 : 505, false);
    EXPECT_EQ(type == 0 ? CTalkMsgWinTask::kShown : CTalkMsgWinTask::kShowing, Win().GetPlateState());
    // Enough updates for the moving types to finish; for type 0 they must leave the state alone.
    for (int i = 0; i < 15; ++i) Win().Update();
    EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetPlateState());
    EXPECT_EQ(255, Win().GetPlateAlpha());
    Win().UpdateInput(110, 505, false);  // on the plate now
    EXPECT_EQ(CTalkMsgWinTask::kShown, Win().GetPlateState());
    Win().UpdateInput(10, 10, false);
    EXPECT_EQ(type == 0 ? CTalkMsgWinTask::kHidden : CTalkMsgWinTask::kHiding, Win().GetPlateState());
    for (int i = 0; i < 15; ++i) Win().Update();
    EXPECT_EQ(CTalkMsgWinTask::kHidden, Win().GetPlateState());
    EXPECT_EQ(type == 3 ? 200 : 0, Win().GetPlateOffsetY());
  }
}

// The buttons pulse in their own, opaque colours; while the window or the plate moves they
// must fade with it, not float there without it.
TEST_F(TalkMessageManagerTest, ButtonsFadeWithTheWindowAndThePlateUnderThem) {
  Make(FullSettings() + "MsgWinShowType 2\nMsgWinButtonShowType 2\n",
       Record("#under Save", 110, 505) + Record("#inner Auto", 10, 610));
  // Collects the distinct alphas of one draw. A set with a single member means every quad, buttons
  // included, was drawn equally strong.
  auto alphas = [&](void (CTalkMsgWinTask::*draw)()) {
    StartRecording();
    (Win().*draw)();
    std::set<D3DCOLOR> drawn;
    for (const auto& quad : DrawnQuads()) drawn.insert(Alpha(quad[0]));
    return drawn;
  };
  const auto window = &CTalkMsgWinTask::Draw, plate = &CTalkMsgWinTask::DrawWindow;
  // The plate sits on the window, so the strengths multiply. With both at 238, 238 x 238 / 255
  // gives 222 in whole numbers.
  auto plateAlpha = [&] { return D3DCOLOR(Win().GetPlateAlpha() * Win().GetAlpha() / 255); };
  auto updates = [&](int count) {
    for (int i = 0; i < count; ++i) Win().Update();
  };

  Win().StartShow();
  updates(1);
  EXPECT_EQ(std::set<D3DCOLOR>{17}, alphas(window)) << "showing: the window, its frame and label";
  updates(14);
  ASSERT_EQ(CTalkMsgWinTask::kShown, Win().GetState());
  EXPECT_EQ(std::set<D3DCOLOR>{255}, alphas(window));

  Win().UpdateInput(110, 505, false);  // near the plate: it comes up
  updates(1);
  ASSERT_EQ(CTalkMsgWinTask::kShowing, Win().GetPlateState());
  EXPECT_EQ(std::set<D3DCOLOR>{plateAlpha()}, alphas(plate));
  EXPECT_EQ(std::set<D3DCOLOR>{17}, alphas(plate));
  updates(14);
  ASSERT_EQ(CTalkMsgWinTask::kShown, Win().GetPlateState());

  Win().StartHide();  // the window goes, the plate with it
  updates(1);
  EXPECT_EQ(std::set<D3DCOLOR>{238}, alphas(window));
  EXPECT_EQ(std::set<D3DCOLOR>{plateAlpha()}, alphas(plate));
  EXPECT_EQ(std::set<D3DCOLOR>{222}, alphas(plate));

  updates(15);
  // Puts the window up directly and leaves the plate hidden, a pairing the earlier steps do not
  // reach.
  Win().SetShown();  // the plate down: hiding the window must not bring its buttons up
  ASSERT_EQ(CTalkMsgWinTask::kHidden, Win().GetPlateState());
  Win().StartHide();
  for (int i = 0; i < 15; ++i) {
    updates(1);
    // The quads are still issued, but at alpha 0. The window's own alpha falls from 238 here and
    // must not reach the plate's buttons.
    EXPECT_EQ(std::set<D3DCOLOR>{0}, alphas(plate)) << "update " << i;
  }
}

TEST_F(TalkMessageManagerTest, MovingBetweenButtonsSwapsTheirHoverImages) {
  Make(FullSettings() + "MsgWinButtonPlateDisable 1\n",
       Record("#under Save", 110, 600) + Record("#under Load", 130, 600));
  ShowWindowNow();
  // Each button's hit area is 10 x 10 from its place, so (115, 605) lies on the first, and 135
  // further down lies on the second.
  ASSERT_TRUE(Win().UpdateInput(115, 605, false));
  Win().Update();
  GameBase::CMotionTextureBase* first = Win().GetHover(0);
  GameBase::CMotionTextureBase* second = Win().GetHover(1);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->IsIn());
  EXPECT_FALSE(second->IsVisible());
  EXPECT_TRUE(Win().IsAnyUnderHovered());
  // Repeated input on the same button must not restart its hover image; it keeps coming in.
  for (int i = 0; i < 5; ++i) {  // part of the way in
    Win().UpdateInput(115, 605, false);
    Win().Update();
  }
  EXPECT_TRUE(first->IsIn());

  ASSERT_TRUE(Win().UpdateInput(135, 605, false));
  EXPECT_TRUE(second->IsIn());
  // One input call starts both motions, so the old image leaves while the new one arrives.
  EXPECT_TRUE(first->IsOut());
  Win().Update();
  Win().UpdateInput(135, 606, false);
  EXPECT_TRUE(first->IsOut());  // left alone while it leaves

  Win().UpdateInput(600, 100, false);  // off every button, outside the plate
  EXPECT_TRUE(second->IsOut());
}

TEST_F(TalkMessageManagerTest, EveryUnderButtonShowsTheLastUnderImage) {
  Make(FullSettings(), Record("#under Save", 10, 10, "btn_a.bmp") + Record("#under Load", 60, 10, "btn_b.bmp") +
                           Record("#inner Auto", 110, 10, "btn_a.bmp"));
  // Measures the button's frame as drawn, from the first vertex of its quad to the last, because
  // the cell width shows which picture was used.
  auto frameWidth = [&](int index) {
    StartRecording();
    Win().GetButton(index).DrawTransform(0xFFFFFFFF, Base::Math::Identity());
    const auto quads = DrawnQuads();
    EXPECT_EQ(2u, quads.size());  // frame, then mark
    return quads.empty() ? 0.0f : quads[0][3].x - quads[0][0].x;
  };
  // Button 0 was declared with btn_a.bmp, 20 wide, yet draws 30 wide from btn_b.bmp. The inner
  // layer keeps its own picture.
  EXPECT_FLOAT_EQ(30.0f, frameWidth(0));
  EXPECT_FLOAT_EQ(30.0f, frameWidth(1));
  EXPECT_FLOAT_EQ(20.0f, frameWidth(20));
}

TEST_F(TalkMessageManagerTest, InnerButtonsDrawOnTheWindowAndButton24NeedsContentBit0) {
  std::string decl;
  // Five inner records take indexes 20 to 24, so the last one made here is button 24.
  for (int i = 0; i < 5; ++i) decl += Record("#inner", 10 + 20 * i, 10);
  Make(FullSettings(), decl);
  ShowWindowNow();
  auto quads = [&](int contentFlags) {
    // The flag is changed without a new Make, so it has to be looked up at drawing time.
    m_Config.GlobalData[GLOBAL_CONTENT_FLAGS] = contentFlags;
    StartRecording();
    Win().Draw();
    return DrawnQuads().size();
  };
  Win().innerButtonsHidden = true;
  // The baseline without buttons. The window may be drawn in several quads, so the later counts
  // are compared with this one rather than with a fixed number.
  const size_t window = quads(1);
  EXPECT_GE(window, 1u);
  Win().innerButtonsHidden = false;
  EXPECT_EQ(window + 2 * 5, quads(1));  // frame and mark of each
  // Flag value 2 leaves bit 0 clear: button 24 drops out with its frame and mark, and the other
  // four stay.
  EXPECT_EQ(window + 2 * 4, quads(2));
}

TEST_F(TalkMessageManagerTest, HitRectanglesShrinkWithTheScreenSize) {
  for (int index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = index;
    Make(FullSettings(), Record("#inner Auto", 100, 200));
    const RECT hit = Win().GetButton(20).GetHitRect();
    EXPECT_EQ(100, hit.left);
    EXPECT_EQ(200, hit.top);
    // The 10-pixel side is scaled by 1, 0.8 and 0.625, the last giving 6.25, cut to 6. The top
    // left corner stays where it was declared.
    const int expected[] = {10, 8, 6};
    EXPECT_EQ(100 + expected[index], hit.right);
    EXPECT_EQ(200 + expected[index], hit.bottom);
  }
}

TEST_F(TalkMessageManagerTest, GlassesFramesFollowTheOffsetAndTurnInEveryWindow) {
  Make(FullSettings(), "");
  // A second window beside the manager's own, there to show that the frame angles are shared
  // between instances and not held by each.
  CTalkMsgWinTask other(nullptr, &m_Config);
  Win().SetScreenOffset(640, 360);
  // Read first because the angles are static: earlier windows may have turned them, so only the
  // change can be checked.
  const float angle1 = CTalkMsgWinTask::GetFrameAngle(1), angle2 = CTalkMsgWinTask::GetFrameAngle(2);
  Win().UpdateGlassesFrames();
  int x, y;
  Win().GetGlassesFramePosition(0, &x, &y);
  // Places count back from the screen offset: 640 - 110 = 530 and 360 - 110 = 250 for the first
  // picture.
  EXPECT_EQ(530, x);
  EXPECT_EQ(250, y);
  Win().GetGlassesFramePosition(1, &x, &y);
  EXPECT_EQ(565, x);
  EXPECT_EQ(290, y);
  Win().GetGlassesFramePosition(2, &x, &y);
  EXPECT_EQ(520, x);
  EXPECT_EQ(350, y);
  other.UpdateGlassesFrames();
  // Wraps at a full turn: 358 plus 3 gives 361, which becomes 1.
  auto turned = [](float from, float by) {
    const float to = from + by;
    return to >= 360.0f ? to - 360.0f : to;
  };
  // One update from each window turns frame 1 twice by 1 degree and frame 2 twice by 3.
  EXPECT_FLOAT_EQ(turned(turned(angle1, 1), 1), CTalkMsgWinTask::GetFrameAngle(1));
  EXPECT_FLOAT_EQ(turned(turned(angle2, 3), 3), CTalkMsgWinTask::GetFrameAngle(2));
  StartRecording();
  Win().DrawGlassesFrame();
  EXPECT_EQ(3u, DrawnQuads().size());
}

TEST_F(TalkMessageManagerTest, DrawAndDrawWindowEndWithPointFiltering) {
  Make(FullSettings() + "MsgWinButtonShowType 3\n", Record("#under Save", 110, 600));
  ShowWindowNow();
  for (auto draw : {&CTalkMsgWinTask::Draw, &CTalkMsgWinTask::DrawWindow}) {
    // Starts from the opposite filter, so the check fails if the draw call merely leaves the state
    // as it found it.
    SetFilter(D3DTEXF_LINEAR);
    (Win().*draw)();
    EXPECT_EQ(DWORD(D3DTEXF_POINT), MinFilter());
    EXPECT_EQ(DWORD(D3DTEXF_POINT), MagFilter());
  }
  SetFilter(D3DTEXF_POINT);
  Win().DrawSquare();
  // The square leaves linear filtering behind; whatever is drawn after it must set the filter it
  // needs.
  EXPECT_EQ(DWORD(D3DTEXF_LINEAR), MinFilter());
}

TEST_F(TalkMessageManagerTest, TheIndicatorShowsUnlessTheAnimatedOneIsOn) {
  Make(FullSettings(), Record("#inner Auto", 0, 0));  // a button record loads the indicator
  ShowWindowNow();
  m_Config.ConfigData[CONFIG_CAPTIONS] = 0;
  StartRecording();
  Win().DrawWindow();
  auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  // The indicator sits 40 right of and 15 below the window's corner at (0, 600). Its picture is 50
  // wide in five cells, hence a quad 10 wide.
  EXPECT_FLOAT_EQ(40 - 0.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(615 - 0.5f, quads[0][0].y);
  EXPECT_FLOAT_EQ(10.0f, quads[0][3].x - quads[0][0].x);  // one of five cells
  m_Config.ConfigData[CONFIG_CAPTIONS] = 1;
  StartRecording();
  Win().DrawWindow();
  EXPECT_TRUE(DrawnQuads().empty());
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary

namespace VostGameSDK4th::GameLibrary {
namespace {

TEST_F(TalkMessageManagerTest, TheCaptureDrawsTheWindowAtTheThumbnailScale) {
  Make(FullSettings(), Record("#inner Auto", 100, 620));
  ShowWindowNow();
  struct Case {
    int index;
    float width;
  } cases[] = {{0, 100.0f}, {1, 80.0f}, {2, 62.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Changed after the manager was made, so the capture has to pick its scale when it draws.
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = c.index;
    StartRecording();
    Win().DrawCapture();
    const auto quads = DrawnQuads();
    ASSERT_GE(quads.size(), 3u);  // the window (in tiles), the button's frame and mark
    float right = 0.0f;
    // Leaves out the last two quads, the button's frame and mark, to find the window's own right
    // edge. The window starts at x = 0, so that edge is its scaled width less half a pixel.
    for (size_t i = 0; i + 2 < quads.size(); ++i) right = std::max(right, quads[i][3].x);
    EXPECT_FLOAT_EQ(c.width - 0.5f, right);
  }
  Win().SetHidden();
  StartRecording();
  Win().DrawCapture();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(TalkMessageManagerTest, SuspendAndResumeKeepTheWindowAndItsButtons) {
  Make(FullSettings(), Record("#inner Auto", 100, 620));
  ShowWindowNow();
  // A press on the inner button gives it a checked state that can be looked for afterwards.
  Win().UpdateInput(105, 625, true);
  ASSERT_TRUE(Win().GetButton(20).IsCheck());
  StartRecording();
  m_Manager->Draw();
  const size_t before = DrawnQuads().size();
  m_Manager->Suspend();
  m_Manager->Resume();
  // Suspend, resume and restore run in this order. The check mark, the window picture and the
  // number of quads must all come through unchanged.
  m_Manager->Restore();
  EXPECT_TRUE(Win().GetButton(20).IsCheck());
  EXPECT_TRUE(Win().GetWindowImage()->IsCreated());
  StartRecording();
  m_Manager->Draw();
  EXPECT_EQ(before, DrawnQuads().size());
}

// --- pictures made on first use ---

// Three under buttons cut from one picture, two inner ones from another; the talk managers are
// made at start, and their window's pictures wait for the story.
TEST_F(TalkMessageManagerTest, ThePicturesWaitForTheFirstShowAndEachFileLoadsOnce) {
  const std::string decl = Record("#under Save", 10, 10, "btn_b.bmp") + Record("#under Load", 60, 10, "btn_b.bmp") +
                           Record("#under QSave", 110, 10, "btn_b.bmp") + Record("#inner Auto", 110, 620) +
                           Record("#inner Skip", 130, 620);
  // Two watches, since one on the folder does not report files opened inside obj.
  OpenCounter folder(m_Folder), obj(m_Folder / "obj");
  Make(FullSettings() + "MsgWinShowType 1\n", decl);
  EXPECT_FALSE(Win().ArePicturesMade());
  // Also clears the opens caused by writing and reading the settings, so the next count covers the
  // first show alone.
  const std::map<std::string, int> atSetUp = folder.Take();
  for (const char* file : {"win.bmp", "plate.bmp", "btn_a.bmp", "btn_b.bmp", "lbl.bmp", "item.bmp", "hover.bmp",
                           "g0.bmp", "g1.bmp", "g2.bmp"})
    EXPECT_EQ(0u, atSetUp.count(file)) << file;
  EXPECT_TRUE(obj.Take().empty());

  SetMessage("first");
  m_Manager->StartMessage();
  Updates(1);
  EXPECT_TRUE(Win().ArePicturesMade());
  const std::map<std::string, int> atShow = folder.Take();
  // btn_b.bmp is used by three buttons and lbl.bmp by all five, yet each may be opened once. No
  // count is asked of win.bmp, which two settings name.
  for (const char* file : {"btn_a.bmp", "btn_b.bmp", "lbl.bmp", "item.bmp", "hover.bmp", "plate.bmp", "g0.bmp"})
    EXPECT_EQ(1, atShow.count(file) ? atShow.at(file) : 0) << file;
  EXPECT_EQ((std::map<std::string, int>{{"l002_002.bmp", 1}}), obj.Take());
  Updates(20);
  StartRecording();
  m_Manager->Draw();
  EXPECT_FALSE(DrawnQuads().empty());
  EXPECT_TRUE(folder.Take().empty()) << "kept once made";
  EXPECT_TRUE(obj.Take().empty());
}

// The first message and the window's fade-in look as they do with the pictures made at set-up.
TEST_F(TalkMessageManagerTest, TheFirstMessageLooksAsWithThePicturesMadeAtSetUp) {
  const std::string decl = Record("#under Save", 110, 600) + Record("#inner Auto", 110, 620, "btn_b.bmp");
  auto frames = [&](bool atSetUp) {
    Make(FullSettings() + "MsgWinShowType 2\nMsgWinButtonShowType 3\n", decl);
    // Asking for the window picture makes all of them on the spot; the check after it confirms
    // which of the two cases is running.
    if (atSetUp) Win().GetWindowImage();
    EXPECT_EQ(atSetUp, Win().ArePicturesMade());
    SetMessage("first message");
    m_Manager->StartMessage();
    std::vector<std::vector<uint32_t>> shown;
    // Six snapshots, after updates 4 to 24, so the 15 updates of the window's entry and the
    // settled picture after it are both covered.
    for (int frame = 0; frame < 24; frame += 4) {
      Updates(4);
      // Clearing first keeps an earlier frame from showing through and hiding a difference.
      Device()->ClearTarget(0xFF000000);
      Win().DrawSquare();
      m_Manager->Draw();
      shown.push_back(ReadTarget());
    }
    return shown;
  };
  const auto made = frames(true), lazy = frames(false);
  ASSERT_EQ(made.size(), lazy.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(made[i] == lazy[i]);
    // Two blank images would also be equal, so at least one pixel must differ from the first.
    EXPECT_NE(std::count(made[i].begin(), made[i].end(), made[i][0]), std::ptrdiff_t(made[i].size()));
  }
}

// A layout changed before the window is first shown shows the file it was last changed to.
TEST_F(TalkMessageManagerTest, LayoutChangesBeforeTheFirstShowKeepTheirOrder) {
  Make(FullSettings(), "");
  // No picture exists yet, so each change can only note its file name; the last name noted is the
  // one loaded on the first show.
  m_Manager->ChangeRpgLayout("plate.bmp", false);
  m_Manager->ChangeNormalLayout();
  ShowWindowNow();
  // Width tells the files apart: win.bmp is 100 wide and plate.bmp 40.
  EXPECT_EQ(100, Win().GetWindowImage()->GetSize().cx);
  Make(FullSettings(), "");
  m_Manager->ChangeRpgLayout("plate.bmp", false);
  ShowWindowNow();
  EXPECT_EQ(40, Win().GetWindowImage()->GetSize().cx);
  EXPECT_EQ(200, Win().GetWindowPosition().x);
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
