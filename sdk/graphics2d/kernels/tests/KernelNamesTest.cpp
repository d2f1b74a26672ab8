// Every kernel callable by its name is the dispatcher's kernel for that format or pair: run each
// named function and its dispatcher (or template) side by side on the same random planes.
#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/kernels/BlendBltBits.h"
#include "sdk/graphics2d/kernels/BlendPixel.h"
#include "sdk/graphics2d/kernels/BlendPixelNames.h"
#include "sdk/graphics2d/kernels/BltBits.h"
#include "sdk/graphics2d/kernels/FillRectBits.h"

#include "sdk/graphics2d/kernels/tests/KernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing {
namespace {

class KernelNamesTest : public KernelTest {
 protected:
  // googletest builds a new fixture for each test, so each one starts the generator afresh from
  // seed 29 and sees the same sequence on every run. Adding or moving a draw changes the data of
  // the later draws in that test.
  std::mt19937 m_Random{29};
};

constexpr int kWidth = 5, kHeight = 4;
// The source rectangle leaves out column 0 and row 3, and the clip leaves out column 4, so the
// transfers run on part of the planes and the untouched pixels are compared too.
const RECT kSource{1, 0, 5, 3};
const RECT kClip{0, 0, 4, 4};

// Two copies of a destination (pixels and alpha plane) and one source, all random.
struct Planes {
  Planes(int dstBytes, int srcBytes, std::mt19937& random)
      : dst{GuardedPlane(kWidth, kHeight, dstBytes), GuardedPlane(kWidth, kHeight, dstBytes)},
        dstAlpha{GuardedPlane(kWidth, kHeight, 1), GuardedPlane(kWidth, kHeight, 1)},
        src(kWidth, kHeight, srcBytes),
        srcAlpha(kWidth, kHeight, 1) {
    dst[0].Randomize(random);
    dstAlpha[0].Randomize(random);
    src.Randomize(random);
    srcAlpha.Randomize(random);
    // The assignments have to come after Randomize; otherwise the two kernels would start from
    // different bytes and Same() would mean nothing.
    dst[1] = dst[0];
    dstAlpha[1] = dstAlpha[0];
  }
  // Bytes() includes the guard areas around the pixels, so a stray write by one of the two kernels
  // shows up as well as a wrong pixel.
  bool Same() { return dst[0].Bytes() == dst[1].Bytes() && dstAlpha[0].Bytes() == dstAlpha[1].Bytes(); }
  GuardedPlane dst[2], dstAlpha[2], src, srcAlpha;
};

// Which planes a transfer has: none, the destination's, the source's or both.
struct PlaneChoice {
  // A false member makes the test pass a null pointer for that plane.
  bool dst, src;
};
constexpr PlaneChoice kPlaneChoices[] = {{false, false}, {true, false}, {false, true}, {true, true}};

using BltKernel = bool (*)(BYTE*, const BYTE*, BYTE*, const BYTE*, bool, int32_t, int32_t, int32_t, int32_t, LONG, LONG,
                           LONG, LONG, LONG, LONG, RECT, RECT);
using BlendKernel = bool (*)(BYTE*, const BYTE*, BYTE*, const BYTE*, bool, DWORD, int32_t, int32_t, int32_t, int32_t,
                             int32_t, LONG, LONG, LONG, LONG, LONG, LONG, RECT, RECT);
// One table row per pair. The byte sizes are needed to build planes that fit, and the format codes
// to call the dispatcher. The named kernels take no codes, because their names already fix the
// pair.
struct PairKernels {
  const char* name;
  DWORD dst, src;
  int dstBytes, srcBytes;
  BltKernel blt;
  BlendKernel blend;
};
// For D = R5G6B5 and S = R8G8B8 this builds the name "R5G6B5_R8G8B8" and takes the addresses of
// BltBits_R5G6B5_R8G8B8 and BlendBltBits_R5G6B5_R8G8B8. A pair whose kernel is missing or has
// another signature does not compile.
#define VOST_PAIR_KERNELS(D, S)                                                                     \
  {#D "_" #S, Format::D::kCode, Format::S::kCode, Format::D::kBytes, Format::S::kBytes, &BltBits_##D##_##S, \
   &BlendBltBits_##D##_##S},
const PairKernels kPairKernels[] = {VOST_EACH_FORMAT_PAIR(VOST_PAIR_KERNELS)};
#undef VOST_PAIR_KERNELS

TEST_F(KernelNamesTest, CopyAndBlendKernelsOfEveryPair) {
  // 100 pairs with 4 plane choices and 2 key settings make 800 rounds, each on fresh planes. A
  // change to the pair list has to be matched here.
  ASSERT_EQ(std::size(kPairKernels), 100u);
  for (const PairKernels& k : kPairKernels) {
    for (const PlaneChoice& planes : kPlaneChoices) {
      for (bool key : {false, true}) {
        SCOPED_TRACE(testing::Message() << k.name << " planes " << planes.dst << planes.src << " key " << key);
        const DWORD colorKey = m_Random();
        const int32_t opacity = EdgyByte(m_Random);
        Planes p(k.dstBytes, k.srcBytes, m_Random);
        // Picks the alpha plane of copy i, or null when this round has no destination plane.
        auto dstAlpha = [&](int i) { return planes.dst ? p.dstAlpha[i].Bits() : nullptr; };
        const BYTE* srcAlpha = planes.src ? p.srcAlpha.Bits() : nullptr;
        // Copy 0 belongs to the named kernel and copy 1 to the dispatcher, with one shared source.
        // Pixels and alpha plane must use the same index within a call, or Same() would compare
        // mixed results.
        EXPECT_TRUE(k.blt(p.dst[0].Bits(), p.src.Bits(), dstAlpha(0), srcAlpha, key, p.dst[0].Pitch(), p.src.Pitch(),
                          kWidth, kWidth, kWidth, kHeight, kWidth, kHeight, 1, 1, kSource, kClip));
        EXPECT_TRUE(BltBits(p.dst[1].Bits(), p.src.Bits(), k.dst, k.src, dstAlpha(1), srcAlpha, key, p.dst[1].Pitch(),
                            p.src.Pitch(), kWidth, kWidth, kWidth, kHeight, kWidth, kHeight, 1, 1, kSource, kClip));
        EXPECT_TRUE(p.Same()) << "copy";
        // The blend starts from the result of the copy, not from fresh planes, so a mismatch in
        // the copy step can show up again under "blend". It is placed at (0, 1) instead of (1, 1).
        EXPECT_TRUE(k.blend(p.dst[0].Bits(), p.src.Bits(), dstAlpha(0), srcAlpha, key, colorKey, p.dst[0].Pitch(),
                            p.src.Pitch(), kWidth, kWidth, opacity, kWidth, kHeight, kWidth, kHeight, 0, 1, kSource,
                            kClip));
        // BlendBltBits takes the two format codes first, whereas BltBits takes them after the
        // pixel pointers.
        EXPECT_TRUE(BlendBltBits(k.dst, k.src, p.dst[1].Bits(), p.src.Bits(), dstAlpha(1), srcAlpha, key, colorKey,
                                 p.dst[1].Pitch(), p.src.Pitch(), kWidth, kWidth, opacity, kWidth, kHeight, kWidth,
                                 kHeight, 0, 1, kSource, kClip));
        EXPECT_TRUE(p.Same()) << "blend";
      }
    }
  }
}

using FillKernel = bool (*)(BYTE*, int32_t, BYTE*, int32_t, const DWORD*, POINT, RECT, RECT, SIZE, SIZE);
using FillRGBKernel = bool (*)(BYTE*, int32_t, const DWORD*, POINT, RECT, RECT, SIZE, SIZE);
using BmpRowKernel = bool (*)(const BYTE*, int32_t, BYTE*, int32_t, POINT, RECT, RECT, SIZE, SIZE);
struct FormatKernels {
  const char* name;
  DWORD format;
  int bytes;
  FillKernel fill;
  // The RGB fill has no plane parameters, unlike the fill above it.
  FillRGBKernel fillRGB;
};
#define VOST_FORMAT_KERNELS(F) {#F, Format::F::kCode, Format::F::kBytes, &FillRectBits_##F, &FillRGBRectBits_##F},
const FormatKernels kFormatKernels[] = {VOST_EACH_COLOR_FORMAT(VOST_FORMAT_KERNELS)};
#undef VOST_FORMAT_KERNELS
struct BmpRowKernels {
  const char* name;
  DWORD format;
  int bytes;
  BmpRowKernel convert;
};
#define VOST_BMP_ROW_KERNELS(F) {#F, Format::F::kCode, Format::F::kBytes, &ConvertRowToBmp24_##F},
const BmpRowKernels kBmpRowKernels[] = {VOST_BMP_ROW_FORMATS(VOST_BMP_ROW_KERNELS)};
#undef VOST_BMP_ROW_KERNELS

TEST_F(KernelNamesTest, FillAndBmpRowKernelsOfEveryFormat) {
  const SIZE size{kWidth, kHeight};
  for (const FormatKernels& k : kFormatKernels) {
    SCOPED_TRACE(k.name);
    const DWORD color = m_Random();
    // Planes is used here for its pair of equal destinations; the random source is not passed to
    // the fills.
    Planes p(k.bytes, k.bytes, m_Random);
    EXPECT_TRUE(k.fill(p.dst[0].Bits(), p.dst[0].Pitch(), p.dstAlpha[0].Bits(), kWidth, &color, POINT{1, 0}, kSource,
                       kClip, size, size));
    EXPECT_TRUE(FillRectBits(k.format, p.dst[1].Bits(), p.dst[1].Pitch(), p.dstAlpha[1].Bits(), kWidth, &color,
                             POINT{1, 0}, kSource, kClip, size, size));
    EXPECT_TRUE(p.Same()) << "fill";
    // These fills continue from the planes filled above. The dispatcher goes first this time,
    // which makes no difference because each call works on its own copy.
    EXPECT_TRUE(FillRGBRectBits(k.format, p.dst[1].Bits(), p.dst[1].Pitch(), &color, POINT{0, 1}, kSource, kClip,
                                size, size));
    EXPECT_TRUE(k.fillRGB(p.dst[0].Bits(), p.dst[0].Pitch(), &color, POINT{0, 1}, kSource, kClip, size, size));
    EXPECT_TRUE(p.Same()) << "colour fill";
  }
  EXPECT_EQ(std::size(kBmpRowKernels), 8u);  // X8R8G8B8 and X4R4G4B4 rows are those of their alpha forms
  for (const BmpRowKernels& k : kBmpRowKernels) {
    SCOPED_TRACE(k.name);
    // The roles are turned round: dst[0] holds the pixels to convert, and src, at 3 bytes a pixel,
    // receives the BMP rows.
    Planes p(k.bytes, 3, m_Random);
    EXPECT_TRUE(k.convert(p.dst[0].Bits(), p.dst[0].Pitch(), p.src.Bits(), p.src.Pitch(), POINT{0, 0}, kSource, kClip,
                          size, size));
    // The dispatcher writes into the same buffer next, so the named kernel's output has to be
    // copied out first.
    std::vector<uint8_t> named = p.src.Bytes();
    EXPECT_TRUE(ConvertRowsToBmp24(k.format, p.dst[0].Bits(), p.dst[0].Pitch(), p.src.Bits(), p.src.Pitch(),
                                   POINT{0, 0}, kSource, kClip, size, size));
    EXPECT_EQ(named, p.src.Bytes());
    // Null pixels give false here too, with no dispatcher in between.
    EXPECT_FALSE(k.convert(nullptr, 0, p.src.Bits(), p.src.Pitch(), POINT{0, 0}, kSource, kClip, size, size));
  }
}

// The pixel helpers against the templates they instantiate. Half the destinations hold the
// source's own colour, so that the skip tests answer both ways.
template <class D, class S>
void ExpectSkipTests(bool (*equals)(const BYTE*, const BYTE*), bool (*differs)(const BYTE*, const BYTE*),
                     std::mt19937& random, int* equalSeen) {
  for (int trial = 0; trial < 64; ++trial) {
    // Four bytes hold the widest pixel; narrower formats use only the first ones.
    BYTE dst[4], src[4];
    for (BYTE& b : src) b = BYTE(EdgyByte(random));
    for (BYTE& b : dst) b = BYTE(random());
    // Odd trials, 32 of 64, store the source colour in the destination's format. They need not all
    // compare equal, since a narrower format can lose bits, so the expected answer is taken from
    // the template.
    if (trial % 2) D::StoreCopy(dst, S::Load(src));
    const bool expected = PixelEquals<D, S>(dst, src);
    EXPECT_EQ(equals(dst, src), expected);
    EXPECT_EQ(differs(dst, src), !expected);
    *equalSeen += expected;
  }
}

template <class D, class S>
void ExpectOwnAlpha(void (*named)(const BYTE*, BYTE*), std::mt19937& random) {
  for (int trial = 0; trial < 64; ++trial) {
    BYTE src[4], dst[2][4];
    for (BYTE& b : src) b = BYTE(EdgyByte(random));
    for (BYTE& b : dst[0]) b = BYTE(random());
    // Both sides start from the same bytes, and all four are compared afterwards, so a write past
    // a 1-, 2- or 3-byte pixel counts as a difference.
    std::memcpy(dst[1], dst[0], 4);
    // The source pointer comes before the destination here, although the template parameters name
    // the destination format first.
    named(src, dst[0]);
    BlendPixelOwnAlpha<D, S>(src, dst[1]);
    EXPECT_EQ(std::memcmp(dst[0], dst[1], 4), 0);
  }
}

template <class D>
void ExpectBlendOver(void (*named)(DWORD, BYTE*), std::mt19937& random) {
  for (int trial = 0; trial < 64; ++trial) {
    // The cast to DWORD before the shift keeps alpha values of 128 and above out of the sign bit
    // of an int.
    const DWORD color = DWORD(EdgyByte(random)) << 24 | (random() & 0xFFFFFF);
    BYTE dst[2][4];
    for (BYTE& b : dst[0]) b = BYTE(random());
    std::memcpy(dst[1], dst[0], 4);
    named(color, dst[0]);
    BlendOverPixel<D>(color, dst[1]);
    EXPECT_EQ(std::memcmp(dst[0], dst[1], 4), 0);
  }
}

TEST_F(KernelNamesTest, PixelHelpersOfTheGroupsThatNameThem) {
  int equalSeen = 0, pairs = 0;
// The list macro expands this block once per pair. The generator is passed by reference and runs
// on, so each pair gets new data, while pairs counts the expansions.
#define VOST_CHECK_SKIP_TESTS(D, S)                                                                                \
  {                                                                                                                \
    SCOPED_TRACE(#D "_" #S);                                                                                       \
    ExpectSkipTests<Format::D, Format::S>(&PixelEquals_##D##_##S, &PixelDiffers_##D##_##S, m_Random, &equalSeen); \
    ++pairs;                                                                                                       \
  }
  VOST_SKIP_TEST_PAIRS(VOST_CHECK_SKIP_TESTS)
#undef VOST_CHECK_SKIP_TESTS
  EXPECT_EQ(pairs, 34);
  // With 34 pairs this asks for more than 272 equal results, an average above 8 in 64 trials, so
  // the test cannot pass on unequal pixels alone.
  EXPECT_GT(equalSeen, pairs * 8);
#define VOST_CHECK_OWN_ALPHA(D, S)                                                   \
  {                                                                                  \
    SCOPED_TRACE(#D "_" #S);                                                         \
    ExpectOwnAlpha<Format::D, Format::S>(&BlendPixelOwnAlpha_##D##_##S, m_Random); \
  }
  VOST_OWN_ALPHA_PAIRS(VOST_CHECK_OWN_ALPHA)
#undef VOST_CHECK_OWN_ALPHA
#define VOST_CHECK_BLEND_OVER(D)                                 \
  {                                                              \
    SCOPED_TRACE(#D);                                            \
    ExpectBlendOver<Format::D>(&BlendOverPixel_##D, m_Random); \
  }
  VOST_BLEND_OVER_DESTINATIONS(VOST_CHECK_BLEND_OVER)
#undef VOST_CHECK_BLEND_OVER
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D::Testing
