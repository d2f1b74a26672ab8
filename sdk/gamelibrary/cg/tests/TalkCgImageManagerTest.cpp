/*
 * Drives the layer manager through loads, deletions, transitions, setters and queries, and checks
 * the outcome from three sides: the layers' task ids and pointers, the record to be saved, and
 * what is drawn. The flag passed to a load or deletion decides its timing: true changes the shown
 * picture at once, false leaves the change to the next transition, which Transit or EndTrans
 * completes. In between, ids and records already describe the new picture while the old one is
 * still drawn, and several tests look at just that gap. Settings are switched through the shared
 * m_Config, and prebuilt layers enter through the manager's preloader.
 */
#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"

#include <algorithm>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using GraphicsData = TalkCgImageManagerData::GraphicsData;

class TalkCgImageManagerTest : public CgManagerFixture {
 protected:
  void SetUp() override {
    CgManagerFixture::SetUp();
    // The two pictures differ in shape, 32 x 16 against 16 x 32, so the sizes returned by
    // DrawnSizes are enough to tell which of them is on screen.
    m_Bg = Picture("bg/a.bmp", 32, 16);
    m_Chara = Picture("chara/b.bmp", 16, 32);
  }
  // A colour layer built ahead and waiting in the queue as a request of the type and file.
  void QueueBuilt(int type, const std::string& file) {
    // The request owns the layer from object.reset on, and Add receives the request by move, so
    // nothing is deleted here. The request's type is the caller's choice and need not match the
    // layer: a 4 x 4 colour layer can wait in the queue as a movie.
    auto* built = new CTalkCgImageColor();
    built->Create(4, 4, 0);
    CgLoadRequest request;
    request.object.reset(built);
    request.type = type;
    request.params.m_FileName = file;
    Manager().GetPreloader().Add(std::move(request));
  }
  // Runs a transition of `frames` updates to its end.
  void Transit(int frames = 2) {
    ASSERT_TRUE(Manager().StartTrans(1, frames));
    // At most two updates beyond the transition's length are run, so one that never finishes fails
    // the assertion below instead of hanging the test. A failed assertion leaves this helper but
    // not the test that called it.
    for (int i = 0; i < frames + 2 && Manager().IsTrans(); ++i) Manager().Update();
    ASSERT_FALSE(Manager().IsTrans());
  }

  std::string m_Bg, m_Chara;
};

// A deleted layer leaves the visible task ids; not immediate, it is drawn in the old picture
// until the next transition ends.
TEST_F(TalkCgImageManagerTest, LayerIdsMapToEvenTaskIdsAndDeletedLayersLeaveWithTheTransition) {
  const std::pair<int, int> bg{32, 16};
  // The ids cover an ordinary, a large negative, a large positive and the zero layer. A shown
  // layer's task id is twice its id, so 100 gives 200 and -999999 gives -1999998; the odd numbers
  // stay free for layers of the old picture.
  for (int id : {100, -999999, 100001, 0}) {
    SCOPED_TRACE(id);
    LoadShown(id, m_Bg);
    EXPECT_EQ((std::vector<int>{2 * id}), TaskIds());
    EXPECT_EQ(1u, RecordIds().size());
    ASSERT_NE(nullptr, Manager().GetImage(id));
    EXPECT_EQ(0, Manager().GetImage(id)->GetType());
    Manager().DeleteImage(id, false);
    EXPECT_EQ(nullptr, Manager().GetImage(id));
    EXPECT_TRUE(TaskIds().empty());
    EXPECT_TRUE(RecordIds().empty());
    // Although the layer has no id and no record any more, its 32 x 16 picture must still be
    // drawn, because a deletion that is not immediate takes effect on screen with the transition.
    EXPECT_EQ((std::vector{bg}), DrawnSizes());
    Transit();
    EXPECT_TRUE(DrawnSizes().empty());
    LoadShown(id, m_Bg);
    Manager().DeleteImage(id, true);
    EXPECT_TRUE(DrawnSizes().empty());
  }
}

