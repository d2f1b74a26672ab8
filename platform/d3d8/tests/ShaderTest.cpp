#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>

#include "platform/d3d8/D3DX8.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/ShaderProgram.h"
#include "platform/d3d8/ShaderTokens.h"
#include "platform/d3d8/tests/DeviceFixture.h"
#include "platform/win32/kernel/SystemApi.h"
#include "platform/d3d8/tests/GameShaderTexts.h"

namespace {

using namespace vost::d3d8;

std::vector<DWORD> Assemble(const char* text) {
  ID3DXBuffer* buffer = nullptr;
  const HRESULT hr = D3DXAssembleShader(text, UINT(std::strlen(text)), 0, nullptr, &buffer, nullptr);
  EXPECT_EQ(S_OK, hr) << text;
  if (FAILED(hr)) return {};
  const DWORD* tokens = static_cast<const DWORD*>(buffer->GetBufferPointer());
  std::vector<DWORD> out(tokens, tokens + buffer->GetBufferSize() / 4);
  buffer->Release();
  return out;
}

TEST(ShaderAssembler, TheGamesTextsAssemble) {
  struct Case { const char* text; size_t length; DWORD version; };
  const Case cases[] = {{kRuleVertex, 62, D3DVS_VERSION(1, 0)}, {kRulePixel, 130, D3DPS_VERSION(1, 0)},
                        {kBlurVertex, 235, D3DVS_VERSION(1, 0)}, {kBlurPixel, 149, D3DPS_VERSION(1, 0)},
                        {kNoiseVertex, 58, D3DVS_VERSION(1, 0)}, {kNoisePixel, 242, D3DPS_VERSION(1, 4)}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.length, std::strlen(c.text));
    const std::vector<DWORD> tokens = Assemble(c.text);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(c.version, tokens.front());
    EXPECT_EQ(DWORD(kOpEnd), tokens.back());
  }
}

TEST(ShaderAssembler, EncodesModifiersMasksAndCoIssue) {
  const std::vector<DWORD> t = Assemble(kRulePixel);
  // tex t0 | tex t1 | sub r1.a, c0, t1 | add_sat r1.a, r1, c0 | mov r0.rgb, t0 | + mov r0.a, 1-r1
  ASSERT_EQ(1u + 2 + 2 + 4 + 4 + 3 + 3 + 1, t.size());
  EXPECT_EQ(DWORD(kOpTex), t[1]);
  EXPECT_EQ(0x80000000u | (kRegTexture << 28) | 0xF0000u, t[2]);
  EXPECT_EQ(DWORD(kOpAdd), t[9]);
  EXPECT_EQ(kSaturateBit, t[10] & kSaturateBit);
  EXPECT_EQ(0x8u, (t[10] >> 16) & 0xF);  // .a
  EXPECT_EQ(kCoIssueBit | kOpMov, t[16]);
  EXPECT_EQ(DWORD(kSrcComplement), (t[18] >> 24) & 0xF);
  const std::vector<DWORD> noise = Assemble(kNoisePixel);
  EXPECT_NE(noise.end(), std::find(noise.begin(), noise.end(), DWORD(kOpPhase)));
}

TEST(ShaderAssembler, ReportsErrorsWithTheirLine) {
  const struct { const char* text; const char* message; } cases[] = {
      {"ps.1.0\nfoo r0, r1\n", "(2): error: unknown instruction 'foo'"},
      {"vs.1.1\nmov r0, q1\n", "(2): error: unknown register 'q1'"},
      {"vs.1.1\nadd r0, v0\n", "(2): error: 'add' takes 3 operands"},
      {"ps.2.0\n", "(1): error: unsupported version 'ps.2.0'"},
  };
  for (const auto& c : cases) {
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXAssembleShader(c.text, UINT(std::strlen(c.text)), 0, nullptr, &shader, &errors));
    EXPECT_EQ(nullptr, shader);
    ASSERT_NE(nullptr, errors);
    EXPECT_STREQ(c.message, static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
  }
}

struct ClipVertex {  // v0 FLOAT3 clip position, v1 FLOAT2
  float x, y, z, u, v;
};
const DWORD kClipDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT2),
                                  D3DVSD_END()};

class ShaderDrawing : public DeviceFixture {
 protected:
  static constexpr int kSize = 16;

  void SetUp() override {
    DeviceFixture::SetUp();
    m_Picture.resize(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i) m_Picture[i] = 0xFF000000u | uint32_t(i * 0x0B0D07u + 0x203040u);
  }

  DWORD VertexShader(const char* text) {
    DWORD handle = 0;
    EXPECT_EQ(S_OK, m_Device->CreateVertexShader(kClipDeclaration, Assemble(text).data(), &handle, 0));
    return handle;
  }
  DWORD PixelShader(const char* text) {
    DWORD handle = 0;
    EXPECT_EQ(S_OK, m_Device->CreatePixelShader(Assemble(text).data(), &handle));
    return handle;
  }

