#include <gtest/gtest.h>

#include "sdk/graphics3d/transition/dissolve/RandomBlockKernels.h"
#include "sdk/graphics3d/transition/dissolve/ThresholdMaskKernels.h"
#include "sdk/graphics3d/transition/dissolve/tests/TransKernelTestSupport.h"
#include "sdk/graphics3d/transition/noise/ColumnNoiseKernels.h"
#include "sdk/graphics3d/transition/noise/RowNoiseKernels.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing {
namespace {

class MemberTablesTest : public Graphics2D::Testing::KernelTest {};

const struct {
  const char* name;
  const TransKernel* members;
} kFamilies[] = {{"Bit1", kTransBit1Kernels},
                 {"Bit2", kTransBit2Kernels},
                 {"Bit3", kTransBit3Kernels},
                 {"ZyamiZyami1", kTransZyamiZyami1Kernels},
                 {"ZyamiZyami2", kTransZyamiZyami2Kernels}};

// A source pixel as it lands on a destination at full weight: its colour fields widened to 8 bits.
uint32_t Landed(uint32_t dstFormat, uint32_t srcFormat, uint32_t srcPixel) {
  Reference::Bgra c = Reference::Expand(srcFormat, srcPixel);
  c.a = 255;
  return Reference::IsWordCopyPair(dstFormat, srcFormat) ? srcPixel : Reference::Pack(dstFormat, c);
}

// At the top level every family writes every visible pixel (the noise runs are pixel pairs from a
// source one pixel wider and taller), so a white and then a black source come through whole.
TEST_F(MemberTablesTest, EveryMemberDrawsItsOwnPair) {
  for (const auto& family : kFamilies) {
    for (int d = 0; d < 10; ++d) {
      for (int s = 0; s < 10; ++s) {
        const uint32_t dstFormat = Reference::kFormats[d], srcFormat = Reference::kFormats[s];
        TestSurface dst(dstFormat, 4, 4), src(srcFormat, 5, 5);
        dst.Fill(Reference::Pack(dstFormat, {0x40, 0x80, 0xC0, 255}));
        for (uint32_t (*color)(uint32_t) : {&White, &Black}) {
          src.Fill(color(srcFormat));
          TransKernelArgs args = ArgsFor(dst, src, 1024);
          args.srcRect = {0, 0, 4, 4};
          ASSERT_TRUE(Call(family.members[d * 10 + s], args));
          for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
              ASSERT_EQ(dst.Pixel(x, y), Landed(dstFormat, srcFormat, color(srcFormat)))
                  << family.name << " member " << d * 10 + s << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(MemberTablesTest, NullPlanesAreRefusedAndHiddenDrawingsWriteNothing) {
  for (const auto& family : kFamilies) {
    for (int m = 0; m < kTransKernelMemberCount; ++m) {
      TestSurface dst(Reference::kFormats[m / 10], 3, 3), src(Reference::kFormats[m % 10], 3, 3);
      TransKernelArgs args = ArgsFor(dst, src, 1024);
      args.srcRect = {0, 0, 0, 0};  // nothing would be visible either
      TransKernelArgs noDst = args, noSrc = args;
      noDst.dstBits = nullptr;
      noSrc.srcBits = nullptr;
      EXPECT_FALSE(Call(family.members[m], noDst)) << family.name << " " << m;
      EXPECT_FALSE(Call(family.members[m], noSrc)) << family.name << " " << m;
      const std::vector<uint8_t> before = dst.pixels.Bytes();
      src.Fill(White(Reference::kFormats[m % 10]));
      for (RECT clip : {RECT{0, 0, 0, 3}, RECT{1, 1, 1, 2}, RECT{-5, -5, 0, 0}}) {
        args = ArgsFor(dst, src, 1024);
        args.clipRect = clip;
        EXPECT_TRUE(Call(family.members[m], args));
      }
      args = ArgsFor(dst, src, 1024, 3, 0);  // right of the destination
      EXPECT_TRUE(Call(family.members[m], args));
      EXPECT_EQ(dst.pixels.Bytes(), before) << family.name << " " << m;
    }
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing
