/*
 * Checks single layers without going through the manager's loading: a layer is created or loaded,
 * given its attributes, brought in, and drawn while the device calls are recorded. The recorded
 * quads are then compared with positions worked out independently by Placement, or counted to see
 * which drawing path was taken. Screen width, size class and the effect switch live in the
 * fixture's m_Config, which the layers read through a pointer, so a change there affects the next
 * draw of a layer that already exists. A still layer draws its picture only after an in motion has
 * begun, while a colour layer needs none.
 */
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/base/math/SinTable.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameLibrary;
using VostGameSDK4th::Base::Math::CSinTable;
using VostGameSDK4th::GameBase::CTexturePool;

// The size of the pictures the layers under test show.
constexpr int kLayerWidth = 64, kLayerHeight = 32;

struct Point {
  float x, y;
};

// The placement of one still layer and where it puts the picture's corners.
struct Placement {
  int screenWidth = 1280;
  int x = 0, y = 0, z = 0;
  float sx = 1.0f, sy = 1.0f;
  int scaleX = 0, scaleY = 0;  // scale centre
  int angle = 0, rotateX = 0, rotateY = 0;
  // Stored in element 4 of the 16 floats, as Place does it.
  float shear = 0.0f;  // the free matrix: x' = x + shear * y
  int offsetX = 0, offsetY = 0;
  bool effects = true;

  // Screen factor, rotation about its centre, scaling about the screen-scaled centre, the matrix,
  // the position.
  Point Corner(float u, float v) const {
    const float k = float(screenWidth) / 1280.0f;
    float px = u * k - float(rotateX), py = v * k - float(rotateY);
    // The table holds sines times 65536 and divides the circle into 512 steps, so an angle of 128
    // is a quarter turn.
    const float c = float(CSinTable::Cos(angle)) / 65536.0f, s = float(CSinTable::Sin(angle)) / 65536.0f;
    float qx = px * c - py * s + float(rotateX), qy = px * s + py * c + float(rotateY);
    // The scaled centre is cut to a whole pixel before use: 32 at width 1024 is 25.6 and becomes
    // 25. Keeping the fraction would shift a picture scaled by 1.5 by 0.3 pixels, far beyond the
    // tolerance of ExpectQuad.
    const float cx = float(int(float(scaleX) * k)), cy = float(int(float(scaleY) * k));
    qx = cx + (qx - cx) * sx;
    qy = cy + (qy - cy) * sy;
    qx += shear * qy;
    return Point{qx + float(x + (effects ? offsetX : 0)), qy + float(y + (effects ? offsetY : 0))};
  }
};

