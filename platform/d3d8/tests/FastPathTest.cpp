#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/DrawCover.h"
#include "platform/d3d8/FastPaths.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/ShaderProgram.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/TextureStages.h"
#include "platform/d3d8/tests/GameShaderTexts.h"
#include "platform/d3d8/tests/ScreenQuads.h"
#include "platform/win32/kernel/SystemApi.h"

namespace vost::d3d8 {
namespace {

using screen_quads::Corner;
using screen_quads::Quad;

constexpr int kTarget = 48;

struct Canvas {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kTarget * kTarget);
  TargetView View() { return {pixels.data(), kTarget, kTarget, kTarget, 0xFF000000u}; }
};

// tex t0; mul r0, t0, v0 (ps.1.1) as tokens.
std::shared_ptr<const ShaderProgram> ModulatingPixelShader() {
  constexpr DWORD kDestination = kParameterBit | (0xFu << kWriteMaskShift);
  constexpr DWORD kSource = kParameterBit | (kIdentitySwizzle << kSwizzleShift);
  const DWORD tokens[] = {0xFFFF0101u, kOpTex, kDestination | (kRegTexture << kRegisterTypeShift),
                          kOpMul, kDestination | (kRegTemp << kRegisterTypeShift),
                          kSource | (kRegTexture << kRegisterTypeShift), kSource | (kRegInput << kRegisterTypeShift),
                          kOpEnd};
  return ShaderProgram::Decode(tokens, nullptr);
}

std::shared_ptr<const ShaderProgram> RulePixelShader() {
  ID3DXBuffer* buffer = nullptr;
  EXPECT_EQ(S_OK, D3DXAssembleShader(kRulePixel, UINT(std::strlen(kRulePixel)), 0, nullptr, &buffer, nullptr));
  auto program = ShaderProgram::Decode(static_cast<const DWORD*>(buffer->GetBufferPointer()), nullptr);
  buffer->Release();
  return program;
}

// Run with the SSE2 loops (false) and the AVX2 loops (true) where the processor has them.
class FastPathAgainstReference : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !VostProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
  }

  std::mt19937 m_Random{20261212};
  std::vector<uint32_t> m_Texels;

  uint32_t Next() { return uint32_t(m_Random()); }
  float Pick(std::initializer_list<float> values) { return *(values.begin() + Next() % values.size()); }

  DrawState RandomState(const TargetView& target) {
    static constexpr DWORD kBlends[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
                                        D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA,
                                        D3DBLEND_INVDESTALPHA, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR,
                                        D3DBLEND_SRCALPHASAT};
    static constexpr DWORD kOps[] = {D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_ADD, D3DTOP_SUBTRACT,
                                     D3DTOP_BLENDDIFFUSEALPHA};
    DrawState s;
    s.target = target;
    s.scissor = {int(Next() % 8), int(Next() % 8), kTarget - int(Next() % 8), kTarget - int(Next() % 8)};
    StageState& stage = s.stages[0];
    stage.colorOp = Next() % 3 ? D3DTOP_MODULATE : kOps[Next() % 5];
    stage.alphaOp = Next() % 3 ? D3DTOP_MODULATE : kOps[Next() % 5];
    stage.colorArg1 = stage.alphaArg1 = D3DTA_TEXTURE;
    stage.colorArg2 = D3DTA_CURRENT;
    stage.alphaArg2 = D3DTA_DIFFUSE;
    stage.addressU = Next() % 2 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    stage.addressV = Next() % 2 ? D3DTADDRESS_CLAMP : D3DTADDRESS_MIRROR;
    stage.magFilter = stage.minFilter = Next() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    const int width = 1 << (2 + Next() % 4), height = 1 << (2 + Next() % 4);
    m_Texels.resize(size_t(width) * height);
    for (uint32_t& t : m_Texels) t = Next();
    if (Next() % 8) stage.texture = {m_Texels.data(), width, height, width, Next() % 4 ? 0u : 0xFF000000u};
    s.blend = Next() % 4 != 0;
    s.srcBlend = kBlends[Next() % 11];
    s.destBlend = kBlends[Next() % 11];
    s.blendOp = D3DBLENDOP_ADD + Next() % 5;
    s.alphaTest = Next() % 4 == 0;
    s.alphaFunc = D3DCMP_NEVER + Next() % 8;
    s.alphaRef = Next() & 0xFF;
    s.colorWriteMask = Next() % 4 ? 0xF : Next() & 0xF;
    if (Next() % 3 == 0) {  // the layers' state, which has loops of its own
      s.blend = true;
      s.srcBlend = D3DBLEND_SRCALPHA;
      s.destBlend = D3DBLEND_INVSRCALPHA;
      s.blendOp = D3DBLENDOP_ADD;
      s.alphaTest = false;
    }
    s.cullMode = Next() % 4 ? D3DCULL_CCW : D3DCULL_NONE;
    s.texCoordSets = 1;
    s.useAvx2 = GetParam();
    return s;
  }

  // A square picture of m_Texels, times the diffuse colour, blended source-over into `target`.
  DrawState PictureOverTarget(Canvas& target, int size, uint32_t alphaOr, DWORD filter, DWORD address) const {
    DrawState state;
    state.target = target.View();
    state.scissor = {0, 0, kTarget, kTarget};
    state.blend = true;
    state.srcBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_INVSRCALPHA;
    state.texCoordSets = 1;
    state.useAvx2 = GetParam();
    StageState& stage = state.stages[0];
    stage.colorOp = stage.alphaOp = D3DTOP_MODULATE;  // the texture times the diffuse colour
    stage.colorArg2 = stage.alphaArg2 = D3DTA_DIFFUSE;
    stage.texture = {m_Texels.data(), size, size, size, alphaOr};
    stage.magFilter = stage.minFilter = filter;
    stage.addressU = stage.addressV = address;
    return state;
  }

  // The triangles drawn on the fast path into the state's target and on the reference path into
  // `reference`.
  static void DrawBothWays(const DrawState& state, const std::vector<ScreenVertex>& triangles, Canvas& reference) {
    const PixelRect everything{0, 0, kTarget, kTarget};
    ExecuteDraw(state, triangles, everything, RasterPath::kFastWhereAble);
    auto referenceState = std::make_shared<DrawState>(state);
    referenceState->target = reference.View();
    ExecuteDraw(*referenceState, triangles, everything, RasterPath::kReferenceOnly);
  }

  std::vector<ScreenVertex> RandomQuad(int textureWidth, int textureHeight) {
    const float left = float(int(Next() % 40) - 6) - Pick({0.5f, 0.0f, 0.25f, 0.75f});
    const float top = float(int(Next() % 40) - 6) - Pick({0.5f, 0.0f, 0.3f});
    const float width = float(1 + Next() % 40) * Pick({1.0f, 1.0f, 0.5f, 1.5f});
    const float height = float(1 + Next() % 40) * Pick({1.0f, 1.0f, 0.75f});
    // Mostly 1:1 or simple stretches of the texture, sometimes anything.
    const float scale = Pick({1.0f, 1.0f, 2.0f, 0.5f, 0.37f});
    const float u0 = float(int(Next() % 8) - 2) / float(textureWidth);
    const float v0 = float(int(Next() % 8) - 2) / float(textureHeight);
    const float u1 = u0 + width / scale / float(textureWidth), v1 = v0 + height / scale / float(textureHeight);
    const float diffuse[4] = {Pick({255.0f, 128.0f, 17.0f}), Pick({255.0f, 200.0f}), 255.0f,
                              Pick({255.0f, 128.0f, 0.0f, 64.0f})};
    return Quad(left, top, left + width, top + height, u0, v0, u1, v1, diffuse);
  }
};

