/*
 * Checks two kinds of animated picture layer: CTalkCgImageAnime, which cuts one image into equal
 * frames side by side, and CTalkCgImageAnime2, which plays cells of picture sheets in the order
 * and for the times given by a text. Make hands a layer the fixture's configuration and manager
 * before Create or Load runs. One Update is one step of the animation, so the tests count updates
 * and compare frame numbers, or record a Draw and measure its quads. Loading again into the same
 * layer starts it over at frame 0, which several tests use to try one speed after another.
 */
#include "sdk/gamelibrary/cg/tests/CgManagerFixture.h"

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime.h"
#include "sdk/gamelibrary/cg/TalkCgImageAnime2.h"

#include <algorithm>
#include <climits>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

class CgAnimeTest : public CgManagerFixture {
 protected:
  // The layer keeps plain pointers to the fixture's configuration and manager, so it must not be
  // used after the fixture is gone.
  template <class Layer>
  std::unique_ptr<Layer> Make() {
    auto layer = std::make_unique<Layer>();
    layer->m_Config = &m_Config;
    layer->m_Manager = m_Manager.get();
    return layer;
  }
  // An 8-frame strip whose frame i has the red value 10 i.
  std::string Strip(int frames, int frameWidth = 4, int height = 2) {
    // The red value is a byte, so frames stay distinct up to number 25 (250); frame 26 would wrap
    // to 4.
    return Picture("strip.bmp", frames * frameWidth, height,
                   [frameWidth](int x, int) { return bmpfixture::Pixel{0, 0, BYTE(10 * (x / frameWidth)), 0}; });
  }
  std::vector<int> Frames(CTalkCgImageAnime& layer, int updates) {
    // The list starts with the frame shown before the first update, so it has updates + 1 entries.
    std::vector<int> shown{layer.GetCurrentFrame()};
    for (int i = 0; i < updates; ++i) {
      layer.Update();
      shown.push_back(layer.GetCurrentFrame());
    }
    return shown;
  }
  // Compares whole lines; a message with other text around it does not count.
  bool Logged(const std::string& line) { return std::find(m_Log.lines.begin(), m_Log.lines.end(), line) != m_Log.lines.end(); }
};

TEST_F(CgAnimeTest, FramesAreEqualStripsOfTheImage) {
  const std::string file = Picture("wide.bmp", 1200, 2);
  struct Case {
    int frames, width;
  };
  // The width is rounded down: 1200 / 7 gives 171 and leaves 3 pixels over. A count of 0 is taken
  // as one frame, while 1201 frames would be 0 pixels wide and are refused below.
  for (const Case& c : {Case{4, 300}, Case{7, 171}, Case{0, 1200}, Case{1200, 1}}) {
    auto layer = Make<CTalkCgImageAnime>();
    ASSERT_TRUE(layer->Create(file, c.frames, false)) << c.frames;
    int w = 0, h = 0;
    layer->GetImageSize(&w, &h);
    EXPECT_EQ(c.width, w) << c.frames;
    EXPECT_EQ(2, h);
    EXPECT_EQ(std::max(c.frames, 1), layer->GetFrameCount());
  }
  // Frames less than a pixel wide, a negative count or a missing image: refused.
  for (int frames : {1201, -2}) EXPECT_FALSE(Make<CTalkCgImageAnime>()->Create(file, frames, false)) << frames;
  auto missing = Make<CTalkCgImageAnime>();
  EXPECT_FALSE(missing->Create("none.bmp", 4, false));
  EXPECT_FALSE(missing->IsCreated());
}