class TalkCgImageTest : public GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    UseScreen(1280);
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
  }
  // Width and size class describe the same choice and have to change together: 1280 is class 0,
  // 1024 class 1 and 800 class 2. Any other width would fall into class 2.
  void UseScreen(int width) {
    m_Config.m_ScreenWidth = width;
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = width == 1280 ? 0 : width == 1024 ? 1 : 2;
  }
  // A created layer, shown.
  std::unique_ptr<CTalkCgImage> MakeShown(int width = kLayerWidth, int height = kLayerHeight) {
    auto layer = std::make_unique<CTalkCgImage>();
    layer->m_Config = &m_Config;
    layer->m_Manager = &m_Manager;
    // The macro must be an EXPECT, because the ASSERT forms return without a value and can't be
    // used in a function that returns a layer.
    EXPECT_TRUE(layer->Create(width, height));
    layer->SetInMotion(0, 0);
    layer->SetOutMotion(0, 0);
    // Begin and end in a row put the layer in motion state 2, fully shown, without running any
    // updates. A layer left in state 0 would draw no picture.
    layer->BeginInMotion();
    layer->EndInMotion();
    return layer;
  }
  // Writes each attribute that Placement describes, including the defaults, so one layer can be
  // reused for many cases without carrying anything over. It also changes the shared settings,
  // which stay that way for later draws.
  void Place(CTalkCgImage& layer, const Placement& p) {
    UseScreen(p.screenWidth);
    m_Config.ConfigData[CONFIG_EFFECTS] = p.effects ? 1 : 0;
    layer.SetPosition(p.x, p.y);
    layer.SetPositionZ(p.z);
    layer.SetScale(p.sx, p.sy, p.scaleX, p.scaleY);
    layer.SetRotate(p.angle, p.rotateX, p.rotateY);
    float matrix[16] = {1, 0, 0, 0, p.shear, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    layer.SetMatrix(matrix);
    layer.SetOffset(p.offsetX, p.offsetY);
  }
  std::vector<std::vector<DRAW_VERTEX>> DrawRecorded(ITalkCgImageTaskBase& layer, bool small = false) {
    StartRecording();
    if (small)
      layer.DrawSmall();
    else
      layer.Draw();
    return DrawnQuads();
  }
  static void ExpectQuad(const std::vector<DRAW_VERTEX>& quad, const Placement& p, const char* what,
                         int w = kLayerWidth, int h = kLayerHeight) {
    ASSERT_EQ(4u, quad.size()) << what;
    // Corners go left to right, then top to bottom, in the order of a triangle strip, and must
    // match the order of the recorded vertices.
    Point corners[4] = {p.Corner(0, 0), p.Corner(float(w), 0), p.Corner(0, float(h)), p.Corner(float(w), float(h))};
    // Z as the device's draw sees it: a perspective about the picture's centre.
    const Point center = p.Corner(float(w) / 2, float(h) / 2);
    // The viewing distance is 3.5 times the longer side: 224 for the 64 x 32 picture. With z at 3
    // the factor is 224 / 227, about 0.987, which pulls the corners toward the centre and is also
    // the expected rhw; z at 0 gives exactly 1.
    const float eye = 7.0f * float(std::max(w, h)) / 2.0f, s = eye / (eye + float(p.z));
    for (Point& corner : corners) corner = Point{center.x + (corner.x - center.x) * s, center.y + (corner.y - center.y) * s};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(s, quad[i].rhw, 1e-5) << what << " corner " << i;
      // Direct3D 8 puts pixel centres on whole coordinates, so a quad is moved by half a pixel to
      // line texels up with pixels.
      EXPECT_NEAR(corners[i].x - 0.5f, quad[i].x, 2e-3) << what << " corner " << i;
      EXPECT_NEAR(corners[i].y - 0.5f, quad[i].y, 2e-3) << what << " corner " << i;
    }
  }

  // The declaration order counts: m_Manager is built from the addresses of the two members above
  // it and is destroyed before them.
  CConfigData m_Config;
  CTexturePool m_Pool;
  CTalkCgImageManager m_Manager{&m_Config, &m_Pool};
};

TEST_F(TalkCgImageTest, LayerTransformPlacesThePictureAtEveryScreenSize) {
  struct Case {
    const char* name;
    Placement p;
  };
  std::vector<Case> cases;
  // The cases grow out of each other by copying: scaling and rotation start from the moved
  // placement, the full case from the rotated one, and the calm case differs from the full one in
  // the effect switch alone.
  for (int width : {1280, 1024, 800}) {
    Placement moved;
    moved.screenWidth = width;
    moved.x = 100;
    moved.y = 50;
    moved.z = 3;
    cases.push_back({"position and Z", moved});
    Placement scaled = moved;
    scaled.sx = 1.5f;
    scaled.sy = 0.5f;
    scaled.scaleX = 32;
    scaled.scaleY = 16;
    cases.push_back({"scale about a centre", scaled});
    Placement turned = moved;
    turned.angle = 100;
    turned.rotateX = 20;
    turned.rotateY = 10;
    cases.push_back({"rotation about a centre", turned});
    Placement all = turned;
    all.sx = 2.0f;
    all.sy = 1.25f;
    all.scaleX = 10;
    all.scaleY = 30;
    all.shear = 0.5f;
    all.offsetX = 7;
    all.offsetY = -3;
    cases.push_back({"all with a free matrix and shake", all});
    Placement calm = all;
    calm.effects = false;
    cases.push_back({"effects off ignore the shake", calm});
  }
  auto layer = MakeShown();
  for (const Case& c : cases) {
    Place(*layer, c.p);
    const auto quads = DrawRecorded(*layer);
    ASSERT_EQ(1u, quads.size()) << c.name;
    ExpectQuad(quads[0], c.p, (std::string(c.name) + " at width " + std::to_string(c.p.screenWidth)).c_str());
  }
  // Effects off: the offset is still reported.
  int ox = 0, oy = 0;
  // The last case placed was the calm one, so the offset 7, -3 had no influence on its draw and
  // still has to be returned.
  layer->GetOffset(&ox, &oy);
  EXPECT_EQ(7, ox);
  EXPECT_EQ(-3, oy);
}