TEST_P(FastPathAgainstReference, RandomQuadsAndStatesGiveIdenticalPixels) {
  int fastDraws = 0;
  for (int round = 0; round < 400; ++round) {
    Canvas fast, reference;
    for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
    auto state = std::make_shared<DrawState>(RandomState(fast.View()));
    const TexelView& texture = state->stages[0].texture;
    const std::vector<ScreenVertex> quad = RandomQuad(texture.Valid() ? texture.width : 4, texture.Valid() ? texture.height : 4);
    const PixelRect everything{0, 0, kTarget, kTarget};
    fastDraws += DrawQuadFast(*state, quad.data(), everything) ? 1 : 0;
    fast.pixels = reference.pixels;  // the probe above drew; start both from the same picture again
    ExecuteDraw(*state, quad, everything, RasterPath::kFastWhereAble);
    auto referenceState = std::make_shared<DrawState>(*state);
    referenceState->target = reference.View();
    ExecuteDraw(*referenceState, quad, everything, RasterPath::kReferenceOnly);
    ASSERT_EQ(reference.pixels, fast.pixels) << "round " << round;
  }
  EXPECT_GT(fastDraws, 250);  // the fast path really ran
}

TEST_P(FastPathAgainstReference, RandomTrianglesGiveIdenticalPixels) {
  for (int round = 0; round < 300; ++round) {
    Canvas fast, reference;
    for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
    auto state = std::make_shared<DrawState>(RandomState(fast.View()));
    std::vector<ScreenVertex> triangles;
    for (int t = 0; t < 6; ++t) {
      ScreenVertex v{};
      v.x = float(int(Next() % 600) - 50) / 10.0f;
      v.y = float(int(Next() % 600) - 50) / 10.0f;
      v.rhw = Next() % 2 ? 1.0f : float(1 + Next() % 8) / 8.0f;
      const bool flat = round % 2 == 0;
      for (int c = 0; c < 4; ++c) v.diffuse[c] = flat ? 200.0f : float(Next() % 256);
      for (auto& set : v.tex)
        for (int k = 0; k < 2; ++k) set[k] = float(int(Next() % 400) - 100) / 100.0f;
      triangles.push_back(v);
    }
    if (round % 3 == 0)
      for (ScreenVertex& v : triangles) v.rhw = triangles[0].rhw;  // affine
    if (round % 4 == 1) state->pixelShader = ModulatingPixelShader();  // the shader path's own row walk
    if (round % 8 == 3) {
      // The rule fade's program over two stages, with a coordinate set more than it reads.
      state->pixelShader = RulePixelShader();
      state->stages[1] = state->stages[0];
      state->texCoordSets = 3;
      state->pixelConstants[0] = {0.5f, 0.5f, 0.5f, float(Next() % 256) / 255.0f};
    }
    if (round % 8 == 7) {
      // A second texture stage over another coordinate set, as the rule fade's processor path draws.
      StageState& second = state->stages[1];
      second = state->stages[0];
      second.colorOp = Next() % 2 ? D3DTOP_MODULATE : D3DTOP_ADD;
      second.alphaOp = Next() % 2 ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE;
      second.colorArg2 = second.alphaArg2 = D3DTA_CURRENT;
      second.texCoordIndex = 1;
      state->texCoordSets = 2;
    }
    DrawBothWays(*state, triangles, reference);
    ASSERT_EQ(reference.pixels, fast.pixels) << "round " << round;
  }
}

