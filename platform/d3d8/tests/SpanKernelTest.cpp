// The vector loops against the reference arithmetic, pixel by pixel, with SSE2 and with AVX2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "platform/d3d8/Blender.h"
#include "platform/d3d8/Color8.h"
#include "platform/d3d8/Sampler.h"
#include "platform/d3d8/ShaderProgram.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TriangleSetup.h"
#include "platform/win32/kernel/SystemApi.h"

namespace vost::d3d8 {
namespace {

class SpanKernelAgainstReference : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !VostProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
  }
  const SpanKernels& Kernels() const { return SpanKernelsFor(GetParam()); }
  uint32_t Next() { return uint32_t(m_Random()); }

  // A stage over `texels` filled anew at random; every third round's texels count as opaque. Every
  // fourth round is a sheet of soft sprites instead: clear texels (0) around sparse grains, and
  // between them clear texels that still carry a colour (their alpha alone is 0).
  StageState RandomStage(std::vector<uint32_t>& texels, int width, int height, int pitch, DWORD filter, DWORD address,
                         int round) {
    const bool sprites = round % 4 == 1;
    for (size_t i = 0; i < texels.size(); ++i) {
      const size_t x = i % size_t(pitch), y = i / size_t(pitch);
      const bool grain = x % 6 == 0 && y % 4 == 0, tinted = x % 6 == 3 && y % 4 == 2;
      texels[i] = !sprites || grain ? Next() : tinted ? Next() & 0x00FFFFFFu : 0;
    }
    StageState stage;
    stage.magFilter = stage.minFilter = filter;
    stage.addressU = stage.addressV = address;
    stage.texture = {texels.data(), width, height, pitch, round % 3 ? 0u : 0xFF000000u};
    return stage;
  }

  // Destinations that take every value in every channel.
  static std::vector<uint32_t> EveryValue(int count) {
    std::vector<uint32_t> destination(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const uint32_t v = uint32_t(i) & 255;
      destination[size_t(i)] = v << 24 | (255 - v) << 16 | ((v * 7) & 255) << 8 | ((v * 13 + 5) & 255);
    }
    return destination;
  }

  std::mt19937 m_Random{77};
};

// The layers' blend: source alpha, inverse source alpha, added.
DrawState SourceOverState() {
  DrawState state;
  state.blend = true;
  state.srcBlend = D3DBLEND_SRCALPHA;
  state.destBlend = D3DBLEND_INVSRCALPHA;
  return state;
}

// Spans at any steps, of a picture made smaller and turned (each texel read with the one right of
// it, which AVX2 gathers as pairs), and of magnified pictures (a few texels across a step, which
// AVX2 samples from a block of texels rather than gathering them), starting anywhere in the texture.
TEST_P(SpanKernelAgainstReference, BilinearSamplesMatchTheSampler) {
  constexpr int kWidth = 37, kHeight = 23, kPitch = 40;
  const struct {
    const char* name;
    int stepU, stepV;  // the largest step a pixel, in 1/256 texel
  } cases[] = {{"any steps", 256, 64},
               {"made 0.8 times as large, turned 0.3", 330, 100},
               {"magnified 4 to 20 times", 64, 13},
               {"magnified 20 times, turned a little", 13, 3}};
  std::vector<uint32_t> texels(size_t(kPitch) * kHeight);
  int clearSteps = 0;
  for (const auto& c : cases) {
    int done = 0;
    for (int round = 0; round < 2000; ++round) {
      const StageState stage = RandomStage(texels, kWidth, kHeight, kPitch, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, round);
      // Positions in 1/256 texel as 32.32 values; whole-texel steps (weights 0 and 256) now and then.
      const bool whole = round % 5 == 0;
      const int64_t u = (int64_t(Next() % (kWidth * 256)) << 32) + (whole ? 0 : Next());
      const int64_t v = (int64_t(Next() % (kHeight * 256)) << 32) + (whole ? 0 : Next());
      auto step = [&](int range) {
        return whole ? (int64_t(int(Next() % 3) - 1) * 256) << 32 : int64_t(int32_t(Next())) * (int64_t(range) * 2);
      };
      const int64_t du = step(c.stepU), dv = step(c.stepV);
      const int count = int(Next() % 40);
      std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
      const int made = Kernels().bilinearInside(texels.data(), kWidth, kHeight, kPitch, stage.texture.alphaOr, u, v,
                                                du, dv, count, out.data());
      ASSERT_LE(made, count);
      ASSERT_EQ(0, made % Kernels().pixelsPerStep);
      EXPECT_EQ(0xDEADBEEFu, out[size_t(made)]) << "wrote past what it reports";
      for (int i = 0; i < made; ++i) {
        const int32_t tx = int32_t((u + du * i) >> 32), ty = int32_t((v + dv * i) >> 32);
        ASSERT_EQ(SampleAt(stage, tx, ty), out[size_t(i)]) << c.name << ", round " << round << " pixel " << i;
      }
      done += made;
      const int pixels = Kernels().pixelsPerStep;
      for (int i = 0; i + pixels <= made; i += pixels)
        clearSteps += std::all_of(&out[size_t(i)], &out[size_t(i + pixels)], [](uint32_t t) { return t == 0; });
    }
    EXPECT_GT(done, 4000) << c.name;  // the loops really ran
  }
  EXPECT_GT(clearSteps, 200);  // whole steps over clear texels, the kernels' shortcut, were met
}