TEST_F(TalkCgImageTest, ScaleCentreFollowsTheScreenFactor) {
  auto layer = MakeShown();
  Placement p;
  p.screenWidth = 1024;
  p.sx = p.sy = 2.0f;
  p.scaleX = 640;
  p.scaleY = 360;
  Place(*layer, p);
  const auto quads = DrawRecorded(*layer);
  ASSERT_EQ(1u, quads.size());
  EXPECT_NEAR(-512.0f - 0.5f, quads[0][0].x, 1e-3);  // 512 + (0 - 512) x 2
  // The centre's y is 360 x 0.8 = 288, so the top edge lands at 288 + (0 - 288) x 2 = -288.
  EXPECT_NEAR(-288.0f - 0.5f, quads[0][0].y, 1e-3);
}

TEST_F(TalkCgImageTest, ZeroMatrixDrawsAsTheIdentityAndIsStoredBack) {
  auto layer = MakeShown();
  Placement p;
  p.x = 5;
  Place(*layer, p);
  const float zeros[16] = {};
  // An all-zero matrix would collapse the picture into a point. The draw has to come out as if no
  // matrix were set, and reading it back afterwards yields ones on the diagonal, which are the
  // elements divisible by 5.
  layer->SetMatrix(zeros);
  const auto quads = DrawRecorded(*layer);
  ASSERT_EQ(1u, quads.size());
  ExpectQuad(quads[0], p, "zero matrix");
  float matrix[16];
  layer->GetMatrix(matrix);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, matrix[i]) << i;
}

TEST_F(TalkCgImageTest, AnglesCountOnlyTheirLowNineBits) {
  auto layer = MakeShown();
  // Masking with 511 maps 512 to 0 and -128 to 384, so each pair must put the corners in the same
  // place.
  const std::pair<int, int> pairs[] = {{512, 0}, {-128, 384}};
  for (const auto& [a, b] : pairs) {
    layer->SetRotate(a, 10, 10);
    const auto first = DrawRecorded(*layer);
    layer->SetRotate(b, 10, 10);
    const auto second = DrawRecorded(*layer);
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(second[0][i].x, first[0][i].x) << a;
      EXPECT_FLOAT_EQ(second[0][i].y, first[0][i].y) << a;
    }
  }
}

TEST_F(TalkCgImageTest, BrightIsClampedAndMakesTheDrawAlpha) {
  auto layer = MakeShown();
  // The pair that needs no clamping stands last, so the layer is left at 128 for the draw below.
  const std::pair<int, int> clamps[] = {{256, 255}, {-5, 0}, {128, 128}};
  for (const auto& [set, stored] : clamps) {
    layer->SetBright(set);
    EXPECT_EQ(stored, layer->GetBright());
  }
  const auto quads = DrawRecorded(*layer);
  ASSERT_EQ(1u, quads.size());
  // Brightness goes into the alpha byte and the colour stays white, so the picture fades without
  // being tinted. Two levels multiply: 128 combined with 128 leaves 64.
  EXPECT_EQ(D3DCOLOR(128) << 24 | 0xFFFFFF, quads[0][0].diffuse);
  EXPECT_EQ(D3DCOLOR(64) << 24 | 0xFFFFFF, LayerColor(128, 128));
  layer->SetBlur(300);
  EXPECT_EQ(255, layer->GetBlur());
}

TEST_F(TalkCgImageTest, DrawModesTakeTheirStems) {
  auto layer = MakeShown();
  struct Mode {
    int mode;
    size_t quads;
    bool additive;   // destination blend ONE
    bool inverted;   // untextured inversion rectangles around the draw
  };
  // Modes 1 and 2 both add the picture to the background, with mode 2 also drawing inversion
  // rectangles around it. Mode 3 draws nothing but is still stored and reported.
  const Mode modes[] = {{0, 1, false, false}, {1, 1, true, false}, {2, 1, true, true}, {3, 0, false, false}};
  for (const Mode& m : modes) {
    layer->SetDrawMode(0);
    // Drawing in mode 0 outside the recording moves the destination blend away from ONE. Otherwise
    // the state left by the previous mode could already be ONE, and the change looked for below
    // might not show up.
    layer->Draw();  // the alpha stem's states first
    layer->SetDrawMode(m.mode);
    EXPECT_EQ(m.mode, layer->GetDrawMode());
    StartRecording();
    layer->Draw();
    const auto calls = Recorded();
    size_t textured = 0, untextured = 0;
    bool destOne = false;
    for (const auto& call : calls) {
      if (call.name == "DrawPrimitiveUP" && call.vertices.size() == 4 * sizeof(DRAW_VERTEX)) ++textured;
      if (call.name == "DrawPrimitiveUP" && call.vertices.size() == 4 * sizeof(G3D::COLOR_VERTEX)) ++untextured;
      if (call.name == "SetRenderState" && call.args.size() == 2 && call.args[0] == D3DRS_DESTBLEND &&
          call.args[1] == D3DBLEND_ONE)
        destOne = true;
    }
    EXPECT_EQ(m.quads, textured) << m.mode;
    EXPECT_EQ(m.additive, destOne) << m.mode;
    EXPECT_EQ(m.inverted, untextured > 0) << m.mode;
  }
}

// A kind that overrides nothing but its draw and type.
class PlainLayer : public ITalkCgImageTaskBase {
 public:
  // Counts the calls, so the test can see which of the other draw entry points end up here.
  void Draw() override { ++draws; }
  int GetType() override { return 9; }
  int draws = 0;
};

TEST_F(TalkCgImageTest, AKindOverridingNothingAnswersTheDefaults) {
  PlainLayer layer;
  // The base class accepts these calls and keeps nothing, as the zeros read back below show.
  layer.SetPosition(5, 6);
  layer.SetBright(100);
  layer.SetWave(true);
  int x = -1, y = -1, w = -1, h = -1;
  layer.GetPosition(&x, &y);
  EXPECT_EQ(0, x + y);
  layer.GetImageSize(&w, &h);
  EXPECT_EQ(0, w + h);
  layer.GetOffset(&x, &y);
  EXPECT_EQ(0, x + y);
  // Scale and rotation leave their outputs as they were, whereas position, size and offset write
  // zeros. A caller therefore has to preset the scale and angle before asking a layer of unknown
  // kind.
  float sx = 7, sy = 8;
  int center[2] = {9, 10}, angle = 11;
  layer.GetScale(&sx, &sy, center);
  layer.GetRotate(&angle, center);
  EXPECT_EQ(7.0f, sx);
  EXPECT_EQ(8.0f, sy);
  EXPECT_EQ(9, center[0]);
  EXPECT_EQ(11, angle);
  float matrix[16];
  layer.GetMatrix(matrix);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, matrix[i]);
  EXPECT_EQ(0, layer.GetBright() + layer.GetBlur() + layer.GetDrawMode() + layer.GetPositionZ());
  EXPECT_FALSE(layer.IsWave());
  EXPECT_EQ(0, layer.GetWaveSpeed() + layer.GetWavePitch() + layer.GetWaveAmplitude());
  EXPECT_TRUE(layer.DrawSmall());
  layer.DrawCapture();
  // DrawSmall and DrawCapture have each fallen back to Draw once.
  EXPECT_EQ(2, layer.draws);
}

TEST_F(TalkCgImageTest, ALayerNeverBroughtInDrawsOnlyItsWave) {
  auto layer = std::make_unique<CTalkCgImage>();
  layer->m_Config = &m_Config;
  // The odd height of 7 makes the last two-row strip run past the picture: it starts at row 6 and
  // must be cut at 7 instead of 8.
  ASSERT_TRUE(layer->Create(kLayerWidth, 7));
  EXPECT_EQ(0, layer->GetMotionState());
  EXPECT_TRUE(DrawRecorded(*layer).empty());
  layer->SetWave(true);
  layer->SetWavePitch(40);
  layer->SetWaveAmplitude(10);
  layer->SetWaveSpeed(5);
  // One update advances the phase by the speed, from 0 to 5, which is the 5 in the expected sine
  // below.
  layer->Update();
  // Set before recording starts, so the single switch to linear counted below is the layer's own;
  // the check at the end shows that point filtering was put back.
  SetFilter(D3DTEXF_POINT);
  StartRecording();
  layer->Draw();
  const auto calls = Recorded();
  EXPECT_EQ(1, FilterSets(calls, D3DTEXF_LINEAR));
  const auto strips = QuadsOf(calls);
  ASSERT_EQ(4u, strips.size());  // rows 0, 2, 4, 6 of 7
  for (int i = 0; i < 4; ++i) {
    const int row = 2 * i;
    // For row 2 the index is 40 x 2 + 5 = 85, whose sine is about 0.86; times the amplitude 10 and
    // cut to a whole pixel, the strip moves right by 8.
    const float shift = float(int(float(CSinTable::Sin((40 * row + 5) & 511)) / 65536.0f * 10.0f));
    EXPECT_NEAR(shift - 0.5f, strips[i][0].x, 1e-3) << row;
    EXPECT_NEAR(float(row) - 0.5f, strips[i][0].y, 1e-3) << row;
    EXPECT_NEAR(float(std::min(row + 2, 7)) - 0.5f, strips[i][3].y, 1e-3) << row;
  }
  EXPECT_EQ(DWORD(D3DTEXF_POINT), MinFilter());
  // Effects off: the normal draw by motion state, here nothing.
  m_Config.ConfigData[CONFIG_EFFECTS] = 0;
  EXPECT_TRUE(DrawRecorded(*layer).empty());
  layer->BeginInMotion();
  layer->EndInMotion();
  EXPECT_EQ(1u, DrawRecorded(*layer).size());
}

