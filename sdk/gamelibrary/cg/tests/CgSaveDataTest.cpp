/*
 * Saves the manager's layers as a TalkCgImageManagerData record, rebuilds them from it and checks
 * what comes back. The tests either set layers up through manager calls and take the record from
 * the manager, or fill a record by hand to reach missing files, unknown types and extreme numbers.
 * SetSaveData then rebuilds from the record, and the result is read twice over: from the live
 * layers through getters, and from a newly saved record. Loops reuse one manager, so each load
 * also has to replace what the previous pass left.
 */
#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImageEffectParticles.h"

#include <climits>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using GraphicsData = TalkCgImageManagerData::GraphicsData;

class CgSaveDataTest : public CgManagerFixture {
 protected:
  void SetUp() override {
    CgManagerFixture::SetUp();
    m_File = Picture("chara/a.bmp", 16, 32);
  }
  // A record marked valid and shown, the flags a rebuild needs to bring back a visible layer.
  // Fields not set here keep the defaults of GraphicsData, so a test states only the values it is
  // about.
  static GraphicsData Record(int id, int type, const std::string& file = std::string()) {
    GraphicsData record;
    record.m_Valid = true;
    record.m_Shown = true;
    record.m_Id = id;
    record.m_Type = type;
    record.m_FileName = file;
    return record;
  }

  std::string m_File;
};

TEST_F(CgSaveDataTest, ARunningAnimationContinuesFromItsSavedFrame) {
  LoadShown(200, m_File);
  Manager().SetSpriteInfoAnimeText(200, "pos_x 100 0 20");
  Manager().StartSpriteInfoAnime(200, false);
  for (int i = 0; i < 5; ++i) Manager().Update();
  const TalkCgImageManagerData saved = Saved();
  ASSERT_EQ(1u, saved.m_GraphicsList.size());
  const int frame = saved.m_GraphicsList.front().m_AnimeFrame;
  EXPECT_EQ(Manager().GetSpriteInfoAnimeFrame(200), frame);
  // At frame 0 a continued animation could not be told from one that started over, so the five
  // updates must have moved it.
  ASSERT_GT(frame, 0);
  int x = 0, y = 0;
  Manager().GetPosition(200, &x, &y);

  Manager().SetSaveData(saved);
  EXPECT_TRUE(Manager().IsSpriteInfoAnime(200));
  EXPECT_EQ(frame, Manager().GetSpriteInfoAnimeFrame(200));
  // One more update places the layer from the restored frame. The x strictly between 0 and 100
  // shows the animation is still on its way.
  Manager().Update();
  Manager().GetPosition(200, &x, &y);
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 100);
  // A brightness never set keeps its default through the rebuild.
  EXPECT_EQ(256, Saved().m_GraphicsList.front().m_Bright);
}

// A layer comes back from its design position, converted at the screen size of the load: a
// save made at a smaller size is not shrunk again.
TEST_F(CgSaveDataTest, PositionsComeBackAtTheCurrentScreenSize) {
  struct Case {
    int savedWidth, savedHeight, loadedWidth, loadedHeight;
    POINT placed;
  };
  // The layer is placed at 400, 100 on a 1280 by 720 design. At 800 by 450 that gives 400 * 800 /
  // 1280 = 250 and 100 * 450 / 720 = 62.5, kept as 62; at 1024 by 576 it gives 320 and 80. The
  // expected place depends on the loaded size alone.
  for (const Case& c : {Case{1280, 720, 800, 450, {250, 62}}, Case{800, 450, 800, 450, {250, 62}},
                        Case{1024, 576, 1024, 576, {320, 80}}, Case{800, 450, 1280, 720, {400, 100}}}) {
    SCOPED_TRACE(std::to_string(c.savedWidth) + " to " + std::to_string(c.loadedWidth));
    UseScreen(c.savedWidth, c.savedHeight);
    LoadShown(300, m_File);
    Manager().SetPosition(300, 400, 100);
    const TalkCgImageManagerData saved = Saved();
    UseScreen(c.loadedWidth, c.loadedHeight);
    Manager().SetSaveData(saved);
    int x = 0, y = 0;
    Manager().GetPosition(300, &x, &y);
    EXPECT_EQ(c.placed.x, x);
    EXPECT_EQ(c.placed.y, y);
    const GraphicsData record = Saved().m_GraphicsList.front();
    EXPECT_EQ(c.placed.x, record.m_PosX);
    // The design position must stay 400 beside the converted one. Were 250 stored in its place,
    // the next load at 800 wide would shrink it again, to 156.
    EXPECT_EQ(400, record.m_DesignPosX);
  }
}