  // The whole viewport as a clip-space quad in a vertex buffer, drawn with DrawPrimitive.
  void DrawClipQuad() {
    const ClipVertex quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(S_OK, m_Device->CreateVertexBuffer(sizeof quad, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                D3DPOOL_DEFAULT, &buffer));
    BYTE* data = nullptr;
    ASSERT_EQ(S_OK, buffer->Lock(0, 0, &data, D3DLOCK_DISCARD));
    std::memcpy(data, quad, sizeof quad);
    buffer->Unlock();
    m_Device->SetStreamSource(0, buffer, sizeof(ClipVertex));
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(S_OK, m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    m_Device->SetStreamSource(0, nullptr, 0);
    buffer->Release();
  }

  void Filter(DWORD stage, DWORD filter) {
    m_Device->SetTextureStageState(stage, D3DTSS_MAGFILTER, filter);
    m_Device->SetTextureStageState(stage, D3DTSS_MINFILTER, filter);
    m_Device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    m_Device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  }

  std::vector<uint32_t> m_Picture;
};

TEST_F(ShaderDrawing, ZeroSigmaBlurPassCopiesThePicture) {
  IDirect3DTexture8* source = MakeTexture(kSize, kSize, m_Picture);
  const DWORD vs = VertexShader(kBlurVertex), ps = PixelShader(kBlurPixel);
  // Offsets of half a texel put sampling on texel centres; weights 1, 0, 0, 0; limits that
  // leave the corners' coordinates as they are.
  const float half = 0.5f / kSize;
  const float vsConstants[6][4] = {{half, half, 0, 0}, {half, half, 0, 0}, {half, half, 0, 0},
                                   {half, half, 0, 0}, {0, 0, 0, 0},       {2, 2, 2, 2}};
  const float psConstants[4][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  m_Device->BeginScene();
  for (DWORD stage = 0; stage < 4; ++stage) {
    m_Device->SetTexture(stage, source);
    Filter(stage, D3DTEXF_LINEAR);
  }
  m_Device->SetVertexShader(vs);
  m_Device->SetPixelShader(ps);
  m_Device->SetVertexShaderConstant(0, vsConstants, 6);
  m_Device->SetPixelShaderConstant(0, psConstants, 4);
  DrawClipQuad();
  m_Device->EndScene();
  EXPECT_EQ(m_Picture, ReadTarget());
  for (DWORD stage = 0; stage < 4; ++stage) m_Device->SetTexture(stage, nullptr);
  m_Device->SetPixelShader(0);
  m_Device->SetVertexShader(0);
  EXPECT_EQ(S_OK, m_Device->DeletePixelShader(ps));
  EXPECT_EQ(S_OK, m_Device->DeleteVertexShader(vs));
  source->Release();
}

TEST_F(ShaderDrawing, RuleFadeGivesOneMinusSaturatedTwoFMinusM) {
  std::vector<uint32_t> rule(kSize * kSize);
  for (int i = 0; i < kSize * kSize; ++i) rule[i] = uint32_t(i) << 24;  // m = i / 255 in the alpha
  IDirect3DTexture8* picture = MakeTexture(kSize, kSize, m_Picture);
  IDirect3DTexture8* mask = MakeTexture(kSize, kSize, rule);
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target));
  IDirect3DSurface8* level = nullptr;
  IDirect3DSurface8* back = nullptr;
  target->GetSurfaceLevel(0, &level);
  m_Device->GetRenderTarget(&back);
  m_Device->SetRenderTarget(level, nullptr);
  const DWORD vs = VertexShader(kRuleVertex), ps = PixelShader(kRulePixel);
  const float f = 0.3f;
  const float c0[4] = {f, f, f, f};
  m_Device->BeginScene();
  m_Device->SetTexture(0, picture);
  m_Device->SetTexture(1, mask);
  Filter(0, D3DTEXF_POINT);
  Filter(1, D3DTEXF_POINT);
  m_Device->SetVertexShader(vs);
  m_Device->SetPixelShader(ps);
  m_Device->SetPixelShaderConstant(0, c0, 1);
  DrawClipQuad();
  m_Device->EndScene();
  const std::vector<uint32_t> out = ReadTarget();
  for (int i = 0; i < kSize * kSize; ++i) {
    const float m = float(i) / 255.0f;
    const float alpha = 1.0f - std::clamp(2 * f - m, 0.0f, 1.0f);
    ASSERT_EQ(uint32_t(std::lround(alpha * 255)), out[i] >> 24) << i;
    ASSERT_EQ(m_Picture[i] & 0xFFFFFF, out[i] & 0xFFFFFF) << i;
  }
  m_Device->SetRenderTarget(back, nullptr);
  m_Device->SetTexture(0, nullptr);
  m_Device->SetTexture(1, nullptr);
  level->Release();
  back->Release();
  target->Release();
  mask->Release();
  picture->Release();
}

struct NoiseVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX2
  float x, y, z, rhw, u0, v0, u1, v1;
};

TEST_F(ShaderDrawing, NoiseShaderShiftsByTheNoiseTexelWithinTheLimits) {
  // Red noise 255 moves right by c0, 0 left by c0 (2 * red - 1); green 128 leaves y within
  // 1/256 texel; coordinates past the limits clamp.
  std::vector<uint32_t> noise(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) noise[y * kSize + x] = y % 2 ? 0xFF008080u : 0xFFFF8080u;
  IDirect3DTexture8* picture = MakeTexture(kSize, kSize, m_Picture);
  IDirect3DTexture8* noiseTexture = MakeTexture(kSize, kSize, noise);
  const DWORD ps = PixelShader(kNoisePixel);
  const float texel = 1.0f / kSize;
  const float constants[4][4] = {{texel, texel, texel, texel}, {1, 1, 0, 0}, {0, 0, 0, 0}, {texel, texel, 0, 0}};
  const NoiseVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0, 0},
                               {kSize - 0.5f, -0.5f, 0, 1, 1, 0, 1, 0},
                               {-0.5f, kSize - 0.5f, 0, 1, 0, 1, 0, 1},
                               {kSize - 0.5f, kSize - 0.5f, 0, 1, 1, 1, 1, 1}};
  m_Device->BeginScene();
  m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_Device->SetTexture(0, picture);
  m_Device->SetTexture(1, noiseTexture);
  Filter(0, D3DTEXF_POINT);
  Filter(1, D3DTEXF_POINT);
  m_Device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX2);
  m_Device->SetPixelShader(ps);
  m_Device->SetPixelShaderConstant(0, constants, 4);
  m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(NoiseVertex));
  m_Device->EndScene();
  const std::vector<uint32_t> out = ReadTarget();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int shifted = y % 2 ? std::max(x - 1, 0) : std::min(x + 1, kSize - 1);
      ASSERT_EQ(m_Picture[y * kSize + shifted], out[y * kSize + x]) << x << "," << y;
    }
  m_Device->SetTexture(0, nullptr);
  m_Device->SetTexture(1, nullptr);
  m_Device->SetPixelShader(0);
  picture->Release();
  noiseTexture->Release();
}

// Both kinds of handle are kept alike: a pixel shader handle of the other kind or none is refused
// and the current one stays (a vertex shader handle may also be a vertex format), and deleting the
// current one leaves none.
TEST_F(ShaderDrawing, EachKindKnowsOnlyItsOwnHandles) {
  const DWORD vs = VertexShader(kBlurVertex), ps = PixelShader(kBlurPixel);
  EXPECT_NE(vs, ps);
  ASSERT_EQ(S_OK, m_Device->SetVertexShader(vs));
  ASSERT_EQ(S_OK, m_Device->SetPixelShader(ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->SetPixelShader(vs));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->SetPixelShader(0x7FFFFFFEu));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DeleteVertexShader(ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DeletePixelShader(vs));
  DWORD current = 0;
  ASSERT_EQ(S_OK, m_Device->GetVertexShader(&current));
  EXPECT_EQ(vs, current);
  ASSERT_EQ(S_OK, m_Device->GetPixelShader(&current));
  EXPECT_EQ(ps, current);
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->GetPixelShader(nullptr));
  EXPECT_EQ(S_OK, m_Device->DeleteVertexShader(vs));
  EXPECT_EQ(S_OK, m_Device->DeletePixelShader(ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DeletePixelShader(ps));
  for (auto get : {&IDirect3DDevice8::GetVertexShader, &IDirect3DDevice8::GetPixelShader}) {
    current = 1;
    ASSERT_EQ(S_OK, (m_Device->*get)(&current));
    EXPECT_EQ(0u, current);
  }
}

