#include <cmath>
#include <functional>
#include <memory>

#include "sdk/base/math/SinTable.h"
#include "sdk/graphics3d/TextureSingle.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "sdk/graphics3d/transition/Trans3DFade.h"

namespace Graphics3DTesting {
namespace {

namespace Math = VostGameSDK4th::Base::Math;

// One textured quad as drawn: its opacity, the stage-0 magnification filter it was drawn with,
// and its corners on the target.
struct Quad {
  int alpha;
  DWORD filter;
  G3D::DRAW_VERTEX corners[4];
  float Width() const {
    float low = corners[0].x, high = corners[0].x;
    for (const auto& c : corners) low = std::min(low, c.x), high = std::max(high, c.x);
    return high - low;
  }
  // Distance of the first corner from the picture's centre, and its direction (in turns).
  float Reach(float cx, float cy) const { return std::hypot(corners[0].x - cx, corners[0].y - cy); }
  float Direction(float cx, float cy) const {
    return std::atan2(corners[0].y - cy, corners[0].x - cx) / float(2 * M_PI);
  }
};

class Trans3DFadeTest : public GraphicsFixture {
 protected:
  static constexpr int kWidth = 64, kHeight = 48;
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame();
    ASSERT_TRUE(m_Frame->BeginScene());
    for (auto* picture : {&m_Old, &m_New})
      ASSERT_TRUE(picture->Create(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    m_Old.Fill(0xFFFF0000);
    m_New.Fill(0xFF0000FF);
  }
  // The textured quads one draw made, and its result. The filters start as neither form the
  // effects use, so that theirs show in the recording.
  std::vector<Quad> Quads(const std::function<bool()>& draw, bool* result = nullptr) {
    Device()->SetTextureFilter(0, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC);
    StartRecording();
    const bool drawn = draw();
    if (result) *result = drawn;
    std::vector<Quad> quads;
    DWORD filter = D3DTEXF_ANISOTROPIC;
    for (const auto& call : Recorded()) {
      if (call.name == "SetTextureStageState" && call.args[0] == 0 && call.args[1] == D3DTSS_MAGFILTER)
        filter = call.args[2];
      if (call.name != "DrawPrimitiveUP" || call.vertices.size() != 4 * sizeof(G3D::DRAW_VERTEX)) continue;
      Quad quad;
      quad.filter = filter;
      std::memcpy(quad.corners, call.vertices.data(), sizeof quad.corners);
      quad.alpha = int(quad.corners[0].diffuse >> 24);
      quads.push_back(quad);
    }
    return quads;
  }

  G3D::CTextureSingle m_Old, m_New;
};

// Picture effects by level: how many quads, their opacity, their scale (width over the
// picture's; -1: not checked) and the filter they were drawn with (whole pictures keep the one
// they found).
struct LevelCase {
  const char* effect;
  int level;
  size_t quads;
  int alpha;
  float scale;
  DWORD filter = D3DTEXF_ANISOTROPIC;
};
constexpr DWORD P = D3DTEXF_POINT, L = D3DTEXF_LINEAR;

std::unique_ptr<G3D::ITrans3DBase> MakeEffect(const std::string& name) {
  if (name == "Fade") return std::make_unique<G3D::CTrans3DFade>();
  if (name == "Zoom1") return std::make_unique<G3D::CTrans3DZoom1>();
  if (name == "ZoomFade1") return std::make_unique<G3D::CTrans3DZoomFade1>();
  if (name == "Zoom2") return std::make_unique<G3D::CTrans3DZoom2>();
  if (name == "ZoomFade2") return std::make_unique<G3D::CTrans3DZoomFade2>();
  if (name == "RotateZoom1") return std::make_unique<G3D::CTrans3DRotateZoom1>();
  if (name == "RotateZoomFade1") return std::make_unique<G3D::CTrans3DRotateZoomFade1>();
  if (name == "RotateZoom2") return std::make_unique<G3D::CTrans3DRotateZoom2>();
  if (name == "RotateZoomFade2") return std::make_unique<G3D::CTrans3DRotateZoomFade2>();
  if (name == "RotateZoom3") return std::make_unique<G3D::CTrans3DRotateZoom3>();
  if (name == "RotateZoomFade3") return std::make_unique<G3D::CTrans3DRotateZoomFade3>();
  if (name == "RotateZoom4") return std::make_unique<G3D::CTrans3DRotateZoom4>();
  if (name == "RotateZoomFade4") return std::make_unique<G3D::CTrans3DRotateZoomFade4>();
  return nullptr;
}

// The scale sinF(1), read from the table when the test runs (it is filled before main).
constexpr float kSin1 = -2;

const LevelCase kLevelCases[] = {
    {"Fade", -5, 1, 255, 1},
    {"Fade", 0, 1, 255, 1},
    {"Fade", 1, 1, 255, 1},
    {"Fade", 3, 1, 255, 1},
    {"Fade", 4, 1, 254, 1},
    {"Fade", 1022, 1, 0, 1},
    {"Fade", 1023, 0, 0, 0},
    {"Zoom1", 0, 0, 0, 0},
    {"Zoom1", 7, 1, 255, 0, P},
    {"Zoom1", 8, 1, 255, kSin1, P},
    {"Zoom1", 1022, 1, 255, 1, P},
    {"Zoom1", 1023, 1, 255, 1},
    {"ZoomFade1", 512, 1, 128, -1, P},
    {"Zoom2", 0, 1, 255, 1},
    {"Zoom2", 1016, 1, 255, kSin1, P},
    {"Zoom2", 1017, 1, 255, 0, P},
    {"Zoom2", 1023, 0, 0, 0},
    {"ZoomFade2", 512, 1, 127, -1, P},
    {"RotateZoom1", 0, 0, 0, 0},
    {"RotateZoom1", 1023, 1, 255, 1},
    {"RotateZoomFade1", 400, 1, 100, -1, L},
    {"RotateZoom2", 0, 1, 255, 1},
    {"RotateZoom2", 1023, 0, 0, 0},
    {"RotateZoomFade2", 400, 1, 155, -1, L},
    {"RotateZoom3", 0, 0, 0, 0},
    {"RotateZoomFade3", 1020, 1, 255, -1, L},
    {"RotateZoom4", 1023, 0, 0, 0},
    {"RotateZoomFade4", 4, 1, 254, -1, L},
};

TEST_F(Trans3DFadeTest, EachPictureEffectByLevel) {
  for (const LevelCase& c : kLevelCases) {
    SCOPED_TRACE(testing::Message() << c.effect << " at " << c.level);
    auto effect = MakeEffect(c.effect);
    ASSERT_NE(nullptr, effect);
    const bool appears = effect->GetDrawMode() == G3D::Trans3DDrawMode_New;
    G3D::ITexture* picture = appears ? &m_New : &m_Old;
    bool result = false;
    const auto quads = Quads(
        [&] {
          return appears ? effect->DrawNew(Device(), picture, c.level) : effect->DrawOld(Device(), picture, c.level);
        },
        &result);
    EXPECT_TRUE(result);
    ASSERT_EQ(c.quads, quads.size());
    if (quads.empty()) continue;
    EXPECT_EQ(c.alpha, quads[0].alpha);
    EXPECT_EQ(c.filter, quads[0].filter);
    const float scale = c.scale == kSin1 ? Math::GetSinTable16(1) : c.scale;
    if (scale >= 0) { EXPECT_NEAR(scale * kWidth, quads[0].Width(), 0.01f); }
  }
}

TEST_F(Trans3DFadeTest, RotateZoomAtHalfwaySpinsAlmostOneAndAHalfTurnsAtHalfSize) {
  G3D::CTrans3DRotateZoom1 effect;
  const auto quads = Quads([&] { return effect.DrawNew(Device(), &m_New, 512); });
  ASSERT_EQ(1u, quads.size());
  // The picture's corner sits half as far from the centre, turned by 724 / 512 of a turn.
  const float cx = kWidth / 2.0f - 0.5f, cy = kHeight / 2.0f - 0.5f;
  const float halfDiagonal = std::hypot(kWidth / 2.0f, kHeight / 2.0f);
  EXPECT_NEAR(0.5f * halfDiagonal, quads[0].Reach(cx, cy), 0.05f);
  const float corner = std::atan2(-kHeight / 2.0f, -kWidth / 2.0f) / float(2 * M_PI);
  const float turned = std::remainder(quads[0].Direction(cx, cy) - corner - 724.0f / 512.0f, 1.0f);
  EXPECT_NEAR(0.0f, turned, 0.002f);
  EXPECT_EQ(724, Math::CSinTable::Sin(64) >> 6);
}

// The tumbling members turn the picture by Rx(b), Rz(a), Ry(c) in turn (row vectors, the rotations
// of the Direct3D helpers), zoom it and view it from seven half-sizes away: each corner lands
// where those turns put it, so a turn the wrong way round shows.
TEST_F(Trans3DFadeTest, TumblingMembersTurnEachCornerAsTheirRotationsSay) {
  const auto sine = [](int index) { return double(Math::GetSinTable16(index)); };
  const auto cosine = [&](int index) { return sine(index + 128); };
  G3D::CTrans3DRotateZoom3 appearing;
  G3D::CTrans3DRotateZoom4 vanishing;
  for (int t : {300, 700}) {
    for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&appearing, &vanishing}) {
      const bool appears = effect == &appearing;
      SCOPED_TRACE(testing::Message() << (appears ? "RotateZoom3" : "RotateZoom4") << " at t " << t);
      const auto quads = Quads([&] {
        return appears ? effect->DrawNew(Device(), &m_New, t) : effect->DrawOld(Device(), &m_Old, 1024 - t);
      });
      ASSERT_EQ(1u, quads.size());
      const int a = Math::CSinTable::Sin(t / 8) >> 6, b = (1024 - t) / 4, c = (1024 - t) / 6;
      const double zoom = t / 1024.0, cx = kWidth / 2.0, cy = kHeight / 2.0, eye = 7.0 * cx;
      const double corners[4][2] = {{0, 0}, {kWidth, 0}, {0, kHeight}, {kWidth, kHeight}};
      for (int i = 0; i < 4; ++i) {
        double x = corners[i][0] - cx, y = corners[i][1] - cy, z = 0;
        // Rx(b): y' = y cos - z sin, z' = y sin + z cos.
        double y1 = y * cosine(b) - z * sine(b), z1 = y * sine(b) + z * cosine(b);
        // Rz(a): x' = x cos - y sin, y' = x sin + y cos.
        double x2 = x * cosine(a) - y1 * sine(a), y2 = x * sine(a) + y1 * cosine(a);
        // Ry(c): x' = x cos + z sin, z' = -x sin + z cos.
        double x3 = x2 * cosine(c) + z1 * sine(c), z3 = -x2 * sine(c) + z1 * cosine(c);
        const double s = eye / (eye + z3);  // the zoom leaves depth alone
        EXPECT_NEAR(cx + x3 * zoom * s - 0.5, quads[0].corners[i].x, 0.05) << "corner " << i;
        EXPECT_NEAR(cy + y2 * zoom * s - 0.5, quads[0].corners[i].y, 0.05) << "corner " << i;
      }
    }
  }
}

TEST_F(Trans3DFadeTest, Zoom3ZoomsTheOldPictureInAndTheNewOneOut) {
  G3D::CTrans3DZoom3 effect;
  auto quads = Quads([&] { return effect.DrawBoth(Device(), &m_Old, &m_New, 1); });
  ASSERT_EQ(2u, quads.size());
  EXPECT_EQ(DWORD(D3DTEXF_LINEAR), quads[0].filter);
  EXPECT_EQ(DWORD(D3DTEXF_LINEAR), quads[1].filter);
  EXPECT_EQ(255, quads[0].alpha);
  EXPECT_NEAR(kWidth, quads[0].Width(), 0.01f);
  EXPECT_EQ(0, quads[1].alpha);
  const float newScale = 1.5f - 0.5f * Math::GetSinTable16(255);
  EXPECT_NEAR(1.4939f, newScale, 0.0001f);
  EXPECT_NEAR(newScale * kWidth, quads[1].Width(), 0.01f);
  quads = Quads([&] { return effect.DrawBoth(Device(), &m_Old, &m_New, 0); });
  ASSERT_EQ(1u, quads.size());
  EXPECT_EQ(255, quads[0].alpha);
  quads = Quads([&] { return effect.DrawBoth(Device(), &m_Old, &m_New, 1023); });
  ASSERT_EQ(1u, quads.size());
  // The last frame shows the new picture: blue, whole.
  Device()->ClearTarget(0xFF000000);
  effect.DrawBoth(Device(), &m_Old, &m_New, 1023);
  EXPECT_EQ(0x0000FFu, ReadTarget()[kClientWidth * 10 + 10] & 0xFFFFFF);
}

TEST_F(Trans3DFadeTest, TumblingMembersLeaveCullingOnAndTheDepthTestOff) {
  G3D::CTrans3DRotateZoom3 appearing;
  G3D::CTrans3DRotateZoomFade4 vanishing;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&appearing, &vanishing}) {
    Device()->SetRenderState(D3DCULL_NONE);
    Device()->EnableZBuffer(true, true);
    const bool drawn = effect->GetDrawMode() == G3D::Trans3DDrawMode_New ? effect->DrawNew(Device(), &m_New, 300)
                                                                          : effect->DrawOld(Device(), &m_Old, 300);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(D3DCULL_CCW, Device()->GetRenderState());
    EXPECT_FALSE(Device()->IsZBuffer());
    EXPECT_FALSE(Device()->IsZBufferWrite());
  }
}

