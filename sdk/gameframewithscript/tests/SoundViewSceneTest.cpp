#include "testsupport/OwnProcessTest.h"
#include "sdk/gameframewithscript/ExecuteSoundViewScene.h"
#include "sdk/gameframewithscript/tests/RoomSceneFixture.h"

#include <algorithm>
#include <limits>
#include <set>

namespace GameFrameWithScriptTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;
namespace {

using Scene = CExecuteSoundViewScene;
using VostGameSDK4th::GameLibrary::kTalkSoundBgm;

// Where the test layout puts things: list items from (0, 100), 20 apart in x and 12 in y; the
// player in a row at the top; pages, categories and navigation in rows below the list.
constexpr int kItemX = 0, kItemY = 100, kItemDx = 20, kItemDy = 12;
constexpr int kPlayerY = 0;
POINT PlayerAt(int place) { return POINT{(place - Scene::PLACE_PLAY) * 12 + 5, kPlayerY + 5}; }

class SoundViewSceneTest : public RoomSceneFixture<Scene> {
 protected:
  void SetUp() override {
    RoomSceneFixture::SetUp();
    m_Kind = ExecuteScene_SoundView;
    SoundFixtures::WriteOgg(m_Folder.Path("track.ogg"), 1, 22050, 0.2);
    m_Title = Image("title.bmp", 40, 20);
    Tracks(25);
  }
  // The list: `count` tracks of one short piece, each with its list button and title picture.
  void Tracks(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
      list += m_Folder.Path("track.ogg") + " " + m_Column + " " + m_Title + " 1 5 0 0 0 1 0 2 0 3 0 4\n";
    WriteCfg("sound_view.ini", list);
  }
  // The whole layout on a grid of `columns` x `rows` (no "#page_sound" when 0 x 0).
  std::string Layout(int columns = 3, int rows = 4, int dx = kItemDx) {
    std::string text = "#object\n" + m_Button + "\n0,0\n5,1\n0,0\n##\n";
    if (columns || rows)
      text += "#page_sound\n" + std::to_string(columns) + "," + std::to_string(rows) + "\n" + std::to_string(kItemX) +
              "," + std::to_string(kItemY) + "\n" + std::to_string(dx) + "," + std::to_string(kItemDy) +
              "\n300,300\n##\n";
    static const char* const kPlayer[] = {"#button_play", "#button_pause",  "#button_stop",  "#button_prev",
                                          "#button_next", "#button_random", "#button_repeat"};
    for (int i = 0; i < 7; ++i) text += ButtonRecord(kPlayer[i], i * 12, kPlayerY);
    for (int i = 0; i < 10; ++i) {
      char key[40];
      std::snprintf(key, sizeof key, "#button_sub_page%02d", i + 1);
      text += ButtonRecord(key, i * 12, kPageY);
    }
    text += ButtonRecord("#button_category_page01", 0, kCategoryY) + ButtonRecord("#button_category_page02", 12, kCategoryY);
    text += ButtonRecord("#button_gotoplayview", 0, kNavigationY) + ButtonRecord("#button_gototitle", 12, kNavigationY) +
            ButtonRecord("#button_gotoexit", 24, kNavigationY) + ButtonRecord("#button_return", 36, kNavigationY) +
            ButtonRecord("#button_gotosoundview", 48, kNavigationY);
    static const char* const kStates[] = {"#state_play", "#state_pause", "#state_stop"};
    for (int i = 0; i < 3; ++i)
      text += std::string(kStates[i]) + "\n" + m_Button + "\n400,0\n5,1\n" + std::to_string(i) + ",0\n##\n";
    return text;
  }
  // The room with the tracks of `unlocked` (every track when empty) unlocked.
  Scene& OpenRoom(const std::string& layout, std::set<int> unlocked = {}) {
    return Open("SoundViewScene.ini", &layout, [&](CGameFrameWithScript& frame) {
      auto& flags = frame.GetConfigData().SoundViewFlag;
      for (size_t i = 0; i < flags.size(); ++i) flags[i] = unlocked.empty() || unlocked.count(int(i)) ? 1 : 0;
    });
  }
  // List item k of the page shown.
  void ClickItem(int item) { Click(kItemX + item / 4 * kItemDx + 5, kItemY + item % 4 * kItemDy + 5); }
  // A player button, and the frames its check lasts for the buttons that uncheck themselves.
  void ClickPlayer(int place) {
    const POINT at = PlayerAt(place);
    Click(at.x, at.y);
    Frames(8);
  }
  // The track sound plays to its end: the mixer runs past its length.
  void PlayOut() { Run(300); }
  int CheckedListItems() {
    int checked = 0;
    for (int item = 0; item < Scene::kListPlaces; ++item)
      if (auto* task = m_Scene->GetListButton(item)) checked += task->GetButton()->IsCheck() ? 1 << item : 0;
    return checked;
  }