TEST_F(ShaderDrawing, WithoutPixelShadersInTheProfileCreationIsRefused) {
  DeviceProfile profile = DefaultProfile();
  profile.pixelShaderVersion = 0;
  CreateWith(profile);
  D3DCAPS8 caps;
  m_Device->GetDeviceCaps(&caps);
  EXPECT_EQ(0u, caps.PixelShaderVersion);
  DWORD handle = 0;
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreatePixelShader(Assemble(kBlurPixel).data(), &handle));
  profile.pixelShaderVersion = D3DPS_VERSION(1, 1);
  CreateWith(profile);
  EXPECT_EQ(S_OK, m_Device->CreatePixelShader(Assemble(kBlurPixel).data(), &handle));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreatePixelShader(Assemble(kNoisePixel).data(), &handle));
}


// ---- The span path of the pixel shader runner against the reference, on random inputs.

// With the SSE2 loops (false) and the AVX2 loops (true) where the processor has them.
class PixelShaderSpans : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !VostProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
  }

  std::mt19937 m_Random{7};
  std::vector<uint32_t> m_Quads[3];  // the quads' textures

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }
  float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }

  // Three small random textures (sides up to `largest`) with random filters and addressing; stage
  // 3 has none.
  DrawState RandomState(int largest = 9) {
    DrawState state;
    static const DWORD kAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
    for (int stage = 0; stage < 3; ++stage) {
      std::vector<uint32_t>& texels = m_Texels[stage];
      const int width = Uniform(1, largest), height = Uniform(1, largest);
      texels.resize(size_t(width * height));
      for (uint32_t& t : texels) t = uint32_t(m_Random());
      StageState& s = state.stages[size_t(stage)];
      s.texture = {texels.data(), width, height, width, Uniform(0, 1) ? 0xFF000000u : 0u};
      s.magFilter = s.minFilter = Uniform(0, 1) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      s.addressU = kAddress[Uniform(0, 2)];
      s.addressV = kAddress[Uniform(0, 2)];
    }
    for (auto& constant : state.pixelConstants)
      for (float& x : constant) x = Real(-1.5f, 1.5f);
    state.texCoordSets = Uniform(1, kMaxTexCoords);
    state.useAvx2 = GetParam();
    return state;
  }

  // Texture coordinates anywhere, or (every other span) inside the textures, where runs of pixels
  // sample without addressing.
  void RandomAttributes(double (*attributes)[kAttributeCount], int count) {
    const bool inside = Uniform(0, 1) != 0;
    for (int p = 0; p < count; ++p) {
      for (int k = 0; k < 4; ++k) attributes[p][k] = Uniform(0, 255);
      for (int k = 4; k < kAttributeCount; ++k) attributes[p][k] = inside ? Real(0.15f, 0.85f) : Real(-1.5f, 2.5f);
    }
  }

  // Runs both paths over random spans; a mismatch names the pixel and the program.
  void ExpectSameResults(const std::vector<DWORD>& tokens, int spans) {
    std::string error;
    const auto program = ShaderProgram::Decode(tokens.data(), &error);
    ASSERT_TRUE(program) << error;
    for (int span = 0; span < spans; ++span) {
      const DrawState state = RandomState();
      const int count = Uniform(1, kPixelShaderSpan);
      double attributes[kPixelShaderSpan][kAttributeCount];
      RandomAttributes(attributes, count);
      uint32_t reference[kPixelShaderSpan], fast[kPixelShaderSpan];
      bool referenceAlive[kPixelShaderSpan], fastAlive[kPixelShaderSpan];
      RunPixelShaderSpan(*program, state, attributes, count, reference, referenceAlive);
      RunPixelShaderSpanFast(*program, state, attributes, count, fast, fastAlive);
      for (int p = 0; p < count; ++p) {
        ASSERT_EQ(reference[p], fast[p]) << "pixel " << p << " of span " << span;
        ASSERT_EQ(referenceAlive[p], fastAlive[p]) << "pixel " << p << " of span " << span;
      }
    }
  }

  // Random programs: every opcode the pixel runner knows, random registers, swizzles, source
  // modifiers, write masks, saturation and result scales. With `fusable`, only what the fused span
  // loops run: texture loads (by coordinate set and, in ps.1.4, at a temporary's coordinates),
  // coordinate sets' values and every arithmetic instruction but the channel operations at times
  // (`channelOps`), so that some programs run through the tables.
  std::vector<DWORD> RandomProgram(bool fusable = false, bool channelOps = false) {
    static const DWORD kEvery[] = {kOpMov, kOpAdd, kOpSub, kOpMad, kOpMul, kOpDp3, kOpDp4, kOpMin, kOpMax,
                                   kOpSlt, kOpSge, kOpLrp, kOpFrc, kOpRcp, kOpRsq, kOpCnd, kOpCmp, kOpNop};
    static const DWORD kChannelOps[] = {kOpMov, kOpAdd, kOpSub, kOpMad, kOpMul, kOpLrp, kOpCmp, kOpNop};
    const std::span<const DWORD> kArithmetic =
        channelOps ? std::span<const DWORD>(kChannelOps) : std::span<const DWORD>(kEvery);
    static const DWORD kScales[] = {0, 1, 2, 3, 13, 14, 15};
    const bool ps14 = Uniform(0, 1) != 0;
    const DWORD temporaries = ps14 ? 6 : 2;
    std::vector<DWORD> tokens = {ps14 ? DWORD(D3DPS_VERSION(1, 4)) : DWORD(D3DPS_VERSION(1, 1))};
    auto destination = [&](DWORD type, DWORD index) {
      return kParameterBit | (type << kRegisterTypeShift) | index | (DWORD(Uniform(1, 15)) << kWriteMaskShift) |
             (Uniform(0, 3) ? 0u : kSaturateBit) | (kScales[Uniform(0, 6)] << kResultShiftShift);
    };
    auto source = [&](DWORD type, DWORD index) {
      const DWORD swizzle = Uniform(0, 2) ? kIdentitySwizzle : DWORD(Uniform(0, 255));
      return kParameterBit | (type << kRegisterTypeShift) | index | (swizzle << kSwizzleShift) |
             (DWORD(Uniform(0, 3) ? 0 : Uniform(1, 8)) << kSourceModifierShift);
    };
    auto anySource = [&] {
      switch (Uniform(0, 3)) {
        case 0: return source(kRegTemp, DWORD(Uniform(0, int(temporaries) - 1)));
        case 1: return source(kRegConst, DWORD(Uniform(0, kPixelShaderConstants - 1)));
        case 2: return source(kRegInput, DWORD(Uniform(0, 1)));
        default: return ps14 ? source(kRegTemp, 0) : source(kRegTexture, DWORD(Uniform(0, 3)));
      }
    };
    // Texture loads first (some through the untextured stage 3, some dependent in ps.1.4).
    for (int i = Uniform(0, 4); i > 0; --i) {
      const DWORD stage = DWORD(Uniform(0, 3));
      tokens.push_back(Uniform(0, 4) ? DWORD(kOpTex) : DWORD(fusable || Uniform(0, 1) ? kOpTexCoord : kOpTexKill));
      const DWORD opcode = tokens.back();
      tokens.push_back(ps14 ? destination(kRegTemp, stage) : destination(kRegTexture, stage));
      if (ps14 && opcode != kOpTexKill)
        tokens.push_back(opcode == kOpTex && Uniform(0, 2) == 0 ? source(kRegTemp, DWORD(Uniform(0, 5)))
                                                                : source(kRegTexture, stage));
    }
    for (int i = Uniform(1, 8); i > 0; --i) {
      const DWORD opcode = kArithmetic[size_t(Uniform(0, int(kArithmetic.size()) - 1))];
      const OpcodeInfo* info = FindOpcode(opcode);
      tokens.push_back(opcode);
      if (info->hasDestination) tokens.push_back(destination(kRegTemp, DWORD(Uniform(0, int(temporaries) - 1))));
      for (int s = 0; s < (ps14 ? info->sourcesPs14 : info->sources); ++s) tokens.push_back(anySource());
    }
    tokens.push_back(kOpEnd);
    return tokens;
  }

  static constexpr int kTarget = 40;

  // `triangles` of `program` drawn by the fast path and by the reference.
  void ExpectSameDraw(const std::shared_ptr<const ShaderProgram>& program, DrawState state,
                      const std::vector<ScreenVertex>& triangles) {
    std::vector<uint32_t> fast(kTarget * kTarget), reference(fast.size());
    for (size_t i = 0; i < fast.size(); ++i) fast[i] = reference[i] = uint32_t(m_Random()) | 0xFF000000u;
    state.pixelShader = program;
    state.cullMode = D3DCULL_NONE;
    state.scissor = {0, 0, kTarget, kTarget};
    state.blend = Uniform(0, 1) != 0;
    state.srcBlend = D3DBLEND_SRCALPHA;
    state.destBlend = D3DBLEND_INVSRCALPHA;
    state.target = {fast.data(), kTarget, kTarget, kTarget, 0xFF000000u};
    ExecuteDraw(state, triangles, state.scissor, RasterPath::kFastWhereAble);
    state.target.pixels = reference.data();
    ExecuteDraw(state, triangles, state.scissor, RasterPath::kReferenceOnly);
    ASSERT_EQ(reference, fast);
  }

  // Two random triangles (affine or perspective).
  void ExpectSameTriangles(const std::shared_ptr<const ShaderProgram>& program, const DrawState& state) {
    std::vector<ScreenVertex> triangles(6);
    const bool affine = Uniform(0, 1) != 0;
    for (ScreenVertex& v : triangles) {
      v.x = Real(-4.0f, kTarget + 4.0f);
      v.y = Real(-4.0f, kTarget + 4.0f);
      v.rhw = affine ? 1.0f : Real(0.1f, 1.0f);
      for (float& c : v.diffuse) c = float(Uniform(0, 255));
      for (auto& set : v.tex)
        for (float& c : set) c = Uniform(0, 1) ? Real(0.1f, 0.9f) : Real(-1.5f, 2.5f);
    }
    ExpectSameDraw(program, state, triangles);
  }

  // Texels a pixel of the quads: 1:1 most often.
  static constexpr float kQuadScales[] = {1.0f, 1.0f, 0.5f, 2.0f, 0.8f};

  // Random state whose stages 0-2 read random `width` x `height` textures, every coordinate set
  // drawn: for ExpectSameQuad.
  DrawState QuadState(int width, int height) {
    DrawState state = RandomState(1);
    for (int stage = 0; stage < 3; ++stage) {
      std::vector<uint32_t>& texels = m_Quads[stage];
      texels.resize(size_t(width * height));
      for (uint32_t& t : texels) t = uint32_t(m_Random());
      state.stages[size_t(stage)].texture = {texels.data(), width, height, width, Uniform(0, 1) ? 0xFF000000u : 0u};
    }
    state.texCoordSets = kMaxTexCoords;
    return state;
  }

  // A quad over the target, or from a few pixels in, whose coordinate sets map the textures of
  // stages 0-2 (all `size` square) with `scale` texels a pixel, each set shifted by its own whole
  // or fractional texels: the blur's shape, rows of texel centres and rows between them. With
  // `sideways`, sets at random are turned a quarter: u runs down the quad and v along it, as the
  // column tear lays its noise.
  void ExpectSameQuad(const std::shared_ptr<const ShaderProgram>& program, DrawState state, int size, float scale,
                      bool sideways = false) {
    const float left = float(Uniform(0, 1) ? 0 : Uniform(1, 9)), top = float(Uniform(0, 3));
    const float corners[4][2] = {{left, top}, {kTarget, top}, {left, kTarget}, {kTarget, kTarget}};
    float shift[kMaxTexCoords][2];
    for (auto& set : shift)
      for (float& c : set) c = Uniform(0, 1) ? float(Uniform(-2, 2)) : float(Uniform(-8, 8)) / 8.0f;
    bool turned[kMaxTexCoords] = {};
    if (sideways)
      for (bool& t : turned) t = Uniform(0, 2) != 0;
    ScreenVertex v[4] = {};
    for (int i = 0; i < 4; ++i) {
      v[i].x = corners[i][0] - 0.5f;
      v[i].y = corners[i][1] - 0.5f;
      v[i].rhw = 1.0f;
      for (float& c : v[i].diffuse) c = float(Uniform(0, 255));
      for (int set = 0; set < kMaxTexCoords; ++set)
        for (int axis = 0; axis < 2; ++axis)
          v[i].tex[set][axis] = (corners[i][turned[set] ? 1 - axis : axis] * scale + shift[set][axis]) / float(size);
    }
    ExpectSameDraw(program, state, {v[0], v[1], v[2], v[1], v[3], v[2]});
  }

 private:
  std::vector<uint32_t> m_Texels[3];
};