// A save thumbnail of a frame animation stands where the still picture's would: both follow the
// screen size.
TEST_F(CgAnimeTest, TheThumbnailFollowsTheScreenSizeAsAStillPicturesDoes) {
  const std::string strip = Picture("anim.bmp", 2 * 128, 72);
  // The small picture has the same two frames side by side at an eighth of the size, 16 x 9 each.
  Picture("obj/small/anim.bmp", 2 * 16, 9);
  const std::string still = Picture("still.bmp", 128, 72);
  Picture("obj/small/still.bmp", 16, 9);
  for (int width : {1280, 1024, 800}) {
    SCOPED_TRACE(width);
    UseScreen(width, width * 9 / 16);
    const float f = width == 1280 ? 1.0f : width == 1024 ? 0.8f : 0.625f;
    auto anime = Make<CTalkCgImageAnime>();
    ASSERT_TRUE(anime->Create(strip, 2, false));
    anime->EndInMotion();
    anime->SetPosition(0, 0);
    auto picture = Make<CTalkCgImage>();
    ASSERT_TRUE(picture->Load(still, false));
    picture->EndInMotion();
    // The casts give both pointers one type, without which the braced list would not compile.
    for (ITalkCgImageTaskBase* layer : {static_cast<ITalkCgImageTaskBase*>(anime.get()),
                                        static_cast<ITalkCgImageTaskBase*>(picture.get())}) {
      StartRecording();
      layer->DrawSmall();
      const auto quads = DrawnQuads();
      ASSERT_EQ(1u, quads.size());
      // The small picture is drawn at the size of the full frame times the screen factor: at width
      // 800 it ends at 80 x 45, less the half pixel.
      EXPECT_NEAR(128.0f * f - 0.5f, quads[0][3].x, 1e-3) << layer->GetType();
      EXPECT_NEAR(72.0f * f - 0.5f, quads[0][3].y, 1e-3) << layer->GetType();
    }
  }
}

TEST_F(CgAnimeTest, TheFrameCopiesHoldTheirStripOfTheImage) {
  auto layer = Make<CTalkCgImageAnime>();
  ASSERT_TRUE(layer->Create(Strip(8), 8, false));
  for (int i : {0, 3, 7}) {
    VostGameSDK4th::GameBase::CDivideTexture cells(layer->GetFrame(i)->GetTexture(), 1, 1);
    // Pixel (3, 1) is the last one of a 4 x 2 frame. A copy shifted one column to the right would
    // show the next frame's red, 10 more.
    EXPECT_EQ(DWORD(10 * i), (cells.GetCellPixel(0, 0, 3, 1) >> 16) & 0xFF) << i;
  }
}

TEST_F(CgAnimeTest, SpeedsAdvanceByFramesOrHoldEachFrame) {
  auto layer = Make<CTalkCgImageAnime>();
  ASSERT_TRUE(layer->Create(Strip(8), 8, false));
  layer->SetSpeed(3);
  // A positive speed is the number of frames moved per update, modulo the frame count: 6 + 3 = 9
  // gives frame 1 of 8.
  EXPECT_EQ((std::vector<int>{0, 3, 6, 1, 4, 7, 2, 5, 0}), Frames(*layer, 8));
  ASSERT_TRUE(layer->Create(Strip(8), 8, false));
  layer->SetSpeed(1);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Frames(*layer, 3));
  EXPECT_EQ(0, layer->GetFadeLevel());
  ASSERT_TRUE(layer->Create(Strip(8), 8, false));
  layer->SetSpeed(0);  // as 1
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Frames(*layer, 2));
  ASSERT_TRUE(layer->Create(Strip(8), 8, true));
  // A negative speed holds each frame for that many updates, here 4. The first update already
  // moves on to frame 1.
  layer->SetSpeed(-4);
  std::vector<int> fades;
  std::vector<int> shown;
  for (int i = 0; i < 9; ++i) {
    layer->Update();
    shown.push_back(layer->GetCurrentFrame());
    fades.push_back(layer->GetFadeLevel());
  }
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3}), shown);
  // Within a held frame the level rises as 255 * k / 4, rounded down, for k = 0 to 3, and falls
  // back to 0 when the frame changes.
  EXPECT_EQ((std::vector<int>{0, 63, 127, 191, 0, 63, 127, 191, 0}), fades);
}