TEST_F(TalkCgImageTest, WavePhaseWrapsIntoTheTable) {
  // The phase starts at 0, so one update makes it the speed, brought into range: 600 - 512 = 88
  // and -10 + 512 = 502. Exactly 512 stays as it is, so code that indexes the table with the phase
  // has to mask it.
  const std::pair<int, int> speeds[] = {{600, 88}, {-10, 502}, {512, 512}};
  for (const auto& [speed, phase] : speeds) {
    CTalkCgImage layer;
    layer.SetWave(true);
    layer.SetWaveSpeed(speed);
    layer.Update();
    EXPECT_EQ(phase, layer.GetWavePhase()) << speed;
  }
}

TEST_F(TalkCgImageTest, MotionsRunThroughTheirStatesAndEndByThemselves) {
  auto layer = MakeShown();
  layer->SetInMotion(26, 3);  // a move, which leaves the filter alone
  layer->SetOutMotion(26, 3);
  // Ending an out motion that never began still takes a shown layer from state 2 to 0, hidden. The
  // in motion then leads through 1 to 2, and the out motion through 3 back to 0.
  layer->EndOutMotion();
  EXPECT_EQ(0, layer->GetMotionState());
  layer->BeginInMotion();
  EXPECT_EQ(1, layer->GetMotionState());
  // A motion whose W is a pure translation keeps point filtering.
  layer->SetPosition(3, 4);
  StartRecording();
  layer->Draw();
  EXPECT_EQ(0, FilterSets(Recorded(), D3DTEXF_LINEAR));
  int updates = 0;
  // The limit of 10 keeps a motion that never ends from hanging the test. A three-frame motion may
  // take up to four updates to reach its final state.
  while (layer->GetMotionState() == 1 && updates < 10) {
    layer->Update();
    ++updates;
  }
  EXPECT_EQ(2, layer->GetMotionState());
  EXPECT_LE(updates, 4);
  layer->BeginOutMotion();
  EXPECT_EQ(3, layer->GetMotionState());
  // Scaling means the draw is no longer a pure translation, so this time linear filtering has to
  // be switched on once.
  layer->SetScale(2.0f, 2.0f, 0, 0);
  StartRecording();
  layer->Draw();
  EXPECT_EQ(1, FilterSets(Recorded(), D3DTEXF_LINEAR));
  for (updates = 0; layer->GetMotionState() == 3 && updates < 10; ++updates) layer->Update();
  EXPECT_EQ(0, layer->GetMotionState());
  EXPECT_TRUE(DrawRecorded(*layer).empty());
}

TEST_F(TalkCgImageTest, BlurDrawsTheHalfSizePoolPictureDoubled) {
  auto layer = MakeShown();
  Placement p;
  p.x = 10;
  p.y = 20;
  Place(*layer, p);
  layer->SetBlur(128);
  SetFilter(D3DTEXF_POINT);
  StartRecording();
  layer->Draw();
  const auto calls = Recorded();
  // A pure translation keeps point filtering for the blurred draw.
  EXPECT_EQ(0, FilterSets(calls, D3DTEXF_LINEAR) - 1);  // the stretch into the first texture only
  const auto quads = QuadsOf(calls);
  ASSERT_EQ(2u, quads.size());  // the stretch into the first texture, then the result
  // The blurred picture is made at half size, 32 x 16, and drawn at twice that. The whole-number
  // halving loses nothing here, but an odd side would come out one pixel shorter.
  ExpectQuad(quads.back(), p, "blurred", kLayerWidth / 2 * 2, kLayerHeight / 2 * 2);
  // The pool textures came back: a second draw finds them again.
  EXPECT_FALSE(DrawRecorded(*layer).empty());
}