  std::string m_Title;
};

TEST_F(SoundViewSceneTest, TracksFillColumnsOfPages) {
  Scene& scene = OpenRoom(Layout());
  EXPECT_EQ(12, scene.GetPerPage());
  EXPECT_EQ(3, scene.GetPageCount());
  for (int page = 0; page < 10; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(page >= 3, Button(20 + page)->IsDisable());
    EXPECT_EQ(page < 3 ? 255 : 0, scene.GetLayout()->Button(20 + page)->m_Form.bright);
  }
  EXPECT_TRUE(Button(20)->IsCheck());
  EXPECT_TRUE(Button(10)->IsCheck());
  EXPECT_TRUE(Button(4)->IsCheck()) << "the room's own navigation place";
  // Items fill a column first: item 4 heads the second column.
  struct Item {
    int item;
    POINT at;
  } items[] = {{0, {0, 100}}, {3, {0, 136}}, {4, {20, 100}}, {11, {40, 136}}};
  for (const Item& i : items) {
    ASSERT_NE(nullptr, scene.GetListButton(i.item)) << i.item;
    EXPECT_EQ(i.at.x, scene.GetListButton(i.item)->GetPosition().x) << i.item;
    EXPECT_EQ(i.at.y, scene.GetListButton(i.item)->GetPosition().y) << i.item;
  }
  EXPECT_EQ(nullptr, scene.GetListButton(12));
  // The last page holds the one track left.
  Click(2 * 12 + 5, kPageY + 5);
  EXPECT_EQ(2, scene.GetSelectedPage());
  EXPECT_NE(nullptr, scene.GetListButton(0));
  EXPECT_EQ(nullptr, scene.GetListButton(1));
}

TEST_F(SoundViewSceneTest, ItemStepsMultiplyingPastTheRangeStayAtItsEnd) {
  Scene& scene = OpenRoom(Layout(4, 4, 1000000000));
  const struct {
    int item;
    POINT at;
  } items[] = {{3, {0, 136}}, {8, {2000000000, 100}}, {12, {std::numeric_limits<int>::max(), 100}},
               {15, {std::numeric_limits<int>::max(), 136}}};
  for (const auto& i : items) {
    ASSERT_NE(nullptr, scene.GetListButton(i.item)) << i.item;
    EXPECT_EQ(i.at.x, scene.GetListButton(i.item)->GetPosition().x) << i.item;
    EXPECT_EQ(i.at.y, scene.GetListButton(i.item)->GetPosition().y) << i.item;
  }
}

// A locked track leaves a gap; stepping skips it, turns the page and wraps at both ends.
TEST_F(SoundViewSceneTest, NextAndPrevSkipLockedTracksAndWrap) {
  Scene& scene = OpenRoom(Layout(), {0, 3, 11, 13, 24});
  EXPECT_EQ(nullptr, scene.GetListButton(1)) << "locked";
  ClickPlayer(Scene::PLACE_PREV);
  EXPECT_EQ(24, scene.GetSelectedTrack()) << "without a selection: the last unlocked";
  EXPECT_EQ(2, scene.GetSelectedPage());
  EXPECT_FALSE(scene.IsPlaying()) << "stepping while stopped only selects";
  ClickPlayer(Scene::PLACE_NEXT);
  EXPECT_EQ(0, scene.GetSelectedTrack());
  EXPECT_EQ(0, scene.GetSelectedPage());
  ClickPlayer(Scene::PLACE_NEXT);
  EXPECT_EQ(3, scene.GetSelectedTrack());
  ClickPlayer(Scene::PLACE_NEXT);
  EXPECT_EQ(11, scene.GetSelectedTrack());
  // Track 13 from page 0: page 1, its list button 1 checked, the locked 12 a gap.
  ClickPlayer(Scene::PLACE_NEXT);
  EXPECT_EQ(13, scene.GetSelectedTrack());
  EXPECT_EQ(1, scene.GetSelectedPage());
  EXPECT_TRUE(Button(21)->IsCheck());
  EXPECT_EQ(nullptr, scene.GetListButton(0));
  EXPECT_EQ(1 << 1, CheckedListItems());
  ClickPlayer(Scene::PLACE_PREV);
  EXPECT_EQ(11, scene.GetSelectedTrack());
  EXPECT_EQ(1 << 11, CheckedListItems());
}

TEST_F(SoundViewSceneTest, ListClickSelectsAndPlaysAndTheStatePictureFollows) {
  Scene& scene = OpenRoom(Layout());
  EXPECT_EQ(-1, scene.GetShownState()) << "nothing chosen";
  EXPECT_EQ(nullptr, scene.GetStatePicture(Scene::STATE_TITLE));
  ClickItem(5);
  EXPECT_EQ(5, scene.GetSelectedTrack());
  EXPECT_TRUE(scene.IsPlaying());
  EXPECT_TRUE(scene.GetTrackSound().IsPlay());
  EXPECT_EQ(Scene::STATE_PLAY, scene.GetShownState());
  ASSERT_NE(nullptr, scene.GetStatePicture(Scene::STATE_TITLE));
  EXPECT_EQ(300, scene.GetStatePicture(Scene::STATE_TITLE)->GetPosition().x);
  EXPECT_EQ(1 << 5, CheckedListItems());
  ClickPlayer(Scene::PLACE_PAUSE);
  EXPECT_TRUE(scene.IsPaused());
  EXPECT_EQ(Scene::STATE_PAUSE, scene.GetShownState());
  EXPECT_FALSE(scene.GetTrackSound().IsPlay());
  // A track chosen while paused is only opened; play starts it.
  ClickItem(7);
  EXPECT_EQ(7, scene.GetSelectedTrack());
  EXPECT_FALSE(scene.GetTrackSound().IsPlay());
  ClickPlayer(Scene::PLACE_PLAY);
  EXPECT_TRUE(scene.GetTrackSound().IsPlay());
  EXPECT_FALSE(scene.IsPaused());
  ClickPlayer(Scene::PLACE_STOP);
  EXPECT_FALSE(scene.IsPlaying());
  EXPECT_FALSE(scene.GetTrackSound().IsPlay());
  EXPECT_EQ(Scene::STATE_STOP, scene.GetShownState());
  EXPECT_TRUE(Button(Scene::PLACE_PAUSE)->IsDisable()) << "until play";
  ClickPlayer(Scene::PLACE_PAUSE);
  EXPECT_FALSE(scene.IsPaused());
  ClickPlayer(Scene::PLACE_PLAY);
  EXPECT_FALSE(Button(Scene::PLACE_PAUSE)->IsDisable());
  EXPECT_TRUE(scene.GetTrackSound().IsPlay());
}

TEST_F(SoundViewSceneTest, RandomAndRepeatExcludeEachOther) {
  Scene& scene = OpenRoom(Layout());
  ClickPlayer(Scene::PLACE_RANDOM);
  EXPECT_TRUE(scene.IsRandom());
  EXPECT_TRUE(Button(Scene::PLACE_RANDOM)->IsCheck());
  ClickPlayer(Scene::PLACE_REPEAT);
  EXPECT_TRUE(scene.IsRepeat());
  EXPECT_FALSE(scene.IsRandom());
  EXPECT_FALSE(Button(Scene::PLACE_RANDOM)->IsCheck());
  ClickPlayer(Scene::PLACE_RANDOM);
  EXPECT_FALSE(scene.IsRepeat());
  EXPECT_FALSE(Button(Scene::PLACE_REPEAT)->IsCheck());
  ClickPlayer(Scene::PLACE_RANDOM);
  EXPECT_FALSE(scene.IsRandom()) << "a second click turns it off";
  EXPECT_FALSE(scene.IsRepeat());
}

// At a track's end: with random and repeat off the same track starts again; with repeat the next
// unlocked track follows; in random mode the next unlocked one of the play order.
TEST_F(SoundViewSceneTest, FinishedTrackStartsAgainOrTheNextFollows) {
  Scene& scene = OpenRoom(Layout(), {2, 6, 9});
  ClickItem(6);
  ASSERT_TRUE(scene.GetTrackSound().IsPlay());
  PlayOut();
  EXPECT_FALSE(scene.GetTrackSound().IsPlay());
  Frames(1);
  EXPECT_EQ(6, scene.GetSelectedTrack());
  EXPECT_TRUE(scene.GetTrackSound().IsPlay()) << "the same track again";
  ClickPlayer(Scene::PLACE_REPEAT);
  PlayOut();
  Frames(1);
  EXPECT_EQ(9, scene.GetSelectedTrack());
  EXPECT_TRUE(scene.GetTrackSound().IsPlay());
  PlayOut();
  Frames(1);
  EXPECT_EQ(2, scene.GetSelectedTrack()) << "wrapping round";
  ClickPlayer(Scene::PLACE_RANDOM);
  const auto& order = scene.GetPlayOrder();
  int expected = -1;
  for (int step = 1; step <= 25 && expected < 0; ++step) {
    const int track = order[size_t((scene.GetOrderPosition() + step) % 25)];
    if (track == 2 || track == 6 || track == 9) expected = track;
  }
  PlayOut();
  Frames(1);
  EXPECT_EQ(expected, scene.GetSelectedTrack());
  EXPECT_TRUE(scene.GetTrackSound().IsPlay());
}

TEST_F(SoundViewSceneTest, PlayInRandomModeStartsAnUnlockedTrack) {
  Scene& scene = OpenRoom(Layout(), {4, 17});
  ClickPlayer(Scene::PLACE_RANDOM);
  ClickPlayer(Scene::PLACE_PLAY);
  EXPECT_TRUE(scene.GetSelectedTrack() == 4 || scene.GetSelectedTrack() == 17) << scene.GetSelectedTrack();
  EXPECT_TRUE(scene.IsPlaying());
  EXPECT_TRUE(scene.GetTrackSound().IsPlay());
  const auto& order = scene.GetPlayOrder();
  EXPECT_EQ(scene.GetSelectedTrack(), order[size_t(scene.GetOrderPosition())]);
  std::vector<int> sorted(order.begin(), order.begin() + 25);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 25; ++i) EXPECT_EQ(i, sorted[size_t(i)]) << "a permutation of the tracks";
}