TEST_F(CgAnimeTest, TheCrossFadeDrawsThePreviousFrameThenTheCurrentAtItsLevel) {
  auto layer = Make<CTalkCgImageAnime>();
  ASSERT_TRUE(layer->Create(Strip(4, 8, 8), 4, true));
  layer->SetSpeed(-4);
  layer->EndInMotion();
  layer->SetPosition(3, 2);
  layer->SetOffset(1, 1);
  for (int i = 0; i < 3; ++i) layer->Update();  // frame 1 at level 127
  StartRecording();
  layer->Draw();
  std::vector<std::vector<DRAW_VERTEX>> quads = DrawnQuads();
  ASSERT_EQ(4u, quads.size());  // each frame into its texture, then the two textures
  // The previous frame is drawn opaque and the current one over it with the level as its alpha,
  // 127 = 0x7F, so together they cover the background completely.
  EXPECT_EQ(0xFFFFFFFFu, quads[2][0].diffuse);
  EXPECT_EQ(0x7FFFFFFFu, quads[3][0].diffuse);
  for (int i : {2, 3}) {
    // Position and shake offset add up: 3 + 1 and 2 + 1, less the half pixel.
    EXPECT_FLOAT_EQ(4.0f - 0.5f, quads[size_t(i)][0].x);
    EXPECT_FLOAT_EQ(3.0f - 0.5f, quads[size_t(i)][0].y);
  }
  // Without screen effects: the first frame only, sharp.
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  StartRecording();
  layer->Draw();
  quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(0xFFFFFFFFu, quads[0][0].diffuse);
  EXPECT_FLOAT_EQ(3.0f - 0.5f, quads[0][0].x);  // no shake offset either
}

// A save record's place at the end of the int range, shaken further out: the cross fade's
// places saturate.
TEST_F(CgAnimeTest, TheCrossFadeOfAPlaceAtTheEndOfTheIntRangeSaturates) {
  auto layer = Make<CTalkCgImageAnime>();
  ASSERT_TRUE(layer->Create(Strip(4, 8, 8), 4, true));
  layer->SetSpeed(-4);
  layer->EndInMotion();
  for (int i = 0; i < 3; ++i) layer->Update();
  for (int end : {INT_MIN, INT_MAX}) {
    layer->SetPosition(end, end);
    // The offset points out of the int range; a sum that wrapped round would change its sign and
    // put the picture at the opposite end.
    layer->SetOffset(end < 0 ? -5 : 5, end < 0 ? -5 : 5);
    StartRecording();
    layer->Draw();
    const std::vector<std::vector<DRAW_VERTEX>> quads = DrawnQuads();
    ASSERT_EQ(4u, quads.size()) << end;
    // No half pixel is expected here: floats of this size are at least 128 apart, so it is lost in
    // the rounding.
    EXPECT_FLOAT_EQ(float(end), quads[3][0].x) << end;
    EXPECT_FLOAT_EQ(float(end), quads[3][0].y) << end;
  }
}

TEST_F(CgAnimeTest, AttributesReachEveryFrameAndAnswerFromTheFirst) {
  auto layer = Make<CTalkCgImageAnime>();
  int x = 7, y = 7;
  // Before Create there are no frames to ask; the layer still writes 0 into the arguments instead
  // of leaving the 7.
  layer->GetPosition(&x, &y);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, layer->GetBright());
  ASSERT_TRUE(layer->Create(Strip(3), 3, false));
  layer->SetPosition(10, 20);
  // Brightness is cut to 255, in the frames as well as in the layer's own answer.
  layer->SetBright(400);
  layer->SetDrawMode(2);
  for (int i = 0; i < 3; ++i) {
    layer->GetFrame(i)->GetPosition(&x, &y);
    EXPECT_EQ(10, x);
    EXPECT_EQ(255, layer->GetFrame(i)->GetBright());
    EXPECT_EQ(2, layer->GetFrame(i)->GetDrawMode());
  }
  EXPECT_EQ(255, layer->GetBright());
  layer->SetOffset(4, 5);
  layer->GetOffset(&x, &y);
  EXPECT_EQ(4, x);
  EXPECT_FALSE(layer->IsWave());
}