// Programs whose result channels each come from one texel channel at most, of one load or of
// several, in place or moved to another channel, through arithmetic, constants and clamps.
constexpr const char* kTabledPrograms[] = {
    "ps.1.4\ntexld r1, t0\nmov r0, r1.abgr\n",
    "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\n+ mov r0.a, t1.b\n",
    "ps.1.1\ntex t0\nadd_x2 r0, t0, t0\nmad_sat r0.rg, r0, c1, -c2\n",
    "ps.1.4\ntexld r2, t1\ntexld r3, t0\nmul r0.r, r2.a, c0\nsub r0.g, 1-r3.r, c1\nmov r0.ba, c3\n",
    "ps.1.1\nmov r0, c5\n",
};
// And programs one of whose result channels mixes two channels, two loads or the diffuse colour.
constexpr const char* kMixedPrograms[] = {
    "ps.1.1\ntex t0\nadd r0, t0, t0.a\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\n",
    "ps.1.1\ntex t0\nmul r0, t0, v0\n",
    "ps.1.1\ntex t0\ntex t1\nmov r0, c0\nmul r0, r0, t0\nmad r0, r0, t1, v0\n",
};

// Weighted sums taken on by the operations beyond the channel by channel ones: a dot product, a
// choice on alpha (ps.1.1) and per channel (ps.1.4), min, max, comparisons, frc, rcp and rsq.
constexpr const char* kSumFollowedPrograms[] = {
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, t0, c0\nmad r0, t1, c1, r0\nmad r0, t2, c2, r0\n"
    "mad r0, t3, c3, r0\ndp3 r0.rgb, r0, c4\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r1, t1, c1\nmad r1, t2, c2, r1\nmad r1, t3, c3, r1\n"
    "sub r0.a, t0, c5\ncnd r0, r0.a, t0, r1\n",
    "ps.1.4\ntexld r1, t0\ntexld r2, t1\nmul r3, r1, c0\nmad r3, r2, c1, r3\ncnd r0, r3, r1, r2\n",
    "ps.1.1\ntex t0\ntex t1\nmul r1, t0, c0\ndp4_sat r0, r1, t1\nmin r0.rg, r0, t0\nmax r0.b, r1, t1\n",
    "ps.1.1\ntex t0\ntex t1\nmad r1, t0, c0, t1\nslt r0.rgb, r1, c1\nsge r0.a, r1, c2\n",
    "ps.1.4\ntexld r1, t0\nmul_x4 r1, r1, c0\nfrc r0.rgb, r1\nrcp r0.a, r1.b\nrsq r2, -r1.g\nmul r0.a, r0, r2\n",
};