// The listed samplers of the shader path, point and bilinear, stop at the first step with a texel
// outside; what they give before it is the sampler's.
TEST_P(SpanKernelAgainstReference, ListedSamplesMatchTheSampler) {
  constexpr int kWidth = 19, kHeight = 11, kPitch = 24;
  std::vector<uint32_t> texels(size_t(kPitch) * kHeight);
  for (const DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    SCOPED_TRACE(filter);
    const auto listed = filter == D3DTEXF_LINEAR ? Kernels().bilinearListed : Kernels().pointListed;
    int done = 0;
    for (int round = 0; round < 2000; ++round) {
      const StageState stage = RandomStage(texels, kWidth, kHeight, kPitch, filter, D3DTADDRESS_WRAP, round);
      const int count = int(Next() % 40);
      // Positions in 1/256 texel, mostly inside, a few a little outside on any side.
      std::vector<int32_t> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        const bool outside = Next() % 64 == 0;
        x[size_t(i)] = int32_t(Next() % (kWidth * 256 + (outside ? 512 : 0))) - (outside ? 256 : 0);
        y[size_t(i)] = int32_t(Next() % (kHeight * 256 + (outside ? 512 : 0))) - (outside ? 256 : 0);
      }
      std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
      const int made = listed(texels.data(), kWidth, kHeight, kPitch, stage.texture.alphaOr, x.data(), y.data(), count,
                              out.data());
      ASSERT_LE(made, count);
      ASSERT_EQ(0, made % Kernels().pixelsPerStep);
      EXPECT_EQ(0xDEADBEEFu, out[size_t(made)]) << "wrote past what it reports";
      for (int i = 0; i < made; ++i)
        ASSERT_EQ(SampleAt(stage, x[size_t(i)], y[size_t(i)]), out[size_t(i)]) << "round " << round << " pixel " << i;
      done += made;
    }
    EXPECT_GT(done, 4000);  // the loops really ran
  }
}

TEST_P(SpanKernelAgainstReference, SourceOverMatchesTheBlender) {
  DrawState state = SourceOverState();
  for (int round = 0; round < 3000; ++round) {
    const int count = int(Next() % 40);
    std::vector<uint32_t> colors(static_cast<size_t>(count)), destination(static_cast<size_t>(count));
    // Alphas at the ends of the range as well as anywhere; every fifth span wholly opaque and
    // every fifth wholly clear (but now and then one pixel), as the insides of pictures are.
    const int kind = round % 5;
    for (uint32_t& c : colors) {
      const uint32_t alphas[] = {0, 255, 1, 254, Next() & 255};
      const uint32_t alpha = kind == 1 ? 255 : kind == 2 ? 0 : alphas[Next() % 5];
      c = (Next() & 0x00FFFFFFu) | alpha << 24;
    }
    if (kind != 0 && count > 0 && Next() % 3 == 0) colors[Next() % size_t(count)] = Next();
    // Targets kept opaque now and then, whose steps a clear colour leaves unwritten.
    for (uint32_t& d : destination) d = round % 7 == 3 ? Next() | 0xFF000000u : Next();
    // Opaque, clear (a layer before its fade-in, over targets with and without alpha) or anything.
    const bool clear = round % 8 == 3 || round % 8 == 6;
    const uint32_t diffuse = clear              ? Next() & 0x00FFFFFFu
                             : round % 4 == 1   ? Next() | 0xFF000000u
                             : round % 4        ? Next()
                                                : 0xC0FFFFFFu;
    state.target.alphaOr = round % 2 ? 0xFF000000u : 0;
    const bool modulate = round % 3 != 0;
    std::vector<uint32_t> expected = destination;
    for (int i = 0; i < count; ++i) {
      const uint32_t color = modulate ? PerChannel(colors[size_t(i)], diffuse, Mul255) : colors[size_t(i)];
      expected[size_t(i)] = BlendPixel(state, color, expected[size_t(i)]);
    }
    (modulate ? Kernels().modulatedSourceOver : Kernels().sourceOver)(colors.data(), diffuse, state.target.alphaOr,
                                                                     destination.data(), count);
    ASSERT_EQ(expected, destination) << "round " << round;
  }
}

