#include "sdk/gameframewithscript/ExecutePlayViewScene.h"
#include "sdk/gameframewithscript/tests/RoomSceneFixture.h"

#include <limits>
#include <set>

namespace GameFrameWithScriptTesting {
namespace {

using PlayView = CExecutePlayViewScene;

// Entry places from (0, 100), 20 apart in x and 12 in y, thumbnails 2 pixels inside, captions at
// (300, 0) for every place; pages, rooms and navigation in rows below.
constexpr int kEntryX = 0, kEntryY = 100, kEntryDx = 20, kEntryDy = 12;
// The rooms of the list's entries in file order: room 1 holds nine (0, 2, 3, 6, 7, 8, 10, 11, 13),
// room 0 five, room 2 none.
const int kRooms[] = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1};

class PlayViewSceneTest : public RoomSceneFixture<PlayView> {
 protected:
  void SetUp() override {
    RoomSceneFixture::SetUp();
    m_Kind = ExecuteScene_PlayView;
    m_Thumbnail = Image("thumb.bmp", 8, 8);
    m_Caption = Image("caption.bmp", 12, 4);
    std::string list;
    for (int room : kRooms) list += "#p " + std::to_string(room) + " " + m_Thumbnail + " " + m_Caption + "\n";
    WriteCfg("play_view_room.ini", list);
  }
  std::string Layout(int columns = 3, int rows = 2, int dx = kEntryDx) {
    const auto pair = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y) + "\n"; };
    std::string text = "#page_frame_num\n" + pair(columns, rows) + "##\n#frame\n" + m_Column + "\n" + m_Column + "\n";
    for (int part = 0; part < 2; ++part) text += "1,5\n0,0\n0,1\n0,2\n0,3\n0,4\n";
    text += pair(kEntryX, kEntryY) + pair(dx, kEntryDy) + pair(kEntryX, kEntryY) + pair(dx, kEntryDy) +
            pair(kEntryX + 2, kEntryY + 2) + pair(dx, kEntryDy) + pair(300, 0) + pair(0, 0) + "1\n##\n";
    for (int i = 0; i < 10; ++i) {
      char key[40];
      std::snprintf(key, sizeof key, "#button_sub_page%02d", i + 1);
      text += ButtonRecord(key, i * 12, kPageY);
    }
    for (int i = 0; i < 3; ++i) {
      char key[40];
      std::snprintf(key, sizeof key, "#button_category_page%02d", i + 1);
      text += ButtonRecord(key, i * 12, kCategoryY);
    }
    return text + ButtonRecord("#button_gotoplayview", 0, kNavigationY) + ButtonRecord("#button_return", 36, kNavigationY);
  }
  // The gallery with the entries of `unlocked` unlocked.
  PlayView& OpenGallery(const std::string& layout, const std::set<int>& unlocked) {
    return Open("PlayViewScene.ini", &layout, [&](CGameFrameWithScript& frame) {
      for (int entry : unlocked) frame.GetConfigData().ExtraData[size_t(entry)] = 1;
    });
  }
  std::vector<int> EntriesShown() {
    std::vector<int> entries;
    for (int place = 0; place < m_Scene->GetPlacesPerPage(); ++place)
      if (m_Scene->GetEntryAt(place) >= 0) entries.push_back(m_Scene->GetEntryAt(place));
    return entries;
  }
  void ClickRoom(int room) { Click(room * 12 + 5, kCategoryY + 5); }
  void ClickPage(int page) { Click(page * 12 + 5, kPageY + 5); }
  // The pages a room shows: usable page buttons below the count, hidden and disabled above.
  void ExpectPages(int pages) {
    for (int page = 0; page < 10; ++page) {
      SCOPED_TRACE(page);
      EXPECT_EQ(page >= pages, Button(20 + page)->IsDisable());
      EXPECT_EQ(page < pages ? 255 : 0, m_Scene->GetLayout()->Button(20 + page)->m_Form.bright);
    }
  }

  std::string m_Thumbnail, m_Caption;
};

TEST_F(PlayViewSceneTest, RoomsFillTheirPagesInFileOrder) {
  PlayView& scene = OpenGallery(Layout(), {});
  EXPECT_EQ(6, scene.GetPlacesPerPage());
  EXPECT_TRUE(Button(3)->IsCheck()) << "the gallery's own navigation place";
  EXPECT_TRUE(Button(10)->IsCheck());
  EXPECT_EQ((std::vector<int>{1, 4, 5, 9, 12}), EntriesShown());
  ExpectPages(1);
  ClickRoom(1);
  EXPECT_EQ(1, scene.GetRoom());
  EXPECT_TRUE(Button(11)->IsCheck());
  EXPECT_FALSE(Button(10)->IsCheck());
  ExpectPages(2);
  EXPECT_EQ((std::vector<int>{0, 2, 3, 6, 7, 8}), EntriesShown());
  // The eighth entry of room 1 stands at the second place of its second page.
  ClickPage(1);
  EXPECT_EQ(1, scene.GetSubPage());
  EXPECT_EQ((std::vector<int>{10, 11, 13}), EntriesShown());
  EXPECT_EQ(11, scene.GetEntryAt(1));
  // Places fill a row first: place 1 in column 1, place 4 in column 1 of row 1.
  ClickPage(0);
  struct Place {
    int place;
    POINT at;
  } places[] = {{0, {0, 100}}, {1, {20, 100}}, {3, {0, 112}}, {4, {20, 112}}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.place);
    EXPECT_EQ(p.at.x, scene.GetFrontButton(p.place)->GetPosition().x);
    EXPECT_EQ(p.at.y, scene.GetFrontButton(p.place)->GetPosition().y);
    EXPECT_EQ(p.at.x, scene.GetBackButton(p.place)->GetPosition().x);
  }
  // A room without entries: one page, nothing placed.
  ClickRoom(2);
  ExpectPages(1);
  EXPECT_TRUE(EntriesShown().empty());
  EXPECT_EQ(nullptr, scene.GetFrontButton(0));
  EXPECT_EQ(nullptr, scene.GetBackButton(0));
}

TEST_F(PlayViewSceneTest, PlacesStepsMultiplyPastTheRangeStayAtItsEnd) {
  PlayView& scene = OpenGallery(Layout(4, 2, 1000000000), {});
  EXPECT_EQ(2000000000, scene.GetFrontButton(2)->GetPosition().x);
  EXPECT_EQ(std::numeric_limits<int>::max(), scene.GetFrontButton(3)->GetPosition().x);
  EXPECT_EQ(std::numeric_limits<int>::max(), scene.GetBackButton(3)->GetPosition().x);
  EXPECT_EQ(kEntryY, scene.GetFrontButton(3)->GetPosition().y);
}

TEST_F(PlayViewSceneTest, LockedEntriesShowDisabledCellsOnly) {
  PlayView& scene = OpenGallery(Layout(), {4, 12});
  ASSERT_EQ((std::vector<int>{1, 4, 5, 9, 12}), EntriesShown());
  for (int place = 0; place < 5; ++place) {
    SCOPED_TRACE(place);
    const bool unlocked = place == 1 || place == 4;
    EXPECT_EQ(!unlocked, scene.GetFrontButton(place)->GetButton()->IsDisable());
    EXPECT_EQ(!unlocked, scene.GetBackButton(place)->GetButton()->IsDisable());
    EXPECT_EQ(unlocked, scene.GetThumbnail(place) != nullptr);
    EXPECT_EQ(unlocked, scene.GetEntryCaption(place) != nullptr);
  }
  EXPECT_EQ(22, scene.GetThumbnail(1)->GetPosition().x);
  EXPECT_EQ(102, scene.GetThumbnail(1)->GetPosition().y);
  EXPECT_EQ(22, scene.GetThumbnail(4)->GetPosition().x);
  EXPECT_EQ(114, scene.GetThumbnail(4)->GetPosition().y);
}

// The cursor on an entry brings its caption in; a click leaves the front button checked and
// changes nothing else, and the caption of the chosen entry goes out while the cursor rests.
TEST_F(PlayViewSceneTest, ClickingAnEntryOnlyChecksIt) {
  PlayView& scene = OpenGallery(Layout(), {1, 4});
  m_Mouse.pos = POINT{25, 105};
  Frames(1);
  auto* caption = scene.GetEntryCaption(1);
  ASSERT_NE(nullptr, caption);
  EXPECT_TRUE(caption->IsVisible());
  EXPECT_FALSE(caption->IsOut());
  Frames(25);
  Click(25, 105);
  EXPECT_TRUE(scene.GetFrontButton(1)->GetButton()->IsCheck());
  EXPECT_EQ(2u, Records().size());
  EXPECT_EQ(ExecuteScene_PlayView, Records().back().kind);
  EXPECT_EQ(0, scene.GetRoom());
  EXPECT_EQ(0, scene.GetSubPage());
  EXPECT_EQ((std::vector<int>{1, 4, 5, 9, 12}), EntriesShown());
  Frames(25);
  EXPECT_FALSE(caption->IsVisible() && !caption->IsOut()) << "going out while the cursor rests there";
  EXPECT_TRUE(scene.GetFrontButton(1)->GetButton()->IsCheck());
  // Another entry's caption comes in as the cursor moves there.
  m_Mouse.pos = POINT{5, 105};
  Frames(1);
  ASSERT_NE(nullptr, scene.GetEntryCaption(0));
  EXPECT_TRUE(scene.GetEntryCaption(0)->IsVisible());
}

// The replay unlock flags hold 1000 entries: the entry of index 1000 stays locked.
TEST_F(PlayViewSceneTest, EntryBeyondTheUnlockFlagsStaysLocked) {
  std::string list;
  for (int i = 0; i < 1000; ++i) list += "#p 5 " + m_Thumbnail + " " + m_Caption + "\n";
  list += "#p 0 " + m_Thumbnail + " " + m_Caption + "\n";
  WriteCfg("play_view_room.ini", list);
  std::set<int> all;
  for (int i = 0; i < 1000; ++i) all.insert(i);
  PlayView& scene = OpenGallery(Layout(), all);
  ASSERT_EQ((std::vector<int>{1000}), EntriesShown());
  EXPECT_FALSE(scene.IsUnlocked(1000));
  EXPECT_TRUE(scene.GetFrontButton(0)->GetButton()->IsDisable());
  EXPECT_EQ(nullptr, scene.GetThumbnail(0));
}

TEST_F(PlayViewSceneTest, UnusableGridPlacesNoEntries) {
  for (const auto& [columns, rows] : {std::pair{0, 2}, std::pair{3, 0}, std::pair{25, 21}}) {
    SCOPED_TRACE(columns);
    PlayView& scene = OpenGallery(Layout(columns, rows), {1});
    EXPECT_EQ(0, scene.GetPlacesPerPage());
    EXPECT_EQ(nullptr, scene.GetFrontButton(0));
    ExpectPages(1);
  }
}

TEST_F(PlayViewSceneTest, WithoutItsFileTheGalleryIsEmptyAndReturns) {
  PlayView& scene = Open("PlayViewScene.ini", nullptr);
  EXPECT_EQ(nullptr, Button(3));
  EXPECT_EQ(nullptr, scene.GetFrontButton(0));
  PressCancel();
  EXPECT_EQ(1u, Records().size());
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