TEST_F(TalkCgImageTest, BlurIsDroppedWithoutPixelShaders) {
  Graphics3DTesting::Machine plain;
  plain.pixelShader = 0;
  // The frame is given up before its window closes, and the layer is created only afterwards, so
  // its texture belongs to the new device.
  m_Frame.reset();
  CloseWindow();
  StartFrame(plain);
  auto layer = MakeShown();
  layer->SetBlur(128);
  const auto quads = DrawRecorded(*layer);
  ASSERT_EQ(1u, quads.size());
  ExpectQuad(quads[0], Placement(), "sharp");
}

TEST_F(TalkCgImageTest, BlurIsDroppedWithFewerThanFourStagesOrThePoolSpent) {
  // The device's pool lent out until it refuses: no room for the two half-size textures.
  {
    auto layer = MakeShown();
    layer->SetBlur(128);
    std::vector<G3D::CD3DTexture*> borrowed;
    for (int side = 2048; side >= 1; side /= 2)  // a few of each size, down to one pixel
      while (G3D::CD3DTexture* texture = Device()->CreatePoolTexture(D3DFMT_A8R8G8B8, side, side))
        borrowed.push_back(texture);
    ASSERT_FALSE(borrowed.empty());
    const auto quads = DrawRecorded(*layer);
    ASSERT_EQ(1u, quads.size());
    ExpectQuad(quads[0], Placement(), "sharp, the pool spent");
    // The textures are only on loan and must go back through ReleasePoolTexture. Afterwards the
    // blurred draw with its two quads is possible again, so the sharp fallback did not switch the
    // blur off for good.
    for (G3D::CD3DTexture* texture : borrowed) Device()->ReleasePoolTexture(texture);
    EXPECT_EQ(2u, DrawRecorded(*layer).size()) << "blurred again once the pool has room";
  }
  // A card of three blend stages, pixel shaders and all.
  m_Frame.reset();
  CloseWindow();
  UseMachine(Graphics3DTesting::Machine());
  vost::d3d8::DeviceProfile threeStages = vost::d3d8::GetProfile();
  // The profile is changed before the window opens, and the check of the capabilities below
  // confirms that the new device took it. Pixel shaders remain available, so the stage count alone
  // is what rules out the blur.
  threeStages.maxTextureBlendStages = 3;
  vost::d3d8::SetProfile(&threeStages);
  OpenWindow();
  m_Frame = std::make_unique<G3D::CDirect3DDrawFrame>();
  ASSERT_EQ(3u, Caps()->m_Caps.MaxTextureBlendStages);
  auto layer = MakeShown();
  layer->SetBlur(128);
  const auto quads = DrawRecorded(*layer);
  ASSERT_EQ(1u, quads.size());
  ExpectQuad(quads[0], Placement(), "sharp, three stages");
}

TEST_F(TalkCgImageTest, CreateResetsTheAttributes) {
  auto layer = MakeShown();
  // The values are given by position in the order of Placement's fields, so a field added in the
  // middle would silently shift them. All but the offset differ from what a new layer has.
  Place(*layer, Placement{1024, 5, 6, 7, 2.0f, 3.0f, 1, 2, 100, 3, 4, 0.5f, 0, 0, true});
  layer->SetBright(10);
  ASSERT_TRUE(layer->Create(8, 8));
  int x, y, angle, center[2];
  float sx, sy, matrix[16];
  layer->GetPosition(&x, &y);
  layer->GetScale(&sx, &sy, center);
  EXPECT_EQ(0, x + y + layer->GetPositionZ() + center[0] + center[1]);
  EXPECT_EQ(1.0f, sx);
  EXPECT_EQ(1.0f, sy);
  layer->GetRotate(&angle, center);
  EXPECT_EQ(0, angle + center[0] + center[1]);
  layer->GetMatrix(matrix);
  // Element 4 held the shear of 0.5.
  EXPECT_EQ(0.0f, matrix[4]);
  EXPECT_EQ(255, layer->GetBright());
  int w, h;
  layer->GetImageSize(&w, &h);
  EXPECT_EQ(8, w);
  EXPECT_EQ(8, h);
}