// Weighted sums of texels, which run in a loop of their own: the blur, one tap, a load weighed
// twice, ps.1.4's range and temporaries, a load written twice (the taps read the last), the
// untextured stage 3 and more taps than loads.
constexpr const char* kTapPrograms[] = {
    kBlurPixel,
    "ps.1.1\ntex t2\nmul r0, t2, c5\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t1, c0\nmad r0, t0, c1, r0\nmad r0, t1, c2, r0\n",
    "ps.1.4\ntexld r1, t0\ntexld r2, t2\nmul r0, r1, c0\nmad r0, r2, c1, r0\n",
    "ps.1.4\ntexld r1, t0\ntexld r1, t3\nmul r0, r1, c7\nmad r0, r1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t3\nmul r0, t3, c0\nmad r0, t0, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, t0, c0\nmad r0, t1, c1, r0\nmad r0, t2, c2, r0\n"
    "mad r0, t3, c3, r0\nmad r0, t0, c4, r0\nmad r0, t2, c5, r0\n",
};
// And programs a step away from one, which take the steps' loop.
constexpr const char* kNearTapPrograms[] = {
    "ps.1.1\ntex t0\ntex t1\nmul_sat r0, t0, c0\nmad r0, t1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, t0, c0\nmad r0, t1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nmad r0, t1.a, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nmad r0, 1-t1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, -c0\nmad r0, t1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nmad r0, c1, t1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nmad r0, t1, c1, t0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nmad r0, t1, c1, -r0\n",
    "ps.1.1\ntex t0\ntex t1\nmad r0, t0, c0, t1\n",
    "ps.1.1\ntex t0\nmul r0, t0, c0\nmad r0, t1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0.rgb, t0, c0\nmad r0, t1, c1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nadd r0, t1, r0\n",
    "ps.1.1\ntex t0\ntex t1\nmul r0, t0, v0\nmad r0, t1, c1, r0\n",
    "ps.1.4\ntexld r2, t0\nphase\ntexld r1, r2\nmul r0, r1, c0\nmad r0, r2, c1, r0\n",
    "ps.1.4\ntexld r0, t0\nmul r0, r0, c0\nmad r0, r0, c1, r0\n",
};

TEST_P(PixelShaderSpans, TheGamesShadersMatchTheReference) {
  for (const char* text : {kRulePixel, kBlurPixel, kNoisePixel}) {
    SCOPED_TRACE(text);
    ExpectSameResults(Assemble(text), 200);
  }
}

TEST_P(PixelShaderSpans, RandomProgramsMatchTheReference) {
  for (int round = 0; round < 300; ++round) {
    const std::vector<DWORD> tokens = RandomProgram();
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectSameResults(tokens, 4);
  }
}

// Random programs on random triangles (affine and perspective) drawn by the fast path, whose
// texture loads compute their coordinates from the triangles' planes, and by the reference.
TEST_P(PixelShaderSpans, RandomProgramsOnRandomTrianglesMatchTheReference) {
  int placed = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string error;
    const auto program = ShaderProgram::Decode(RandomProgram().data(), &error);
    ASSERT_TRUE(program) << error;
    placed += program->CoordinatesOnlySampled() ? 1 : 0;
    ExpectSameTriangles(program, RandomState());
  }
  EXPECT_GT(placed, 50);  // most programs take the planes' path
}