// One colour over a span, at every alpha, over destinations that take every value in every
// channel; spans of any length end in the loop's scalar tail.
TEST_P(SpanKernelAgainstReference, ConstantSourceOverMatchesTheBlender) {
  DrawState state = SourceOverState();
  for (uint32_t alpha = 0; alpha < 256; ++alpha)
    for (const uint32_t alphaOr : {0u, 0xFF000000u}) {
      const uint32_t color = alpha << 24 | (alpha % 3 ? Next() & 0x00FFFFFFu : 0x00FFFFFFu);
      const int count = 256 + int(Next() % 17);
      std::vector<uint32_t> destination = EveryValue(count);
      state.target.alphaOr = alphaOr;
      std::vector<uint32_t> expected = destination;
      for (uint32_t& d : expected) d = BlendPixel(state, color, d);
      Kernels().constantSourceOver(color, alphaOr, destination.data(), count);
      ASSERT_EQ(expected, destination) << "colour " << std::hex << color << " or " << alphaOr;
    }
}

// Texels taken as opaque (their alpha bytes anything: the loop must not read them) times a diffuse
// at every alpha, white or tinted, over destinations that take every value in every channel, with
// and without alpha; spans of any length end in the loop's scalar tail. In place, and from the
// destination into another span (nothing written past it).
TEST_P(SpanKernelAgainstReference, OpaqueSourceOverMatchesTheBlender) {
  DrawState state = SourceOverState();
  for (uint32_t alpha = 0; alpha < 256; ++alpha)
    for (const uint32_t alphaOr : {0u, 0xFF000000u})
      for (const bool tinted : {false, true}) {
        const uint32_t diffuse = alpha << 24 | (tinted ? Next() & 0x00FFFFFFu : 0x00FFFFFFu);
        const int count = 256 + int(Next() % 17);
        std::vector<uint32_t> destination = EveryValue(count), texels(static_cast<size_t>(count));
        for (uint32_t& t : texels) t = Next();
        state.target.alphaOr = alphaOr;
        std::vector<uint32_t> expected = destination;
        for (int i = 0; i < count; ++i) {
          const uint32_t color = PerChannel(texels[size_t(i)] | 0xFF000000u, diffuse, Mul255);
          expected[size_t(i)] = BlendPixel(state, color, expected[size_t(i)]);
        }
        std::vector<uint32_t> copied(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
        Kernels().opaqueSourceOverCopy(texels.data(), diffuse, alphaOr, destination.data(), copied.data(), count);
        Kernels().opaqueSourceOver(texels.data(), diffuse, alphaOr, destination.data(), count);
        ASSERT_EQ(expected, destination) << "diffuse " << std::hex << diffuse << " or " << alphaOr;
        ASSERT_EQ(0xDEADBEEFu, copied.back()) << "wrote past " << count;
        copied.pop_back();
        ASSERT_EQ(expected, copied) << "copied, diffuse " << std::hex << diffuse << " or " << alphaOr;
      }
}

// Texels mixed with the ones after them at every weight, with and without alpha made opaque, over
// spans of every length up to a few vector steps (each ends in the loop's scalar tail) and from
// every texel of a row: each pixel as the sampler's MixAcross.
TEST_P(SpanKernelAgainstReference, MixAcrossMatchesTheSampler) {
  std::vector<uint32_t> texels(64);
  for (uint32_t fx = 0; fx < 256; ++fx)
    for (const uint32_t alphaOr : {0u, 0xFF000000u}) {
      for (uint32_t& t : texels) t = fx % 5 ? Next() : ~0u;
      const int count = int(fx % 41), start = int(fx % 7);
      std::vector<uint32_t> out(static_cast<size_t>(count)), expected(out.size());
      for (int i = 0; i < count; ++i)
        expected[size_t(i)] = MixAcross(texels[size_t(start + i)] | alphaOr, texels[size_t(start + i + 1)] | alphaOr, fx);
      Kernels().mixAcross(texels.data() + start, fx, alphaOr, out.data(), count);
      ASSERT_EQ(expected, out) << "weight " << fx << " or " << std::hex << alphaOr << std::dec << ", " << count;
    }
}

// Pixels between two texel rows (the next row, the same row at a picture's edge, or any other)
// mixing listed columns with the ones right of them, in any order, at every weight down and
// across, with and without alpha made opaque: each sampled pixel as the sampler's BilinearMix,
// whole steps only, and nothing written past them.
TEST_P(SpanKernelAgainstReference, BilinearColumnsMatchTheSampler) {
  constexpr int kWidth = 29, kPitch = 32, kRows = 5;
  std::vector<uint32_t> texels(size_t(kPitch) * kRows);
  for (uint32_t fy = 0; fy < 256; ++fy)
    for (const uint32_t alphaOr : {0u, 0xFF000000u}) {
      // Every fifth round clear texels around sparse grains, whose mixes are clear.
      for (size_t t = 0; t < texels.size(); ++t) texels[t] = fy % 5 || t % 7 == 0 ? Next() : 0;
      const int upperRow = int(fy % kRows), lowerRow = fy % 3 ? (upperRow + 1) % kRows : upperRow;
      const uint32_t* upper = texels.data() + size_t(upperRow) * kPitch;
      const uint32_t* lower = texels.data() + size_t(lowerRow) * kPitch;
      const int count = int(fy % 43);
      std::vector<int32_t> first(size_t(count) + 1);
      std::vector<uint8_t> weight(size_t(count) + 1);
      for (int i = 0; i < count; ++i) {
        first[size_t(i)] = fy % 2 ? int32_t(Next() % (kWidth - 1)) : (i + int(fy)) % (kWidth - 1);
        weight[size_t(i)] = uint8_t(Next());
      }
      std::vector<uint32_t> out(size_t(count) + 1, 0xDEADBEEFu);
      const int done =
          Kernels().bilinearColumns(upper, lower, first.data(), weight.data(), fy, alphaOr, out.data(), count);
      ASSERT_EQ(count - count % Kernels().pixelsPerStep, done) << count;
      for (int i = 0; i < done; ++i) {
        const int x = first[size_t(i)];
        ASSERT_EQ(BilinearMix(upper[x] | alphaOr, upper[x + 1] | alphaOr, lower[x] | alphaOr, lower[x + 1] | alphaOr,
                              weight[size_t(i)], fy),
                  out[size_t(i)])
            << "down " << fy << " or " << std::hex << alphaOr << std::dec << ", pixel " << i;
      }
      ASSERT_EQ(0xDEADBEEFu, out[size_t(done)]) << "wrote past " << done;
    }
}

// Pixels copied with alpha set or left, over spans of every length up to a few vector steps: each
// pixel the source's with the bits set, and nothing written past the span.
TEST_P(SpanKernelAgainstReference, OpaqueCopySetsTheBitsOfEveryPixel) {
  for (int count = 0; count < 41; ++count)
    for (const uint32_t alphaOr : {0u, 0xFF000000u}) {
      std::vector<uint32_t> pixels(static_cast<size_t>(count)), out(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
      for (uint32_t& p : pixels) p = Next();
      Kernels().opaqueCopy(pixels.data(), alphaOr, out.data(), count);
      for (int i = 0; i < count; ++i) ASSERT_EQ(pixels[size_t(i)] | alphaOr, out[size_t(i)]) << count << " pixel " << i;
      ASSERT_EQ(0xDEADBEEFu, out[size_t(count)]) << "wrote past " << count;
    }
}

TEST_P(SpanKernelAgainstReference, InterpolationMatchesTheTriangleSetup) {
  std::uniform_real_distribution<double> any(-300.0, 300.0);
  for (int round = 0; round < 2000; ++round) {
    TriangleSetup setup{};
    setup.attributeCount = 4 + 4 * int(Next() % (kMaxTexCoords + 1));
    for (int k = 0; k < setup.attributeCount; ++k) {
      setup.base[k] = any(m_Random);
      setup.dx[k] = any(m_Random) / 97.0;
      setup.dy[k] = any(m_Random) / 89.0;
    }
    const double ox = any(m_Random), oy = any(m_Random), inverseW = 1.0 / (1.0 + std::fabs(any(m_Random)));
    double out[kAttributeCount];
    Kernels().interpolate(setup.base, setup.dx, setup.dy, setup.attributeCount, ox, oy, inverseW, out);
    for (int k = 0; k < setup.attributeCount; ++k)
      ASSERT_EQ(setup.Attribute(k, ox, oy, inverseW), out[k]) << "round " << round << " attribute " << k;
  }
}

TEST_P(SpanKernelAgainstReference, ShaderTexelPositionsMatchTheSampler) {
  std::uniform_real_distribution<double> near(-1.5, 2.5), far(-1e7, 1e7);
  double coordinates[kPixelShaderSpan][kAttributeCount];
  int32_t x[kPixelShaderSpan], y[kPixelShaderSpan];
  for (int round = 0; round < 500; ++round) {
    const int count = int(Next() % (kPixelShaderSpan + 1));
    const int width = 1 + int(Next() % 2048), height = 1 + int(Next() % 2048);
    for (int p = 0; p < count; ++p) {
      for (int k = 0; k < 2; ++k) {
        const double exact = double(int(Next() % 4096)) / 1024.0 - 1.0;  // on texel centres and edges
        static const double kSpecial[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -0.0};
        coordinates[p][k] = Next() % 32 == 0  ? kSpecial[Next() % 5]
                            : Next() % 8 == 0 ? far(m_Random)
                            : Next() % 2      ? exact
                                              : near(m_Random);
      }
    }
    Kernels().texelPositions(coordinates[0], kAttributeCount, width, height, count, x, y);
    for (int p = 0; p < count; ++p) {
      ASSERT_EQ(TexelPositionOf(float(coordinates[p][0]), width), x[p]) << "round " << round << " pixel " << p;
      ASSERT_EQ(TexelPositionOf(float(coordinates[p][1]), height), y[p]) << "round " << round << " pixel " << p;
    }
  }
}

// Texel positions computed from a triangle's planes, against the interpolated attribute as the
// rasterizer computes it, rounded to float and snapped; affine and perspective, with 1/w planes
// that reach 0 (infinite coordinates) and coordinates far outside.
TEST_P(SpanKernelAgainstReference, RowTexelPositionsMatchTheInterpolatedCoordinates) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int32_t x[kPixelShaderSpan], y[kPixelShaderSpan];
  for (int round = 0; round < 500; ++round) {
    TriangleSetup setup{};
    setup.perspective = round % 2 == 1;
    setup.x0 = unit(m_Random) * 50 + 20;
    setup.y0 = unit(m_Random) * 50 + 20;
    const double range = round % 8 == 0 ? 1e6 : 2.0;
    for (int k = 4; k < 6; ++k) {
      setup.base[k] = unit(m_Random) * range;
      setup.dx[k] = unit(m_Random) * range / 64;
      setup.dy[k] = unit(m_Random) * range / 64;
    }
    setup.wBase = round % 16 == 1 ? 0.0 : 1.0 + unit(m_Random) * 0.5;
    setup.wDx = round % 16 == 1 ? 0.0 : unit(m_Random) / 256;
    setup.wDy = unit(m_Random) / 256;
    const int left = int(Next() % 80) - 10, row = int(Next() % 80) - 10;
    const int count = int(Next() % (kPixelShaderSpan + 1));
    const int width = 1 + int(Next() % 2048), height = 1 + int(Next() % 2048);
    const double planes[6] = {setup.base[4], setup.dx[4], setup.dy[4], setup.base[5], setup.dx[5], setup.dy[5]};
    const double w[3] = {setup.wBase, setup.wDx, setup.wDy};
    const double oy = row - setup.y0;
    Kernels().rowTexelPositions(planes, setup.perspective ? w : nullptr, setup.x0, oy, left, width, height, count, x, y);
    for (int p = 0; p < count; ++p) {
      const double ox = (left + p) - setup.x0, inverseW = setup.InverseW(ox, oy);
      const float u = float(setup.Attribute(4, ox, oy, inverseW)), v = float(setup.Attribute(5, ox, oy, inverseW));
      ASSERT_EQ(TexelPositionOf(u, width), x[p]) << "round " << round << " pixel " << p;
      ASSERT_EQ(TexelPositionOf(v, height), y[p]) << "round " << round << " pixel " << p;
    }
  }
}

// The shader interpreter's steps for one channel (WriteMasked after Compute), written out.
float ReferenceChannel(ChannelOp op, float a, float b, float c, float scale, bool saturate, float low, float high) {
  float x = 0;
  switch (op) {
    case ChannelOp::kMov: x = a; break;
    case ChannelOp::kAdd: x = a + b; break;
    case ChannelOp::kSub: x = a - b; break;
    case ChannelOp::kMul: x = a * b; break;
    case ChannelOp::kMad: x = a * b + c; break;
    case ChannelOp::kLrp: x = a * b + (1 - a) * c; break;
    case ChannelOp::kCmp: x = a >= 0 ? b : c; break;
  }
  x *= scale;
  if (saturate) x = std::clamp(x, 0.0f, 1.0f);
  return std::clamp(x, low, high);
}

TEST_P(SpanKernelAgainstReference, ChannelOperationsMatchTheInterpreter) {
  // Edge values (zeros of both signs, the clamp limits, NaN) among random ones.
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 8.0f, -8.0f, 1e30f, std::nanf("")};
  std::uniform_real_distribution<float> any(-10.0f, 10.0f);
  auto value = [&] { return Next() % 3 == 0 ? special[Next() % std::size(special)] : any(m_Random); };
  const ChannelOp ops[] = {ChannelOp::kMov, ChannelOp::kAdd, ChannelOp::kSub, ChannelOp::kMul,
                           ChannelOp::kMad, ChannelOp::kLrp, ChannelOp::kCmp};
  const float scales[] = {1.0f, 2.0f, 4.0f, 8.0f, 0.5f, 0.25f, 0.125f};
  float a[4 * kPixelShaderSpan], b[4 * kPixelShaderSpan], c[4 * kPixelShaderSpan], out[4 * kPixelShaderSpan];
  for (int round = 0; round < 3000; ++round) {
    const ChannelOp op = ops[Next() % std::size(ops)];
    const int floats = 4 * int(1 + Next() % kPixelShaderSpan);
    const float scale = scales[Next() % std::size(scales)];
    const bool saturate = Next() % 2 != 0, ps14 = Next() % 2 != 0;
    const float low = ps14 ? -8.0f : -1.0f, high = ps14 ? 8.0f : 1.0f;
    const unsigned mask = Next() % 2 ? 0xFu : Next() % 16;  // channels outside it keep their value
    float before[4 * kPixelShaderSpan];
    for (int k = 0; k < floats; ++k) {
      a[k] = value();
      b[k] = value();
      c[k] = value();
      out[k] = before[k] = value();
    }
    // Sources standing for every pixel with their first four floats, as constant registers do.
    const unsigned repeated = Next() % 2 ? 0u : Next() % 8;
    auto at = [&](const float* source, int i, int k) { return (repeated >> i) & 1u ? source[k % 4] : source[k]; };
    Kernels().channels(op, a, b, c, repeated, floats, scale, saturate, low, high, mask, out);
    for (int k = 0; k < floats; ++k) {
      const float expected = (mask >> (k % 4)) & 1u
                                 ? ReferenceChannel(op, at(a, 0, k), at(b, 1, k), at(c, 2, k), scale, saturate, low, high)
                                 : before[k];
      ASSERT_TRUE(std::memcmp(&expected, &out[k], sizeof expected) == 0 || (std::isnan(expected) && std::isnan(out[k])))
          << "round " << round << " op " << int(op) << " float " << k << ": " << a[k] << ", " << b[k] << ", " << c[k]
          << " gave " << out[k] << " for " << expected;
    }
  }
}

// Texels to register floats for every byte in every channel: the division by 255 the shader
// runner takes them with, which the loops compute without dividing.
TEST_P(SpanKernelAgainstReference, TexelsToFloatsDivideEveryByteBy255) {
  uint32_t texels[256];
  for (uint32_t b = 0; b < 256; ++b) texels[b] = b << 16 | ((b + 85) & 255) << 8 | ((b + 170) & 255) | (255 - b) << 24;
  for (const int count : {256, 255}) {  // whole vectors, and one texel left over
    std::vector<float> out(4 * size_t(count), -1.0f);
    Kernels().texelsToFloats(texels, count, out.data());
    for (int p = 0; p < count; ++p) {
      for (int c = 0; c < 4; ++c) {
        static const int kShift[4] = {16, 8, 0, 24};  // r, g, b, a
        const float expected = float((texels[p] >> kShift[c]) & 255) / 255.0f;
        ASSERT_EQ(0, std::memcmp(&expected, &out[4 * size_t(p) + size_t(c)], sizeof expected))
            << "texel " << p << " channel " << c << ": " << out[4 * size_t(p) + size_t(c)] << " for " << expected;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Vectors, SpanKernelAgainstReference, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

}  // namespace
}  // namespace vost::d3d8