TEST_F(TalkCgImageManagerTest, ALoadForTheNextPictureKeepsTheOldLayerUntilTheTransitionAndOneRecord) {
  LoadShown(100, m_Bg);
  // Loaded with false, the second picture waits for the transition. The screen still has the 32 x
  // 16 one, but the single record for layer 100 already names the new file, so a save made now
  // would restore the coming picture.
  LoadShown(100, m_Chara, false);
  EXPECT_EQ((std::vector{std::pair{32, 16}}), DrawnSizes());
  EXPECT_EQ((std::vector<int>{100}), RecordIds());
  EXPECT_EQ(m_Chara, Saved().m_GraphicsList.front().m_FileName);
  Transit();
  EXPECT_EQ((std::vector<int>{200}), TaskIds());
  EXPECT_EQ((std::vector{std::pair{16, 32}}), DrawnSizes());
  // Twice into the next picture: only the second arrives.
  LoadShown(100, m_Bg, false);
  ITalkCgImageTaskBase* first = Manager().GetImage(100);
  LoadShown(100, m_Bg, false);
  EXPECT_NE(first, Manager().GetImage(100));
  EXPECT_EQ((std::vector<int>{100}), RecordIds());
  Transit();
  EXPECT_EQ((std::vector<int>{200}), TaskIds());
  EXPECT_EQ((std::vector{std::pair{32, 16}}), DrawnSizes());
}

TEST_F(TalkCgImageManagerTest, AMissingFileFailsAndTheOldLayerIsGone) {
  // The layer is loaded successfully first, so the null result further down shows that the failed
  // load removed it. A caller can't count on the old picture surviving a load that returns false.
  ASSERT_TRUE(Manager().LoadImage(200, true, m_Chara));
  // Emptying the log leaves only lines written by the failing load for the search below.
  m_Log.lines.clear();
  EXPECT_FALSE(Manager().LoadImage(200, true, "chara\\none.bmp"));
  EXPECT_EQ(nullptr, Manager().GetImage(200));
  EXPECT_TRUE(RecordIds().empty());
  EXPECT_NE(m_Log.lines.end(), std::find(m_Log.lines.begin(), m_Log.lines.end(),
                                         std::string("CTalkCgImage::画像ロード失敗:chara\\none.bmp")));
}