// The fused span loops on what they cover: random programs of their instructions and the
// game's shaders, on textures small (addressed at every edge) and large (sampled in vectors).
TEST_P(PixelShaderSpans, FusedProgramsOnRandomTrianglesMatchTheReference) {
  std::vector<std::vector<DWORD>> programs = {Assemble(kBlurPixel), Assemble(kRulePixel), Assemble(kNoisePixel)};
  for (const char* text : kTabledPrograms) programs.push_back(Assemble(text));
  for (const char* text : kMixedPrograms) programs.push_back(Assemble(text));
  for (const char* text : kSumFollowedPrograms) programs.push_back(Assemble(text));
  for (int round = 0; round < 200; ++round) programs.push_back(RandomProgram(true, round % 2 == 0));
  int tabled = 0;
  for (size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    std::string error;
    const auto program = ShaderProgram::Decode(programs[i].data(), &error);
    ASSERT_TRUE(program) << error;
    ASSERT_TRUE(program->Fused());
    tabled += program->Fused()->tabled ? 1 : 0;
    ExpectSameTriangles(program, RandomState(i % 2 ? 9 : 80));
  }
  EXPECT_GT(tabled, 40);  // the tables' loop is drawn against the reference too
}

// Full-target quads: texel centres read 1:1 along rows, fractional and scaled mappings, axes flat
// along a row or down a column, textures from a few texels (addressed at the edges) to larger than
// the target.
TEST_P(PixelShaderSpans, FusedProgramsOnQuadsMatchTheReference) {
  std::vector<std::vector<DWORD>> programs = {Assemble(kBlurPixel), Assemble(kRulePixel), Assemble(kNoisePixel)};
  for (const char* text : kTabledPrograms) programs.push_back(Assemble(text));
  for (const char* text : kSumFollowedPrograms) programs.push_back(Assemble(text));
  for (int round = 0; round < 60; ++round) programs.push_back(RandomProgram(true, round % 2 == 0));
  for (size_t i = 0; i < programs.size(); ++i) {
    std::string error;
    const auto program = ShaderProgram::Decode(programs[i].data(), &error);
    ASSERT_TRUE(program) << error;
    for (const auto& [size, sideways] : {std::pair{8, false}, {64, false}, {8, true}, {64, true}}) {
      const float scale = kQuadScales[Uniform(0, 4)];
      SCOPED_TRACE("program " + std::to_string(i) + ", size " + std::to_string(size) + ", scale " +
                   std::to_string(scale) + (sideways ? ", sideways" : ""));
      // Turned sets read textures twice as wide as tall, so that the sides cannot stand in for each
      // other.
      ExpectSameQuad(program, QuadState(size, sideways ? size / 2 : size), size, scale, sideways);
    }
  }
}

// Weighted sums of texels, alone and followed by other steps, and the programs a step away from
// one, on random triangles (textures
// small and large, constants past the programs' ranges, draws lacking some of the sets) and on
// full-target quads (the blur's rows of texel centres, fractional and scaled mappings).
TEST_P(PixelShaderSpans, WeightedSumsOfTexelsMatchTheReference) {
  std::vector<const char*> texts(std::begin(kTapPrograms), std::end(kTapPrograms));
  texts.insert(texts.end(), std::begin(kNearTapPrograms), std::end(kNearTapPrograms));
  texts.insert(texts.end(), std::begin(kSumFollowedPrograms), std::end(kSumFollowedPrograms));
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::string error;
    const auto program = ShaderProgram::Decode(Assemble(text).data(), &error);
    ASSERT_TRUE(program && program->Fused()) << error;
    for (int round = 0; round < 40; ++round) {
      DrawState state = RandomState(round % 2 ? 9 : 80);
      if (round % 3 == 0)
        for (auto& constant : state.pixelConstants)
          for (float& x : constant) x *= 8.0f;
      ExpectSameTriangles(program, state);
    }
    for (const int size : {8, 64}) ExpectSameQuad(program, QuadState(size, size), size, kQuadScales[Uniform(0, 4)]);
  }
}

// Point-sampled loads read 1:1 along rows reaching past the textures' edges (the noise passes'
// shape), row by row through the taps', the tables' and the steps' loops: every addressing, on
// sides that are and are not powers of two, from fewer texels than a span holds pixels to more.
TEST_P(PixelShaderSpans, PointSampledRowsPastTheEdgesMatchTheReference) {
  static const DWORD kAddress[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
  for (const char* text : {kBlurPixel, kTabledPrograms[0], kMixedPrograms[1]}) {
    std::string error;
    const auto program = ShaderProgram::Decode(Assemble(text).data(), &error);
    ASSERT_TRUE(program && program->Fused()) << error;
    for (const int size : {3, 8, 13, 50, 64})
      for (const DWORD addressU : kAddress)
        for (const DWORD addressV : kAddress) {
          SCOPED_TRACE(std::string(text) + "size " + std::to_string(size) + ", address " + std::to_string(addressU) +
                       " " + std::to_string(addressV));
          DrawState state = QuadState(size, size);
          for (int stage = 0; stage < 3; ++stage) {
            StageState& s = state.stages[size_t(stage)];
            s.magFilter = s.minFilter = D3DTEXF_POINT;
            s.addressU = addressU;
            s.addressV = addressV;
          }
          ExpectSameQuad(program, state, size, 1.0f);
        }
  }
}

// Coordinates computed per pixel in the fused loops: texcrd through swizzles, reads at a texel's, a
// product's, a swizzled or modified register's coordinates and into the coordinates' own register,
// at a register never written, the older versions' clamped texcoord and sets the draw may lack.
TEST_P(PixelShaderSpans, ComputedCoordinatesMatchTheReference) {
  static const char* const kPrograms[] = {
      kNoisePixel,
      "ps.1.4\ntexcrd r1.rgb, t1.yxz\nphase\ntexld r0, r1\n",
      "ps.1.4\ntexld r2, t0\nphase\ntexld r0, r2.yx\n",
      "ps.1.4\ntexld r2, t0\nphase\ntexld r0, r2_bx2\n",
      "ps.1.4\ntexld r3, t2\nmul r4.rg, r3_bx2, c1\nphase\ntexld r0, r4\nadd r0.a, r0, r3\n",
      "ps.1.4\ntexcrd r1.rgb, t0.xyz\nmad r1.rg, r1, c2, c3\nphase\ntexld r1, r1\nmov r0, r1\n",
      "ps.1.4\nphase\ntexld r0, r5\n",
      "ps.1.4\ntexcrd r0, t3\n",
      "ps.1.4\ntexcrd r2.rg, t1.xyw\ntexcrd r3.b, t2.xyz\nadd r0, r2, r3\n",
      "ps.1.1\ntexcoord t0\ntexcoord t1\nmul r0, t0, t1\n",
      "ps.1.1\ntexcoord t2\nmov r0, t2\n",
  };
  for (const char* text : kPrograms) {
    SCOPED_TRACE(text);
    std::string error;
    const auto program = ShaderProgram::Decode(Assemble(text).data(), &error);
    ASSERT_TRUE(program) << error;
    ASSERT_TRUE(program->Fused());
    for (int round = 0; round < 60; ++round) {
      DrawState state = RandomState(round % 2 ? 9 : 80);
      // Constants past ps.1.4's range of 8, where the writes' clamp tells; a first stage without
      // a texture, read as white.
      if (round % 3 == 0)
        for (auto& constant : state.pixelConstants)
          for (float& x : constant) x *= 8.0f;
      if (round % 5 == 0) state.stages[0].texture = {};
      ExpectSameTriangles(program, state);
    }
  }
}

// The tear shader's last read takes its texels from float coordinates where it can: at the edges
// between texels, where the snapping's 0.5 + 1e-4 decides, it reads what the reference reads. With
// no shift (c0 0) and limits out of the way, the read is at the coordinates of set 0, which step a
// quarter of a float a pixel across an edge (so that every float near it is read): along the rows
// in u, down the columns in v, on a 64-texel picture read by nearest texel, at texel edges from
// the first to the last. Then coordinates below 0, which the last limit replaces with c2: just
// past the edge below texel 0, and just before it.
TEST_P(PixelShaderSpans, TheTearShadersReadsAtTexelEdgesMatchTheReference) {
  std::string error;
  const auto program = ShaderProgram::Decode(Assemble(kNoisePixel).data(), &error);
  ASSERT_TRUE(program && program->Fused() && program->Fused()->tear) << error;
  constexpr int kSide = 64;
  std::vector<uint32_t> picture(kSide * kSide);
  for (uint32_t& t : picture) t = uint32_t(m_Random()) | 0xFF000000u;
  const double edgeOffset = (0.5 + 1e-4) / 256;  // where the snapping moves to the next texel
  const auto draw = [&](float first, float last, float below) {
    DrawState state = RandomState();
    StageState& stage = state.stages[0];
    stage.texture = {picture.data(), kSide, kSide, kSide, 0};
    stage.magFilter = stage.minFilter = D3DTEXF_POINT;
    stage.addressU = stage.addressV = D3DTADDRESS_WRAP;
    for (auto& constant : state.pixelConstants) constant = {0, 0, 0, 0};
    state.pixelConstants[1] = {4, 4, 0, 0};
    state.pixelConstants[2] = {below, below, 0, 0};
    state.texCoordSets = 2;
    ScreenVertex v[4] = {};
    const float corners[4][2] = {{0, 0}, {kTarget, 0}, {0, kTarget}, {kTarget, kTarget}};
    for (int i = 0; i < 4; ++i) {
      v[i].x = corners[i][0] - 0.5f;
      v[i].y = corners[i][1] - 0.5f;
      v[i].rhw = 1.0f;
      v[i].tex[0][0] = corners[i][0] ? last : first;
      v[i].tex[0][1] = corners[i][1] ? last : first;
    }
    ExpectSameDraw(program, state, {v[0], v[1], v[2], v[1], v[3], v[2]});
  };
  const auto floatsAway = [](float from, float toward, int steps) {
    for (int i = 0; i < steps; ++i) from = std::nextafter(from, toward);
    return from;
  };
  for (const int edge : {1, 2, 17, 63}) {
    SCOPED_TRACE("edge " + std::to_string(edge));
    const float at = float((edge - edgeOffset) / kSide);
    draw(floatsAway(at, 0.0f, kTarget / 8), floatsAway(at, 1.0f, kTarget / 8), 0.0f);
  }
  for (const double below : {-0.3, -2 * edgeOffset, -0.5 * edgeOffset}) {
    SCOPED_TRACE("below 0 at " + std::to_string(below));
    draw(-0.5f, -0.25f, float(below / kSide));
  }
}

// `text` assembled and decoded; null, with a failure, unless the fused loops run it.
std::shared_ptr<const ShaderProgram> DecodeFused(const char* text) {
  std::string error;
  auto program = ShaderProgram::Decode(Assemble(text).data(), &error);
  if (program && program->Fused()) return program;
  ADD_FAILURE() << "not fused: " << error;
  return nullptr;
}

TEST(FusedPrograms, CoverTheGamesShadersAndEveryArithmeticInstructionButNotTexkill) {
  std::string error;
  EXPECT_TRUE(ShaderProgram::Decode(Assemble(kBlurPixel).data(), &error)->Fused());
  EXPECT_TRUE(ShaderProgram::Decode(Assemble(kRulePixel).data(), &error)->Fused());
  EXPECT_TRUE(ShaderProgram::Decode(Assemble(kNoisePixel).data(), &error)->Fused());
  for (const char* text : kSumFollowedPrograms)
    EXPECT_TRUE(ShaderProgram::Decode(Assemble(text).data(), &error)->Fused()) << text;
  EXPECT_FALSE(ShaderProgram::Decode(Assemble("ps.1.4\ntexkill r0\nmov r0, v0\n").data(), &error)->Fused());
}

// Steps compute only what a later step or r0 reads: the tear shader's coordinates and offsets need
// u and v alone; loads and moves nobody reads go.
TEST(FusedPrograms, ComputeOnlyTheChannelsLaterStepsRead) {
  std::string error;
  const auto tear = ShaderProgram::Decode(Assemble(kNoisePixel).data(), &error);
  ASSERT_TRUE(tear && tear->Fused()) << error;
  const FusedProgram& steps = *tear->Fused();
  ASSERT_EQ(8, steps.stepCount);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(0x3, steps.steps[i].mask) << "step " << i;
  EXPECT_EQ(0xF, steps.steps[7].mask);
  EXPECT_FALSE(steps.steps[0].wholeWrite);
  EXPECT_TRUE(steps.steps[1].wholeWrite);
  const auto unread = ShaderProgram::Decode(
      Assemble("ps.1.4\ntexld r1, t0\ntexld r2, t1\nmov r3, r2\nmov r0.rgb, r1.a\nmov r0.a, c0\n").data(), &error);
  ASSERT_TRUE(unread && unread->Fused()) << error;
  const FusedProgram& kept = *unread->Fused();
  ASSERT_EQ(3, kept.stepCount);
  EXPECT_TRUE(kept.steps[0].sample);
  EXPECT_EQ(0x8, kept.steps[0].mask);
  EXPECT_EQ(0x7, kept.steps[1].mask);
  EXPECT_EQ(0x8, kept.steps[2].mask);
}

// The tear shader runs in a loop of its own, known by its tokens; a program that differs in any one
// token runs through the steps' loop (both are drawn against the reference above: the tear shader
// in ComputedCoordinatesMatchTheReference and the fused programs' tests, the others there too).
TEST(FusedPrograms, OnlyTheTearShadersOwnTokensTakeItsLoop) {
  std::string error;
  const std::vector<DWORD> tear = Assemble(kNoisePixel);
  const auto recognised = ShaderProgram::Decode(tear.data(), &error);
  ASSERT_TRUE(recognised && recognised->Fused()) << error;
  EXPECT_TRUE(recognised->Fused()->tear);
  int fused = 0;
  for (size_t i = 0; i + 1 < tear.size(); ++i) {
    for (const DWORD bit : {1u, 2u, 1u << 16, 1u << 17, 1u << 24}) {
      std::vector<DWORD> changed = tear;
      changed[i] ^= bit;
      const auto program = ShaderProgram::Decode(changed.data(), &error);
      if (!program || !program->Fused()) continue;
      ++fused;
      EXPECT_FALSE(program->Fused()->tear) << "token " << i << " bit " << bit;
    }
  }
  EXPECT_GT(fused, 20);
  for (const char* other : {kRulePixel, kBlurPixel, "ps.1.4\ntexcrd r0.rgb, t0.xyz\ntexld r1, t1\nphase\ntexld r0, r1\n"})
    EXPECT_FALSE(ShaderProgram::Decode(Assemble(other).data(), &error)->Fused()->tear) << other;
}

// A program runs through tables where each result channel is one value or comes from one texel
// channel of one load: the rule fade (colour from one load, alpha from the other) and channels
// moved across; not where a channel mixes two loads, two channels, the diffuse colour or
// coordinates.
TEST(FusedPrograms, RunThroughTablesWhereEachResultChannelComesFromOneTexelChannel) {
  const struct {
    const char* text;
    bool tabled;
    int sampler[4], channel[4];
  } cases[] = {
      {kRulePixel, true, {0, 0, 0, 1}, {0, 1, 2, 3}},
      {kTabledPrograms[0], true, {0, 0, 0, 0}, {3, 2, 1, 0}},
      {kTabledPrograms[1], true, {0, 0, 0, 1}, {0, 1, 2, 2}},
      {kTabledPrograms[3], true, {0, 1, -1, -1}, {3, 0, 0, 0}},
      {kTabledPrograms[4], true, {-1, -1, -1, -1}, {0, 0, 0, 0}},
      {kBlurPixel, false, {}, {}},
      {kNoisePixel, false, {}, {}},
      {kMixedPrograms[0], false, {}, {}},
      {kMixedPrograms[1], false, {}, {}},
      {kMixedPrograms[2], false, {}, {}},
      {"ps.1.4\ntexcrd r0, t0\n", false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto program = DecodeFused(c.text);
    ASSERT_TRUE(program);
    const FusedProgram& fused = *program->Fused();
    EXPECT_EQ(c.tabled, fused.tabled);
    if (!c.tabled) continue;
    for (int channel = 0; channel < 4; ++channel) {
      EXPECT_EQ(c.sampler[channel], fused.resultSampler[channel]) << channel;
      if (c.sampler[channel] >= 0) {
        EXPECT_EQ(c.channel[channel], fused.resultChannel[channel]) << channel;
      }
    }
  }
}

// Texture loads then mul r0, t, c and mad r0, t, c, r0, every channel as it stands, are a weighted
// sum of texels: its loads and constants tap by tap. So is such a sum into another temporary that
// other steps follow.
TEST(FusedPrograms, FindWeightedSumsOfTexels) {
  const struct {
    const char* text;
    std::vector<int> sampler, constant;
  } cases[] = {
      {kTapPrograms[0], {0, 1, 2, 3}, {0, 1, 2, 3}},
      {kTapPrograms[1], {0}, {5}},
      {kTapPrograms[2], {1, 0, 1}, {0, 1, 2}},
      {kTapPrograms[3], {0, 1}, {0, 1}},
      {kTapPrograms[4], {1, 1}, {7, 1}},
      {kTapPrograms[5], {1, 0}, {0, 1}},
      {kTapPrograms[6], {0, 1, 2, 3, 0, 2}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto program = DecodeFused(c.text);
    ASSERT_TRUE(program);
    const FusedProgram& fused = *program->Fused();
    ASSERT_EQ(int(c.sampler.size()), fused.tapCount);
    for (int k = 0; k < fused.tapCount; ++k) {
      EXPECT_EQ(c.sampler[size_t(k)], fused.tapSampler[k]) << "tap " << k;
      EXPECT_EQ(c.constant[size_t(k)], fused.tapConstant[k]) << "tap " << k;
    }
  }
  // A step that is not a tap ends the sum, and the steps from it run after the sum: a program
  // whose first step is no tap has none, nor one whose later steps read a load in part (t1.a) or
  // whose first tap's sum the next step replaces.
  constexpr int kNearTaps[] = {0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
  static_assert(std::size(kNearTaps) == std::size(kNearTapPrograms));
  for (size_t i = 0; i < std::size(kNearTapPrograms); ++i) {
    const auto program = DecodeFused(kNearTapPrograms[i]);
    ASSERT_TRUE(program);
    EXPECT_EQ(kNearTaps[i], program->Fused()->tapCount) << kNearTapPrograms[i];
  }
  // Sums into another temporary than r0, followed by other steps; a sum into another alone, and a
  // sum followed by steps reading a load written in part, are none.
  const struct {
    const char* text;
    int taps, start;
    uint8_t sum;
  } followed[] = {
      {kSumFollowedPrograms[0], 4, 4, kFusedTemp},
      {kSumFollowedPrograms[1], 3, 4, kFusedTemp + 1},
      {kSumFollowedPrograms[2], 2, 2, kFusedTemp + 3},
      {"ps.1.1\ntex t0\nmul r1, t0, c0\n", 0, 0, kFusedTemp},
      {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, c0\nadd r0, r0, t1.a\n", 0, 0, kFusedTemp},
  };
  for (const auto& c : followed) {
    SCOPED_TRACE(c.text);
    const auto program = DecodeFused(c.text);
    ASSERT_TRUE(program);
    const FusedProgram& fused = *program->Fused();
    EXPECT_EQ(c.taps, fused.tapCount);
    if (c.taps == 0) continue;
    EXPECT_EQ(c.start, fused.tapStart);
    EXPECT_EQ(c.sum, fused.tapSum);
  }
}

INSTANTIATE_TEST_SUITE_P(Vectors, PixelShaderSpans, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

}  // namespace