TEST_F(TalkCgImageTest, AMissingFileFailsTheLoadWithItsLogLine) {
  CTalkCgImage layer;
  layer.m_Config = &m_Config;
  layer.m_Manager = &m_Manager;
  // Cleared so that the message searched for below can only come from this load.
  m_Log.lines.clear();
  EXPECT_FALSE(layer.Load("no such picture.bmp", false));
  EXPECT_FALSE(layer.IsCreated());
  EXPECT_TRUE(layer.GetFileName().empty());
  bool logged = false;
  for (const std::string& line : m_Log.lines) logged |= line == " GetTexturePool()からの作成に失敗";
  EXPECT_TRUE(logged);
}

TEST_F(TalkCgImageTest, ThumbnailNames) {
  // In both examples the thumbnail folder is inserted just before the last folder of the path:
  // "sc" keeps its leading "sys_3", and a lone "obj" gets the new part in front.
  EXPECT_EQ("sys_3\\obj\\small\\sc\\a101_100.bmp", CTalkCgImage::SmallFileName("sys_3\\sc\\a101_100.bmp"));
  EXPECT_EQ("obj\\small\\obj\\a003_003.bmp", CTalkCgImage::SmallFileName("obj\\a003_003.bmp"));
}

TEST_F(TalkCgImageTest, ThumbnailDrawsTheSmallCopyWithItsRatios) {
  bmpfixture::Folder folder;
  const std::vector<std::vector<bmpfixture::Pixel>> big(kLayerHeight, std::vector<bmpfixture::Pixel>(kLayerWidth));
  // An eighth of the size in both directions, 8 x 4. The thumbnail draw has to enlarge it by eight
  // to cover the same rectangle as the 64 x 32 original.
  const std::vector<std::vector<bmpfixture::Pixel>> small(kLayerHeight / 8,
                                                          std::vector<bmpfixture::Pixel>(kLayerWidth / 8));
  std::filesystem::create_directories(folder.Path("obj/small/obj"));
  folder.Write("obj/a003_003.bmp", bmpfixture::MakeBmp(big, 24));
  folder.Write("obj/small/obj/a003_003.bmp", bmpfixture::MakeBmp(small, 24));
  folder.Write("obj/a004.bmp", bmpfixture::MakeBmp(big, 24));
  char cwd[4096] = {};
  // Layer file names are relative, so the test moves into the temporary folder and returns to the
  // saved directory at the end.
  GetCurrentDirectoryA(sizeof cwd, cwd);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.Path("").c_str()));
  for (int width : {1280, 1024}) {
    UseScreen(width);
    CTalkCgImage layer;
    layer.m_Config = &m_Config;
    layer.m_Manager = &m_Manager;
    ASSERT_TRUE(layer.Load("obj\\a003_003.bmp", false));
    layer.SetPosition(10, 20);
    EXPECT_TRUE(DrawRecorded(layer, true).empty());  // hidden
    layer.BeginInMotion();
    layer.EndInMotion();
    const auto quads = DrawRecorded(layer, true);
    ASSERT_EQ(1u, quads.size());
    Placement p;
    p.screenWidth = width;
    p.x = 10;
    p.y = 20;
    ExpectQuad(quads[0], p, "thumbnail");  // the small picture scaled back to the full size
    // Without a small copy: the normal draw.
    ASSERT_TRUE(layer.Load("obj\\a004.bmp", false));
    layer.SetPosition(10, 20);
    const auto full = DrawRecorded(layer, true);
    ASSERT_EQ(1u, full.size());
    ExpectQuad(full[0], p, "no thumbnail");
  }
  SetCurrentDirectoryA(cwd);
}

// Save records can put a layer and its shake anywhere in the int range: the sum keeps its side.
TEST_F(TalkCgImageTest, FarOutPositionsKeepTheirShake) {
  struct Case {
    const char* name;
    int x, offsetX, y, offsetY;
  } cases[] = {
      {"right and up", INT_MAX - 5, 100, INT_MIN + 5, -100},
      {"left and down", INT_MIN, -1, INT_MAX, 1},
      {"near", 100, 7, 50, -3},
  };
  auto layer = MakeShown();
  for (const Case& c : cases) {
    Placement p;
    p.x = c.x;
    p.y = c.y;
    p.offsetX = c.offsetX;
    p.offsetY = c.offsetY;
    Place(*layer, p);
    const auto quads = DrawRecorded(*layer);
    ASSERT_EQ(1u, quads.size()) << c.name;
    // The expected position is summed in double, which holds these values exactly. The tolerance
    // grows with the distance because a float near two thousand million can only step in units of
    // 128 or more.
    const double x = double(c.x) + c.offsetX - 0.5, y = double(c.y) + c.offsetY - 0.5;
    EXPECT_NEAR(x, double(quads[0][0].x), 1e-3 + std::abs(x) * 1e-6) << c.name;
    EXPECT_NEAR(y, double(quads[0][0].y), 1e-3 + std::abs(y) * 1e-6) << c.name;
  }
}

