/*
 * Drives a choice selection manager through input, update and draw on a small software device, and
 * judges it mainly by the pixels it paints. The fixture writes settings and pictures to a scratch
 * folder, builds the manager from them and restores a set of choices. The rows of a choice strip
 * differ in colour, so one sampled point tells which state a button is in. The settings must be
 * read before the manager is made, and the choices must be set before their buttons are created.
 */
#include "sdk/gamelibrary/talk/TalkSelectionManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamebase/tests/GameBaseFixture.h"
#include "testsupport/ScratchFolder.h"

namespace VostGameSDK4th::GameLibrary {
namespace {

using bmpfixture::Pixel;

constexpr int kCell = 10;
// The black covers with 0xA0, 160 of 255, so 95 of white's 255 remain in each channel, which is
// 0x5F.
constexpr uint32_t kWhite = 0xFFFFFF, kDark = 0x5F5F5F;  // white under the 0xA0 black
constexpr uint32_t kPlate = 0x808080, kRow0 = 0xFF0000, kRow1 = 0x00C000, kRow2 = 0xFFFF00;

// Stacks bands of one colour from top to bottom. A pixel takes its lowest byte first, blue, green,
// red, so 0xFF0000 becomes {0, 0, 0xFF, 0xFF} and is red.
std::vector<BYTE> SolidRows(int width, const std::vector<std::pair<int, uint32_t>>& bands) {
  std::vector<std::vector<Pixel>> rows;
  for (const auto& [height, rgb] : bands)
    for (int y = 0; y < height; ++y)
      rows.emplace_back(width, Pixel{BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0xFF});
  return bmpfixture::MakeBmp(rows, 32);
}

// A plate over the 64 x 48 screen and choice strips of three 10-pixel rows, the settings in the
// program's cfg\init.ini; choice 1 at (4, 4), choice 2 overlapping its right half at (9, 4),
// choice 9 at (50, 30).
class TalkSelectionManagerTest : public GameBaseTesting::GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    ASSERT_TRUE(m_Frame->BeginScene());
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    m_Folder = vost::test::MakeScratchFolder("vost-choice");
    std::filesystem::create_directories(m_Folder / "cfg");
    Write("plate.bmp", SolidRows(40, {{40, kPlate}}));
    Write("choice.bmp", SolidRows(kCell, {{kCell, kRow0}, {kCell, kRow1}, {kCell, kRow2}}));
    UseSettings("");
    m_Config.m_ScreenWidth = kClientWidth;
    m_Config.m_ScreenHeight = kClientHeight;
  }
  // The manager goes before the settings it was made from and before the base fixture ends the
  // device. The current folder is moved out of the scratch folder before that is deleted.
  void TearDown() override {
    m_Manager.reset();
    m_Initializer.reset();
    SetCurrentDirectoryA(m_SavedFolder);
    std::filesystem::remove_all(m_Folder);
    GameBaseFixture::TearDown();
  }
  void Write(const std::string& name, const std::vector<BYTE>& bytes) {
    std::ofstream(m_Folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The settings (beside the plate's and the buttons') and a manager that reads them.
  void UseSettings(const std::string& extra, const char* plate = "plate.bmp") {
    m_Manager.reset();
    m_Initializer.reset();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the initializer reads it.
    std::ofstream(m_Folder / "cfg" / "init.ini")
        << "SelectPlateFilename " << plate << "\nSelectPlatePosX 2\nSelectPlatePosY 2\n"
        << "SelectButton1PosX 4\nSelectButton1PosY 4\nSelectButton2PosX 9\nSelectButton2PosY 4\n"
        << "SelectButton9PosX 50\nSelectButton9PosY 30\n" << extra;
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));
    m_Initializer = std::make_unique<Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.c_str()));  // the images are found here
    m_Manager = std::make_unique<CTalkSelectionManager>(&m_Config);
  }
  // The restore of a record that had the plate on screen, as the talk manager makes it.
  // Without a count, one choice per text given.
  void Show(std::vector<std::string> texts, std::optional<int> count = std::nullopt) {
    // The count is taken before the padding, which would make it 20. The padding gives SetChoices
    // as many texts as a saved record has slots.
    const int given = int(texts.size());
    texts.resize(20);
    m_Manager->SetChoices(count.value_or(given), texts.data());
    m_Manager->SetState(CTalkSelectionManager::kStateShown);
    if (!m_Manager->IsPlateCreated()) m_Manager->_CreateButtons();
    m_Manager->SetActive(true);
  }
  // One frame of the owner: input, update, then the picture.
  bool Frame(bool decide, int x, int y) {
    const bool used = m_Manager->UpdateInput(decide, x, y);
    m_Manager->Update();
    return used;
  }
  std::vector<uint32_t> Picture() {
    // A white target makes places the manager leaves alone recognisable, and the alpha byte is
    // masked off for the comparisons.
    EXPECT_TRUE(Device()->ClearTarget(0xFFFFFFFF));
    m_Manager->Draw();
    std::vector<uint32_t> pixels = ReadTarget();
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[y * kClientWidth + x]; }
  static bool Near(uint32_t a, uint32_t b) {
    // Channels are compared one by one, because blending may round by one step: 0x605F5E still
    // matches 0x5F5F5F.
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
  }

  char m_SavedFolder[MAX_PATH] = {};
  char m_CommandLine[8] = "choices";
  std::filesystem::path m_Folder;
  std::unique_ptr<Base::AppFrame::CAppInitializer> m_Initializer;
  CConfigData m_Config;
  std::unique_ptr<CTalkSelectionManager> m_Manager;
};

