// The copy and blend kernels of every format pair and mode against the reference model, on random
// pixels, with guard bytes and row padding around the destination.
#include "sdk/graphics2d/kernels/BlendBltBits.h"
#include "sdk/graphics2d/kernels/BltBits.h"
#include "sdk/graphics2d/kernels/tests/RandomTransfer.h"
#include "sdk/graphics2d/kernels/tests/VectorReference.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

using namespace Reference;

constexpr int kRunsPerCase = 6;

// Shares the loop over formats and modes and the per-pixel blend rule among the tests. Each test
// supplies a run function that calls the kernel and a rule factory that yields the expected effect
// on one pixel.
class TransferModelTest : public KernelTest {
 protected:
  // With all ten destination formats this makes 10 * 10 * 5 * 6 = 3000 transfers. A failed
  // assertion leaves only this helper, so a caller that loops over feature bits goes on to its
  // next set.
  template <class Run, class Rule>
  void CheckEveryPairAndMode(Run run, Rule ruleFor, const std::vector<uint32_t>& dstFormats) {
    // The fixed seed makes a failure repeatable, and gives every feature set the same transfers.
    std::mt19937 random(1234);
    for (uint32_t d : dstFormats) {
      for (uint32_t s : kFormats) {
        for (int mode = 0; mode < 5; ++mode) {
          for (int i = 0; i < kRunsPerCase; ++i) {
            RandomTransfer t(d, s, mode, random);
            const auto [expectedDst, expectedAlpha] = t.Expected(ruleFor(t));
            // Success is required of every drawn transfer, including those that clipping reduces
            // to nothing.
            ASSERT_TRUE(run(t));
            ASSERT_EQ(t.dst.Bytes(), expectedDst) << "pair " << d << " <- " << s << " mode " << t.Mode() << " run " << i;
            if (t.dstAlpha) {
              ASSERT_EQ(t.dstAlpha->Bytes(), expectedAlpha) << "pair " << d << " <- " << s << " mode " << mode;
            }
          }
        }
      }
    }
  }

  static bool RunBlend(RandomTransfer& t) {
    return BlendBltBits(t.dstFormat, t.srcFormat, t.dst.Bits(), t.src.Bits(), t.DstAlphaBits(), t.SrcAlphaBits(),
                        t.colorKeyFlag, t.colorKey, t.dst.Pitch(), t.src.Pitch(), t.DstAlphaPitch(),
                        t.SrcAlphaPitch(), t.opacity, t.dst.Width(), t.dst.Height(), t.src.Width(),
                        t.src.Height(), t.point.x, t.point.y, t.srcRect, t.clip);
  }

  // The returned rule holds a reference to the transfer, so it must be used while t is alive. It
  // reads the pixel and plane byte, lets the model change them, and writes both back.
  static RandomTransfer::PixelRule PerPixelBlendRule(RandomTransfer& t) {
    return [&t](uint8_t* d, uint8_t* dA, const uint8_t* s, int m) {
      uint32_t dv = ReadPixel(t.dstFormat, d);
      int plane = dA ? *dA : 0;
      // The mode decides how mask and opacity combine. Opacity 200 with mask 128 gives 200 * 128 /
      // 255 = 100 in mode 2, but 200 + 128 - 255 = 73 in mode 4.
      BlendInMode(t.Mode(), t.dstFormat, t.srcFormat, t.ClampedOpacity(), t.colorKey, ReadPixel(t.srcFormat, s), m,
                  &dv, &plane);
      WritePixel(t.dstFormat, d, dv);
      if (dA) *dA = uint8_t(plane);
    };
  }
};

const std::vector<uint32_t> kAllFormats(std::begin(kFormats), std::end(kFormats));

