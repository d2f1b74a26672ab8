/*
 * Checks the random block dissolve, which takes one draw for each 4x4 block of the visible area
 * and writes the block when the level reaches the draw's low ten bits. Scripted draws fix which
 * blocks are written, so the walk can be held against hand-written block lists and, on random
 * drawings, against a pixel model. The block writers are then called directly on a context, to
 * check addressing, opacity, colour keys and masks. The last test uses the kernels' own generators
 * under a driven clock and compares them with a reference twister.
 */
#include <gtest/gtest.h>

#include "platform/win32/kernel/TimeApi.h"
#include "sdk/graphics3d/transition/dissolve/RandomBlockKernels.h"
#include "sdk/graphics3d/transition/dissolve/tests/TransKernelTestSupport.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing {
namespace {

using Pixels = std::set<std::pair<int, int>>;

class RandomBlockTest : public Graphics2D::Testing::KernelTest {};

// A rectangle in pixels, measured from the top left corner of the visible area.
struct Block {
  int left, top, width, height;
};

// The blocks of a visible width x height area in walk order.
std::vector<Block> BlocksOf(int width, int height) {
  std::vector<Block> blocks;
  // Blocks go left to right, then down, and are cut at the right and bottom edges: 5 x 3 gives a
  // block 4 wide and one 1 wide, both 3 high.
  for (int top = 0; top < height; top += 4)
    for (int left = 0; left < width; left += 4)
      blocks.push_back({left, top, std::min(4, width - left), std::min(4, height - top)});
  return blocks;
}

Pixels PixelsOf(const std::vector<Block>& blocks, int dx = 0) {
  Pixels out;
  for (const Block& b : blocks)
    for (int y = b.top; y < b.top + b.height; ++y)
      for (int x = b.left; x < b.left + b.width; ++x) out.insert({x + dx, y});
  return out;
}

// The X8R8G8B8 kernel's walk with scripted draws: the pixels it changed and the draws it took.
std::pair<Pixels, int> DrawScripted(int width, int height, int32_t level, std::vector<uint32_t> script,
                                    LONG x = 0) {
  // For a negative x the source is widened by the columns that will be clipped off: width 6 at x =
  // -2 needs a source 8 wide to leave 6 visible.
  TestSurface dst(22, width, height), src(22, width - std::min<LONG>(x, 0), height);
  // The two fills must differ, because a written pixel is recognised only by its changed value.
  dst.Fill(0x808080);
  src.Fill(0xFFFFFF);
  TestSurface before = dst;
  ScriptedDraws draws(std::move(script));
  EXPECT_TRUE(kTransBit3Walks[MemberOf(22, 22)](ArgsFor(dst, src, level, x, 0), draws));
  return {ChangedPixels(before, dst), draws.Taken()};
}

TEST_F(RandomBlockTest, VisitsTheBlocksInOrderWithOneDrawEach) {
  // A block is written when 511 is at least the draw, so 0 writes it and 1023 leaves it.
  const uint32_t kIn = 0, kOut = 1023;  // at level 511
  const struct {
    int width, height;
    std::vector<uint32_t> draws;
    std::vector<Block> written;
  } cases[] = {
      {5, 3, {kIn, kOut}, {{0, 0, 4, 3}}},
      {5, 3, {kOut, kIn}, {{4, 0, 1, 3}}},
      {6, 6, {kIn, kOut, kOut, kIn}, {{0, 0, 4, 4}, {4, 4, 2, 2}}},
      {6, 6, {kOut, kIn, kIn, kOut}, {{4, 0, 2, 4}, {0, 4, 4, 2}}},
      {8, 8, {kOut, kIn, kIn, kOut}, {{4, 0, 4, 4}, {0, 4, 4, 4}}},
      {1, 1, {kIn}, {{0, 0, 1, 1}}},
  };
  for (const auto& c : cases) {
    const auto [pixels, taken] = DrawScripted(c.width, c.height, 511, c.draws);
    EXPECT_EQ(pixels, PixelsOf(c.written)) << c.width << "x" << c.height;
    // A block that is not written must still use up its draw, otherwise every later block would be
    // decided by the wrong one.
    EXPECT_EQ(taken, int(c.draws.size()));
  }
}

TEST_F(RandomBlockTest, ComparesTheLevelWithTheLowTenBitsOfEachDraw) {
  // Level 1023 and above write every block whatever is drawn, and still take one draw per block.
  for (int32_t level : {1023, 1024, 5000}) {
    // 9 x 7 pixels make 3 x 2 blocks, hence six draws and 63 pixels. The low ten bits of
    // 0xFFFFFFFF are 1023, the highest value a level can meet.
    const auto [pixels, taken] = DrawScripted(9, 7, level, std::vector<uint32_t>(6, 0xFFFFFFFFu));
    EXPECT_EQ(pixels.size(), 63u) << level;
    EXPECT_EQ(taken, 6);
  }
  // Level -5 acts as 0: only a draw whose low ten bits are zero writes its block.
  EXPECT_EQ(DrawScripted(8, 4, -5, {0x12345400, 0x401}).first, PixelsOf({{0, 0, 4, 4}}));
  // 101 is just above the level. The low ten bits of 0x7FFF0064 are 100, and equality writes the
  // block.
  EXPECT_EQ(DrawScripted(8, 4, 100, {101, 0x7FFF0064}).first, PixelsOf({{4, 0, 4, 4}}));
}

TEST_F(RandomBlockTest, TheGridStartsAtTheVisibleCorner) {
  // Drawn at x = -2: the visible area is 6 wide and its blocks are 4 and 2 wide from its left edge.
  EXPECT_EQ(DrawScripted(6, 4, 511, {1023, 0}, -2).first, PixelsOf({{4, 0, 2, 4}}));
}

// The pixels the walk writes for the given draws, block by block.
std::vector<PixelWrite> BlockModel(const RandomDrawing& d, std::vector<uint32_t>& draws) {
  std::vector<PixelWrite> writes;
  RECT s;
  POINT p;
  // A drawing that is clipped away takes no draws, so the script stays empty and the walk must
  // report none taken.
  if (!d.Clip(&s, &p)) return writes;
  for (const Block& b : BlocksOf(s.right - s.left, s.bottom - s.top)) {
    // The draw is recorded before the level is tested, since skipped blocks take one as well. The
    // first draw is 0, which writes its block at every level; the second has low ten bits of 433.
    draws.push_back(uint32_t(draws.size() * 2654435761u));
    if (ClampTransLevel(d.args.level) < int32_t(draws.back() & 0x3FF)) continue;
    // Block offsets count from the visible corner, so the same offset is added to the clipped
    // destination point and to the clipped source corner.
    for (int y = b.top; y < b.top + b.height; ++y)
      for (int x = b.left; x < b.left + b.width; ++x) writes.push_back({p.x + x, p.y + y, s.left + x, s.top + y});
  }
  return writes;
}

TEST_F(RandomBlockTest, MatchesTheBlockRuleAndPixelModelOnRandomDrawings) {
  // The fixed seed starts the same generator sequence on each run, so a failing case can be found
  // again by its traced number.
  std::mt19937 random(3);
  const DWORD features = Auxiliary::CCPUID::GetInstance()->m_Feature;
  for (auto [d, s] : kModelPairs) {
    for (int i = 0; i < 150; ++i) {
      // The five pixel modes take turns, which gives each of them 30 of a pair's 150 cases.
      const int mode = i % 5;
      RandomDrawing drawing(d, s, mode, random, WidthForCase(i));
      ChooseRowsForCase(i, features);
      std::vector<uint32_t> script;
      // The copy has to be taken before the kernel draws, as the model starts from the same
      // untouched destination.
      TestSurface expected = drawing.dst;
      // BlockModel also fills the script here, so this must come before the scripted draws are
      // made from it.
      ApplyModel(BlockModel(drawing, script), drawing.args, drawing.src, expected);
      ScriptedDraws draws(script);
      ASSERT_TRUE(kTransBit3Walks[MemberOf(d, s)](drawing.args, draws));
      SCOPED_TRACE(testing::Message() << "pair " << d << " " << s << " mode " << mode << " case " << i);
      EXPECT_EQ(draws.Taken(), int(script.size()));
      ExpectSameBytes(drawing.dst, expected);
      // Stops at the first bad case, so that one fault does not repeat its report through the
      // remaining cases and pairs.
      if (HasFailure()) return;
    }
  }
}

// A context over two surfaces with its current positions on (0, 0) of each.
PixelOpContext ContextFor(TestSurface& dst, TestSurface& src, bool colorKey = false, DWORD key = 0) {
  // The context points into both surfaces, which must outlive it. A surface without an alpha plane
  // passes null and a pitch of 0.
  PixelOpContext context;
  Graphics2D::SetupPixelOpContext(&context, dst.pixels.Bits(), src.pixels.Bits(), dst.alpha ? dst.alpha->Bits() : nullptr,
                                  src.alpha ? src.alpha->Bits() : nullptr, colorKey, key, dst.pixels.Pitch(),
                                  src.pixels.Pitch(), dst.alpha ? dst.alpha->Pitch() : 0,
                                  src.alpha ? src.alpha->Pitch() : 0);
  return context;
}

bool SamePositions(const PixelOpContext& a, const PixelOpContext& b) {
  return a.DstCur == b.DstCur && a.SrcCur == b.SrcCur && a.DstAlphaCur == b.DstAlphaCur && a.SrcAlphaCur == b.SrcAlphaCur;
}

TEST_F(RandomBlockTest, BlockWritersAddressEachSideOnItsOwnAndGiveThePositionsBack) {
  std::mt19937 random(7);
  // The mode follows from what is supplied: 1 has a colour key, 2 a source plane, 3 a destination
  // plane, 4 both planes and 0 none of these.
  for (int mode = 0; mode < 5; ++mode) {
    // R3G3B2 source onto R8G8B8: 1 and 3 bytes per pixel; the block at dstX 8, srcX 3, from row 1.
    TestSurface dst(20, 12, 5, mode >= 3), src(27, 9, 5, mode == 2 || mode == 4);
    dst.Randomize(random);
    src.Randomize(random);
    // The key is what the R3G3B2 pixel 0xFF expands to, so in mode 1 source pixels of that value
    // are left out.
    PixelOpContext context = ContextFor(dst, src, mode == 1, 0xFFE0E0C0);
    Graphics2D::SetPixelOpDstPos<Format::R8G8B8>(&context, 0, 1);
    Graphics2D::SetPixelOpSrcPos<Format::R3G3B2>(&context, 0, 1);
    // Kept to show that the writer puts all four current positions back, which a caller drawing
    // several blocks from one context relies on.
    const PixelOpContext entry = context;
    TestSurface expected = dst;
    std::vector<PixelWrite> writes;
    // Three rows from row 1, with destination columns 8 to 10 taking source columns 3 to 5. The
    // byte offsets are 24 and 3, so an offset used for the wrong side would show.
    for (int y = 1; y < 4; ++y)
      for (int x = 0; x < 3; ++x) writes.push_back({8 + x, y, 3 + x, y});
    // The writer never sees these arguments; they carry the colour key to the model.
    TransKernelArgs args = ArgsFor(dst, src, 0);
    args.isColorKey = mode == 1;
    args.colorKey = 0xFFE0E0C0;
    ApplyModel(writes, args, src, expected);  // at opacity 255
    TransBit3BlendBlock_R8G8B8_R3G3B2(&context, 8, 3, 255, 3, 3);
    EXPECT_TRUE(SamePositions(context, entry)) << mode;
    ExpectSameBytes(dst, expected);
    // Nothing for an empty or negative size, or for a mode outside 0..4.
    TestSurface after = dst;
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 2}}) TransBit3BlendBlock_R8G8B8_R3G3B2(&context, 0, 0, 255, w, h);
    // The mode is overwritten by hand to get a value outside the five that setup is tested with
    // above.
    context.Mode = 5;
    TransBit3BlendBlock_R8G8B8_R3G3B2(&context, 0, 0, 255, 4, 4);
    EXPECT_TRUE(SamePositions(context, entry));
    EXPECT_EQ(dst.pixels.Bytes(), after.pixels.Bytes());
  }
}

