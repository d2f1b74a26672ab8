#include "game/menu/SoundViewScene.h"
#include "game/menu/tests/SceneStackFixture.h"

#include <cstdio>
#include <sstream>

namespace MenuTesting {
namespace {

using Velmora::SCENE_SOUND_ROOM;
using Velmora::SCENE_TITLE_MENU;

constexpr int kTracks = 12, kLockedTrack = 1;

// On the 640 x 360 window (s = 0.5): the controls 30 x 20 from design (363 + 72 j, 578), the
// track buttons 100 x 20 from design (155 + 310 (i / 5), 169 + 51 (i mod 5)), the slider's area
// x 42..141, y 288..307.
POINT ControlPoint(int j) { return POINT{LONG((363 + 72 * j) / 2) + 10, 578 / 2 + 5}; }

class SoundViewSceneTest : public SceneStackTest {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    OpenWindow(640, 360);
    Write({"obj/g003_001.bmp", 60, 200, {0x303030, 0x313131, 0x323232, 0x333333, 0x343434}, true});
    Write({"obj/g003_000.bmp", 420, 40, {0x404040}});
    Write({"obj/g004_000.bmp", 200, 40, {0x505050}});
    Write({"obj/g004_001.bmp", 100, 10, {0x606060}});
    Write({"obj/g004_002.bmp", 10, 20, {0x707070}});
    std::ostringstream list;
    for (int i = 0; i < kTracks; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "obj/g001_%03d.bmp", i);
      Write({name, 200, 200, {0x800000, 0x810000, 0x820000, 0x830000, 0x840000}, true});
      // The tracks themselves are missing: a player that fails to open stops at once.
      list << "bgm\\t" << i << ".ogg obj\\g001_000.bmp obj\\g002_000.bmp 1 5 0 0 0 1 0 2 0 3 0 4\n";
    }
    list << "bgm\\M01.ogg obj\\g001_000.bmp obj\\g002_000.bmp 1 5 0 0 0 1 0 2 0 3 0 4\n";
    Text("cfg/sound_view.ini", list.str());
    StartApp();
    for (int i = 0; i < kTracks; ++i) m_App->m_ConfigData.SoundViewFlag[i] = i == kLockedTrack ? 0 : 1;
    Jump(SCENE_TITLE_MENU);
  }
  // The room pushed over the title, as the title's menu opens it.
  CSoundViewScene* OpenRoom() {
    m_Control->PushScene(SCENE_SOUND_ROOM);
    m_Control->SetTrans(VostGameSDK4th::Base::Graphics::Graphics3D::Trans_None, 0);
    Settle();
    return m_Factory.Find<CSoundViewScene>(SCENE_SOUND_ROOM);
  }
  void ClickControl(int j) {
    const POINT at = ControlPoint(j);
    Click(at.x, at.y);
  }
  // The current track over the next frames.
  std::vector<int> CurrentOverFrames(CSoundViewScene* room, int frames) {
    std::vector<int> tracks;
    for (int i = 0; i < frames; ++i) {
      Frame();
      tracks.push_back(room->m_Order.m_Current);
    }
    return tracks;
  }
  bool IsTalkMuted() { return m_App->m_pTalkManager->GetSoundManager().IsMute(); }
};

// The headless machine has no sound device: whether the menu music played at the start is set
// by hand, and its restart shows in the music volume factor the restart sets.
TEST_F(SoundViewSceneTest, EnteringSilencesTheTalkAndLeavingBringsItAndTheMenuMusicBack) {
  CSoundViewScene* room = OpenRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_TRUE(IsTalkMuted());
  EXPECT_TRUE(room->m_RestorePending);
  room->m_MenuMusic = true;
  Cancel();
  EXPECT_FALSE(room->m_RestorePending);
  EXPECT_FALSE(IsTalkMuted());
  EXPECT_EQ(m_App->m_BgmVolumeScale, 500);
  Settle();
  EXPECT_EQ(m_Factory.Find<CSoundViewScene>(SCENE_SOUND_ROOM), nullptr);
}

TEST_F(SoundViewSceneTest, WithoutMenuMusicLeavingStartsNone) {
  CSoundViewScene* room = OpenRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_FALSE(room->m_MenuMusic);
  Cancel();
  EXPECT_EQ(m_App->m_BgmVolumeScale, 0);
  EXPECT_FALSE(IsTalkMuted());
}

TEST_F(SoundViewSceneTest, TwelveTracksStandInColumnsOfFive) {
  CSoundViewScene* room = OpenRoom();
  ASSERT_NE(room, nullptr);
  ASSERT_EQ(room->m_TrackButtons.size(), size_t(kTracks + 1));
  struct Case {
    int track, x, y;
  };
  const Case cases[] = {{0, 77, 84}, {4, 77, 186}, {5, 232, 84}, {10, 387, 84}, {11, 387, 110}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    room->m_TrackButtons[size_t(c.track)]->GetPosition(&x, &y);
    EXPECT_EQ(x, c.x) << c.track;
    EXPECT_EQ(y, c.y) << c.track;
  }
  EXPECT_TRUE(IsParked(*room->m_TrackButtons[kLockedTrack]));
  EXPECT_TRUE(room->m_TrackButtons[kLockedTrack]->IsDisable());
  // A click on a track selects it, checked.
  Click(232 + 10, 84 + 5);
  EXPECT_EQ(room->m_Order.m_Current, 5);
  EXPECT_TRUE(room->m_TrackButtons[5]->IsCheck());
  EXPECT_FALSE(room->m_Playing);
}

TEST_F(SoundViewSceneTest, PlayModesPickTheNextTrackWhenOneEnds) {
  CSoundViewScene* room = OpenRoom();
  ASSERT_NE(room, nullptr);
  ClickControl(CSoundViewScene::kNext);  // nothing selected: selects the first unlocked only
  EXPECT_EQ(room->m_Order.m_Current, 0);
  EXPECT_FALSE(room->m_Playing);
  ClickControl(CSoundViewScene::kPlay);
  EXPECT_TRUE(room->m_Playing);
  // Repeat one: the ended track starts again.
  EXPECT_EQ(CurrentOverFrames(room, 3), (std::vector<int>{0, 0, 0}));
  // All: the next unlocked track in list order each time one ends (track 1 is locked).
  ClickControl(CSoundViewScene::kAll);
  room->m_Order.Select(11);  // track 12 is locked too
  EXPECT_EQ(CurrentOverFrames(room, 4), (std::vector<int>{0, 2, 3, 4}));
  // Random with a fixed seed: the shuffled order, locked tracks skipped.
  CSoundViewScene::SharedRandom().Seed(4242);
  ClickControl(CSoundViewScene::kRandom);
  EXPECT_FALSE(room->m_Control[CSoundViewScene::kAll].IsCheck());
  ASSERT_TRUE(room->m_Order.m_Random);
  std::vector<int> expected;
  int place = room->m_Order.m_RandomPosition;
  for (int i = 0; i < 5; ++i) {
    do place = (place + 1) % (kTracks + 1);
    while (!room->m_Order.IsUnlocked(room->m_Order.m_RandomOrder[size_t(place)]));
    expected.push_back(room->m_Order.m_RandomOrder[size_t(place)]);
  }
  EXPECT_EQ(CurrentOverFrames(room, 5), expected);
}

TEST_F(SoundViewSceneTest, CancelWhilePausedResumesAndStays) {
  CSoundViewScene* room = OpenRoom();
  ASSERT_NE(room, nullptr);
  ClickControl(CSoundViewScene::kPlay);
  ClickControl(CSoundViewScene::kPause);
  EXPECT_TRUE(room->m_Paused);
  EXPECT_TRUE(room->m_Control[CSoundViewScene::kPause].IsCheck());
  Cancel();
  EXPECT_FALSE(room->m_Paused);
  EXPECT_TRUE(room->m_Playing);
  EXPECT_TRUE(room->m_RestorePending);
  EXPECT_FALSE(m_App->IsSceneBusy());
  Cancel();
  EXPECT_TRUE(m_App->IsSceneBusy());
  EXPECT_FALSE(room->m_RestorePending);
}

TEST_F(SoundViewSceneTest, TheKnobClampsAndAReleaseOutsideEndsTheDrag) {
  CSoundViewScene* room = OpenRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->m_Volume, 100);
  VostInjectMouseMove(Window(), 100, 295);
  Frame();
  VostInjectMouseButton(Window(), VostButtonLeft, true, 100, 295);
  Frame();
  EXPECT_TRUE(room->m_Dragging);
  EXPECT_EQ(room->m_Volume, (100 - 72) * 100 / 50);
  VostInjectMouseMove(Window(), 20, 295);
  Frame();
  EXPECT_EQ(room->m_Volume, 0);
  VostInjectMouseMove(Window(), 400, 200);
  Frame();
  EXPECT_EQ(room->m_Volume, 100);
  VostInjectMouseButton(Window(), VostButtonLeft, false, 400, 200);
  Frame();
  EXPECT_FALSE(room->m_Dragging);
  VostInjectMouseMove(Window(), 100, 295);
  Frame();
  EXPECT_EQ(room->m_Volume, 100);
}

}  // namespace
}  // namespace MenuTesting