// Rule A ends a transition only for a load into the next picture and deletes the old layer
// with the load's own immediacy; B (frame-animation texts, cut-ins) always ends it and always
// deletes at the transition; C (movie) does neither; D (eye blinks) deletes at once and leaves
// the transition running.
TEST_F(TalkCgImageManagerTest, LoadsEndTransitionsAndReplaceOldLayersByTheirRule) {
  struct Case {
    const char* name;
    std::function<void(CTalkCgImageManager&)> load;
    int id;
    bool endsTrans;
    // For a replaced layer, these two flags tell a picture that merely lingers on screen from a
    // layer that is still reachable by its id. In both cases it is drawn after EndTrans; in
    // neither case if both are false.
    bool oldLeavesLater;  // the old layer is drawn until the next transition
    bool oldKept;         // the old layer keeps its id
  };
  const std::string bg = m_Bg;
  // The lambdas drop the load's return value: what counts is the effect on the transition and on
  // the old layer, whether or not the named file could be loaded.
  const std::vector<Case> cases = {
      {"A now", [&](CTalkCgImageManager& m) { m.LoadImage(100, true, bg); }, 100, false, false, false},
      {"A next", [&](CTalkCgImageManager& m) { m.LoadImage(100, false, bg); }, 100, true, true, false},
      {"A colour now", [](CTalkCgImageManager& m) { m.LoadImageColor(100, true, 0xFF000000, 4, 4); }, 100, false,
       false, false},
      {"B anime text", [](CTalkCgImageManager& m) { m.LoadImageAnime2(100, "x.txt", 1000, true); }, 100, true, true,
       false},
      {"B cut-in", [](CTalkCgImageManager& m) { m.LoadImageZangeki(0, 1, 2); }, 100001, true, true, false},
      {"C movie", [](CTalkCgImageManager& m) { m.LoadImageMovie(100, true, "m.wmv", 0); }, 100, false, false, true},
      {"D eye", [](CTalkCgImageManager& m) { m.LoadImageEye(100, "e.txt"); }, 100, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Manager().Reset();
    LoadShown(c.id, m_Chara);
    ITalkCgImageTaskBase* old = Manager().GetImage(c.id);
    // Layer 7 uses the 32 x 16 picture and the old layer the 16 x 32 one, so counting 16 x 32
    // draws at the end sees the old layer alone.
    LoadShown(7, m_Bg, false);  // something for the transition to bring in
    ASSERT_TRUE(Manager().StartTrans(1, 30));
    // One update out of 30 leaves the transition in the middle of its run, so if it has stopped
    // after the load, the load stopped it.
    Manager().Update();
    ASSERT_TRUE(Manager().IsTrans());
    c.load(Manager());
    EXPECT_EQ(!c.endsTrans, Manager().IsTrans());
    EXPECT_EQ(c.oldKept, old == Manager().GetImage(c.id));
    // Ends the transitions that the load left running, so each case is measured in the same state.
    // With "A next" the load itself ended the transition and then put the old layer off to the
    // following one, so one 16 x 32 draw remains; with "A now" the layer went at once and there is
    // none.
    Manager().EndTrans();
    const auto sizes = DrawnSizes();
    EXPECT_EQ(c.oldKept || c.oldLeavesLater, std::count(sizes.begin(), sizes.end(), std::pair{16, 32}) == 1);
  }
}

TEST_F(TalkCgImageManagerTest, PositionsAreConvertedFromTheDesignSpaceAndRecordedUnconverted) {
  struct Case {
    int width, height, index;
    int x, y;
  };
  // The design space is 1280 wide and results are cut toward zero: at 1024 the factor is 0.8, so
  // -272 becomes -217.6 and then -217, and at 800 it is 0.625, giving -170 and, for 5, 3.125 and
  // then 3.
  for (const Case& c : {Case{1280, 720, 0, -272, 5}, Case{1024, 576, 1, -217, 4}, Case{800, 450, 2, -170, 3}}) {
    SCOPED_TRACE(c.width);
    UseScreen(c.width, c.height);
    ASSERT_TRUE(Manager().LoadImage(300, true, m_Chara));
    Manager().SetPosition(300, -272, 5);
    int x = 0, y = 0;
    Manager().GetPosition(300, &x, &y);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    const GraphicsData record = Saved().m_GraphicsList.front();
    EXPECT_EQ(c.x, record.m_PosX);
    EXPECT_EQ(c.y, record.m_PosY);
    // A direct position also becomes the animation's end position, so the two agree while no
    // animation text says otherwise.
    EXPECT_EQ(c.x, record.m_AnimeEndPosX);
    EXPECT_EQ(-272, record.m_DesignPosX);
    EXPECT_EQ(5, record.m_DesignPosY);
  }
  // A size class outside 0 to 2 has no factor, and the position comes out as 0, 0. Starting x and
  // y at -1 proves that GetPosition wrote the zeros.
  m_Config.ConfigData[CONFIG_SIZE_CLASS] = 7;
  Manager().SetPosition(300, 400, 100);
  int x = -1, y = -1;
  Manager().GetPosition(300, &x, &y);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
}

TEST_F(TalkCgImageManagerTest, SettersClampRecordAndIgnoreMissingLayers) {
  ASSERT_TRUE(Manager().LoadImage(400, true, m_Chara));
  // Values outside 0 to 255 are brought to the nearest limit before they are recorded: 300 is
  // stored as 255 and -5 as 0. The recorded blur switch follows the stored level, so it is off at
  // 0 and on at 40.
  Manager().SetBright(400, 300);
  Manager().SetBlur(400, -5);
  EXPECT_EQ(255, Manager().GetBright(400));
  EXPECT_EQ(0, Manager().GetBlur(400));
  GraphicsData record = Saved().m_GraphicsList.front();
  EXPECT_EQ(255, record.m_Bright);
  EXPECT_EQ(255, record.m_AnimeEndBright);
  EXPECT_EQ(0, record.m_Blur);
  EXPECT_FALSE(record.m_BlurOn);
  Manager().SetBlur(400, 40);
  record = Saved().m_GraphicsList.front();
  EXPECT_TRUE(record.m_BlurOn);
  EXPECT_EQ(40, record.m_AnimeEndBlur);

  Manager().SetScale(400, 2.0f, 0.5f, 3, 4);
  Manager().SetRotate(400, 64, 5, 6);
  Manager().SetDrawMode(400, 2);
  Manager().SetInMotion(400, 1, 10);
  Manager().SetOutMotion(400, 2, 20);
  Manager().SetWave(400, true);
  Manager().SetWaveSpeed(400, 7);
  Manager().SetWavePitch(400, 8);
  Manager().SetWaveAmplitude(400, 9);
  // The out motion has 20 frames to run, yet the record says not shown as soon as it begins, so a
  // save made during the motion keeps the layer hidden.
  Manager().BeginOutMotion(400);
  record = Saved().m_GraphicsList.front();
  EXPECT_EQ(2.0f, record.m_ScaleX);
  EXPECT_EQ(0.5f, record.m_AnimeEndScaleY);
  EXPECT_EQ(4, record.m_AnimeEndScaleCenterY);
  EXPECT_EQ(64, record.m_Rotate);
  EXPECT_EQ(6, record.m_AnimeEndRotateCenterY);
  EXPECT_EQ(2, record.m_DrawMode);
  EXPECT_EQ(10, record.m_InMotionFrames);
  EXPECT_EQ(2, record.m_OutMotionKind);
  EXPECT_TRUE(record.m_WaveOn);
  EXPECT_EQ(9, record.m_WaveAmplitude);
  EXPECT_FALSE(record.m_Shown);
  float sx = 0, sy = 0;
  int center[2] = {};
  Manager().GetScale(400, &sx, &sy, center);
  EXPECT_EQ(2.0f, sx);
  EXPECT_EQ(4, center[1]);
  EXPECT_TRUE(Manager().IsWave(400));
  EXPECT_EQ(8, Manager().GetWavePitch(400));

  // Without a layer: nothing recorded, neutral answers, outputs untouched.
  Manager().SetBright(401, 10);
  EXPECT_EQ(1u, Saved().m_GraphicsList.size());
  EXPECT_EQ(0, Manager().GetBright(401));
  EXPECT_FALSE(Manager().IsWave(401));
  sx = 7.0f;
  Manager().GetScale(401, &sx, &sy, center);
  EXPECT_EQ(7.0f, sx);
  float matrix[16] = {};
  Manager().GetMatrix(401, matrix);
  EXPECT_EQ(1.0f, matrix[0]);
  EXPECT_EQ(1.0f, matrix[15]);
  // Unlike GetScale, which leaves its outputs alone when the layer is missing, GetImageSize
  // overwrites them: both fives become 0. The matrix query likewise writes an identity.
  int w = 5, h = 5;
  Manager().GetImageSize(401, &w, &h);
  EXPECT_EQ(0, w + h);
  Manager().GetImageSize(400, &w, &h);
  EXPECT_EQ(16, w);
  EXPECT_EQ(32, h);
}

TEST_F(TalkCgImageManagerTest, SpriteInfoAnimationIsRecordedAndItsEndCopiedForOneShots) {
  ASSERT_TRUE(Manager().LoadImage(500, true, m_Chara));
  Manager().SetPosition(500, 10, 20);
  // Setting the text already works out the end values. Named attributes take their targets, 100
  // and 128, the unnamed y keeps the current 20, and the current x stays 10 until the animation
  // runs.
  Manager().SetSpriteInfoAnimeText(500, "pos_x 100 0 4\nbright 128 0 4");
  GraphicsData record = Saved().m_GraphicsList.front();
  EXPECT_EQ(100, record.m_AnimeEndPosX);
  EXPECT_EQ(20, record.m_AnimeEndPosY);
  EXPECT_EQ(128, record.m_AnimeEndBright);
  EXPECT_EQ(10, record.m_PosX);
  Manager().StartSpriteInfoAnime(500, false);
  for (int i = 0; i < 2; ++i) Manager().Update();
  EXPECT_TRUE(Manager().IsSpriteInfoAnime(500));
  record = Saved().m_GraphicsList.front();
  EXPECT_TRUE(record.m_AnimeRunning);
  EXPECT_EQ(Manager().GetSpriteInfoAnimeFrame(500), record.m_AnimeFrame);
  EXPECT_GT(record.m_AnimeFrame, 0);
  // A direct setter ends the one-shot first: the record takes the end values.
  Manager().SetDrawMode(500, 1);
  record = Saved().m_GraphicsList.front();
  EXPECT_FALSE(record.m_AnimeRunning);
  EXPECT_EQ(100, record.m_PosX);
  EXPECT_EQ(128, record.m_Bright);
  int x = 0, y = 0;
  Manager().GetPosition(500, &x, &y);
  EXPECT_EQ(100, x);
  // A looping one stops where it is and the record keeps its current values.
  Manager().SetSpriteInfoAnimeText(500, "pos_x 300 0 4");
  Manager().StartSpriteInfoAnime(500, true);
  // No update runs between start and end, so x is still 100. Had the loop been finished like a
  // one-shot, the record would hold the target 300.
  Manager().EndSpriteInfoAnime(500);
  record = Saved().m_GraphicsList.front();
  EXPECT_EQ(100, record.m_PosX);
  EXPECT_FALSE(record.m_AnimeLoop);
  Manager().ClearSpriteInfoAnime(500);
  record = Saved().m_GraphicsList.front();
  EXPECT_TRUE(record.m_AnimeText.empty());
}

TEST_F(TalkCgImageManagerTest, WithEffectsOffTransitionsAreCutAndTheMotionBlurWaits) {
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  ASSERT_TRUE(Manager().LoadImage(100, false, m_Bg));
  // The start is accepted even with effects off, but the first update completes it instead of the
  // thirtieth, and the layer is in place as task 200.
  ASSERT_TRUE(Manager().StartTrans(5, 30));
  Manager().Update();
  EXPECT_FALSE(Manager().IsTrans());
  EXPECT_EQ((std::vector<int>{200}), TaskIds());

  // The request is recorded and reported as successful although no blur is active. The record
  // keeps what was asked for, and NotifyUpdateConfig starts or suspends the actual effect from it;
  // StopMotionBlur is what clears the record.
  EXPECT_TRUE(Manager().SetMotionBlur(128));
  EXPECT_FALSE(Manager().IsMotionBlur());
  EXPECT_TRUE(Saved().m_MotionBlurOn);
  EXPECT_EQ(128, Saved().m_MotionBlurLevel);
  m_Config.ConfigData[CONFIG_EFFECTS] = 1;
  m_Config.NotifyUpdateConfig();
  EXPECT_TRUE(Manager().IsMotionBlur());
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  m_Config.NotifyUpdateConfig();
  EXPECT_FALSE(Manager().IsMotionBlur());
  EXPECT_TRUE(Saved().m_MotionBlurOn);
  Manager().StopMotionBlur();
  EXPECT_FALSE(Saved().m_MotionBlurOn);

  m_Config.ConfigData[CONFIG_EFFECTS] = 1;
  ASSERT_TRUE(Manager().LoadImage(100, false, m_Chara));
  ASSERT_TRUE(Manager().StartTrans(5, 30));
  Manager().Update();
  EXPECT_TRUE(Manager().IsTrans());
}

TEST_F(TalkCgImageManagerTest, TheThumbnailDrawsEvenTaskIdsLowestFirst) {
  ASSERT_TRUE(Manager().LoadImage(200, true, m_Chara));
  // The base layer is loaded after layer 200 and must still come first in the draws, so the order
  // follows the task ids and not the order of loading. It is not brought in below, since a colour
  // layer draws without that.
  ASSERT_TRUE(Manager().LoadImageColor(CTalkCgImageManager::kBaseLayerId, true, 0xFF000000, 1280, 720));
  ASSERT_TRUE(Manager().LoadImage(300, true, m_Bg));
  Manager().DeleteImage(300, false);  // task 601 in the old picture
  for (int id : {200, 300}) {
    Manager().BeginInMotion(id);
    Manager().EndInMotion(id);
  }
  StartRecording();
  Manager().DrawCaptureSmall();
  std::vector<std::string> draws;
  for (const auto& call : Recorded())
    if (call.name == "DrawPrimitiveUP")
      draws.push_back(call.vertices.size() == 4 * sizeof(G3D::COLOR_VERTEX) ? "fill" : "picture");
  EXPECT_EQ((std::vector<std::string>{"fill", "picture"}), draws);
}

TEST_F(TalkCgImageManagerTest, DeleteAllKeepsTheRecordedShakeAndBlur) {
  ASSERT_TRUE(Manager().LoadImage(100, true, m_Bg));
  // This layer is still waiting for a transition, so the deletion has to clear the coming picture
  // as well as the shown one.
  ASSERT_TRUE(Manager().LoadImage(200, false, m_Chara));
  ASSERT_TRUE(Manager().BeginShake(2));
  ASSERT_TRUE(Manager().SetMotionBlur(64));
  Manager().DeleteImageAll(true);
  EXPECT_TRUE(TaskIds().empty());
  const TalkCgImageManagerData saved = Saved();
  EXPECT_TRUE(saved.m_GraphicsList.empty());
  EXPECT_TRUE(saved.m_ShakeOn);
  EXPECT_EQ(2, saved.m_ShakeKind);
  EXPECT_TRUE(saved.m_MotionBlurOn);
  EXPECT_EQ(64, saved.m_MotionBlurLevel);
  // Not immediate: the layers stay in the old picture.
  LoadShown(100, m_Bg);
  Manager().DeleteImageAll(false);
  EXPECT_TRUE(TaskIds().empty());
  EXPECT_EQ(1u, DrawnSizes().size());
}

TEST_F(TalkCgImageManagerTest, ARefusedMovieLayerIsDeletedAndTheShownRecordKept) {
  ASSERT_TRUE(Manager().LoadImageColor(CTalkCgImageManager::kMovieLayerId, true, 0xFF102030, 8, 8));
  ITalkCgImageTaskBase* shown = Manager().GetImage(CTalkCgImageManager::kMovieLayerId);
  // A layer built ahead for the movie's file: the load takes it, the control refuses it.
  QueueBuilt(TalkCgRequestType_Movie, "mv\\op.wmv");
  // The answer turns from false to true across the load, which shows that the request was consumed
  // even though the load failed. The colour layer loaded before keeps its pointer and its record.
  EXPECT_FALSE(Manager().HasNoMovieRequest("mv\\op.wmv"));
  EXPECT_FALSE(Manager().LoadImageMovie(CTalkCgImageManager::kMovieLayerId, true, "mv\\op.wmv", 1));
  EXPECT_TRUE(Manager().HasNoMovieRequest("mv\\op.wmv"));
  EXPECT_EQ(shown, Manager().GetImage(CTalkCgImageManager::kMovieLayerId));
  const TalkCgImageManagerData saved = Saved();
  ASSERT_EQ(1u, saved.m_GraphicsList.size());
  EXPECT_EQ(TalkCgRequestType_Color, saved.m_GraphicsList.front().m_Type);
}

TEST_F(TalkCgImageManagerTest, AMovieRecordDropsTheFirstWmvWithoutTheExtraContent) {
  for (int extra : {0, 1}) {
    m_Config.ConfigData[CONFIG_EXTRA_CONTENT] = extra;
    QueueBuilt(TalkCgRequestType_Movie, "mv\\a.wmv.wmv");
    // Here the same kind of prebuilt layer is accepted, on id 102 instead of the movie layer.
    // Without the extra content, the first ".wmv" of "a.wmv.wmv" is dropped and the record names
    // "a.wmv".
    ASSERT_TRUE(Manager().LoadImageMovie(102, true, "mv\\a.wmv.wmv", 1));
    const GraphicsData record = Saved().m_GraphicsList.back();
    EXPECT_EQ(extra ? "mv\\a.wmv.wmv" : "mv\\a.wmv", record.m_FileName);
    EXPECT_EQ(TalkCgRequestType_Movie, record.m_Type);
    EXPECT_EQ(1, record.m_MovieLoop);
    Manager().DeleteImage(102, true);
  }
}

TEST_F(TalkCgImageManagerTest, PointerAndPlayingQueriesReachTheLayers) {
  ASSERT_TRUE(Manager().LoadImage(200, true, m_Chara));
  EXPECT_FALSE(Manager().IsMoviePlaying());
  // No movie layer exists at this point, so the call must cope with having nothing to update.
  Manager().UpdateMovieLayer();
  Manager().SetPointerPos(500, 400);
  auto* layer = Manager().GetImage(200);
  EXPECT_EQ(500, layer->GetPointerPos().x);
  EXPECT_EQ(400, layer->GetPointerPos().y);
}

}  // namespace
}  // namespace GameBaseTesting
