/*
 * Tests a layer that draws one cell of an eye sheet over a base picture and changes the cell as a
 * text script tells it. The tests write a script to eye.txt, load it into a layer wired to the
 * fixture's config and manager, advance it with Update and then read the shown cell or the quads
 * that Draw issues. SetUp has to write a.bmp and b.bmp first, because the scripts refer to them by
 * name. Time is counted in Update calls.
 */
#include "sdk/gamelibrary/cg/tests/CgEffectFixture.h"

#include "sdk/gamelibrary/cg/TalkCgImageEye.h"

#include <set>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;

// Side of a square cell in pixels. The sheet b.bmp is four cells wide and one high, 64 x 16.
constexpr int kCell = 16;
// Each column has its own colour, so a pixel read back from the target tells which cell was drawn.
const D3DCOLOR kCellColors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// The #eye line gives 4 columns, 1 row and the offset (120, 80) from the base, and #blank bounds
// the pause between blinks. A line under #anime starts with the column and ends with the duration,
// so "2 0 4" holds column 2 for four updates.
const char kBlink[] =
    "#eye_anime_sc\n"
    "#base a.bmp\n"
    "#eye b.bmp 4 1 120 80\n"
    "#blank 60 180\n"
    "#anime\n"
    "0 0 2\n"
    "1 0 2\n"
    "2 0 4\n"
    "1 0 2\n"
    "0 0 1\n"
    "##\n";

class EyeTest : public CgEffectFixture {
 protected:
  void SetUp() override {
    CgEffectFixture::SetUp();
    WriteSolidBmp("a.bmp", 256, 128, 0xFF808080);
    // Integer division turns x into a column: pixels 0 to 15 take the first colour, 16 to 31 the
    // second, and so on up to 63.
    WriteBmp("b.bmp", 4 * kCell, kCell, [](int x, int) { return kCellColors[x / kCell]; });
  }
  // The layer borrows the fixture's config and manager through raw pointers, so it has to be
  // destroyed before the fixture.
  std::unique_ptr<CTalkCgImageEye> Make() {
    auto layer = std::make_unique<CTalkCgImageEye>();
    layer->m_Config = &m_Config;
    layer->m_Manager = m_Manager.get();
    return layer;
  }
  // Overwrites the same eye.txt at each call. A failed load marks the test as failed yet still
  // returns the layer, so a test that expects a failure goes through Make instead.
  std::unique_ptr<CTalkCgImageEye> Load(const std::string& text) {
    WriteText("eye.txt", text);
    auto layer = Make();
    EXPECT_TRUE(layer->Load("eye.txt"));
    return layer;
  }
  // The updates each pause lasts, over `pauses` pauses.
  static std::vector<int> PauseLengths(CTalkCgImageEye& layer, int pauses) {
    std::vector<int> lengths;
    int running = 0;
    bool counted = false;
    // The cap ends the loop if the layer stops pausing; the result then holds fewer lengths than
    // asked for.
    for (int update = 0; int(lengths.size()) < pauses && update < 1000000; ++update) {
      // Sampled before the update, so the update that ends a pause counts towards its length and
      // the one that starts it does not.
      const bool pausing = layer.IsPausing();
      layer.Update();
      if (pausing && counted) ++running;
      if (pausing && !layer.IsPausing()) {
        if (counted) lengths.push_back(running);
        counted = true;  // the first pause (of a fresh layer) is not one of the file's
        running = 0;
      }
    }
    return lengths;
  }
};

TEST_F(EyeTest, BlinkShowsItsCellsForTheirDurations) {
  auto layer = Load(kBlink);
  ASSERT_TRUE(layer->IsLoaded());
  // Starting from -1 shows that GetShownFrame really writes both values, since 0 is the expected
  // answer.
  int animation = -1, frame = -1;
  layer->GetShownFrame(&animation, &frame);
  EXPECT_EQ(0, animation);
  EXPECT_EQ(0, frame);
  std::string cells;
  for (int update = 0; update < 20; ++update) {
    layer->Update();
    // The column is read after the update, so the first character is the cell shown once Update
    // has run one time.
    cells += char('0' + layer->GetShownCell().col);
  }
  // 3, 2, 4, 2 and 1 updates, then cell 0 through the pause.
  EXPECT_EQ("00011222211000000000", cells);
  // The five frames take 3 + 2 + 4 + 2 + 1 = 12 updates, so the last 8 of the 20 fall in the
  // pause, where the last frame, 4, stays the shown one.
  EXPECT_TRUE(layer->IsPausing());
  layer->GetShownFrame(&animation, &frame);
  EXPECT_EQ(4, frame);
}