TEST_F(TransferModelTest, CopiesFollowThePixelRuleForEveryPairAndMode) {
  auto run = [](RandomTransfer& t) {
    return BltBits(t.dst.Bits(), t.src.Bits(), t.dstFormat, t.srcFormat, t.DstAlphaBits(), t.SrcAlphaBits(),
                   t.colorKeyFlag, t.dst.Pitch(), t.src.Pitch(), t.DstAlphaPitch(), t.SrcAlphaPitch(), t.dst.Width(),
                   t.dst.Height(), t.src.Width(), t.src.Height(), t.point.x, t.point.y, t.srcRect, t.clip);
  };
  auto rule = [](RandomTransfer& t) -> RandomTransfer::PixelRule {
    return [&t](uint8_t* d, uint8_t* dA, const uint8_t* s, int m) {
      // The copy takes no key value, so mode 1 expects the same result as mode 0. An A8R8G8B8
      // source with alpha 200 and mask 128 carries 200 * 128 / 255 = 100: into the plane if there
      // is one, with the pixel's own alpha set to 255, and otherwise into the pixel's alpha.
      const CopyResult r = CopyPixel(t.dstFormat, t.srcFormat, ReadPixel(t.srcFormat, s), t.srcAlpha.has_value(), m,
                                     dA != nullptr);
      WritePixel(t.dstFormat, d, r.pixel);
      if (dA) *dA = uint8_t(r.plane);
    };
  };
  CheckEveryPairAndMode(run, rule, kAllFormats);
}

// Without vector hand-over, with no rows of the per-pixel rule, the SSE2 rows, the AVX2 rows and the
// AVX-512 rows (where the processor has them).
TEST_F(TransferModelTest, PerPixelBlendsFollowTheModeRulesForEveryPairAndMode) {
  // The bits must be read before the first override replaces them. On a processor without AVX2 or
  // AVX-512 the masks are 0, and the later sets just repeat the run with 4.
  const DWORD found = Auxiliary::CCPUID::GetInstance()->m_Feature;
  const DWORD avx2 = found & Auxiliary::CCPUID::kAVX2, avx512 = found & Auxiliary::CCPUID::kAVX512;
  for (DWORD features : {0u, 4u, 4u | avx2, 4u | avx2 | avx512}) {
    OverrideKernelFeatureBits(features);
    CheckEveryPairAndMode(RunBlend, PerPixelBlendRule, kAllFormats);
  }
}

// The four same-format pairs with vector kernels, on both vector variants: the vector formulas where
// the kernel hands over, the per-pixel rules everywhere else.
TEST_F(TransferModelTest, VectorBlendsFollowTheirOwnFormulas) {
  for (DWORD features : {1u, 2u, 3u}) {
    OverrideKernelFeatureBits(features);
    auto rule = [](RandomTransfer& t) -> RandomTransfer::PixelRule {
      // This holds for modes 0 and 2. A set key flag matters only without a source plane, since
      // the plane outranks it.
      const bool handsOver = !t.dstAlpha && (t.srcAlpha || !t.colorKeyFlag);
      if (!handsOver || t.dstFormat != t.srcFormat) return PerPixelBlendRule(t);
      // An empty rule tells the loop below to take its expectation from ExpectedVectorBlend
      // instead.
      return {};
    };
    // The seed varies with the feature bits, so the three passes see different transfers.
    std::mt19937 random(99 + features);
    for (uint32_t f : {20u, 22u, 23u, 24u}) {
      for (int mode = 0; mode < 5; ++mode) {
        for (int i = 0; i < kRunsPerCase * 2; ++i) {
          RandomTransfer t(f, f, mode, random);
          std::vector<uint8_t> expectedDst, expectedAlpha;
          // Either expectation is computed before RunBlend overwrites the destination. The vector
          // branch leaves expectedAlpha empty, which does no harm because the kernel hands over
          // only when there is no destination plane to compare.
          if (auto perPixel = rule(t)) {
            std::tie(expectedDst, expectedAlpha) = t.Expected(perPixel);
          } else {
            expectedDst = ExpectedVectorBlend(t);
          }
          ASSERT_TRUE(RunBlend(t));
          ASSERT_EQ(t.dst.Bytes(), expectedDst) << "format " << f << " mode " << t.Mode() << " run " << i;
          if (t.dstAlpha) {
            ASSERT_EQ(t.dstAlpha->Bytes(), expectedAlpha);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