TEST_F(RandomBlockTest, BlockWritersCountOnlyTheLowEightBitsOfTheOpacity) {
  std::mt19937 random(9);
  TestSurface dst(23, 4, 4), src(21, 4, 4), other(23, 4, 4);
  dst.Randomize(random);
  src.Randomize(random);
  // Both destinations must start from the same bytes, since blending leaves part of the old pixel
  // in the result.
  other.pixels.Bytes() = dst.pixels.Bytes();
  const std::vector<uint8_t> original = dst.pixels.Bytes();
  PixelOpContext a = ContextFor(dst, src), b = ContextFor(other, src);
  // 439 is 256 + 183, so its low eight bits are 183.
  const int opacity = 439;
  TransBit3BlendBlock_R5G6B5_A8R8G8B8(&a, 0, 0, DWORD(opacity), 4, 4);
  TransBit3BlendBlock_R5G6B5_A8R8G8B8(&b, 0, 0, 183, 4, 4);
  EXPECT_EQ(dst.pixels.Bytes(), other.pixels.Bytes());
  // The comparison above would also hold if neither call wrote anything; this one rules that out.
  EXPECT_NE(dst.pixels.Bytes(), original);  // written at 183, not left at 0
}

TEST_F(RandomBlockTest, BlockWritersSkipColourKeyedSourcesByTheirExpansion) {
  // The key is compared with all four bytes of the expanded pixel. Formats without alpha expand to
  // alpha 0xFF, so key 0x001E140A misses 0x1E140A. Colour bits are filled up with zeros, which
  // turns 0xFFFF in format 23 into 0xFFF8FCF8, while a four-bit alpha of 1 becomes 0x1F and not
  // 0x10.
  const struct {
    uint32_t format, pixel, key;
    bool skipped;
  } cases[] = {
      {20, 0x1E140A, 0xFF1E140A, true},      {20, 0x1E140A, 0x001E140A, false},
      {25, 0x0000, 0x00000000, true},        {25, 0x8000, 0x00000000, false},
      {25, 0x8000, 0xFF000000, true},        {26, 0x0000, 0x00000000, true},
      {26, 0x1000, 0x1F000000, true},        {26, 0x1000, 0x10000000, false},
      {26, 0xF000, 0xFF000000, true},        {23, 0xFFFF, 0xFFF8FCF8, true},
      {24, 0x7FFF, 0xFFF8F8F8, true},        {24, 0xFFFF, 0xFFF8F8F8, true},
      {27, 0xFF, 0xFFE0E0C0, true},          {30, 0x0FFF, 0xFFF0F0F0, true},
      {30, 0xFFFF, 0xFFF0F0F0, true},        {22, 0x771E140A, 0xFF1E140A, true},
      {21, 0x771E140A, 0x771E140A, true},    {21, 0x771E140A, 0xFF1E140A, false},
      {29, 0x40FF, 0x40E0E0C0, true},
  };
  for (const auto& c : cases) {
    TestSurface dst(22, 1, 1), src(c.format, 1, 1);
    // No source pixel in the table expands to this colour, so finding it afterwards means the
    // pixel was skipped.
    dst.SetPixel(0, 0, 0x123456);
    src.SetPixel(0, 0, c.pixel);
    PixelOpContext context = ContextFor(dst, src, true, c.key);
    kTransBit3BlockWriters[MemberOf(22, c.format)](&context, 0, 0, 255, 1, 1);
    EXPECT_EQ(dst.Pixel(0, 0) == 0x123456, c.skipped) << c.format << " " << std::hex << c.pixel << " " << c.key;
  }
}