TEST_F(CgAnimeTest, TheManagerBuildsAnimationsAndTracesTheirFailures) {
  ASSERT_TRUE(Manager().LoadImageAnime(100, true, Strip(8), 8, 3, false));
  auto* layer = static_cast<CTalkCgImageAnime*>(Manager().GetImage(100));
  // The cast above checks nothing, so the type is confirmed before the layer is used as an
  // animation.
  ASSERT_EQ(1, layer->GetType());
  layer->Update();
  // One update from frame 0 lands on frame 3, which shows that the manager passed the speed on.
  EXPECT_EQ(3, layer->GetCurrentFrame());
  // Emptied so that the messages found below come from the two failing loads.
  m_Log.lines.clear();
  EXPECT_FALSE(Manager().LoadImageAnime(100, true, "gone.bmp", 8, 3, false));
  EXPECT_TRUE(Logged("CTalkCgAnime::画像ロード失敗:gone.bmp"));
  EXPECT_FALSE(Manager().LoadImageAnime2(101, "gone.txt", 1000, true));
  EXPECT_TRUE(Logged("画像ロード失敗:gone.txt"));
}

// --- animation texts ---------------------------------------------------------------------

class CgAnime2Test : public CgAnimeTest {
 protected:
  void SetUp() override {
    CgAnimeTest::SetUp();
    Picture("sheet.bmp", 16, 8);
  }
  std::string AnimeText(const std::string& frames, const std::string& header = "#anime_text") {
    // Each call writes the same a.txt, so a text must be loaded before the next one is made. The
    // 16 x 8 sheet in 4 x 2 cells gives cells of 4 x 4 pixels.
    return Text("a.txt", header + "\n#init sheet.bmp 4 2\n" + frames);
  }
  std::vector<int> Shown(CTalkCgImageAnime2& layer, int updates) {
    std::vector<int> shown{layer.GetCurrentFrame()};
    for (int i = 0; i < updates; ++i) {
      layer.Update();
      shown.push_back(layer.GetCurrentFrame());
    }
    return shown;
  }
};

TEST_F(CgAnime2Test, TheHeaderMustComeFirst) {
  auto layer = Make<CTalkCgImageAnime2>();
  EXPECT_FALSE(layer->Load(AnimeText("#frame 0 0 0 0 0 255 1\n", "#anime"), 1000, false));
  EXPECT_FALSE(layer->Load(AnimeText("#frame 0 0 0 0 0 255 1\n", "#init sheet.bmp 1 1\n#anime_text"), 1000, false));
  EXPECT_FALSE(layer->Load("none.txt", 1000, false));
  ASSERT_TRUE(layer->Load(AnimeText("// a comment\n#frame 0 0 0 0 0 255 1\n"), 1000, true));
  EXPECT_TRUE(layer->IsLoop());
  EXPECT_EQ(2, layer->GetType());
  int w = 0, h = 0;
  layer->GetImageSize(&w, &h);
  // The size reported is that of the whole sheet, not of one cell.
  EXPECT_EQ(16, w);
  EXPECT_EQ(8, h);
}

TEST_F(CgAnime2Test, FramesLastTheirDurationAtTheSpeed) {
  auto layer = Make<CTalkCgImageAnime2>();
  ASSERT_TRUE(layer->Load(AnimeText("#frame 0 0 0 0 0 255 2\n#frame 0 1 0 0 0 255 2\n"), 500, true));
  // Speed 1000 counts one unit of duration per update. At 500 a duration of 2 therefore lasts 4
  // updates, and the fourth one moves on to frame 1.
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 1}), Shown(*layer, 4));
  // A one-shot of three one-update frames: 0, 1, 2, then its pictures go.
  ASSERT_TRUE(layer->Load(AnimeText("#frame 0 0 0 0 0 255 1\n#frame 0 1 0 0 0 255 1\n#frame 0 2 0 0 0 255 1\n"), 1000,
                          false));
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Shown(*layer, 2));
  EXPECT_TRUE(layer->IsCreated());
  // The third update runs past the last frame; without the loop flag this releases the pictures
  // and the layer counts as no longer created.
  layer->Update();
  EXPECT_FALSE(layer->IsCreated());
  EXPECT_FALSE(layer->IsAnimating());
  StartRecording();
  layer->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(CgAnime2Test, ZeroDurationsAndStillSpeedsCannotHoldAnUpdate) {
  auto layer = Make<CTalkCgImageAnime2>();
  ASSERT_TRUE(layer->Load(AnimeText("#frame 0 0 0 0 0 255 0\n#frame 0 1 0 0 0 255 0\n#frame 0 2 0 0 0 255 0\n"), 1000,
                          true));
  // In a loop whose frames all last 0, moving on until some time is used up would not end; the
  // test passes by getting back from this call.
  layer->Update();
  EXPECT_TRUE(layer->IsCreated());
  for (int speed : {0, -1000}) {
    ASSERT_TRUE(layer->Load(AnimeText("#frame 0 0 0 0 0 255 0\n#frame 0 1 0 0 0 255 1\n"), speed, false));
    // With a speed of 0 or below, even a frame of duration 0 is not left.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Shown(*layer, 2)) << speed;
  }
}