TEST_F(Trans3DFadeTest, ANullDeviceOrPictureDrawsNothing) {
  for (const char* name : {"Fade", "Zoom1", "ZoomFade2", "RotateZoom1", "RotateZoomFade4"}) {
    auto effect = MakeEffect(name);
    for (int level : {0, 512, 1023}) {
      EXPECT_FALSE(effect->DrawNew(nullptr, &m_New, level) || effect->DrawOld(nullptr, &m_Old, level)) << name;
      EXPECT_FALSE(effect->DrawNew(Device(), nullptr, level) || effect->DrawOld(Device(), nullptr, level)) << name;
    }
  }
  G3D::CTrans3DZoom3 zoom3;
  EXPECT_FALSE(zoom3.DrawBoth(nullptr, &m_Old, &m_New, 512));
  EXPECT_FALSE(zoom3.DrawBoth(Device(), nullptr, &m_New, 512));
  EXPECT_FALSE(zoom3.DrawBoth(Device(), &m_Old, nullptr, 512));
  // A member of one mode leaves the other mode's draw to the base.
  G3D::CTrans3DZoom1 zoom1;
  EXPECT_FALSE(zoom1.DrawOld(Device(), &m_Old, 512));
}

TEST_F(Trans3DFadeTest, TheCrossFadeBlendsTheOldPictureOverTheNewScene) {
  G3D::CTrans3DFade fade;
  Device()->ClearTarget(0xFF0000FF);
  ASSERT_TRUE(fade.DrawOld(Device(), &m_Old, 512));
  const uint32_t pixel = ReadTarget()[kClientWidth * 10 + 10] & 0xFFFFFF;
  EXPECT_NEAR(127, int(pixel >> 16), 2);
  EXPECT_NEAR(128, int(pixel & 0xFF), 2);
}

}  // namespace
}  // namespace Graphics3DTesting
