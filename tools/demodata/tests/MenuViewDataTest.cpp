#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include "game/menu/PlayViewList.h"
#include "game/scene/StoryRoute.h"
#include "platform/win32/Windows.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/ReadableText.h"
#include "tools/demodata/tests/WrittenDataFixture.h"

namespace {

void WriteMenuViews(DemoData::CDemoDataWriter& writer) {
  DemoData::WriteMenuViewData(writer);
  DemoData::WriteFrameGalleryData(writer);
}

// The gallery's, viewer's, replay list's and music room's data, with the script frame's gallery
// data, read back by the configuration from their folder.
using MenuViewDataTest = DemoData::WrittenDataTest<WriteMenuViews>;

TEST_F(MenuViewDataTest, ListsReadBackWithEveryPictureTheyName) {
  VostGameSDK4th::GameLibrary::CConfigData config;
  EXPECT_EQ(config.GetCgViewPageCount(), 3);
  for (int category = 0; category < 3; ++category) EXPECT_GT(config.GetCgViewCount(category), 0) << category;
  ASSERT_NE(config.GetCgViewRecord(0, 0), nullptr);
  EXPECT_EQ(config.GetCgViewRecord(0, 0)->variants.size(), 2u);
  for (const auto& record : config.GetCgViewTable()) {
    std::string thumbnail = record.thumbnail;
    std::replace(thumbnail.begin(), thumbnail.end(), '\\', '/');
    EXPECT_GT(BmpSize(thumbnail).cx, 0) << thumbnail;
    for (const auto& variant : record.variants) {
      std::string picture = variant.image;
      std::replace(picture.begin(), picture.end(), '\\', '/');
      EXPECT_EQ(BmpSize(picture).cx, 1280) << picture;
    }
  }
  ASSERT_EQ(config.GetSoundViewTable().size(), 2u);
  EXPECT_EQ(config.GetSoundViewFile(1), "bgm\\m10.ogg");
}

// A replay row unlocks when its script's end is marked under the file the route plays, which is
// the name its talk manager marks.
TEST_F(MenuViewDataTest, ReplayRowsNameTheScriptFilesTheRoutePlays) {
  const PlayViewRooms rooms = ReadPlayViewList("cfg\\play_view.ini");
  ASSERT_EQ(rooms[0].size(), 2u);
  ASSERT_EQ(rooms[1].size(), 3u);
  ASSERT_EQ(rooms[2].size(), 3u);
  const std::vector<std::string> played = Velmora::CStoryRoute::ScriptFiles();
  for (const auto& room : rooms)
    for (const PLAY_VIEW_ENTRY& entry : room) {
      EXPECT_NE(std::find(played.begin(), played.end(), entry.unlockScripts[0]), played.end()) << entry.name;
      EXPECT_TRUE(Velmora::CStoryRoute::HasRow(entry.position)) << entry.name;
    }
  VostGameSDK4th::GameLibrary::CScriptReadChecker read;
  read.SetRead(Velmora::CStoryRoute::ScriptFile("SCENE01_00_00"), kScriptEndReadMark);
  EXPECT_TRUE(IsPlayViewUnlocked(rooms[0][0], read));
  EXPECT_FALSE(IsPlayViewUnlocked(rooms[0][1], read));
  EXPECT_FALSE(IsPlayViewUnlocked(rooms[1][0], read));
  EXPECT_FALSE(IsPlayViewUnlocked(rooms[2][0], read));
  for (const auto& room : rooms)
    for (const PLAY_VIEW_ENTRY& entry : room) EXPECT_EQ(BmpSize(entry.thumbnail).cx, 160) << entry.thumbnail;
}

// The gallery and the replay list: the band under the header (at y 105, 40 high) names the
// category buttons in the left column and stays clear of the thumbnails (from x 330, y 103); the
// header's clear left end is as wide as the category title plate under it, so no line of the
// frame or the strip shows between the two.
TEST_F(MenuViewDataTest, TheCategoryBandKeepsToItsColumnAndTheHeaderMeetsTheTitlePlate) {
  using VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP;
  CImageFileBMP band;
  ASSERT_TRUE(band.Open("obj/f002_001.bmp"));
  ASSERT_NE(nullptr, band.GetAlphaBits());
  const LONG width = band.GetSize().cx;
  for (LONG y = 0; y < band.GetSize().cy; ++y)
    for (LONG x = 330; x < width; ++x) ASSERT_EQ(0, band.GetAlphaBits()[size_t(y) * size_t(width) + size_t(x)]) << x << ", " << y;
  EXPECT_EQ(0xFF, band.GetAlphaBits()[10]) << "the band stands under the category column";
  for (const char* header : {"obj/f001_000.bmp", "obj/f001_001.bmp"}) {
    CImageFileBMP picture;
    ASSERT_TRUE(picture.Open(header));
    ASSERT_NE(nullptr, picture.GetAlphaBits()) << header;
    const BYTE* alpha = picture.GetAlphaBits();
    const LONG firstOpaque = LONG(std::find(alpha, alpha + picture.GetSize().cx, BYTE{0xFF}) - alpha);
    for (const char* plate : {"obj/f002_003.bmp", "obj/f002_004.bmp", "obj/f002_005.bmp"}) {
      CImageFileBMP title;
      ASSERT_TRUE(title.Open(plate));
      EXPECT_EQ(title.GetSize().cx, firstOpaque) << header << " meets " << plate;
    }
  }
}

TEST_F(MenuViewDataTest, PicturesFitTheGridsTheScenesCutThemInto) {
  // The pictures the gallery, viewer, replay list and music room cut into cells, each on the
  // demo's grid table.
  for (const char* file : {"obj\\f002_002.bmp", "obj\\f002_000.bmp", "obj\\f003_000.bmp", "obj\\f003_002.bmp",
                           "obj\\j000_001.bmp", "obj\\j001_000.bmp", "obj\\l001_002.bmp", "obj\\j000_002.bmp",
                           "obj\\g003_000.bmp", "obj\\g003_001.bmp", "obj\\g006_000.bmp", "obj\\g005_001.bmp",
                           "obj\\g005_002.bmp", "obj\\g001_000.bmp", "obj\\g001_001.bmp", "obj\\g001_002.bmp",
                           "obj\\g001_003.bmp"}) {
    const DemoData::PictureGrid* grid = DemoData::FindPictureGrid(file);
    ASSERT_NE(grid, nullptr) << file;
    std::string local = file;
    std::replace(local.begin(), local.end(), '\\', '/');
    const SIZE size = BmpSize(local);
    ASSERT_GT(size.cx, 0) << file;
    EXPECT_EQ(size.cx % grid->columns, 0) << file;
    EXPECT_EQ(size.cy % grid->rows, 0) << file;
  }
  // The thumbnail frames stand 240 x 150 apart; the sheet's digits 17 apart.
  EXPECT_LE(BmpSize("obj/f003_000.bmp").cx, 240);
  EXPECT_LE(BmpSize("obj/f003_000.bmp").cy / 5, 150);
  EXPECT_LE(BmpSize("obj/f003_002.bmp").cx / 10, 17);
  // The music room's buttons stand 51 apart, its controls 72.
  EXPECT_LE(BmpSize("obj/g001_000.bmp").cy / 5, 51);
  EXPECT_LE(BmpSize("obj/g003_000.bmp").cx / 7, 72);
  for (const char* file : {"obj/f001_000.bmp", "obj/f001_001.bmp", "obj/f002_001.bmp",
                           "obj/f002_003.bmp", "obj/f002_004.bmp", "obj/f002_005.bmp", "obj/f003_001.bmp",
                           "obj/j000_000.bmp", "obj/g000_000.bmp", "obj/g000_001.bmp", "obj/g000_002.bmp",
                           "obj/g000_003.bmp", "obj/g002_000.bmp", "obj/g004_000.bmp", "obj/g004_001.bmp",
                           "obj/g004_002.bmp", "obj/g006_001.bmp"})
    EXPECT_GT(BmpSize(file).cx, 0) << file;
}

// The scenes load their pictures without the colour key: a pure green pixel that is not
// see-through by its alpha shows as a green block.
int OpaqueKeyGreenPixels(VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP& picture) {
  const SIZE size = picture.GetSize();
  const BYTE* alpha = picture.GetAlphaBits();
  int count = 0;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const BYTE* bgr = picture.GetBits() + size_t(y) * picture.GetPitch() + size_t(x) * 3;
      const bool green = bgr[0] == 0 && bgr[1] == 0xFF && bgr[2] == 0;
      count += green && (!alpha || alpha[size_t(y) * size_t(size.cx) + size_t(x)] != 0);
    }
  return count;
}