TEST_F(CgAnime2Test, AFrameDrawsItsCellAtItsOffsetAndOpacity) {
  auto layer = Make<CTalkCgImageAnime2>();
  ASSERT_TRUE(layer->Load(AnimeText("#frame 0 3 1 5 6 128 1\n#frame 7 0 0 0 0 255 1\n#frame 0 1 1 0 0 300 1\n"), 1000,
                          true));
  // The first frame names sheet 0, column 3, row 1, offset (5, 6) and opacity 128, so its cell
  // belongs at (15, 26) with alpha 0x80.
  layer->SetPosition(10, 20);
  struct Case {
    int width;
    float scale;
  };
  for (const Case& c : {Case{1280, 1.0f}, Case{800, 0.625f}}) {
    UseScreen(c.width, c.width * 9 / 16);
    StartRecording();
    layer->Draw();
    const auto quads = DrawnQuads();
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(0x80FFFFFFu, quads[0][0].diffuse);
    // Positions are screen pixels already; the screen size scales the cell.
    EXPECT_NEAR(15.0f - 0.5f, quads[0][0].x, 1e-3);
    EXPECT_NEAR(26.0f - 0.5f, quads[0][0].y, 1e-3);
    EXPECT_NEAR(4.0f * c.scale, quads[0][1].x - quads[0][0].x, 1e-3);  // a 4 x 4 cell
    EXPECT_NEAR(4.0f * c.scale, quads[0][2].y - quads[0][0].y, 1e-3);
    // Column 3 of 4 starts at u = 0.75 and row 1 of 2 at v = 0.5.
    EXPECT_NEAR(0.75f, quads[0][0].u, 1e-4);
    EXPECT_NEAR(0.5f, quads[0][0].v, 1e-4);
  }
  UseScreen(1280, 720);
  layer->Update();  // a frame naming no sheet: nothing
  StartRecording();
  layer->Draw();
  EXPECT_TRUE(DrawnQuads().empty());
  layer->Update();  // an opacity above 255 draws opaque
  StartRecording();
  layer->Draw();
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(0xFFFFFFFFu, quads[0][0].diffuse);
}

TEST_F(CgAnime2Test, LargeTextsAreRefusedOnSmallCards) {
  Picture("big.bmp", 1024, 768);
  Picture("less.bmp", 1024, 767);
  const std::string big = Text("big.txt", "#anime_text\n#init big.bmp 1 1\n#frame 0 0 0 0 0 255 1\n");
  const std::string less = Text("less.txt", "#anime_text\n#init less.bmp 1 1\n#frame 0 0 0 0 0 255 1\n");
  auto layer = Make<CTalkCgImageAnime2>();
  EXPECT_TRUE(layer->Load(big, 1000, true));  // 128 MiB
  // 0x2800000 is 40 MiB. With that much memory a sheet of 1024 x 768 is refused, and one row less
  // is still accepted.
  Caps()->m_TextureVideoMemory = 0x2800000;
  EXPECT_FALSE(layer->Load(big, 1000, true));
  EXPECT_TRUE(layer->Load(less, 1000, true));
}

}  // namespace
}  // namespace GameBaseTesting