// Layers turned and scaled across a wide target, each row one span of hundreds of pixels sampled
// in pieces (made smaller, as the rotated layer; magnified, where steps read from texel blocks),
// over a texture of random texels that the quad's corners leave (wrap addressing at its edges):
// the same pixels as the reference.
TEST_P(FastPathAgainstReference, LongTurnedSpansGiveIdenticalPixels) {
  constexpr int kWidth = 600, kHeight = 24, kTextureWidth = 1024, kTextureHeight = 512;
  m_Texels.resize(size_t(kTextureWidth) * kTextureHeight);
  const struct {
    float angle, scale;
  } cases[] = {{0.3f, 0.8f}, {-0.2f, 1.3f}, {0.05f, 0.55f}, {1.2f, 0.8f}, {0.3f, 3.0f}};
  for (const auto& c : cases) {
    for (uint32_t& t : m_Texels) t = Next();
    std::vector<uint32_t> fast(size_t(kWidth) * kHeight), reference(fast.size());
    for (size_t i = 0; i < fast.size(); ++i) fast[i] = reference[i] = Next() | 0xFF000000u;
    DrawState state;
    state.target = {fast.data(), kWidth, kHeight, kWidth, 0xFF000000u};
    state.scissor = {0, 0, kWidth, kHeight};
    state.useAvx2 = GetParam();
    StageState& stage = state.stages[0];
    stage.colorOp = stage.alphaOp = D3DTOP_MODULATE;
    stage.alphaArg2 = D3DTA_DIFFUSE;
    stage.magFilter = stage.minFilter = D3DTEXF_LINEAR;
    stage.texture = {m_Texels.data(), kTextureWidth, kTextureHeight, kTextureWidth, 0};
    state.blend = true;
    state.srcBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_INVSRCALPHA;
    state.cullMode = D3DCULL_NONE;
    state.texCoordSets = 1;
    // The texture's rectangle, a little past its edges, turned by `angle` and scaled by `scale`
    // around the target's centre.
    const float diffuse[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    const float cosine = std::cos(c.angle) * c.scale, sine = std::sin(c.angle) * c.scale;
    ScreenVertex corners[4];
    for (int k = 0; k < 4; ++k) {
      const float tx = k & 1 ? kTextureWidth + 3.0f : -3.0f, ty = k & 2 ? kTextureHeight + 3.0f : -3.0f;
      const float dx = tx - kTextureWidth / 2.0f, dy = ty - kTextureHeight / 2.0f;
      corners[k] = Corner(kWidth / 2.0f + cosine * dx - sine * dy, kHeight / 2.0f + sine * dx + cosine * dy,
                          tx / kTextureWidth, ty / kTextureHeight, diffuse);
    }
    const std::vector<ScreenVertex> quad = {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
    const PixelRect everything{0, 0, kWidth, kHeight};
    ExecuteDraw(state, quad, everything, RasterPath::kFastWhereAble);
    DrawState referenceState = state;
    referenceState.target.pixels = reference.data();
    ExecuteDraw(referenceState, quad, everything, RasterPath::kReferenceOnly);
    ASSERT_EQ(reference, fast) << "turned " << c.angle << ", scaled " << c.scale;
  }
}

// Affine triangles whose diffuse colour changes across them, drawn by one stage: a streak with
// only its alpha fading along it (the bursting rain's quads, turned), every channel varying, and
// colours beyond 0..255 that the snapping clamps.
TEST_P(FastPathAgainstReference, RandomTrianglesWithVaryingColoursGiveIdenticalPixels) {
  for (int round = 0; round < 300; ++round) {
    Canvas fast, reference;
    for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
    auto state = std::make_shared<DrawState>(RandomState(fast.View()));
    const int kind = round % 3;
    auto colour = [&](int c) {
      if (kind == 0) return c == 3 ? float(Next() % 256) : 255.0f;  // the alpha alone
      if (kind == 1) return float(Next() % 256);
      return float(int(Next() % 400) - 70) + Pick({0.0f, 0.5f, 0.25f});
    };
    // A quad turned by a random angle and stretched, as two triangles of a strip.
    const float angle = float(Next() % 6283) / 1000.0f, length = float(4 + Next() % 60), width = float(1 + Next() % 12);
    const float cx = float(Next() % 400) / 10.0f, cy = float(Next() % 400) / 10.0f;
    const float ax = std::cos(angle), ay = std::sin(angle);
    ScreenVertex corners[4];
    for (int i = 0; i < 4; ++i) {
      ScreenVertex& v = corners[i];
      v = ScreenVertex{};
      const float along = (i & 1 ? 0.5f : -0.5f) * length, across = (i & 2 ? 0.5f : -0.5f) * width;
      v.x = cx + along * ax - across * ay;
      v.y = cy + along * ay + across * ax;
      v.rhw = 1.0f;
      for (int c = 0; c < 4; ++c) v.diffuse[c] = colour(c);
      v.tex[0][0] = i & 1 ? 1.0f : 0.0f;
      v.tex[0][1] = i & 2 ? 0.9f : 0.1f;
    }
    if (kind == 0)  // the same alpha across the streak at each end, as the bursting rain draws it
      for (int i = 2; i < 4; ++i) corners[i].diffuse[3] = corners[i - 2].diffuse[3];
    const std::vector<ScreenVertex> triangles{corners[0], corners[1], corners[2], corners[1], corners[3], corners[2]};
    DrawBothWays(*state, triangles, reference);
    ASSERT_EQ(reference.pixels, fast.pixels) << "round " << round;
  }
}

// Streaks a pixel or a few wide standing nearly upright, as the bursting rain draws them: rows of a
// few pixels each, which the triangle loop gathers across rows a batch at a time.
TEST_P(FastPathAgainstReference, UprightStreaksGiveIdenticalPixels) {
  for (int round = 0; round < 300; ++round) {
    Canvas fast, reference;
    for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
    auto state = std::make_shared<DrawState>(RandomState(fast.View()));
    const float width = Pick({0.4f, 1.0f, 1.5f, 2.3f, 4.0f, 7.5f});
    const float tilt = float(int(Next() % 201) - 100) / 300.0f;  // columns a row
    const float left = float(Next() % 40) + Pick({0.0f, 0.25f, 0.5f}), top = float(int(Next() % 30) - 10) + 0.3f;
    const float bottom = top + float(20 + Next() % 50);
    ScreenVertex corners[4];
    for (int i = 0; i < 4; ++i) {
      ScreenVertex& v = corners[i];
      v = ScreenVertex{};
      v.y = i & 2 ? bottom : top;
      v.x = left + (i & 1 ? width : 0.0f) + tilt * (v.y - top);
      v.rhw = 1.0f;
      for (int c = 0; c < 3; ++c) v.diffuse[c] = round % 2 ? 255.0f : float(Next() % 256);
      v.diffuse[3] = float(Next() % 256);
      v.tex[0][0] = i & 1 ? 1.0f : 0.0f;
      v.tex[0][1] = i & 2 ? 0.9f : 0.1f;
    }
    const std::vector<ScreenVertex> triangles{corners[0], corners[1], corners[2], corners[1], corners[3], corners[2]};
    DrawBothWays(*state, triangles, reference);
    ASSERT_EQ(reference.pixels, fast.pixels) << "round " << round;
  }
}

TEST_P(FastPathAgainstReference, BandsTogetherGiveTheWholePicture) {
  for (int round = 0; round < 50; ++round) {
    Canvas whole, banded;
    auto state = std::make_shared<DrawState>(RandomState(whole.View()));
    const std::vector<ScreenVertex> quad = RandomQuad(16, 16);
    ExecuteDraw(*state, quad, {0, 0, kTarget, kTarget}, RasterPath::kReferenceOnly);
    auto bandState = std::make_shared<DrawState>(*state);
    bandState->target = banded.View();
    for (int top = 0; top < kTarget; top += 7)
      ExecuteDraw(*bandState, quad, {0, top, kTarget, std::min(kTarget, top + 7)}, RasterPath::kFastWhereAble);
    ASSERT_EQ(whole.pixels, banded.pixels) << "round " << round;
  }
}

// A second stage left modulating by an unbound texture (the rule fade leaves one so) reads white and
// changes nothing: it is switched off for the draw, and the pixels stay those of the reference.
TEST_P(FastPathAgainstReference, TrailingPassThroughStagesAreSwitchedOffWithoutChangingPixels) {
  int fastDraws = 0;
  for (int round = 0; round < 100; ++round) {
    Canvas trimmed, reference;
    for (size_t i = 0; i < trimmed.pixels.size(); ++i) trimmed.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
    auto state = std::make_shared<DrawState>(RandomState(reference.View()));
    StageState& second = state->stages[1];
    second.colorOp = D3DTOP_MODULATE;
    second.colorArg1 = Next() % 2 ? D3DTA_TEXTURE : D3DTA_CURRENT;
    second.colorArg2 = second.colorArg1 == D3DTA_TEXTURE ? D3DTA_CURRENT : D3DTA_TEXTURE;
    second.alphaOp = Next() % 2 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    second.alphaArg1 = D3DTA_CURRENT;
    const TexelView& texture = state->stages[0].texture;
    const std::vector<ScreenVertex> quad = RandomQuad(texture.Valid() ? texture.width : 4, texture.Valid() ? texture.height : 4);
    const PixelRect everything{0, 0, kTarget, kTarget};
    ExecuteDraw(*state, quad, everything, RasterPath::kReferenceOnly);
    auto trimmedState = std::make_shared<DrawState>(*state);
    trimmedState->target = trimmed.View();
    DisableTrailingPassThroughStages(*trimmedState);
    ASSERT_EQ(EnabledStageCount(*trimmedState), 1);
    Canvas probe;
    trimmedState->target = probe.View();
    fastDraws += DrawQuadFast(*trimmedState, quad.data(), everything) ? 1 : 0;
    trimmedState->target = trimmed.View();
    ExecuteDraw(*trimmedState, quad, everything, RasterPath::kFastWhereAble);
    ASSERT_EQ(reference.pixels, trimmed.pixels) << "round " << round;
  }
  EXPECT_GT(fastDraws, 50);
}

TEST(TextureStages, OnlyStagesThatPassTheCurrentColourThroughAreSwitchedOff) {
  uint32_t texel = 0x80402010u;
  struct Case {
    const char* what;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1;
    bool bound;
    int enabledAfter;
  } const cases[] = {
      {"modulate by no texture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, false, 1},
      {"select current", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_DISABLE, 0, false, 1},
      {"a bound texture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, true, 2},
      {"complemented texture", D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTOP_DISABLE, 0,
       false, 2},
      {"adding", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, 0, false, 2},
      {"alpha from the diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
       false, 2},
  };
  for (const Case& c : cases) {
    DrawState state;
    state.stages[0].colorOp = D3DTOP_MODULATE;
    StageState& second = state.stages[1];
    second.colorOp = c.colorOp;
    second.colorArg1 = c.colorArg1;
    second.colorArg2 = c.colorArg2;
    second.alphaOp = c.alphaOp;
    second.alphaArg1 = c.alphaArg1;
    if (c.bound) second.texture = {&texel, 1, 1, 1, 0};
    DisableTrailingPassThroughStages(state);
    EXPECT_EQ(EnabledStageCount(state), c.enabledAfter) << c.what;
  }
  DrawState alone;  // the first stage is never switched off
  alone.stages[0].colorOp = D3DTOP_SELECTARG1;
  alone.stages[0].colorArg1 = D3DTA_CURRENT;
  DisableTrailingPassThroughStages(alone);
  EXPECT_EQ(EnabledStageCount(alone), 1);
}

// Untextured fills (the darkening behind a question, flat-coloured triangles): one colour from the
// diffuse, the texture factor and a stage's unbound texture through the stages, over random
// pictures, as the reference draws.
TEST_P(FastPathAgainstReference, UntexturedFillsGiveIdenticalPixels) {
  struct Stage {
    DWORD op, arg1, arg2;
  } const stages[] = {{D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT},
                      {D3DTOP_SELECTARG2, D3DTA_CURRENT, D3DTA_TFACTOR},
                      {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR},
                      {D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TFACTOR | D3DTA_COMPLEMENT},
                      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},  // no texture bound: white
                      {D3DTOP_DISABLE, D3DTA_DIFFUSE, D3DTA_CURRENT}};
  int fastDraws = 0;
  for (int round = 0; round < 300; ++round) {
    Canvas fast, reference;
    for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next();
    const uint32_t alphaOr = round % 2 ? 0xFF000000u : 0;  // the target has alpha or not
    auto state = std::make_shared<DrawState>(RandomState(fast.View()));
    state->target.alphaOr = alphaOr;
    StageState& stage = state->stages[0];
    const Stage& color = stages[Next() % std::size(stages)];
    const Stage& alpha = stages[Next() % 5];
    stage = StageState{};
    stage.colorOp = color.op;
    stage.colorArg1 = color.arg1;
    stage.colorArg2 = color.arg2;
    stage.alphaOp = alpha.op;
    stage.alphaArg1 = alpha.arg1;
    stage.alphaArg2 = alpha.arg2;
    state->textureFactor = Next();
    const float diffuse[4] = {float(Next() % 256), float(Next() % 256), float(Next() % 256),
                              Pick({0.0f, 1.0f, 160.0f, 254.0f, 255.0f, float(Next() % 256)})};
    const float left = float(int(Next() % 50) - 6) - Pick({0.5f, 0.0f, 0.25f});
    const float top = float(int(Next() % 50) - 6) - Pick({0.5f, 0.0f});
    std::vector<ScreenVertex> vertices =
        Quad(left, top, left + float(1 + Next() % 50), top + float(1 + Next() % 50), 0, 0, 1, 1, diffuse);
    if (round % 3 == 0) vertices[5].x += float(1 + Next() % 9);  // two triangles, not a rectangle
    const PixelRect everything{0, 0, kTarget, kTarget};
    Canvas probe;
    auto probeState = std::make_shared<DrawState>(*state);
    probeState->target = probe.View();
    probeState->target.alphaOr = alphaOr;
    fastDraws += DrawQuadFast(*probeState, vertices.data(), everything) ? 1 : 0;
    ExecuteDraw(*state, vertices, everything, RasterPath::kFastWhereAble);
    auto referenceState = std::make_shared<DrawState>(*state);
    referenceState->target = reference.View();
    referenceState->target.alphaOr = alphaOr;
    ExecuteDraw(*referenceState, vertices, everything, RasterPath::kReferenceOnly);
    ASSERT_EQ(reference.pixels, fast.pixels) << "round " << round;
  }
  EXPECT_GT(fastDraws, 120);  // the quad path really ran
}

// Quads with two textures whose stages give the colour channels and the alpha each from one
// texture or a constant (the rule fade's picture through its opacity texture and its relatives),
// with random textures, filters, coordinates, diffuse colours and blend states: the same pixels as
// the reference, on the quad path where the stages have that shape and on the general one where not.
TEST_P(FastPathAgainstReference, TwoTextureQuadsGiveIdenticalPixels) {
  struct Stage {
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  };
  struct Case {
    const char* what;
    Stage first, second;
    bool secondBound;
    bool quadPath;
  } const cases[] = {
      {"opacity from the first, colour from the second",
       {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE}, true, true},
      {"colour from the first, scaled opacity from the second",
       {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT},
       {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE}, true, true},
      {"both scaled by the texture factor",
       {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR},
       {D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_CURRENT}, true, true},
      {"both from the first, the second unbound",
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE},
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE}, false, true},
      {"constant colour, opacity from the second",
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
       {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_CURRENT, D3DTA_TEXTURE}, true, true},
      {"a texel scaled by another",
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE}, true, false},
      {"a scaled texel scaled again",
       {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR},
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR}, true, false},
      {"an added texture",
       {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
       {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE}, true, false},
      {"a complemented opacity",
       {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
        D3DTA_DIFFUSE},
       {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE}, true, false},
  };
  auto set = [](StageState& stage, const Stage& from) {
    stage.colorOp = from.colorOp;
    stage.colorArg1 = from.colorArg1;
    stage.colorArg2 = from.colorArg2;
    stage.alphaOp = from.alphaOp;
    stage.alphaArg1 = from.alphaArg1;
    stage.alphaArg2 = from.alphaArg2;
  };
  std::vector<uint32_t> secondTexels;
  for (int round = 0; round < 360; ++round) {
    const Case& c = cases[size_t(round) % std::size(cases)];
    Canvas fast, reference;
    for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
    auto state = std::make_shared<DrawState>(RandomState(fast.View()));
    state->cullMode = D3DCULL_NONE;
    state->textureFactor = Next() & 0xFEFFFFFFu;  // its alpha scales: a texel scaled by it again leaves the shape
    state->texCoordSets = 2;
    if (!state->stages[0].texture.Valid()) state->stages[0].texture = {m_Texels.data(), 4, 4, 4, 0};
    StageState& second = state->stages[1];
    second = state->stages[0];
    second.texCoordIndex = 1;
    second.addressU = Next() % 2 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    second.magFilter = second.minFilter = Next() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    const int width = 1 << (2 + Next() % 5), height = 1 << (2 + Next() % 4);
    secondTexels.resize(size_t(width) * height);
    for (uint32_t& t : secondTexels) t = Next();
    second.texture = c.secondBound ? TexelView{secondTexels.data(), width, height, width, Next() % 4 ? 0u : 0xFF000000u}
                                   : TexelView{};
    set(state->stages[0], c.first);
    set(second, c.second);
    const TexelView& texture = state->stages[0].texture;
    std::vector<ScreenVertex> quad = RandomQuad(texture.width, texture.height);
    // The second set at another scale and offset, as the picture's coordinates beside the opacity's.
    const float scale = Pick({1.0f, 2.0f, 0.5f}), offset = float(int(Next() % 5) - 2) / float(width);
    for (ScreenVertex& vertex : quad)
      for (int axis = 0; axis < 2; ++axis) vertex.tex[1][axis] = vertex.tex[0][axis] * scale + offset;
    const PixelRect everything{0, 0, kTarget, kTarget};
    Canvas probe;
    auto probeState = std::make_shared<DrawState>(*state);
    probeState->target = probe.View();
    ASSERT_EQ(c.quadPath, DrawQuadFast(*probeState, quad.data(), everything)) << c.what;
    DrawBothWays(*state, quad, reference);
    ASSERT_EQ(reference.pixels, fast.pixels) << c.what << ", round " << round;
  }
}

// The pictures of the front scenes as the title draws them: 1:1 at half-pixel corners, whole or
// part of a pixel across (a scrolling strip), from textures with and without alpha, filtered
// linearly or not, reaching past the texture's edge or not, as one draw and as bands.
TEST_P(FastPathAgainstReference, PicturesOnTexelRowsGiveIdenticalPixels) {
  struct Case {
    const char* what;
    float shiftAcross;  // added to the half-pixel corners
    uint32_t alphaOr;
    DWORD filter, address;
    int firstTexel;  // the texel column under the quad's left edge
    int width;       // of the quad, in pixels
  };
  constexpr int kSize = 32;
  const Case cases[] = {
      {"1:1, alpha", 0.0f, 0, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0, kSize},
      {"1:1, no alpha", 0.0f, 0xFF000000u, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0, kSize},
      {"1:1, no alpha, point", 0.0f, 0xFF000000u, D3DTEXF_POINT, D3DTADDRESS_CLAMP, 0, kSize},
      {"half a pixel across, up to the edge", 0.5f, 0, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0, kSize},
      {"half a pixel across, inside", 0.5f, 0, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 2, kSize - 7},
      {"a quarter across, no alpha", 0.25f, 0xFF000000u, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1, kSize - 4},
      {"three quarters across, past the edge", 0.75f, 0, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, -3, kSize},
      {"half across, mirrored past the edge", 0.5f, 0xFF000000u, D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, 5, kSize},
      {"1:1, clamped past the edge", 0.0f, 0, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, -2, kSize},
  };
  const PixelRect bands[] = {{0, 0, kTarget, 17}, {0, 17, kTarget, kTarget}};
  for (const Case& c : cases)
    for (int round = 0; round < 8; ++round) {
      Canvas fast, reference, probe;
      for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
      m_Texels.resize(size_t(kSize) * kSize);
      for (uint32_t& t : m_Texels) t = Next();
      const DrawState state = PictureOverTarget(fast, kSize, c.alphaOr, c.filter, c.address);
      const float left = float(round) - 0.5f + c.shiftAcross, top = float(round % 3) - 0.5f;
      const float u0 = float(c.firstTexel) / kSize, v0 = float(round % 2) / kSize;
      const float diffuse[4] = {255, 255, 255, round % 2 ? 255.0f : 128.0f};
      const float u1 = u0 + float(c.width) / kSize;
      const std::vector<ScreenVertex> quad = Quad(left, top, left + float(c.width), top + kSize, u0, v0, u1, v0 + 1, diffuse);
      auto probeState = std::make_shared<DrawState>(state);
      probeState->target = probe.View();
      ASSERT_TRUE(DrawQuadFast(*probeState, quad.data(), state.scissor)) << c.what;
      for (const PixelRect& band : bands) ExecuteDraw(state, quad, band, RasterPath::kFastWhereAble);
      auto referenceState = std::make_shared<DrawState>(state);
      referenceState->target = reference.View();
      ExecuteDraw(*referenceState, quad, state.scissor, RasterPath::kReferenceOnly);
      ASSERT_EQ(reference.pixels, fast.pixels) << c.what << ", round " << round;
    }
}

// Pictures drawn unscaled step one texel a pixel, which the fast path recognises from the ends of
// each axis: shifted by any part of a pixel (near a snapping step's edges too), across and down,
// reaching past the texture's edges in each addressing mode, point and linear, of widths that are
// not whole vector steps; and pictures scaled by a hair, whose positions drift along the axis and
// must not be taken for steps.
TEST_P(FastPathAgainstReference, UnscaledPicturesAtAnyOffsetGiveIdenticalPixels) {
  struct Case {
    const char* what;
    float shiftAcross, shiftDown;  // added to the half-pixel corners
    float scale;                   // texels a pixel
    DWORD filter, address;
    int firstTexel;  // the texel under the quad's left and top edges
    int width, height;
  };
  constexpr int kSize = 32;
  const float hair = 1.0f + 1.0f / 4096;
  const Case cases[] = {
      {"1:1", 0.0f, 0.0f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0, kSize, kSize},
      {"1:1, point, 7 across", 0.0f, 0.0f, 1.0f, D3DTEXF_POINT, D3DTADDRESS_CLAMP, 3, 7, 13},
      {"a quarter across and down", 0.25f, 0.25f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 1, 37, 29},
      {"half down only", 0.0f, 0.5f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 2, 13, 31},
      {"a 256th across and down", 1.0f / 256, 1.0f / 256, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0, 31, 17},
      {"a 512th across", 1.0f / 512, 0.0f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0, 29, 9},
      {"a hair under a pixel", 1.0f - 1.0f / 1024, 1.0f - 1.0f / 1024, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 0, 33, 1},
      {"half across, point", 0.5f, 0.5f, 1.0f, D3DTEXF_POINT, D3DTADDRESS_WRAP, 0, 40, 40},
      {"before the first texel, wrapped", 0.0f, 0.0f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_WRAP, -5, 45, 45},
      {"past both edges, mirrored", 0.75f, 0.25f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, -9, 47, 47},
      {"past both edges, clamped, point", 0.3f, 0.6f, 1.0f, D3DTEXF_POINT, D3DTADDRESS_CLAMP, -9, 47, 47},
      {"one pixel", 0.5f, 0.0f, 1.0f, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 31, 1, 1},
      {"scaled by a hair", 0.0f, 0.0f, hair, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 0, 47, 47},
      {"scaled by a hair, point", 0.5f, 0.5f, hair, D3DTEXF_POINT, D3DTADDRESS_WRAP, -3, 47, 47},
      {"shrunk by a hair", 0.25f, 0.0f, 1.0f / hair, D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, 0, 47, 47},
  };
  const PixelRect bands[] = {{0, 0, kTarget, 11}, {0, 11, kTarget, kTarget}};
  for (const Case& c : cases)
    for (int round = 0; round < 4; ++round) {
      Canvas fast, reference;
      for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next() | 0xFF000000u;
      m_Texels.resize(size_t(kSize) * kSize);
      for (uint32_t& t : m_Texels) t = Next();
      const DrawState state = PictureOverTarget(fast, kSize, round % 2 ? 0xFF000000u : 0u, c.filter, c.address);
      const float left = float(round % 2) - 0.5f + c.shiftAcross, top = float(round / 2) - 0.5f + c.shiftDown;
      const float u0 = float(c.firstTexel) / kSize, v0 = float(c.firstTexel) / kSize;
      const float u1 = u0 + float(c.width) * c.scale / kSize, v1 = v0 + float(c.height) * c.scale / kSize;
      const float diffuse[4] = {255, 255, 255, round % 3 ? 255.0f : 96.0f};
      const std::vector<ScreenVertex> quad =
          Quad(left, top, left + float(c.width), top + float(c.height), u0, v0, u1, v1, diffuse);
      for (const PixelRect& band : bands) ExecuteDraw(state, quad, band, RasterPath::kFastWhereAble);
      auto referenceState = std::make_shared<DrawState>(state);
      referenceState->target = reference.View();
      ExecuteDraw(*referenceState, quad, state.scissor, RasterPath::kReferenceOnly);
      ASSERT_EQ(reference.pixels, fast.pixels) << c.what << ", round " << round;
    }
}

