// The data-side rules of the gallery, viewer, replay list and music room, without pictures.
#include "game/menu/CgViewStepper.h"
#include "game/menu/InnerCgViewScene.h"
#include "game/menu/PlayViewList.h"
#include "game/menu/TrackOrder.h"
#include "sdk/base/tests/LogCapture.h"
#include "sdk/gamelibrary/save/tests/ConfigTreeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

using VostGameSDK4th::GameLibrary::CConfigData;

using MenuDataTest = VostGameSDK4th::GameLibrary::ConfigTreeTest;

// Category 0: CG 0 with variants seen, unseen, seen; CG 1 seen; CG 2 unseen, seen.
// Category 1: CG 0 unseen, seen. Category 2: CG 0 seen, seen; CG 1 seen, unseen.
constexpr const char* kCgList =
    "#p 0 t00.bmp c\n0 0 a0.bmp\n0 1 a1.bmp\n0 2 a2.bmp\n##\n"
    "#p 0 t01.bmp c\n0 3 b0.bmp\n##\n"
    "#p 0 t02.bmp c\n0 4 c0.bmp\n0 5 c1.bmp\n##\n"
    "#p 1 t10.bmp c\n0 6 d0.bmp\n0 7 d1.bmp\n##\n"
    "#p 2 t20.bmp c\n0 8 e0.bmp\n0 9 e1.bmp\n##\n"
    "#p 2 t21.bmp c\n0 10 f0.bmp\n0 11 f1.bmp\n##\n";
// The ids are the second number of each picture line in kCgList and index CgViewFlag directly. The
// ids left out, 1, 4, 6 and 11, are the unseen variants, so a change to either table has to be
// matched in the other and in the expected positions below.
constexpr int kSeenIds[] = {0, 2, 3, 5, 7, 8, 9, 10};

// Each test gets its own config built from kCgList with the kSeenIds flags set; a test may change
// the flags before it makes its stepper.
class CgViewStepperTest : public MenuDataTest {
 protected:
  void SetUp() override {
    MenuDataTest::SetUp();
    Put("cfg/cg_view2.ini", kCgList);
    // Built only after the list has been written, since nothing later in the fixture asks for a
    // load. A plain member would be constructed before SetUp runs, when the file does not exist
    // yet.
    m_Config = std::make_unique<CConfigData>();
    for (int id : kSeenIds) m_Config->CgViewFlag[id] = 1;
  }
  std::unique_ptr<CConfigData> m_Config;
};

TEST_F(CgViewStepperTest, StepsReachTheSeenVariantsWithWrap) {
  enum Step { SetCgNext, NextVariant, PrevVariant, NextImage, PrevImage };
  struct Case {
    const char* what;
    // The fields are category, index of the CG within it, then variant, so {0, 2, 1} is the
    // picture with id 5.
    CgViewPosition from;
    Step step;
    CgViewPosition to;
  };
  const Case cases[] = {
      {"next variant skips the unseen one", {0, 0, 0}, NextVariant, {0, 0, 2}},
      {"next variant wraps to the first", {0, 0, 2}, NextVariant, {0, 0, 0}},
      {"previous variant wraps to the last seen", {0, 0, 0}, PrevVariant, {0, 0, 2}},
      {"a click past the last variant goes to the next CG", {0, 0, 2}, NextImage, {0, 1, 0}},
      {"the next CG's unseen first variant is skipped", {0, 1, 0}, NextImage, {0, 2, 1}},
      {"next CG on the last of category 0 gives category 1", {0, 2, 1}, SetCgNext, {1, 0, 1}},
      {"next CG on the last of the last category gives category 0, CG 0", {2, 1, 0}, SetCgNext, {0, 0, 0}},
      {"past the last picture wraps to the first", {2, 1, 0}, NextImage, {0, 0, 0}},
      {"back from the first picture gives the last seen of category 2", {0, 0, 0}, PrevImage, {2, 1, 0}},
      {"back over a category's first CG goes to the previous category", {1, 0, 1}, PrevImage, {0, 2, 1}},
      {"back within a CG", {2, 0, 1}, PrevImage, {2, 0, 0}},
  };
  const CCgViewStepper stepper(*m_Config);
  for (const Case& c : cases) {
    CgViewPosition at = c.from;
    switch (c.step) {
      // SetCg takes the index before the category, the reverse of the order in CgViewPosition. The
      // index may be one past the category's end: from {0, 2, 1} the call is SetCg(at, 3, 0),
      // which has to move on to category 1 and pass its unseen variant 0, giving {1, 0, 1}.
      case SetCgNext: stepper.SetCg(at, c.from.index + 1, c.from.category); break;
      case NextVariant: stepper.NextVariant(at); break;
      case PrevVariant: stepper.PrevVariant(at); break;
      case NextImage: stepper.NextImage(at); break;
      case PrevImage: stepper.PrevImage(at); break;
    }
    EXPECT_EQ(at, c.to) << c.what << ": got " << at.category << "," << at.index << "," << at.variant;
    // Holds for every case, because each step has to land on a variant whose flag is set.
    EXPECT_TRUE(stepper.IsSeen(at)) << c.what;
  }
}