// The distinct colours of one cell of a strip of square cells.
std::set<uint32_t> CellColours(VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP& picture, int cell) {
  const int side = picture.GetSize().cy;
  std::set<uint32_t> colours;
  for (int y = 0; y < side; ++y)
    for (int x = cell * side; x < (cell + 1) * side; ++x) {
      const BYTE* bgr = picture.GetBits() + size_t(y) * picture.GetPitch() + size_t(x) * 3;
      colours.insert(uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0]);
    }
  return colours;
}

TEST_F(MenuViewDataTest, ThePlayerControlsAndSpeakersShowNoKeyGreenAndEachControlItsMark) {
  for (const char* file : {"obj/g003_000.bmp", "obj/g005_001.bmp", "obj/g005_002.bmp", "obj/g006_000.bmp",
                           "obj/j000_001.bmp", "obj/j001_000.bmp"}) {
    VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP picture;
    ASSERT_TRUE(picture.Open(DataFile(file).string())) << file;
    EXPECT_EQ(0, OpaqueKeyGreenPixels(picture)) << file;
  }
  // Each of the seven controls is more than its flat cell: a mark on it, and no two alike.
  VostGameSDK4th::Base::Graphics::Graphics2D::CImageFileBMP icons;
  ASSERT_TRUE(icons.Open(DataFile("obj/g003_000.bmp").string()));
  std::set<std::string> shapes;  // the cells' green bytes
  for (int cell = 0; cell < 7; ++cell) {
    EXPECT_GT(CellColours(icons, cell).size(), 2u) << cell;
    std::string shape;
    const int side = icons.GetSize().cy;
    for (int y = 0; y < side; ++y)
      for (int x = cell * side; x < (cell + 1) * side; ++x)
        shape.push_back(char(icons.GetBits()[size_t(y) * icons.GetPitch() + size_t(x) * 3 + 1]));
    shapes.insert(shape);
  }
  EXPECT_EQ(7u, shapes.size());
}