// A save record can place a colour layer anywhere: its far edge is computed without int overflow.
TEST_F(TalkCgImageTest, ColourLayerFarOutKeepsItsFarEdge) {
  UseScreen(1280);
  CTalkCgImageColor layer;
  layer.m_Config = &m_Config;
  // The right edge is INT_MAX - 10 + INT_MAX, about 4.29 thousand million, and the bottom edge is
  // -2000000000 + 2000000000 = 0. A wrapped int would put the right edge near -12, far outside the
  // tolerance of about 4.3 million.
  ASSERT_TRUE(layer.Create(INT_MAX, 2000000000, 0xFF000000));
  layer.SetPosition(INT_MAX - 10, -2000000000);
  StartRecording();
  layer.Draw();
  float right = -1e30f, bottom = -1e30f;
  bool drawn = false;
  for (const auto& call : Recorded())
    if (call.name == "DrawPrimitiveUP" && call.vertices.size() == 4 * sizeof(G3D::COLOR_VERTEX)) {
      std::vector<G3D::COLOR_VERTEX> quad(4);
      std::memcpy(quad.data(), call.vertices.data(), call.vertices.size());
      for (const auto& v : quad) {
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
      }
      drawn = true;
    }
  ASSERT_TRUE(drawn);
  EXPECT_NEAR(2.0 * INT_MAX, double(right), 1e3 * 2.0 * INT_MAX * 1e-6);
  EXPECT_NEAR(0.0, double(bottom), 1.0);
}

TEST_F(TalkCgImageTest, ColourLayerFillsItsRectangleUnscaled) {
  // At width 800 the rectangle must still measure 1280 x 720: unlike a picture, a colour layer is
  // not multiplied by the screen factor.
  for (int width : {1280, 800}) {
    UseScreen(width);
    CTalkCgImageColor layer;
    layer.m_Config = &m_Config;
    ASSERT_TRUE(layer.Create(1280, 720, 0x80102030));
    EXPECT_EQ(3, layer.GetType());
    int w, h;
    layer.GetImageSize(&w, &h);
    EXPECT_EQ(1280, w);
    EXPECT_EQ(720, h);
    StartRecording();
    layer.Draw();
    std::vector<G3D::COLOR_VERTEX> quad;
    for (const auto& call : Recorded())
      if (call.name == "DrawPrimitiveUP" && call.vertices.size() == 4 * sizeof(G3D::COLOR_VERTEX)) {
        quad.resize(4);
        std::memcpy(quad.data(), call.vertices.data(), call.vertices.size());
      }
    ASSERT_EQ(4u, quad.size());
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& v : quad) {
      left = std::min(left, v.x);
      top = std::min(top, v.y);
      right = std::max(right, v.x);
      bottom = std::max(bottom, v.y);
      // The colour, including its alpha of 0x80, reaches each vertex unchanged while the
      // brightness is at its initial value.
      EXPECT_EQ(0x80102030u, v.diffuse);
    }
    EXPECT_NEAR(1280.0f, right - left, 1e-3);
    EXPECT_NEAR(720.0f, bottom - top, 1e-3);
    // The tolerance lets the left edge be either at 0 or half a pixel before it.
    EXPECT_NEAR(-0.5f, left, 0.51f);
    // An animation on it never advances.
    layer.SetSpriteInfoAnimeText("pos_x 100 0 1");
    layer.StartSpriteInfoAnime(false);
    layer.Update();
    layer.Update();
    // The start was accepted and two updates have run, enough for a one-frame animation, but both
    // the frame counter and x remain 0.
    EXPECT_EQ(0, layer.GetSpriteInfoAnimeFrame());
    int x, y;
    layer.GetPosition(&x, &y);
    EXPECT_EQ(0, x);
    layer.Release();
    EXPECT_FALSE(layer.IsCreated());
    EXPECT_TRUE(DrawRecorded(layer).empty());
  }
}

}  // namespace
}  // namespace GameBaseTesting