TEST_F(CgViewStepperTest, CountsSeenVariantsAndSetCgStartsOnTheFirstSeen) {
  const CCgViewStepper stepper(*m_Config);
  // The record holds ids 0, 1 and 2, and only 0 and 2 are flagged, hence 2 of 3.
  const CgSeenCount first = stepper.Count(*m_Config->GetCgViewRecord(0, 0));
  EXPECT_EQ(first.seen, 2);
  EXPECT_EQ(first.variants, 3);
  CgViewPosition at;
  stepper.SetCg(at, 2, 0);  // variant 0 unseen
  EXPECT_EQ(at, (CgViewPosition{0, 2, 1}));
  stepper.SetCg(at, 0, 2);
  EXPECT_EQ(at, (CgViewPosition{2, 0, 0}));
}

TEST_F(CgViewStepperTest, NothingSeenEndsTheSearchInsteadOfLooping) {
  // With no flag set there is no variant to stop at, so a search that only ended on a seen one
  // would hang the test here. Each of the four steps has to return and leave a position that is
  // still unseen.
  std::fill(m_Config->CgViewFlag.begin(), m_Config->CgViewFlag.end(), 0);
  const CCgViewStepper stepper(*m_Config);
  CgViewPosition at{1, 0, 0};
  stepper.NextImage(at);
  EXPECT_FALSE(stepper.IsSeen(at));
  stepper.PrevImage(at);
  stepper.NextVariant(at);
  stepper.PrevVariant(at);
  EXPECT_FALSE(stepper.IsSeen(at));
}

// With setting 0 the digit after the underscore goes from 0 to 1 for the listed pictures, 019_004
// becoming 019_104. Other numbers, the same number at another place in the path, and a name too
// short to hold one come back unchanged.
TEST(InnerCgViewNamesTest, VariantSettingZeroSwapsTheTwoPictures) {
  struct Case {
    const char* name;
    int setting;
    const char* loaded;
  };
  const Case cases[] = {
      {"obj\\event\\019_004.bmp", 0, "obj\\event\\019_104.bmp"},
      {"obj\\event\\037_008.bmp", 0, "obj\\event\\037_108.bmp"},
      {"obj\\event\\019_004.bmp", 1, "obj\\event\\019_004.bmp"},
      {"obj\\event\\019_005.bmp", 0, "obj\\event\\019_005.bmp"},
      {"obj\\ev\\019_004.bmp", 0, "obj\\ev\\019_004.bmp"},  // the number elsewhere in the name
      {"short", 0, "short"},
  };
  for (const Case& c : cases) EXPECT_EQ(CInnerCgViewScene::AdjustedFileName(c.name, c.setting), c.loaded) << c.name;
}

// The offset is zero or negative: the part of the scaled picture that exceeds the screen, times
// the cursor's share of the screen. At s = 1 a cursor at x = 640 gives 1280 x 640 / 1280 = 640, so
// the picture is drawn at -640.
TEST(InnerCgViewNamesTest, ScrollOffsetFollowsTheCursor) {
  struct Case {
    SIZE picture;
    POINT cursor;
    float s, x, y;
  };
  const Case cases[] = {
      {{1280, 720}, {1000, 500}, 1.0f, 0, 0},            // a screen-sized picture never moves
      {{2560, 1440}, {1280, 720}, 1.0f, -1280, -720},     // the far corner shows the far corner
      {{2560, 1440}, {640, 360}, 1.0f, -640, -360},
      // s = 0.625: (2560 - 1280) x 0.625 x 400 x 0.625 / 1280 and likewise for y
      {{2560, 1440}, {400, 225}, 0.625f, -156.25f, -87.890625f},
  };
  for (const Case& c : cases) {
    const auto [x, y] = CInnerCgViewScene::ScrollOffset(c.picture, c.cursor, c.s);
    // The float comparison treats minus zero as equal to zero, so the sign of a zero offset does
    // not matter.
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

// Fields may be split by spaces or commas. The lines with room 3, room x and position "seven" are
// dropped, while missing trailing fields are accepted.
TEST_F(MenuDataTest, ReplayListSortsLinesIntoRoomsAndSkipsBadRooms) {
  Put("cfg/play_view.ini",
      "// room thumb name position scripts\n"
      "0 th0.bmp first 10 s1.txt s2.txt s3.txt\n"
      "1,th1.bmp,second\n"
      "3 th3.bmp far 5 x.txt\n"
      "x th4.bmp bad 5 x.txt\n"
      "0 th5.bmp third 7\n"
      "2 th6.bmp fourth seven\n");
  LogCapture log;
  const PlayViewRooms rooms = ReadPlayViewList("cfg\\play_view.ini");
  // Asserted rather than expected, because the entries are indexed below and a short list would be
  // read out of bounds.
  ASSERT_EQ(rooms[0].size(), 2u);
  ASSERT_EQ(rooms[1].size(), 1u);
  EXPECT_EQ(rooms[2].size(), 0u);
  EXPECT_EQ(rooms[0][0].thumbnail, "th0.bmp");
  EXPECT_EQ(rooms[0][0].position, 10);
  EXPECT_EQ(rooms[0][0].unlockScripts[2], "s3.txt");
  EXPECT_EQ(rooms[0][1].position, 7);
  // The line for room 1 ends after the name, so the position falls back to 0 and the scripts to
  // empty strings.
  EXPECT_EQ(rooms[1][0].position, 0);
  EXPECT_EQ(rooms[1][0].unlockScripts[0], "");
  // One line for each of the three dropped entries. The count is checked before the missing file
  // is read, so whatever that logs cannot affect it.
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_TRUE(ReadPlayViewList("cfg\\missing.ini")[0].empty());
}

// Any one of the three script slots is enough, but only with the end mark: a script read part of
// the way, one with no record and an empty slot all leave the entry locked.
TEST(PlayViewUnlockTest, OneScriptReadToItsEndUnlocks) {
  VostGameSDK4th::GameLibrary::CScriptReadChecker read;
  read.SetRead("done.txt", kScriptEndReadMark);
  read.SetRead("half.txt", 12);
  struct Case {
    PLAY_VIEW_ENTRY entry;
    bool unlocked;
  };
  const Case cases[] = {
      {{"t", "n", 0, {"", "", ""}}, false},
      {{"t", "n", 0, {"half.txt", "", "other.txt"}}, false},
      {{"t", "n", 0, {"half.txt", "done.txt", "other.txt"}}, true},
      {{"t", "n", 0, {"", "", "done.txt"}}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPlayViewUnlocked(c.entry, read), c.unlocked)
        << c.entry.unlockScripts[0] << "," << c.entry.unlockScripts[1] << "," << c.entry.unlockScripts[2];
}

// Locks the tracks 1, 4, 7 and so on and unlocks the rest, so 12 tracks give 8 unlocked ones.
// Track 0 is always unlocked, which keeps the list of playable tracks from being empty.
std::vector<bool> EveryThird(int n) {
  std::vector<bool> unlocked(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) unlocked[size_t(i)] = i % 3 != 1;
  return unlocked;
}

TEST(TrackOrderTest, InOrderStepsSkipLockedTracksAndWrap) {
  CTrackOrder order;
  order.SetTracks({false, true, false, true});
  EXPECT_TRUE(order.Next());  // nothing selected: the first unlocked
  EXPECT_EQ(order.m_Current, 1);
  order.Next();
  EXPECT_EQ(order.m_Current, 3);
  // From 3 the step runs off the end and passes the locked track 0 before it reaches 1.
  order.Next();
  EXPECT_EQ(order.m_Current, 1);
  order.Prev();
  EXPECT_EQ(order.m_Current, 3);
  CTrackOrder none;
  none.SetTracks({false, false});
  // With every track locked the step reports failure and leaves the selection at -1.
  EXPECT_FALSE(none.Next());
  EXPECT_EQ(none.m_Current, -1);
}

TEST(TrackOrderTest, RandomOrderHoldsEveryListedTrackAndStepsThroughTheUnlockedOnes) {
  for (int n : {12, 13, 25}) {
    CTrackOrder order;
    order.SetTracks(EveryThird(n));
    VostGameSDK4th::Base::Math::CRandom random;
    random.Seed(1234);
    order.m_Random = true;
    order.Shuffle(random);
    std::vector<int> sorted = order.m_RandomOrder;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    // Sorting must give back 0 to n - 1, so the shuffled order holds each track once, locked ones
    // included; they are skipped when stepping, not when shuffling.
    EXPECT_EQ(sorted, all) << n;
    // Dependable only because the seed is fixed, as a shuffle may in principle return the original
    // order.
    EXPECT_NE(order.m_RandomOrder, all) << n;
    // The unlocked tracks in shuffled order, one round, then the first again.
    std::vector<int> expected;
    for (int track : order.m_RandomOrder)
      if (order.IsUnlocked(track)) expected.push_back(track);
    std::vector<int> visited;
    // Runs one step more than there are unlocked tracks, 9 steps for n = 12, so that the last one
    // shows the wrap to the start.
    for (size_t i = 0; i <= expected.size(); ++i) {
      ASSERT_TRUE(order.Next());
      visited.push_back(order.m_Current);
    }
    expected.push_back(expected.front());
    EXPECT_EQ(visited, expected) << n;
    // Backwards retraces them.
    order.Prev();
    // The list now ends with the repeated first track, so size - 2 is the last track of the round:
    // stepping back from the first has to cross the wrap again.
    EXPECT_EQ(order.m_Current, expected[expected.size() - 2]) << n;
  }
}

TEST(TrackOrderTest, TheSameSeedShufflesAlikeAndSelectionMovesThePlace) {
  CTrackOrder a, b;
  a.SetTracks(EveryThird(13));
  b.SetTracks(EveryThird(13));
  VostGameSDK4th::Base::Math::CRandom first, second;
  first.Seed(77);
  second.Seed(77);
  // The order is built here before m_Random is set, so shuffling does not depend on the mode.
  a.Shuffle(first);
  b.Shuffle(second);
  EXPECT_EQ(a.m_RandomOrder, b.m_RandomOrder);
  a.m_Random = true;
  // Select is given a track number, not a place; in random mode it has to find where that track
  // stands in the shuffled order.
  a.Select(a.m_RandomOrder[5]);
  EXPECT_EQ(a.m_RandomPosition, 5);
  // A shuffle keeps the current track's place.
  a.Shuffle(first);
  // Looked up through the position instead of compared with 5, since the new order may put the
  // current track elsewhere.
  EXPECT_EQ(a.m_RandomOrder[size_t(a.m_RandomPosition)], a.m_Current);
}

}  // namespace