// The music room's words read in the smallest window: each control's label (shown 83 design
// pixels left of its control, 72 apart) centred over its control, the volume hint, and the
// slider's own name, which stays above the fill and the knob (from row 41 of the frame).
TEST_F(MenuViewDataTest, TheMusicRoomsLabelsReadInTheSmallestWindow) {
  using namespace DemoData::Readable;
  Bmp labels, hint, frame;
  ASSERT_TRUE(labels.Open(DataFile("obj/g006_000.bmp").string()));
  ASSERT_TRUE(hint.Open(DataFile("obj/g006_001.bmp").string()));
  ASSERT_TRUE(frame.Open(DataFile("obj/g004_000.bmp").string()));
  const LONG cell = labels.GetSize().cx / 7, height = labels.GetSize().cy;
  EXPECT_EQ(280 + cell / 2, 363 + 56 / 2) << "label centred over its control";
  for (LONG j = 0; j < 7; ++j)
    EXPECT_GE(InkedHeight(labels, RECT{j * cell, 0, (j + 1) * cell, height}) * kSmallestScale, kReadableHeight) << j;
  EXPECT_GE(InkedHeight(hint, RECT{0, 0, hint.GetSize().cx, hint.GetSize().cy}) * kSmallestScale, kReadableHeight);
  EXPECT_GE(InkedHeight(frame, RECT{0, 0, 200, 41}) * kSmallestScale, kReadableHeight);
  EXPECT_EQ(0, LightPixels(frame, RECT{0, 41, 200, frame.GetSize().cy})) << "the fill and the knob's row stay clear";
}

// The music room lists a track button a track of the whole music list in columns of five from
// design (155, 169), 310 and 51 apart: the list's ground (from (159, 120)) holds every one and
// ends before the menu bar's column (from x 1095); each title reads in the smallest window.
TEST_F(MenuViewDataTest, TheMusicRoomsTrackListHoldsEveryTrackOfTheList) {
  using namespace DemoData::Readable;
  const SIZE ground = BmpSize("obj/g000_001.bmp");
  EXPECT_LE(159 + ground.cx, 1095);
  for (int track = 0; track < DemoData::kMusicListTracks; ++track) {
    char name[32];
    std::snprintf(name, sizeof name, "obj/g001_%03d.bmp", track);
    const SIZE button = BmpSize(name);
    ASSERT_GT(button.cx, 0) << name;
    const int x = 155 + 310 * (track / 5), y = 169 + 51 * (track % 5);
    EXPECT_LE(x + button.cx, 159 + ground.cx) << name;
    EXPECT_LE(y + button.cy / 5, 120 + ground.cy) << name;
    std::snprintf(name, sizeof name, "obj/g002_%03d.bmp", track);
    Bmp title;
    ASSERT_TRUE(title.Open(DataFile(name).string())) << name;
    EXPECT_GE(InkedHeight(title, RECT{0, 0, title.GetSize().cx, title.GetSize().cy}) * kSmallestScale, kReadableHeight) << name;
  }
}