TEST_F(RandomBlockTest, BlockWritersTakeTheMaskInTheAlphaModes) {
  // SrcDstAlpha acts at mask + opacity - 255 (nothing at opacity 0); SrcAlpha at the product.
  const struct {
    bool dstPlane;
    int opacity, mask;
  } cases[] = {{true, 0, 255}, {true, 200, 40}, {true, 200, 100}, {true, 255, 77}, {false, 255, 0}, {false, 255, 128}, {false, 255, 255}};
  // With a destination plane, opacity 200 and mask 40 give -15 and nothing is drawn, mask 100
  // gives 45, and opacity 255 leaves the mask's own 77.
  for (const auto& c : cases) {
    TestSurface dst(22, 1, 1, c.dstPlane), src(22, 1, 1, true);
    dst.SetPixel(0, 0, 0x102030);
    if (dst.alpha) *dst.alpha->At(0, 0) = 90;
    src.SetPixel(0, 0, 0xF0E0D0);
    *src.alpha->At(0, 0) = uint8_t(c.mask);
    // The reference works on values read from a copy, so its result does not depend on what the
    // writer does to the destination.
    TestSurface expected = dst;
    uint32_t pixel = expected.Pixel(0, 0);
    int plane = expected.Plane(0, 0);
    Reference::BlendInMode(c.dstPlane ? 4 : 2, 22, 22, c.opacity, 0, src.Pixel(0, 0), c.mask, &pixel, &plane);
    PixelOpContext context = ContextFor(dst, src);
    TransBit3BlendBlock_X8R8G8B8_X8R8G8B8(&context, 0, 0, DWORD(c.opacity), 1, 1);
    EXPECT_EQ(dst.Pixel(0, 0), pixel) << c.opacity << " " << c.mask;
    EXPECT_EQ(dst.Plane(0, 0), plane);
  }
}