TEST_F(EyeTest, EyeCellIsDrawnOverTheBaseAtItsOffset) {
  auto layer = Load(kBlink);
  layer->SetPosition(10, 20);
  for (int update = 0; update < 6; ++update) layer->Update();  // cell 2 shown
  // The base comes first and the eye second; vertex 0 is the top left corner and vertex 3 the
  // bottom right. Edges lie half a pixel before the whole coordinate: the base spans 10 - 0.5 to
  // 10 + 256 - 0.5, and the eye starts at 10 + 120 - 0.5 = 129.5.
  auto quads = TexturedQuads(Record([&] { layer->Draw(); }));
  ASSERT_EQ(2u, quads.size());
  EXPECT_FLOAT_EQ(9.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(19.5f, quads[0][0].y);
  EXPECT_FLOAT_EQ(265.5f, quads[0][3].x);
  EXPECT_FLOAT_EQ(147.5f, quads[0][3].y);
  EXPECT_FLOAT_EQ(129.5f, quads[1][0].x);
  EXPECT_FLOAT_EQ(99.5f, quads[1][0].y);
  EXPECT_FLOAT_EQ(145.5f, quads[1][3].x);
  EXPECT_NEAR(0.5f, quads[1][0].u, 1e-3);  // cell 2 of 4 across the sheet
  EXPECT_EQ(0xFFFFFFFFu, quads[1][0].diffuse);
  // Scaled by 2 about the origin of each picture: the eye keeps its offset.
  layer->SetScale(2.0f, 2.0f, 0, 0);
  // The brightness arrives in the alpha byte of the vertex colour, 128 being 0x80, while the
  // colour bytes stay at full.
  layer->SetBright(128);
  quads = TexturedQuads(Record([&] { layer->Draw(); }));
  ASSERT_EQ(2u, quads.size());
  EXPECT_FLOAT_EQ(521.5f, quads[0][3].x);
  EXPECT_FLOAT_EQ(129.5f, quads[1][0].x);
  EXPECT_FLOAT_EQ(161.5f, quads[1][3].x);
  EXPECT_EQ(0x80FFFFFFu, quads[1][0].diffuse);
  // The shake offset counts only while the effects are on.
  layer->SetScale(1.0f, 1.0f, 0, 0);
  layer->SetOffset(5, 7);
  EXPECT_FLOAT_EQ(14.5f, TexturedQuads(Record([&] { layer->Draw(); }))[0][0].x);
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  EXPECT_FLOAT_EQ(9.5f, TexturedQuads(Record([&] { layer->Draw(); }))[0][0].x);
  // A draw mode outside 0..2 draws nothing.
  layer->SetDrawMode(3);
  EXPECT_TRUE(TexturedQuads(Record([&] { layer->Draw(); })).empty());
  int w = 0, h = 0;
  layer->GetImageSize(&w, &h);
  EXPECT_EQ(256, w);
  EXPECT_EQ(128, h);
}

// On a smaller screen the base and the eyes shrink with the screen, and so does the eyes' offset.
TEST_F(EyeTest, BaseAndEyesScaleWithTheScreen) {
  auto layer = Load(kBlink);
  layer->SetPosition(10, 20);
  for (int width : {1280, 1024, 800}) {
    SCOPED_TRACE(width);
    m_Config.m_ScreenWidth = width;
    m_Config.m_ScreenHeight = width * 9 / 16;
    // The position (10, 20) is not scaled, but sizes and the eye offset are. At 800, k is 0.625,
    // so the base ends at 10 + 160 - 0.5 = 169.5 and the eye starts at 10 + 75 - 0.5 = 84.5.
    const float k = float(width) / 1280.0f;
    const auto quads = TexturedQuads(Record([&] { layer->Draw(); }));
    ASSERT_EQ(2u, quads.size());
    EXPECT_NEAR(9.5f, quads[0][0].x, 1e-3);
    EXPECT_NEAR(10.0f + 256.0f * k - 0.5f, quads[0][3].x, 1e-3);
    EXPECT_NEAR(20.0f + 128.0f * k - 0.5f, quads[0][3].y, 1e-3);
    EXPECT_NEAR(10.0f + 120.0f * k - 0.5f, quads[1][0].x, 1e-3);
    EXPECT_NEAR(20.0f + 80.0f * k - 0.5f, quads[1][0].y, 1e-3);
    EXPECT_NEAR(10.0f + 136.0f * k - 0.5f, quads[1][3].x, 1e-3);
  }
}

TEST_F(EyeTest, EyePixelsShowAndDrawAgainAfterALostDevice) {
  auto layer = Load(
      "#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 120 10\n#blank 5 5\n#anime\n3 0 100\n##\n");
  // Moving the base left by 100 puts the eye, offset by (120, 10), at (20, 10) to (36, 26). Pixel
  // (28, 18) is then its middle, and (5, 5) shows the base alone.
  layer->SetPosition(-100, 0);
  layer->Update();
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) LoseAndRestoreDevice();
    Device()->BeginScene();
    Device()->ClearTarget(0xFF000000);
    layer->Draw();
    Device()->EndScene();
    const auto pixels = ReadTarget();
    EXPECT_EQ(0x808080u, pixels[kClientWidth * 5 + 5] & 0xFFFFFF) << pass;      // the base
    EXPECT_EQ(0xFFFF00u, pixels[kClientWidth * 18 + 28] & 0xFFFFFF) << pass;    // cell 3 at (20, 10)
    EXPECT_EQ(DWORD(D3DTEXF_POINT), MinFilter()) << "point filtering again after the draw";
  }
}