TEST_F(TalkSelectionManagerTest, TheButtonStatesShowTheirRows) {
  // The strip is 30 pixels high. A divide number that is absent, 0 or negative falls back to 3
  // rows of 10, so the button at y 4 covers 4 to 13. With 6 rows a cell is 5 high and ends at y 8.
  struct Case {
    const char* divide;
    int rows;
  } cases[] = {{"", 3}, {"SelectPlateDivideNum 0\n", 3}, {"SelectPlateDivideNum -2\n", 3}, {"SelectPlateDivideNum 6\n", 6}};
  for (const Case& c : cases) {
    UseSettings(c.divide);
    Show({"choice.bmp"});
    EXPECT_TRUE(Near(At(Picture(), 5, 5), kRow0)) << c.divide;
    EXPECT_TRUE(Frame(false, 5, 5));
    if (c.rows == 3) {
      EXPECT_TRUE(Near(At(Picture(), 5, 5), kRow1)) << "over";
      EXPECT_TRUE(Frame(true, 5, 5));
      EXPECT_TRUE(Near(At(Picture(), 5, 5), kRow2)) << "checked, the cursor over it";
      EXPECT_TRUE(Near(At(Picture(), 5, 13), kRow2));
      EXPECT_TRUE(Near(At(Picture(), 5, 14), kPlate)) << "one 10-pixel cell";
      EXPECT_FALSE(Frame(false, 30, 30));
      EXPECT_TRUE(Near(At(Picture(), 5, 5), kRow2)) << "checked, the cursor away";
      m_Manager->GetButton(0).Disable();
      EXPECT_TRUE(Near(At(Picture(), 5, 5), kRow2)) << "disabled";
    } else {
      EXPECT_TRUE(Near(At(Picture(), 5, 8), kRow0)) << "a 5-pixel cell of the first row";
      EXPECT_TRUE(Near(At(Picture(), 5, 9), kPlate)) << "a 5-pixel cell";
    }
  }
}

TEST_F(TalkSelectionManagerTest, ACountOfZeroShowsTheDarkenedScreenAndThePlate) {
  Show({}, 0);
  // The 40-pixel plate at (2, 2) covers 2 to 41, so (41, 41) is its last pixel and (42, 42) shows
  // the darkened screen.
  const std::vector<uint32_t> picture = Picture();
  EXPECT_TRUE(Near(At(picture, 0, 0), kDark));
  EXPECT_TRUE(Near(At(picture, 63, 47), kDark));
  EXPECT_TRUE(Near(At(picture, 5, 5), kPlate));
  EXPECT_TRUE(Near(At(picture, 41, 41), kPlate));
  EXPECT_TRUE(Near(At(picture, 42, 42), kDark));
  EXPECT_FALSE(Frame(true, 5, 5));
  // Nothing is drawn while the plate is not shown.
  m_Manager->SetState(CTalkSelectionManager::kStateNone);
  EXPECT_EQ(At(Picture(), 5, 5), kWhite);
}