// The viewer draws the variant's number at (83, 74) and the count at (213, 74) of its panel,
// each second digit 8 lower: the figures stand alone on the panel, which names them and puts a
// slash between.
TEST_F(MenuViewDataTest, TheViewersFiguresReadAsANumberOfACount) {
  using namespace DemoData::Readable;
  Bmp digits, panel;
  ASSERT_TRUE(digits.Open(DataFile("obj/j000_002.bmp").string()));
  ASSERT_TRUE(panel.Open(DataFile("obj/j000_000.bmp").string()));
  const BYTE* alpha = digits.GetAlphaBits();
  ASSERT_NE(alpha, nullptr) << "figures on a see-through ground";
  const LONG cell = digits.GetSize().cx / 10;
  for (LONG d = 0; d < 10; ++d) {
    EXPECT_EQ(alpha[size_t(d * cell)], 0) << "cell corner clear: " << d;
    EXPECT_GT(LightPixels(digits, RECT{d * cell, 0, (d + 1) * cell, digits.GetSize().cy}), 20) << d;
  }
  EXPECT_GT(LightPixels(panel, RECT{0, 74, 83, 122}), 40) << "the figures' name";
  EXPECT_GT(LightPixels(panel, RECT{170, 74, 213, 130}), 20) << "the slash";
  EXPECT_EQ(LightPixels(panel, RECT{83, 0, 170, 158}), 0) << "the number's place clear";
  // Label i shows at x 265 + 111 i over button i at 345 + 111 i, 96 wide.
  Bmp labels;
  ASSERT_TRUE(labels.Open(DataFile("obj/j001_000.bmp").string()));
  const LONG width = labels.GetSize().cx / 6, height = labels.GetSize().cy;
  EXPECT_EQ(265 + width / 2, 345 + 96 / 2) << "label centred over its button";
  for (LONG i = 0; i < 6; ++i)
    EXPECT_GE(InkedHeight(labels, RECT{i * width, 0, (i + 1) * width, height}) * kSmallestScale, kReadableHeight) << i;
}

TEST_F(MenuViewDataTest, TheCgListHoldsThirteenCgsInTheFirstCategoryWithTheirPictures) {
  VostGameSDK4th::GameLibrary::CConfigData config;
  EXPECT_EQ(13, config.GetCgViewCount(0));
  EXPECT_EQ(2, config.GetCgViewCount(1));
  int twoVariants = 0, overlays = 0;
  for (const auto& record : config.GetCgViewTable()) {
    EXPECT_TRUE(Exists(record.thumbnail)) << record.thumbnail;
    twoVariants += record.variants.size() == 2;
    for (const auto& variant : record.variants) {
      EXPECT_TRUE(Exists(variant.image)) << variant.image;
      if (variant.alias.empty()) continue;
      ++overlays;
      EXPECT_TRUE(Exists(variant.alias)) << variant.alias;
    }
  }
  EXPECT_GE(twoVariants, 3);
  EXPECT_GE(overlays, 3);
}

// Every picture a layout file names is written; each file holds the records its scene reads.
TEST_F(MenuViewDataTest, LayoutFilesNameOnlyWrittenPictures) {
  const std::regex named(R"re(pg\\[A-Za-z0-9_\\]+\.bmp)re");
  struct Layout {
    const char* file;
    std::vector<const char*> keys;
  } const layouts[] = {
      {"cfg/CgViewScene.ini", {"#page_frame_num", "#frame", "#object", "#button_category_page02", "#button_sub_page10"}},
      {"cfg/CgViewSceneInner.ini", {"#plate", "#number", "#button_auto", "#button_exit"}},
      {"cfg/DataScene.ini", {"#frame", "#data_bg", "#number_date", "#number_phase", "#button_return"}},
  };
  for (const Layout& layout : layouts) {
    const std::string text = Read(layout.file);
    ASSERT_FALSE(text.empty()) << layout.file;
    for (const char* key : layout.keys) EXPECT_NE(std::string::npos, text.find(std::string(key) + "\r\n")) << key;
    int names = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it, ++names)
      EXPECT_TRUE(Exists(it->str())) << layout.file << ": " << it->str();
    EXPECT_GT(names, 3) << layout.file;
  }
}

}  // namespace