// The black base layer, never given a brightness, keeps the record's 256 however often the
// picture is saved and loaded.
TEST_F(CgSaveDataTest, AnUntouchedBrightnessSurvivesSaveAfterLoad) {
  ASSERT_TRUE(Manager().LoadImageColor(CTalkCgImageManager::kBaseLayerId, true, 0xFF000000, 1280, 720));
  Manager().EndInMotion(CTalkCgImageManager::kBaseLayerId);
  const TalkCgImageManagerData saved = Saved();
  ASSERT_EQ(256, saved.m_GraphicsList.front().m_Bright);
  for (int round = 0; round < 2; ++round) {
    // Saves afresh each round instead of reusing the first record, so a value that drifts a little
    // with each load would show against it.
    Manager().SetSaveData(Saved());
    EXPECT_EQ(saved, Saved()) << round;
  }
}

TEST_F(CgSaveDataTest, KindsThatAreNotRebuiltAndFailedLoadsLeaveNoRecord) {
  TalkCgImageManagerData data;
  // Only the first and last of these come back: the others are two kinds that are not rebuilt, a
  // picture that does not exist and a type number outside the known ones.
  data.m_GraphicsList = {Record(100, TalkCgRequestType_Image, m_File), Record(110, TalkCgRequestType_Anime2, "a.txt"),
                         Record(100001, TalkCgRequestType_Zangeki), Record(120, TalkCgRequestType_Image, "none.bmp"),
                         Record(130, 99), Record(-999999, TalkCgRequestType_Color)};
  // Must come before the next push_back, while back() is still the colour record.
  data.m_GraphicsList.back().m_Width = 1280;
  // Same type and file as record 100, which loads, so the valid flag alone keeps this one out.
  GraphicsData invalid = Record(140, TalkCgRequestType_Image, m_File);
  invalid.m_Valid = false;
  data.m_GraphicsList.push_back(invalid);
  Manager().SetSaveData(data);
  // The records keep the order of the list and are not sorted by id.
  EXPECT_EQ((std::vector<int>{100, -999999}), RecordIds());
  EXPECT_NE(nullptr, Manager().GetImage(100));
  for (int id : {110, 100001, 120, 130, 140}) EXPECT_EQ(nullptr, Manager().GetImage(id)) << id;
}

TEST_F(CgSaveDataTest, SettingsAndVisibilityAreReplayed) {
  LoadShown(200, m_File);
  Manager().SetInMotion(200, 1, 10);
  Manager().SetRotate(200, 32, 1, 2);
  Manager().SetScale(200, 2.0f, 1.5f, 3, 4);
  Manager().SetBright(200, 100);
  Manager().SetBlur(200, 20);
  Manager().SetDrawMode(200, 1);
  Manager().SetWave(200, true);
  Manager().SetWaveSpeed(200, 5);
  Manager().SetWavePitch(200, 6);
  Manager().SetWaveAmplitude(200, 7);
  ASSERT_TRUE(Manager().LoadImage(300, true, m_File));  // never shown
  TalkCgImageManagerData saved = Saved();
  Manager().SetSaveData(saved);
  TalkCgImageManagerData rebuilt = Saved();
  EXPECT_EQ(saved, rebuilt);
  EXPECT_EQ(100, Manager().GetBright(200));
  EXPECT_EQ(20, Manager().GetBlur(200));
  EXPECT_EQ(1, Manager().GetDrawMode(200));
  EXPECT_TRUE(Manager().IsWave(200));
  EXPECT_EQ(7, Manager().GetWaveAmplitude(200));
  int angle = 0, center[2] = {};
  Manager().GetRotate(200, &angle, center);
  EXPECT_EQ(32, angle);
  EXPECT_EQ(2, center[1]);
  // Hidden layers stay hidden: only the shown one draws (a wave draws in strips).
  Manager().SetWave(200, false);
  const auto sizes = DrawnSizes();
  EXPECT_FALSE(sizes.empty());
  // Layer 300 is still loaded after this, so an empty drawing proves that it came back hidden.
  Manager().DeleteImage(200, true);
  EXPECT_TRUE(DrawnSizes().empty());
}

TEST_F(CgSaveDataTest, SavedShakesRestartExceptTheOnesThatEndThemselves) {
  // Kinds 4 and 8 follow kinds that restart, 2 and 6, so those passes also show that a load ends a
  // shake already running.
  for (int kind : {0, 2, 4, 5, 6, 8}) {
    SCOPED_TRACE(kind);
    TalkCgImageManagerData data;
    data.m_ShakeOn = true;
    data.m_ShakeKind = kind;
    data.m_MotionBlurOn = true;
    data.m_MotionBlurLevel = 100;
    Manager().SetSaveData(data);
    const bool restarts = kind != 4 && kind != 5 && kind != 8;
    EXPECT_EQ(restarts, Manager().IsShake());
    EXPECT_EQ(restarts, Saved().m_ShakeOn);
    EXPECT_TRUE(Manager().IsMotionBlur());
    EXPECT_EQ(100, Saved().m_MotionBlurLevel);
  }
  // With effects off the blur is only recorded.
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  TalkCgImageManagerData data;
  data.m_MotionBlurOn = true;
  data.m_MotionBlurLevel = 50;
  Manager().SetSaveData(data);
  EXPECT_FALSE(Manager().IsMotionBlur());
  EXPECT_TRUE(Saved().m_MotionBlurOn);
}