TEST_F(TalkSelectionManagerTest, TheCountIsHeldToNineChoices) {
  // Counts are clamped to 0 to 9: 15 keeps 9 and -3 keeps none. Texts beyond the kept count are
  // saved as empty, although 20 are handed in.
  struct Case {
    int count, kept;
  } cases[] = {{15, 9}, {9, 9}, {-3, 0}, {20, 9}, {1, 1}};
  for (const Case& c : cases) {
    Show(std::vector<std::string>(20, "choice.bmp"), c.count);
    EXPECT_EQ(m_Manager->GetCount(), c.kept) << c.count;
    TalkSelectionManagerData saved;
    m_Manager->GetSaveData(saved);
    EXPECT_EQ(saved.m_Count, c.kept);
    EXPECT_TRUE(saved.m_Active);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(saved.m_Text[i], i < c.kept ? "choice.bmp" : "") << i;
    EXPECT_EQ(Frame(false, 52, 32), c.kept == 9) << "the ninth button at (50, 30)";
    EXPECT_EQ(Near(At(Picture(), 52, 32), kRow1), c.kept == 9);
    m_Manager->Clear();  // what the talk manager's reset does before the next record
  }
}

TEST_F(TalkSelectionManagerTest, AClickIsUsedByTheFirstChoiceUnderIt) {
  Show({"choice.bmp", "choice.bmp"});
  EXPECT_FALSE(Frame(false, 30, 30)) << "the cursor beside the choices";
  EXPECT_TRUE(Frame(true, 10, 5)) << "a click over both";
  // At y 5 choice 1 covers x 4 to 13 and choice 2 covers 9 to 18. The click at x 10 hits both, x 5
  // belongs to choice 1 alone, and row 0 at x 12 shows that choice 2 is painted over choice 1.
  const std::vector<uint32_t> picture = Picture();
  EXPECT_TRUE(Near(At(picture, 5, 5), kRow2)) << "the first choice took the click";
  EXPECT_TRUE(Near(At(picture, 12, 5), kRow0)) << "the second got no cursor in that frame";
  EXPECT_TRUE(Frame(false, 12, 5)) << "over the second (the checked first no longer reacts)";
  EXPECT_TRUE(Near(At(Picture(), 12, 5), kRow1));
}

TEST_F(TalkSelectionManagerTest, AMissingImageGivesAButtonThatDrawsNothing) {
  Show({"nothing.bmp", "", "", "", "", "", "", "", "choice.bmp"}, 9);
  EXPECT_FALSE(Frame(true, 5, 5));
  EXPECT_TRUE(Near(At(Picture(), 5, 5), kPlate));
  EXPECT_TRUE(Near(At(Picture(), 52, 32), kRow0));
  // Without a plate the darkening and the buttons still draw.
  UseSettings("", "noplate.bmp");
  Show({"choice.bmp"});
  const std::vector<uint32_t> picture = Picture();
  EXPECT_TRUE(Near(At(picture, 30, 30), kDark));
  EXPECT_TRUE(Near(At(picture, 5, 5), kRow0));
}

TEST_F(TalkSelectionManagerTest, SuspendAndResumeDrawTheSameFrame) {
  Show({"choice.bmp", "choice.bmp"});
  Frame(false, 12, 5);
  const std::vector<uint32_t> before = Picture();
  // No input frame runs in between, so the hover state of the second choice must survive by
  // itself.
  m_Manager->Suspend();
  m_Manager->Resume();
  m_Manager->Restore();
  EXPECT_EQ(Picture(), before);
  EXPECT_TRUE(Near(At(before, 12, 5), kRow1));
}

}  // namespace
}  // namespace VostGameSDK4th::GameLibrary
