#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "platform/win32/kernel/TimeApi.h"
#include "sdk/graphics3d/transition/dissolve/tests/TransKernelTestSupport.h"
#include "sdk/graphics3d/transition/noise/ColumnNoiseKernels.h"
#include "sdk/graphics3d/transition/noise/RowNoiseKernels.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing {
namespace {

class NoiseTest : public Graphics2D::Testing::KernelTest {};

enum class Axis { kRows, kColumns };

// The noise rule along one axis, for the given draws: the pixels written, in order.
std::vector<PixelWrite> NoiseModel(Axis axis, const RandomDrawing& d, const std::function<uint32_t()>& next) {
  std::vector<PixelWrite> writes;
  RECT s;
  POINT p;
  if (!d.Clip(&s, &p)) return writes;
  const TransKernelArgs& a = d.args;
  const int64_t range = 1024 - ClampTransLevel(a.level);
  const auto draw = [&]() -> int64_t { return range ? next() % range : 0; };
  const bool rows = axis == Axis::kRows;
  const int64_t length = rows ? s.right - s.left : s.bottom - s.top, lines = rows ? s.bottom - s.top : s.right - s.left;
  const int64_t visible = rows ? p.x : p.y, source = rows ? s.left : s.top, sourceSize = rows ? a.srcWidth : a.srcHeight;
  const int64_t low = rows ? a.clipRect.left : a.clipRect.top, high = rows ? a.clipRect.right : a.clipRect.bottom;
  const int64_t size = rows ? a.dstWidth : a.dstHeight;
  for (int64_t k = 0; k < lines; ++k) {
    for (int64_t f = draw() - range / 2; f < length + range;) {
      int64_t run = draw();
      if (run < 2) run = 2;
      const int64_t middle = source + f + run / 2;
      for (int64_t i = 0; i < run && middle >= 0 && middle < sourceSize; ++i) {
        const int64_t at = visible + f + i;
        if (at < 0 || at >= size || at < low || at >= high) continue;
        if (rows) writes.push_back({int(at), int(p.y + k), int(middle), int(s.top + k)});
        else writes.push_back({int(p.x + k), int(at), int(s.left + k), int(middle)});
      }
      f += run;
    }
  }
  return writes;
}

// The walk of a family for a pair, with scripted draws.
bool DrawNoise(Axis axis, uint32_t dstFormat, uint32_t srcFormat, const TransKernelArgs& args, ScriptedDraws& draws) {
  const TransWalk* walks = axis == Axis::kRows ? kTransZyamiZyami1Walks : kTransZyamiZyami2Walks;
  return walks[MemberOf(dstFormat, srcFormat)](args, draws);
}

// A line of numbered source pixels drawn along an axis: `length` pixels of source onto `dstLength`
// of destination, both one pixel across.
struct NoiseLineCase {
  Axis axis;
  int srcLength, dstLength;
  TestSurface src, dst, before;
  NoiseLineCase(Axis a, int sourceLength, int destinationLength)
      : axis(a), srcLength(sourceLength), dstLength(destinationLength),
        src(22, a == Axis::kRows ? sourceLength : 1, a == Axis::kRows ? 1 : sourceLength),
        dst(22, a == Axis::kRows ? destinationLength : 1, a == Axis::kRows ? 1 : destinationLength),
        before(dst) {
    src.FillNumbered(5);
    dst.Fill(0x00808080);
    before = dst;
  }
  uint32_t Src(int i) { return axis == Axis::kRows ? src.Pixel(i, 0) : src.Pixel(0, i); }
  uint32_t Dst(int i) { return axis == Axis::kRows ? dst.Pixel(i, 0) : dst.Pixel(0, i); }
  // Draws the whole source at position 0; the destination positions that changed.
  std::vector<int> Draw(int32_t level, ScriptedDraws& draws) {
    EXPECT_TRUE(DrawNoise(axis, 22, 22, ArgsFor(dst, src, level), draws));
    std::vector<int> changed;
    for (int i = 0; i < dstLength; ++i)
      if (Dst(i) != (axis == Axis::kRows ? before.Pixel(i, 0) : before.Pixel(0, i))) changed.push_back(i);
    return changed;
  }
};

TEST_F(NoiseTest, RowNoiseReproducesTheWorkedExample) {
  // Level 1016 (range 8), ten visible columns on a destination of twelve.
  NoiseLineCase line(Axis::kRows, 10, 12);
  ScriptedDraws draws({1, 5, 0, 7, 3, 6});
  EXPECT_EQ(line.Draw(1016, draws), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(draws.Taken(), 6);
  for (int c : {2, 3}) EXPECT_EQ(line.Dst(c), line.Src(3));
  for (int c = 4; c <= 10; ++c) EXPECT_EQ(line.Dst(c), line.Src(7));
}

TEST_F(NoiseTest, ColumnNoiseReproducesTheWorkedExample) {
  NoiseLineCase line(Axis::kColumns, 6, 6);
  ScriptedDraws draws({1, 5, 0, 7, 3});
  EXPECT_EQ(line.Draw(1016, draws), (std::vector<int>{2, 3}));
  EXPECT_EQ(draws.Taken(), 5);
  EXPECT_EQ(line.Dst(2), line.Src(3));
  EXPECT_EQ(line.Dst(3), line.Src(3));
}

TEST_F(NoiseTest, AtTheTopLevelRunsArePixelPairsAndNothingIsDrawn) {
  for (Axis axis : {Axis::kRows, Axis::kColumns}) {
    // Seven pixels ending at the source's edge: the last pair's middle lies past it, so the last
    // pixel keeps its value.
    for (int32_t level : {1024, 5000}) {
      NoiseLineCase line(axis, 7, 7);
      ScriptedDraws none({});
      EXPECT_EQ(line.Draw(level, none), (std::vector<int>{0, 1, 2, 3, 4, 5}));
      EXPECT_EQ(none.Taken(), 0);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(line.Dst(i), line.Src(i | 1)) << i;
    }
    // 1023 stays 1023: the same picture, with a draw for the first start and one per run.
    NoiseLineCase line(axis, 7, 7);
    ScriptedDraws draws(std::vector<uint32_t>(5, 0x9E3779B9u));
    EXPECT_EQ(line.Draw(1023, draws), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(draws.Taken(), 5);  // one start and runs at 0, 2, 4, 6
  }
}

TEST_F(NoiseTest, MatchesTheRunRuleAndPixelModelOnRandomDrawings) {
  std::mt19937 random(14);
  const DWORD features = Auxiliary::CCPUID::GetInstance()->m_Feature;
  for (Axis axis : {Axis::kRows, Axis::kColumns}) {
    for (auto [d, s] : kModelPairs) {
      for (int i = 0; i < 120; ++i) {
        const int mode = i % 5;
        RandomDrawing drawing(d, s, mode, random, WidthForCase(i));
        ChooseRowsForCase(i, features);
        std::vector<uint32_t> script;
        const auto next = [&] {
          script.push_back(uint32_t(random()) >> (script.size() % 3 * 9));  // small values too
          return script.back();
        };
        TestSurface expected = drawing.dst;
        ApplyModel(NoiseModel(axis, drawing, next), drawing.args, drawing.src, expected);
        ScriptedDraws draws(script);
        ASSERT_TRUE(DrawNoise(axis, d, s, drawing.args, draws));
        SCOPED_TRACE(testing::Message() << (axis == Axis::kRows ? "rows" : "columns") << " pair " << d << " " << s
                                        << " mode " << mode << " case " << i);
        EXPECT_EQ(draws.Taken(), int(script.size()));
        ExpectSameBytes(drawing.dst, expected);
        if (HasFailure()) return;
      }
    }
  }
}

// Column noise on every pair against the pair's positioned writer applied down each column in the
// walk's order, on pictures tall and wide enough for long runs and rows, at levels across the range;
// the same bytes and draws.
TEST_F(NoiseTest, ColumnNoiseWritesWhatThePositionedWritersWriteOnEveryPair) {
  std::mt19937 random(23);
  const DWORD features = Auxiliary::CCPUID::GetInstance()->m_Feature;
  const int32_t levels[] = {0, 1, 300, 512, 1000, 1021, 1022, 1023, 1024};
  int i = 0;
  for (uint32_t d : Reference::kFormats) {
    for (uint32_t s : Reference::kFormats) {
      for (int mode = 0; mode < 5; ++mode, ++i) {
        RandomDrawing drawing(d, s, mode, random, i % 4 ? 24 : 90, 70);
        drawing.args.level = levels[i % 9];
        ChooseRowsForCase(i, features);
        std::vector<uint32_t> script;
        const auto next = [&] {
          script.push_back(uint32_t(random()) >> (script.size() % 3 * 9));
          return script.back();
        };
        TestSurface expected = drawing.dst;
        const TransKernelArgs& a = drawing.args;
        PixelOpContext context;
        Graphics2D::SetupPixelOpContext(&context, expected.pixels.Bits(), drawing.src.pixels.Bits(),
                                        expected.alpha ? expected.alpha->Bits() : nullptr, a.srcAlphaBits,
                                        a.isColorKey != 0, a.colorKey, a.dstPitch, a.srcPitch, a.dstAlphaPitch,
                                        a.srcAlphaPitch);
        context.DstCur = context.DstBits;
        context.SrcCur = context.SrcBits;
        context.DstAlphaCur = context.DstAlphaBits;
        context.SrcAlphaCur = context.SrcAlphaBits;
        for (const PixelWrite& w : NoiseModel(Axis::kColumns, drawing, next))
          kTransZyamiZyami2PixelWriters[MemberOf(d, s)](context, 255, w.dstX, w.dstY, w.srcX, w.srcY);
        ScriptedDraws draws(script);
        ASSERT_TRUE(DrawNoise(Axis::kColumns, d, s, a, draws));
        SCOPED_TRACE(testing::Message() << "pair " << d << " " << s << " mode " << mode << " level " << a.level);
        EXPECT_EQ(draws.Taken(), int(script.size()));
        ExpectSameBytes(drawing.dst, expected);
        if (HasFailure()) return;
      }
    }
  }
}

// Same-format pairs stored as whole words, on rows the column noise writes in some columns only: a
// written pixel already of its source pixel's colour keeps its unused bits, a column outside a run
// keeps its word. The source holds two colours and the destination those two or a third, every
// pixel with unused bits of its own, so that on such rows written pixels meet their own colour
// under other unused bits (counted) and unwritten ones sit beside other colours.
TEST_F(NoiseTest, ColumnNoiseOnPartlyWrittenRowsKeepsWhatStays) {
  std::mt19937 random(31);
  int keptOnPartRows = 0;
  for (uint32_t format : {22u, 24u, 30u}) {
    const uint32_t unused = Reference::KeptBits(format);
    const auto colour = [&] { return Reference::Pack(format, Reference::Expand(format, uint32_t(random()))) & ~unused; };
    const auto withUnusedBits = [&](uint32_t c) { return c | (uint32_t(random()) & unused); };
    for (int i = 0; i < 60; ++i) {
      // The whole source near the destination's corner at ranges 3 to 40: runs short enough to end
      // at the source's edges within the picture.
      RandomDrawing drawing(format, format, 0, random, 7, 24);
      drawing.args = ArgsFor(drawing.dst, drawing.src, RandomDrawing::Between(random, 984, 1021),
                             RandomDrawing::Between(random, -2, 2), RandomDrawing::Between(random, -2, 2));
      const uint32_t colours[3] = {colour(), colour(), colour()};
      for (int y = 0; y < drawing.src.height; ++y)
        for (int x = 0; x < drawing.src.width; ++x) drawing.src.SetPixel(x, y, withUnusedBits(colours[random() % 2]));
      for (int y = 0; y < drawing.dst.height; ++y)
        for (int x = 0; x < drawing.dst.width; ++x) drawing.dst.SetPixel(x, y, withUnusedBits(colours[random() % 3]));
      std::vector<uint32_t> script;
      const std::vector<PixelWrite> writes = NoiseModel(Axis::kColumns, drawing, [&] {
        script.push_back(uint32_t(random()));
        return script.back();
      });
      RECT visible;
      POINT at;
      drawing.Clip(&visible, &at);
      std::map<int, int> writtenInRow;
      for (const PixelWrite& w : writes) ++writtenInRow[w.dstY];
      for (const PixelWrite& w : writes) {
        const uint32_t before = drawing.dst.Pixel(w.dstX, w.dstY), source = drawing.src.Pixel(w.srcX, w.srcY);
        keptOnPartRows += writtenInRow[w.dstY] < visible.right - visible.left && before != source &&
                          Reference::Expand(format, before) == Reference::Expand(format, source);
      }
      TestSurface expected = drawing.dst;
      ApplyModel(writes, drawing.args, drawing.src, expected);
      ScriptedDraws draws(script);
      ASSERT_TRUE(DrawNoise(Axis::kColumns, format, format, drawing.args, draws));
      SCOPED_TRACE(testing::Message() << "format " << format << " level " << drawing.args.level << " case " << i);
      EXPECT_EQ(draws.Taken(), int(script.size()));
      ExpectSameBytes(drawing.dst, expected);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(keptOnPartRows, 100);
}

// Threads a test lends to the kernels: the parts run at once on threads of their own, or one after
// another from the last to the first.
class TestThreads final : public TransThreads {
 public:
  TestThreads(int count, bool together) : m_Count(count), m_Together(together) {}
  int Count() const override { return m_Count; }
  void Run(int parts, const std::function<void(int)>& work) override {
    m_Shares.push_back(parts);
    if (!m_Together) {
      for (int part = parts; part-- > 0;) work(part);
      return;
    }
    std::vector<std::thread> threads;
    for (int part = 0; part < parts; ++part) threads.emplace_back(work, part);
    for (std::thread& thread : threads) thread.join();
  }
  // The parts of each call shared out.
  const std::vector<int>& Shares() const { return m_Shares; }

 private:
  int m_Count;
  bool m_Together;
  std::vector<int> m_Shares;
};

// Both noises with their rows shared out among lent threads write the bytes and take the draws of
// one thread: pictures of 460x340 to 560x400 (a part per 64K pixels), every pixel mode, levels
// across the range (pairs at 1023 and up, runs partly past the picture, clipped), the parts at once
// or last first.
TEST_F(NoiseTest, RowsSharedOutAmongThreadsGetWhatOneThreadWrites) {
  std::mt19937 random(37);
  const int32_t levels[] = {0, 300, 512, 768, 1000, 1022, 1023, 1024};
  std::vector<uint32_t> script(400000);
  for (uint32_t& value : script) value = uint32_t(random()) >> (random() % 3 * 9);
  const struct {
    int threads;
    bool together;
  } lendings[] = {{2, true}, {3, false}, {4, true}};
  for (Axis axis : {Axis::kRows, Axis::kColumns}) {
    int shared = 0;
    for (int i = 0; i < 16; ++i) {
      const auto [d, s] = kModelPairs[size_t(i + (axis == Axis::kRows ? 0 : 16)) % kModelPairs.size()];
      RandomDrawing drawing(d, s, i % 5, random, 560, 400, 460, 340);
      drawing.args.level = levels[i % 8];
      if (i % 4) {  // most of the source, near the corner, mostly unclipped
        drawing.args.srcRect = {RandomDrawing::Between(random, -3, 9), RandomDrawing::Between(random, -3, 9),
                                drawing.src.width + RandomDrawing::Between(random, -9, 3),
                                drawing.src.height + RandomDrawing::Between(random, -9, 3)};
        drawing.args.x = RandomDrawing::Between(random, -6, 6);
        drawing.args.y = RandomDrawing::Between(random, -6, 6);
        if (i % 4 < 3) drawing.args.clipRect = {0, 0, drawing.dst.width, drawing.dst.height};
      }
      TestSurface alone = drawing.dst;
      TransKernelArgs aloneArgs = drawing.args;
      aloneArgs.dstBits = alone.pixels.Bits();
      aloneArgs.dstAlphaBits = alone.alpha ? alone.alpha->Bits() : nullptr;
      ScriptedDraws aloneDraws(script), sharedDraws(script);
      ASSERT_TRUE(DrawNoise(axis, d, s, aloneArgs, aloneDraws));
      TestThreads threads(lendings[i % 3].threads, lendings[i % 3].together);
      {
        const TransThreadsScope lent(&threads);
        ASSERT_TRUE(DrawNoise(axis, d, s, drawing.args, sharedDraws));
      }
      SCOPED_TRACE(testing::Message() << (axis == Axis::kRows ? "rows" : "columns") << " pair " << d << " " << s
                                      << " mode " << i % 5 << " level " << drawing.args.level << " case " << i);
      EXPECT_EQ(aloneDraws.Taken(), sharedDraws.Taken());
      ExpectSameBytes(drawing.dst, alone);
      for (int parts : threads.Shares()) EXPECT_LE(parts, lendings[i % 3].threads);
      shared += !threads.Shares().empty();
      if (HasFailure()) return;
    }
    EXPECT_GT(shared, 7);  // the others clipped too small to share out
  }
}

PixelOpContext ContextAt(TestSurface& dst, TestSurface& src, int dstX, int dstY, int srcX, int srcY) {
  PixelOpContext context;
  Graphics2D::SetupPixelOpContext(&context, dst.pixels.Bits(), src.pixels.Bits(), dst.alpha ? dst.alpha->Bits() : nullptr,
                                  src.alpha ? src.alpha->Bits() : nullptr, false, 0, dst.pixels.Pitch(),
                                  src.pixels.Pitch(), dst.alpha ? dst.alpha->Pitch() : 0,
                                  src.alpha ? src.alpha->Pitch() : 0);
  context.DstCur = dst.pixels.At(dstX, dstY);
  context.SrcCur = src.pixels.At(srcX, srcY);
  if (dst.alpha) context.DstAlphaCur = dst.alpha->At(dstX, dstY);
  if (src.alpha) context.SrcAlphaCur = src.alpha->At(srcX, srcY);
  return context;
}

TEST_F(NoiseTest, PositionedWritersStepByTheirFormatsAndPutThePositionsBack) {
  std::mt19937 random(21);
  for (uint32_t d : Reference::kFormats) {
    for (uint32_t s : Reference::kFormats) {
      for (int mode = 0; mode < 5; ++mode) {
        TestSurface dst(d, 5, 5, mode >= 3), src(s, 5, 5, mode == 2 || mode == 4);
        dst.Randomize(random);
        src.Randomize(random);
        // From (2, 2) of each: destination offsets (1, -1), source (-2, 2).
        PixelOpContext context = ContextAt(dst, src, 2, 2, 2, 2);
        const PixelOpContext entry = context;
        TestSurface expected = dst;
        TransKernelArgs args = ArgsFor(dst, src, 0);
        ApplyModel({{3, 1, 0, 4}}, args, src, expected);
        kTransZyamiZyami2PixelWriters[MemberOf(d, s)](context, 255, 1, -1, -2, 2);
        EXPECT_TRUE(context.DstCur == entry.DstCur && context.SrcCur == entry.SrcCur &&
                    context.DstAlphaCur == entry.DstAlphaCur && context.SrcAlphaCur == entry.SrcAlphaCur);
        SCOPED_TRACE(testing::Message() << "pair " << d << " " << s << " mode " << mode);
        ExpectSameBytes(dst, expected);
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(NoiseTest, AnX8R8G8B8SourceActsAsR8G8B8WhateverItsFourthByte) {
  std::mt19937 random(22);
  for (uint32_t d : {21u, 23u, 24u, 25u, 26u, 27u, 29u, 30u}) {
    for (int mode = 0; mode < 5; ++mode) {
      TestSurface dst(d, 1, 1, mode >= 3), wide(22, 1, 1, mode == 2 || mode == 4), narrow(20, 1, 1, mode == 2 || mode == 4);
      dst.Randomize(random);
      wide.Randomize(random);
      narrow.SetPixel(0, 0, wide.Pixel(0, 0) & 0xFFFFFF);
      if (narrow.alpha) narrow.alpha->Bytes() = wide.alpha->Bytes();
      TestSurface other = dst;
      PixelOpContext a = ContextAt(dst, wide, 0, 0, 0, 0), b = ContextAt(other, narrow, 0, 0, 0, 0);
      kTransZyamiZyami2PixelWriters[MemberOf(d, 22)](a, 255, 0, 0, 0, 0);
      kTransZyamiZyami2PixelWriters[MemberOf(d, 20)](b, 255, 0, 0, 0, 0);
      EXPECT_EQ(dst.Pixel(0, 0), other.Pixel(0, 0)) << d << " mode " << mode;
      EXPECT_EQ(dst.Plane(0, 0), other.Plane(0, 0));
    }
  }
  // The switches of their own pairs act at the current positions.
  TestSurface dst(23, 1, 1), src(20, 1, 1);
  src.SetPixel(0, 0, 0xFF8000);
  TransZyamiZyami2BlendPixel_R5G6B5_R8G8B8(ContextAt(dst, src, 0, 0, 0, 0), 255);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFC00u);
  TestSurface rgb(20, 1, 1), x8(22, 1, 1);
  x8.SetPixel(0, 0, 0x12345678);
  TransZyamiZyami2BlendPixel_R8G8B8_X8R8G8B8(ContextAt(rgb, x8, 0, 0, 0, 0), 255);
  EXPECT_EQ(rgb.Pixel(0, 0), 0x345678u);
}

// Seeded generators: each member seeds once per process, so this runs in a process of its own.
void NoiseMembersSeedFromTheClockOnTheirFirstVisibleCall() {
  VostDriveClock(777);
  std::mt19937 random(1);
  for (Axis axis : {Axis::kRows, Axis::kColumns}) {
    const TransKernel kernel = axis == Axis::kRows ? &TransZyamiZyami1BltBits_A8R8G8B8_R5G6B5
                                                   : &TransZyamiZyami2BltBits_A8R8G8B8_R5G6B5;
    // Clipped away first: no generator is made.
    RandomDrawing drawing(21, 23, 0, random);
    drawing.args.level = 1000;
    drawing.args.clipRect = {0, 0, 0, 0};
    EXPECT_TRUE(Call(kernel, drawing.args));
    VostAdvanceClock(axis == Axis::kRows ? 10 : 90);
    std::mt19937 twister = ReferenceTwister(timeGetTime());
    for (int call = 0; call < 3; ++call) {
      RandomDrawing visible(21, 23, 0, random);
      visible.args = ArgsFor(visible.dst, visible.src, 990 + call);
      TestSurface expected = visible.dst;
      ApplyModel(NoiseModel(axis, visible, [&] { return uint32_t(twister()); }), visible.args, visible.src, expected);
      EXPECT_TRUE(Call(kernel, visible.args));
      ExpectSameBytes(visible.dst, expected);
      VostAdvanceClock(5);
    }
  }
}

TEST(NoiseSeedTest, MembersSeedFromTheClockOnTheirFirstVisibleCall) {
  RunInFreshProcess(&NoiseMembersSeedFromTheClockOnTheirFirstVisibleCall);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D::Testing