TEST_F(SoundViewSceneTest, MusicVolumeFollowsTheConfiguration) {
  Scene& scene = OpenRoom(Layout());
  m_GameFrame->GetConfigData().ConfigData[CONFIG_BGM_VOLUME] = 40;
  ClickItem(0);
  EXPECT_EQ(400, scene.GetTrackSound().GetVolumeLinear());
  m_GameFrame->GetConfigData().ConfigData[CONFIG_BGM_VOLUME] = 73;
  m_GameFrame->GetConfigData().NotifyUpdateConfig();
  EXPECT_EQ(730, scene.GetTrackSound().GetVolumeLinear()) << "at once, while it plays";
}

// The list's and the player's buttons make no sound; the navigation buttons do.
TEST_F(SoundViewSceneTest, ListAndPlayerButtonsAreSilent) {
  Sound("click.wav");
  Scene& scene = OpenRoom(Layout());
  const std::string click = m_Folder.Path("click.wav");
  for (int channel = 0; channel < 2; ++channel) ASSERT_TRUE(m_GameFrame->OpenSystemSound(channel, click));
  const auto heard = [&] {
    bool any = false;
    for (int channel = 0; channel < 2; ++channel) {
      any = any || m_GameFrame->GetSystemSound(channel).IsPlay();
      m_GameFrame->GetSystemSound(channel).Stop();
    }
    return any;
  };
  ClickItem(1);
  EXPECT_FALSE(heard()) << "list";
  for (int place = Scene::PLACE_PLAY; place <= Scene::PLACE_REPEAT; ++place) {
    ClickPlayer(place);
    m_Mouse.pos = POINT{-50, -50};
    Frames(1);
    EXPECT_FALSE(heard()) << place;
  }
  Click(12 + 5, kPageY + 5);
  EXPECT_TRUE(heard()) << "a page button";
  EXPECT_EQ(1, scene.GetSelectedPage());
}

TEST_F(SoundViewSceneTest, NothingUnlockedDisablesThePlayerCategoriesAndPages) {
  Scene& scene = OpenRoom(Layout(), {99});
  for (int place : {10, 11, 30, 31, 32, 33, 34, 35, 36}) EXPECT_TRUE(Button(place)->IsDisable()) << place;
  for (int place = 20; place < 30; ++place) EXPECT_EQ(nullptr, Button(place)) << place;
  for (int item = 0; item < 12; ++item) EXPECT_EQ(nullptr, scene.GetListButton(item));
  ClickPlayer(Scene::PLACE_PLAY);
  ClickPlayer(Scene::PLACE_NEXT);
  EXPECT_EQ(-1, scene.GetSelectedTrack());
  EXPECT_FALSE(scene.IsPlaying());
}

TEST_F(SoundViewSceneTest, OnlyTheFirstHundredTracksCount) {
  Tracks(120);
  Scene& scene = OpenRoom(Layout());
  EXPECT_EQ(100, scene.GetTrackCount());
  EXPECT_EQ(9, scene.GetPageCount());
  ClickPlayer(Scene::PLACE_PREV);
  EXPECT_EQ(99, scene.GetSelectedTrack());
}

// A page past the tenth has no page button and no page picture: the next category's first
// picture stays hidden.
TEST_F(SoundViewSceneTest, PagesPastTheTenthShowNoPagePicture) {
  Tracks(12);
  const auto pagePicture = [&](int category) {
    return "#page_show_object\n" + std::to_string(category) + ",0\n" + m_Button + "\n0,300\n5,1\n0,0\n##\n";
  };
  Scene& scene = OpenRoom(Layout(1, 1) + pagePicture(0) + pagePicture(1));
  EXPECT_EQ(12, scene.GetPageCount());
  EXPECT_EQ(255, scene.GetLayout()->PagePicture(0)->m_Form.bright);
  ClickPlayer(Scene::PLACE_PREV);
  ClickPlayer(Scene::PLACE_PREV);
  EXPECT_EQ(10, scene.GetSelectedTrack());
  EXPECT_EQ(10, scene.GetSelectedPage());
  EXPECT_EQ(0, scene.GetLayout()->PagePicture(0)->m_Form.bright);
  EXPECT_EQ(0, scene.GetLayout()->PagePicture(10)->m_Form.bright);
  for (int page = 20; page < 30; ++page) EXPECT_FALSE(Button(page)->IsCheck()) << page;
  ASSERT_NE(nullptr, scene.GetListButton(0));
  EXPECT_TRUE(scene.GetListButton(0)->GetButton()->IsCheck());
}

TEST_F(SoundViewSceneTest, UnusableGridShowsOnePageWithoutListButtons) {
  struct Case {
    int columns, rows;
  } cases[] = {{0, 0}, {0, 4}, {3, 0}, {25, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    m_Log.lines.clear();
    Scene& scene = OpenRoom(Layout(c.columns, c.rows));
    EXPECT_EQ(0, scene.GetPerPage());
    EXPECT_EQ(1, scene.GetPageCount());
    EXPECT_FALSE(Button(20)->IsDisable());
    EXPECT_TRUE(Button(21)->IsDisable());
    for (int item = 0; item < Scene::kListPlaces; ++item) ASSERT_EQ(nullptr, scene.GetListButton(item));
    EXPECT_TRUE(std::any_of(m_Log.lines.begin(), m_Log.lines.end(), [](const std::string& line) {
      return line.find("SoundViewScene.ini") != std::string::npos;
    }));
    // The player still steps through the tracks.
    ClickPlayer(Scene::PLACE_NEXT);
    EXPECT_EQ(0, scene.GetSelectedTrack());
  }
}

TEST_F(SoundViewSceneTest, InitRecordMakesNoButton) {
  const std::string init = ButtonRecord("#button_init", 100, 100);
  OpenRoom(Layout() + init);
  EXPECT_EQ(nullptr, m_Scene->GetLayout()->Button(9));
}

// The talk sounds while the room is open: a music channel of the main talk manager playing
// before it opens.
class SoundViewLeaveTest : public SoundViewSceneTest {
 protected:
  void SetUp() override {
    SoundViewSceneTest::SetUp();
    Sound("talk.wav");
  }
  Scene& OpenWithTalkMusic(const std::string* layout) {
    return Open("SoundViewScene.ini", layout, [&](CGameFrameWithScript& frame) {
      std::fill(frame.GetConfigData().SoundViewFlag.begin(), frame.GetConfigData().SoundViewFlag.end(), 1);
      frame.GetConfigData().ConfigData[CONFIG_BGM_VOLUME] = 50;  // the music volume, of the talk music too
      auto& sound = frame.GetTalkManager()->GetSoundManager();
      ASSERT_TRUE(sound.Load(kTalkSoundBgm, 0, m_Folder.Path("talk.wav")));
      sound.SetVolume(kTalkSoundBgm, 0, 100);
      ASSERT_TRUE(sound.Play(kTalkSoundBgm, 0, 0, 0, 0.0));
      m_TalkLevel = TalkLevel(frame);
    });
  }
  int TalkLevel(CGameFrameWithScript& frame) {
    return frame.GetTalkManager()->GetSoundManager().GetSound(kTalkSoundBgm, 0)->GetVolumeLinear();
  }
  int TalkLevel() { return TalkLevel(*m_GameFrame); }

  int m_TalkLevel = 0;
};

// Entering fades the talk sounds out over a second; every way out lets the track fade out over
// 300 ms and brings the talk sounds back over a second, once.
TEST_F(SoundViewLeaveTest, EveryWayOutLetsTheTrackGoAndBringsTheTalkSoundsBackOnce) {
  const auto clickNavigation = [this](int place) {
    return [this, place] { Click((place == 3 ? 0 : place == 6 ? 12 : place == 7 ? 24 : 36) + 5, kNavigationY + 5); };
  };
  const struct Way {
    const char* name;
    std::function<void()> take;
    int32_t topKind;
  } ways[] = {
      {"jump", clickNavigation(3), ExecuteScene_PlayView},
      {"title", clickNavigation(6), ExecuteScene_Clear_JumpTitleScene},
      {"quit", clickNavigation(7), ExecuteScene_SoundView},
      {"return place", clickNavigation(8), 0},
      {"return key", [this] { PressCancel(); }, 0},
      {"yes after no",
       [this] {
         m_GameFrame->GetConfigData().ConfigData[CONFIG_CONFIRMATIONS] = 1;
         Click(12 + 5, kNavigationY + 5);
         SettleBox();
         Click(33, 27);  // no
         SettleBox();
         EXPECT_FALSE(m_Scene->HasLeft());
         EXPECT_EQ(0, TalkLevel()) << "still silent";
         Click(12 + 5, kNavigationY + 5);
         SettleBox();
         Click(15, 27);  // yes
       },
       ExecuteScene_Clear_JumpTitleScene},
  };
  const std::string layout = Layout();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Scene& scene = OpenWithTalkMusic(&layout);
    ASSERT_GT(m_TalkLevel, 0);
    Run(500);
    EXPECT_GT(TalkLevel(), 0);
    EXPECT_LT(TalkLevel(), m_TalkLevel);
    Run(520);
    EXPECT_EQ(0, TalkLevel());
    ClickItem(0);
    ASSERT_EQ(500, scene.GetTrackSound().GetVolumeLinear());
    way.take();
    EXPECT_TRUE(scene.HasLeft());
    EXPECT_EQ(way.topKind, Records().back().kind);
    Run(150);
    EXPECT_GT(scene.GetTrackSound().GetVolumeLinear(), 0);
    EXPECT_LT(scene.GetTrackSound().GetVolumeLinear(), 500);
    EXPECT_GT(TalkLevel(), 0);
    // A second way out changes nothing: the fades already running go on.
    PressCancel();
    Run(170);
    EXPECT_FALSE(scene.GetTrackSound().IsPlay()) << "faded out and stopped";
    EXPECT_LT(TalkLevel(), m_TalkLevel);
    Run(700);
    EXPECT_EQ(m_TalkLevel, TalkLevel());
    Frames(2);
    EXPECT_FALSE(scene.GetTrackSound().IsPlay()) << "a track that was let go stays stopped";
  }
}