// Bounds of 60 and 180 allow lengths from 59 to 178, and equal bounds of 90 give exactly 89.
TEST_F(EyeTest, PauseLengthsFollowTheBlankRange) {
  const auto spread = PauseLengths(*Load("#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#blank 60 180\n"
                                         "#anime\n1 0 1\n##\n"),
                                   60);
  ASSERT_EQ(60u, spread.size());
  for (int length : spread) {
    EXPECT_GE(length, 59);
    EXPECT_LE(length, 178);
  }
  // Staying within the limits is not enough, as a constant length would do that too; the shortest
  // and longest of the 60 have to lie far apart.
  EXPECT_LT(*std::min_element(spread.begin(), spread.end()), 90);
  EXPECT_GT(*std::max_element(spread.begin(), spread.end()), 150);
  for (int length : PauseLengths(*Load("#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#blank 90 90\n"
                                       "#anime\n1 0 1\n##\n"),
                                 10))
    EXPECT_EQ(89, length);
  // A maximum below the minimum counts as the minimum.
  for (int length : PauseLengths(*Load("#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#blank 50 10\n"
                                       "#anime\n1 0 1\n##\n"),
                                 10))
    EXPECT_EQ(49, length);
}

TEST_F(EyeTest, EachBlinkPicksOneOfTheAnimations) {
  auto layer = Load("#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#blank 2 2\n"
                    "#anime\n1 0 1\n##\n#anime\n3 0 1\n##\n");
  ASSERT_EQ(2u, layer->GetAnimations().size());
  std::set<int> chosen;
  // The pauses and animations last a few updates at most, so 400 updates hold many blinks and both
  // indices should turn up.
  for (int update = 0; update < 400; ++update) {
    layer->Update();
    int animation = 0, frame = 0;
    layer->GetShownFrame(&animation, &frame);
    chosen.insert(animation);
  }
  EXPECT_EQ((std::set<int>{0, 1}), chosen);
}

// Separates two outcomes: Load returns false for a wrong header or a missing picture, but true for
// a script without usable frames, which leaves IsLoaded false.
TEST_F(EyeTest, BadFilesFailAndOddContentLoadsSafely) {
  struct Case {
    const char* text;
    bool loads;
    bool loaded;  // animations read
  };
  const Case cases[] = {
      {"#eye_anime\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#anime\n0 0 1\n##\n", false, false},
      {"#eye_anime_sc\n#base none.bmp\n#eye b.bmp 4 1 0 0\n#anime\n0 0 1\n##\n", false, false},
      {"#eye_anime_sc\n#base a.bmp\n#eye none.bmp 4 1 0 0\n#anime\n0 0 1\n##\n", false, false},
      {"#eye_anime_sc\n#eye b.bmp 4 1 0 0\n#anime\n0 0 1\n##\n", false, false},
      {"#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n", true, false},
      {"#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#anime\n##\n", true, false},
      {"#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#anime\n", true, false},
      {"#eye_anime_sc\n#base a.bmp\n#eye b.bmp 0 0 0 0\n#blank 3 1\n#anime\n0 0 1\n##\n", true, true},
      {"#eye_anime_sc\n#base a.bmp\n#eye b.bmp 4 1 0 0\n#anime\n1\n2 0\n##\n", true, true},
  };
  for (const Case& c : cases) {
    WriteText("eye.txt", c.text);
    auto layer = Make();
    EXPECT_EQ(c.loads, layer->Load("eye.txt")) << c.text;
    EXPECT_EQ(c.loaded, layer->IsLoaded()) << c.text;
    // Runs after failed loads as well, so Update and Draw have to cope with a layer that has no
    // pictures or animations.
    for (int update = 0; update < 30; ++update) layer->Update();
    const size_t drawn = TexturedQuads(Record([&] { layer->Draw(); })).size();
    EXPECT_EQ(c.loaded ? 2u : 0u, drawn) << c.text;
  }
  auto layer = Make();
  EXPECT_FALSE(layer->Load("no such file.txt"));
  // Zero columns and rows draw the whole sheet as one cell.
  auto whole = Load("#eye_anime_sc\n#base a.bmp\n#eye b.bmp 0 0 0 0\n#anime\n0 0 1\n##\n");
  whole->Update();
  const auto quads = TexturedQuads(Record([&] { whole->Draw(); }));
  ASSERT_EQ(2u, quads.size());
  EXPECT_FLOAT_EQ(float(4 * kCell) - 0.5f, quads[1][3].x);
}

}  // namespace
}  // namespace GameBaseTesting