// Records are read from files: values far out of their use must still rebuild and run.
TEST_F(CgSaveDataTest, ExtremeRecordedValuesRebuildAndRun) {
  TalkCgImageManagerData data;
  GraphicsData record = Record(INT_MAX, TalkCgRequestType_Image, m_File);
  record.m_WaveOn = true;
  record.m_WaveSpeed = INT_MAX;
  record.m_Rotate = INT_MIN;
  record.m_DesignPosX = INT_MIN;
  record.m_InMotionFrames = INT_MAX;
  data.m_GraphicsList.push_back(record);
  // The list holds a copy of the first record, so changing this one for the second entry leaves
  // the first alone.
  record.m_Id = INT_MIN;
  record.m_Type = TalkCgRequestType_Anime;
  record.m_AnimeParam1 = INT_MAX;
  data.m_GraphicsList.push_back(record);
  data.m_ShakeOn = true;
  data.m_ShakeKind = 2;
  Manager().SetSaveData(data);
  // The second record has the same picture but is of the anime type with a huge parameter; it is
  // expected to leave no record, without stopping the first.
  EXPECT_EQ((std::vector<int>{INT_MAX}), RecordIds());
  // Runs a few frames because a value at INT_MAX has no headroom: the trouble would come when a
  // frame adds to it, not at the load.
  for (int i = 0; i < 4; ++i) {
    Manager().Update();
    Manager().Draw();
  }
  EXPECT_TRUE(Manager().IsWave(INT_MAX));
}

// A sand or bursting-rain record with a huge maximum count whose particles never die (a negative
// speed) rebuilds with the bounded count; the record keeps the count it carried.
TEST_F(CgSaveDataTest, HugeParticleCountsAreBoundedAndKeptInTheRecord) {
  constexpr int kBound = CTalkCgImageEffectParticles::kMaxCountBound;
  TalkCgImageManagerData data;
  GraphicsData sand = Record(9998, TalkCgRequestType_Sand);
  sand.m_SandSpeed = -160;
  sand.m_SandMaxCount = INT_MAX;
  data.m_GraphicsList.push_back(sand);
  GraphicsData burst = Record(9996, TalkCgRequestType_RainEx);
  burst.m_RainExSpeed = -300;
  // One less than the sand's count, so that the two kept counts cannot be mistaken for each other
  // below.
  burst.m_RainExMaxCount = INT_MAX - 1;
  burst.m_RainExCenterX = 640;
  burst.m_RainExCenterY = 360;
  data.m_GraphicsList.push_back(burst);
  Manager().SetSaveData(data);
  for (int id : {9998, 9996}) {
    auto* layer = dynamic_cast<CTalkCgImageEffectParticles*>(Manager().GetImage(id));
    ASSERT_NE(nullptr, layer) << id;
    EXPECT_EQ(kBound, layer->GetMaxCount()) << id;
    // The list may run past the bound by a twenty-fourth of it, in whole numbers: a bound of 240
    // would allow 250 particles.
    EXPECT_LE(layer->GetParticles().size(), size_t(kBound + kBound / 24)) << id;
  }
  TalkCgImageManagerData again;
  Manager().GetSaveData(again);
  ASSERT_EQ(2u, again.m_GraphicsList.size());
  for (const GraphicsData& record : again.m_GraphicsList)
    EXPECT_EQ(record.m_Id == 9998 ? INT_MAX : INT_MAX - 1,
              record.m_Id == 9998 ? record.m_SandMaxCount : record.m_RainExMaxCount);
}

TEST_F(CgSaveDataTest, TheLiveRecordItselfCanBeHandedBack) {
  LoadShown(200, m_File);
  Manager().SetPosition(200, 10, 20);
  // The manager's own record is passed with no local copy between, so a rebuild that emptied it
  // before reading the argument would lose layer 200 and its position.
  Manager().SetSaveData(Manager().GetLiveSaveData());
  EXPECT_EQ((std::vector<int>{200}), RecordIds());
  int x = 0, y = 0;
  Manager().GetPosition(200, &x, &y);
  EXPECT_EQ(10, x);
}

}  // namespace
}  // namespace GameBaseTesting