// The raster threads keep the long texel columns and rows they built for later draws: the same
// quad drawn again with one thing changed (filter, addressing, texture size, position by part of a
// pixel, texture coordinates, the band's rows) must not take the axes of the draw before it.
TEST_P(FastPathAgainstReference, KeptTexelAxesServeOnlyTheDrawsTheyWereBuiltFor) {
  constexpr int kSide = 160;  // the quad's axes are long enough to be kept
  struct Variant {
    const char* what;
    DWORD filter, address;
    int side;
    float shift, firstTexel;
    PixelRect band;
  };
  const PixelRect whole{0, 0, kSide, kSide}, fromRow10{0, 10, kSide, kSide}, toRow140{0, 0, kSide, 140};
  const Variant variants[] = {
      {"first", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 64, 0.0f, -3.0f, whole},
      {"point filtered", D3DTEXF_POINT, D3DTADDRESS_WRAP, 64, 0.0f, -3.0f, whole},
      {"linear again", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, 64, 0.0f, -3.0f, whole},
      {"clamped", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 64, 0.0f, -3.0f, whole},
      {"a larger texture", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 128, 0.0f, -3.0f, whole},
      {"a quarter pixel across", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 128, 0.25f, -3.0f, whole},
      {"other coordinates", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 128, 0.25f, 2.0f, whole},
      {"a band from row 10", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 128, 0.25f, 2.0f, fromRow10},
      {"a band to row 140", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, 128, 0.25f, 2.0f, toRow140},
  };
  for (int round = 0; round < 2; ++round)
    for (const Variant& v : variants) {
      std::vector<uint32_t> fast(size_t(kSide) * kSide), reference(fast.size());
      for (size_t i = 0; i < fast.size(); ++i) fast[i] = reference[i] = Next();
      m_Texels.resize(size_t(v.side) * size_t(v.side));
      for (uint32_t& t : m_Texels) t = Next();
      auto state = std::make_shared<DrawState>();
      state->target = {fast.data(), kSide, kSide, kSide, 0xFF000000u};
      state->scissor = whole;
      state->texCoordSets = 1;
      state->useAvx2 = GetParam();
      StageState& stage = state->stages[0];
      stage.colorOp = stage.alphaOp = D3DTOP_SELECTARG1;
      stage.texture = {m_Texels.data(), v.side, v.side, v.side, 0};
      stage.magFilter = stage.minFilter = v.filter;
      stage.addressU = stage.addressV = v.address;
      const float white[4] = {255, 255, 255, 255};
      // The same coordinates whatever the texture's size: 1:1 on the smaller one.
      const float left = 1.5f + v.shift, top = 2.5f, u0 = v.firstTexel / 64.0f;
      const std::vector<ScreenVertex> quad =
          Quad(left, top, left + 150, top + 146, u0, u0, u0 + 150.0f / 64.0f, u0 + 146.0f / 64.0f, white);
      ExecuteDraw(*state, quad, v.band, RasterPath::kFastWhereAble);
      auto referenceState = std::make_shared<DrawState>(*state);
      referenceState->target.pixels = reference.data();
      ExecuteDraw(*referenceState, quad, v.band, RasterPath::kReferenceOnly);
      ASSERT_TRUE(reference == fast) << v.what << ", round " << round;
    }
}

// Opaque pictures faded in by their diffuse alpha, as the title's layers and a transition's old
// picture are: told opaque or without alpha (whose alpha bytes hold anything), 1:1, part of a pixel
// across or stretched, under a white or a tinted diffuse or selected whole, at the ends of the alpha
// range and between, over targets with and without alpha.
TEST_P(FastPathAgainstReference, OpaquePicturesFadedInGiveIdenticalPixels) {
  struct Case {
    const char* what;
    int opaqueRows;  // A8R8G8B8, told opaque in its rows above (the rest clear); 0: X8R8G8B8
    float shiftAcross, shiftDown, scale;
    uint32_t tint;
    DWORD op;
  };
  constexpr int kSize = 32;
  const Case cases[] = {
      {"told opaque, 1:1", kSize, 0.0f, 0.0f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
      {"without alpha, 1:1", 0, 0.0f, 0.0f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
      {"told opaque, half across", kSize, 0.5f, 0.0f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
      {"without alpha, stretched", 0, 0.0f, 0.0f, 1.5f, 0xFFFFFF, D3DTOP_MODULATE},
      {"told opaque, tinted", kSize, 0.0f, 0.0f, 1.0f, 0x80C040, D3DTOP_MODULATE},
      {"without alpha, tinted, a quarter across", 0, 0.25f, 0.0f, 1.0f, 0x20FF90, D3DTOP_MODULATE},
      {"told opaque, selected", kSize, 0.0f, 0.0f, 1.0f, 0x123456, D3DTOP_SELECTARG1},
      {"a tile's opaque part, the clear rest unread", 30, 0.0f, 0.0f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
      {"a tile's opaque part, half across", 30, 0.5f, 0.0f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
      {"a tile's opaque part, its first clear row reached", 29, 0.0f, 0.0f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
      {"a tile's opaque part, its first clear row mixed in", 29, 0.0f, 0.5f, 1.0f, 0xFFFFFF, D3DTOP_MODULATE},
  };
  int fastDraws = 0;
  for (const Case& c : cases)
    for (const uint32_t alpha : {0u, 1u, 128u, 254u, 255u})
      for (const uint32_t alphaOr : {0u, 0xFF000000u}) {
        Canvas fast, reference, probe;
        for (size_t i = 0; i < fast.pixels.size(); ++i) fast.pixels[i] = reference.pixels[i] = Next();
        m_Texels.resize(size_t(kSize) * kSize);
        for (size_t i = 0; i < m_Texels.size(); ++i)
          m_Texels[i] = !c.opaqueRows ? Next() : int(i) / kSize < c.opaqueRows ? Next() | 0xFF000000u : 0u;
        auto state = std::make_shared<DrawState>();
        state->target = fast.View();
        state->target.alphaOr = alphaOr;
        state->scissor = {0, 0, kTarget, kTarget};
        state->blend = true;
        state->srcBlend = D3DBLEND_SRCALPHA;
        state->destBlend = D3DBLEND_INVSRCALPHA;
        state->texCoordSets = 1;
        state->useAvx2 = GetParam();
        StageState& stage = state->stages[0];
        stage.colorOp = stage.alphaOp = c.op;
        stage.colorArg2 = stage.alphaArg2 = D3DTA_DIFFUSE;
        stage.texture = {m_Texels.data(), kSize, kSize, kSize, c.opaqueRows ? 0u : 0xFF000000u, kSize, c.opaqueRows};
        stage.magFilter = stage.minFilter = D3DTEXF_LINEAR;
        const float diffuse[4] = {float(c.tint & 255), float((c.tint >> 8) & 255), float(c.tint >> 16), float(alpha)};
        const float left = 3.5f + c.shiftAcross, top = 2.5f + c.shiftDown, width = 29, height = 29;
        // Shifted down, from texel row 1: the rows mix, none before row 0.
        const float v0 = c.shiftDown != 0 ? 1.0f / kSize : 0.0f;
        const std::vector<ScreenVertex> quad =
            Quad(left, top, left + width, top + height, 0, v0, width / c.scale / kSize, v0 + height / c.scale / kSize, diffuse);
        auto probeState = std::make_shared<DrawState>(*state);
        probeState->target = probe.View();
        fastDraws += DrawQuadFast(*probeState, quad.data(), state->scissor) ? 1 : 0;
        ExecuteDraw(*state, quad, state->scissor, RasterPath::kFastWhereAble);
        auto referenceState = std::make_shared<DrawState>(*state);
        referenceState->target.pixels = reference.pixels.data();
        ExecuteDraw(*referenceState, quad, state->scissor, RasterPath::kReferenceOnly);
        ASSERT_EQ(reference.pixels, fast.pixels) << c.what << ", alpha " << alpha << ", target or " << alphaOr;
      }
  EXPECT_EQ(fastDraws, int(std::size(cases)) * 10);
}

// A draw's opaque cover comes out the same over any target: random quads and states, often of an
// opaque picture (told so or not), drawn over two pictures that differ in every bit. Draws that
// let the target show (translucent texels or diffuse, other blends, an alpha test, a write mask,
// culled triangles) must be given none. A draw said to leave the target as it was must leave every
// pixel so, made opaque by the target's alphaOr.
TEST_P(FastPathAgainstReference, OpaqueCoversSetTheirPixelsWhateverTheTargetHeld) {
  static constexpr DWORD kCulls[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  int covers = 0, keeping = 0;
  for (int round = 0; round < 800; ++round) {
    Canvas first, second;
    for (size_t i = 0; i < first.pixels.size(); ++i) {
      first.pixels[i] = Next();
      second.pixels[i] = ~first.pixels[i];
    }
    auto state = std::make_shared<DrawState>(RandomState(first.View()));
    state->target.alphaOr = Next() % 2 ? 0xFF000000u : 0;
    state->cullMode = kCulls[Next() % 3];
    TexelView& texture = state->stages[0].texture;
    if (texture.Valid() && Next() % 2) {  // opaque, or opaque in its upper rows and clear below; told or not
      const int rows = Next() % 2 ? texture.height : 1 + int(Next() % uint32_t(texture.height));
      for (size_t i = 0; i < m_Texels.size(); ++i)
        m_Texels[i] = int(i) / texture.width < rows ? m_Texels[i] | 0xFF000000u : m_Texels[i] & 0x00FFFFFFu;
      if (Next() % 4) {
        texture.opaqueWidth = texture.width;
        texture.opaqueHeight = rows;
      }
    }
    const std::vector<ScreenVertex> quad = RandomQuad(texture.Valid() ? texture.width : 4, texture.Valid() ? texture.height : 4);
    const PixelRect cover = OpaqueCover(*state, quad);
    const std::vector<uint32_t> before = first.pixels;
    ExecuteDraw(*state, quad, state->scissor, RasterPath::kReferenceOnly);
    if (LeavesTargetAsItWas(*state, quad)) {
      ++keeping;
      for (size_t i = 0; i < before.size(); ++i)  // as it was, or made opaque where the draw reached
        ASSERT_TRUE(first.pixels[i] == before[i] || first.pixels[i] == (before[i] | state->target.alphaOr))
            << "round " << round << ", pixel " << i;
    }
    auto secondState = std::make_shared<DrawState>(*state);
    secondState->target.pixels = second.pixels.data();
    ExecuteDraw(*secondState, quad, state->scissor, RasterPath::kReferenceOnly);
    if (cover.Empty()) continue;
    ++covers;
    ASSERT_FALSE(Intersect(cover, state->scissor).Empty());
    for (int y = cover.top; y < cover.bottom; ++y)
      for (int x = cover.left; x < cover.right; ++x)
        ASSERT_EQ(first.pixels[size_t(y) * kTarget + size_t(x)], second.pixels[size_t(y) * kTarget + size_t(x)])
            << "round " << round << " at " << x << "," << y;
  }
  EXPECT_GT(covers, 40);
  EXPECT_GT(keeping, 20);
}

INSTANTIATE_TEST_SUITE_P(Vectors, FastPathAgainstReference, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

// The mix across one texel row equals the bilinear mix with no weight down, for every weight.
TEST(FastPath, MixAcrossIsTheBilinearMixOnATexelRow) {
  std::mt19937 random(61);
  for (int round = 0; round < 64; ++round) {
    const uint32_t c0 = uint32_t(random()), c1 = round % 8 ? uint32_t(random()) : ~c0;
    for (uint32_t fx = 0; fx < 256; ++fx)
      ASSERT_EQ(BilinearMix(c0, c1, c0, c1, fx, 0), MixAcross(c0, c1, fx)) << std::hex << c0 << " " << c1 << " " << fx;
  }
  EXPECT_EQ(0xFFFFFFFFu, MixAcross(0xFFFFFFFFu, 0xFFFFFFFFu, 77));
  EXPECT_EQ(0x80808080u, MixAcross(0xFFFFFFFFu, 0, 128));
}

// Fills large enough to be streamed, at every alignment of their edges, write their rectangle and
// nothing else.
TEST(FastPath, LargeFillsWriteTheirRectangleOnly) {
  constexpr int kWidth = 700, kHeight = 420, kPitch = 704;
  std::vector<uint32_t> pixels(size_t(kPitch) * kHeight);
  const TargetView target{pixels.data(), kWidth, kHeight, kPitch, 0};
  for (int left : {0, 1, 3})
    for (int right : {kWidth - 3, kWidth - 1, kWidth}) {
      const PixelRect rect{left, 3, right, kHeight - 2};
      ASSERT_GE(int64_t(rect.right - rect.left) * (rect.bottom - rect.top), int64_t(1) << 18);  // streamed
      std::vector<uint32_t> expected(pixels.size(), 0x12345678u);
      for (int y = rect.top; y < rect.bottom; ++y)
        std::fill_n(expected.begin() + y * kPitch + rect.left, rect.right - rect.left, 0xFFC08040u);
      std::fill(pixels.begin(), pixels.end(), 0x12345678u);
      FillRect(target, rect, 0xFFC08040u);
      ASSERT_TRUE(pixels == expected) << "fill from " << left << " to " << right;
    }
}

TEST(FastPath, RotatedQuadsAreLeftToTheGeneralPath) {
  std::vector<uint32_t> pixels(16 * 16);
  DrawState state;
  state.target = {pixels.data(), 16, 16, 16, 0};
  state.scissor = {0, 0, 16, 16};
  const float white[4] = {255, 255, 255, 255};
  std::vector<ScreenVertex> quad = Quad(2, 2, 10, 10, 0, 0, 1, 1, white);
  quad[1].x += 1.0f;
  quad[4].x += 1.0f;
  EXPECT_FALSE(DrawQuadFast(state, quad.data(), state.scissor));
}

// The triangle loop steps each row's columns from the row before: the same columns as RowSpan
// computes for each row on its own, for thin slanted streaks, horizontal and vertical edges, both
// windings and corners far off the target.
TEST(FastPath, SteppedRowSpansEqualThoseOfEachRow) {
  std::mt19937 random(361);
  auto coordinate = [&](int kind) {
    const float fraction = float(random() % 256) / 256.0f;
    switch (kind) {
      case 0: return float(int(random() % 80) - 10) + fraction;           // near the target
      case 1: return float(int(random() % 12) + 20);                      // on whole pixels
      default: return float(int(random() % 4000000) - 2000000) + fraction;  // far off
    }
  };
  const float white[4] = {255, 255, 255, 255};
  int spans = 0;
  for (int round = 0; round < 3000; ++round) {
    const int kind = round % 7 == 6 ? 2 : round % 3 == 2 ? 1 : 0;
    ScreenVertex v[3];
    for (ScreenVertex& corner : v) corner = Corner(coordinate(kind), coordinate(kind), 0, 0, white);
    if (round % 5 == 1) v[1].y = v[0].y;  // a horizontal edge
    if (round % 5 == 2) v[2].x = v[1].x;  // a vertical one
    if (round % 5 == 3) {                 // a thin streak
      v[1].x = v[0].x + 0.6f;
      v[2].y = v[0].y + 40.0f;
      v[2].x = v[0].x + 3.3f;
    }
    TriangleSetup setup;
    if (!SetUpTriangle(v[0], v[1], v[2], D3DCULL_NONE, 1, &setup)) continue;
    const int first = std::clamp(setup.bounds.top, -5, 80) - int(random() % 4);
    RowSpanWalker walker(setup, first);
    for (int y = first; y < first + 90; ++y) {
      int left, right, expectedLeft, expectedRight;
      walker.Next(&left, &right);
      setup.RowSpan(y, &expectedLeft, &expectedRight);
      const bool empty = expectedLeft >= expectedRight;
      spans += empty ? 0 : 1;
      ASSERT_EQ(expectedLeft, left) << "round " << round << ", row " << y;
      ASSERT_EQ(expectedRight, right) << "round " << round << ", row " << y;
    }
  }
  EXPECT_GT(spans, 20000);  // most rounds cross rows that draw
}

// A picture layer can be moved anywhere by a save record: vertices far off the screen are handled
// without overflow: off the screen they draw nothing.
TEST(FastPath, FarOffVerticesDrawNothingAndDoNotOverflow) {
  std::vector<uint32_t> pixels(16 * 16, 0x12345678u);
  DrawState state;
  state.target = {pixels.data(), 16, 16, 16, 0};
  state.scissor = {0, 0, 16, 16};
  const float white[4] = {255, 255, 255, 255};
  for (float far : {-2.0e9f, -1.0e30f}) {
    const std::vector<ScreenVertex> quad = Quad(far, far, far / 2, far / 2, 0, 0, 1, 1, white);
    DrawQuadFast(state, quad.data(), state.scissor);
  }
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0x12345678u; }));
  // The general path's set-up: a far-off triangle, and one whose corners a million pixels away take in
  // the screen.
  TriangleSetup setup;
  const ScreenVertex far[3] = {Corner(-1.0e30f, 3, 0, 0, white), Corner(-2.0e9f, -1.0e30f, 1, 0, white),
                               Corner(-3.0e9f, 2.0e9f, 0, 1, white)};
  SetUpTriangle(far[0], far[1], far[2], D3DCULL_NONE, 1, &setup);
  const ScreenVertex around[3] = {Corner(-1.0e6f, -1.0e6f, 0, 0, white), Corner(2.0e6f, -1.0e6f, 1, 0, white),
                                  Corner(-1.0e6f, 2.0e6f, 0, 1, white)};
  ASSERT_TRUE(SetUpTriangle(around[0], around[1], around[2], D3DCULL_NONE, 1, &setup));
  EXPECT_TRUE(setup.Covers(8, 8));
}

}  // namespace
}  // namespace vost::d3d8