// Without its file the room is empty, leaves the talk sounds alone, and its return key still
// returns, letting the sounds come back.
TEST_F(SoundViewLeaveTest, WithoutItsFileTheRoomIsEmptyAndReturns) {
  Scene& scene = OpenWithTalkMusic(nullptr);
  EXPECT_EQ(nullptr, Button(8));
  EXPECT_EQ(nullptr, scene.GetListButton(0));
  EXPECT_FALSE(m_GameFrame->GetTalkManager()->GetSoundManager().IsMute());
  Run(1100);
  EXPECT_EQ(m_TalkLevel, TalkLevel());
  Frames(3);
  EXPECT_FALSE(scene.IsPlaying());
  PressCancel();
  EXPECT_EQ(1u, Records().size());
  EXPECT_TRUE(scene.HasLeft());
  EXPECT_FALSE(m_GameFrame->GetTalkManager()->GetSoundManager().IsMute());
}

// The room's generator is seeded from the clock at its first use: this runs alone in a process of
// its own, with the clock driven from a known time before the first room opens.
class SoundViewSeededTest : public SoundViewSceneTest {};

// The play order of a model of the room's shuffle: identity, then swaps with draws of the
// generator modulo the track count.
std::vector<int> ShuffledOrder(VostGameSDK4th::Base::Math::CRandom& random, int count) {
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[size_t(i)] = i;
  for (int i = 0; i < count; ++i) std::swap(order[size_t(i)], order[random.GetRandom() % DWORD(count)]);
  return order;
}

TEST_F_IN_OWN_PROCESS(SoundViewSeededTest, PlayOrdersFollowTheSeededShuffle) {
  constexpr DWORD kSeed = 161803;
  VostDriveClock(kSeed);
  VostGameSDK4th::Base::Math::CRandom model;
  model.Seed(kSeed);
  Scene& scene = OpenRoom(Layout());
  const auto order = [&] { return std::vector<int>(scene.GetPlayOrder().begin(), scene.GetPlayOrder().begin() + 25); };
  ShuffledOrder(model, 25);  // the opening shuffle; the stop that follows shuffles again
  EXPECT_EQ(ShuffledOrder(model, 25), order());
  ClickItem(3);
  ClickPlayer(Scene::PLACE_STOP);
  EXPECT_EQ(ShuffledOrder(model, 25), order()) << "a stop makes a new order";
  // Play in random mode without a selection shuffles and takes the first unlocked of the order.
  Scene& again = OpenRoom(Layout(), {5, 20});
  ShuffledOrder(model, 25);
  ShuffledOrder(model, 25);
  ClickPlayer(Scene::PLACE_RANDOM);
  ClickPlayer(Scene::PLACE_PLAY);
  const std::vector<int> expected = ShuffledOrder(model, 25);
  EXPECT_EQ(expected, std::vector<int>(again.GetPlayOrder().begin(), again.GetPlayOrder().begin() + 25));
  const int first = *std::find_if(expected.begin(), expected.end(), [](int t) { return t == 5 || t == 20; });
  EXPECT_EQ(first, again.GetSelectedTrack());
  VostReleaseClock();
}

}  // namespace
}  // namespace GameFrameWithScriptTesting