// Seeded generators: each member seeds once per process, so these run in processes of their own.
std::vector<int> BlocksWrittenBy(TransKernel kernel, uint32_t format, int32_t level) {
  // 16 x 8 pixels hold eight whole blocks, four to a row.
  TestSurface dst(format, 16, 8), src(format, 16, 8);
  dst.Fill(Black(format));
  src.Fill(White(format));
  EXPECT_TRUE(Call(kernel, ArgsFor(dst, src, level)));
  std::vector<int> written;
  // The top left pixel stands for its block: block 6 is looked up at (8, 4).
  for (int k = 0; k < 8; ++k)
    if (dst.Pixel(k % 4 * 4, k / 4 * 4) == White(format)) written.push_back(k);
  return written;
}

// The twister is taken by reference and moves on by eight draws a call, so a second call continues
// the sequence as the kernel's own generator should.
std::vector<int> BlocksFromTwister(std::mt19937& twister, int32_t level) {
  std::vector<int> written;
  for (int k = 0; k < 8; ++k)
    if (level >= int32_t(twister() & 0x3FF)) written.push_back(k);
  return written;
}

void MembersSeedFromTheClockOnTheirFirstVisibleCall() {
  VostDriveClock(5000);
  TestSurface dst(23, 8, 8), src(23, 8, 8);
  // Clipped away: no generator yet.
  EXPECT_TRUE(Call(&TransBit3BltBits_R5G6B5_R5G6B5, ArgsFor(dst, src, 511, 100, 0)));
  // The expected seed is 5037 and not 5000, which shows that the clipped call above made no
  // generator.
  VostAdvanceClock(37);
  std::mt19937 first = ReferenceTwister(5037);
  EXPECT_EQ(BlocksWrittenBy(&TransBit3BltBits_R5G6B5_R5G6B5, 23, 511), BlocksFromTwister(first, 511));
  VostAdvanceClock(63);
  // The second member is first called at 5000 + 37 + 63 = 5100, and its seed must come from that
  // moment, not from the first member's.
  std::mt19937 second = ReferenceTwister(5100);
  EXPECT_EQ(BlocksWrittenBy(&TransBit3BltBits_X8R8G8B8_X8R8G8B8, 22, 700), BlocksFromTwister(second, 700));
  // Each member goes on with its own sequence.
  EXPECT_EQ(BlocksWrittenBy(&TransBit3BltBits_R5G6B5_R5G6B5, 23, 300), BlocksFromTwister(first, 300));
  // Both members are now on draws 9 to 16. A member that seeded again, or shared its draws with
  // the other, would write different blocks.
  EXPECT_EQ(BlocksWrittenBy(&TransBit3BltBits_X8R8G8B8_X8R8G8B8, 22, 300), BlocksFromTwister(second, 300));
}

TEST(RandomBlockSeedTest, MembersSeedFromTheClockOnTheirFirstVisibleCall) {
  // Had either kernel drawn something visible earlier in the same process, its generator would
  // already exist and the seeds expected here would not apply.
  RunInFreshProcess(&MembersSeedFromTheClockOnTheirFirstVisibleCall);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing
