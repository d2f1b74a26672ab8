#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "platform/d3d8/CommandQueue.h"
#include "platform/d3d8/CoveredRuns.h"
#include "platform/d3d8/DrawCover.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/tests/ScreenQuads.h"
#include "platform/win32/kernel/SystemApi.h"
#include "platform/win32/kernel/TimeApi.h"

namespace vost::d3d8 {
namespace {

using screen_quads::Quad;
using screen_quads::TranslucentDiffuse;

// The draw recorded with its cover, as the device records it.
void Record(CommandQueue& queue, const DrawState& state, std::span<const ScreenVertex> triangles,
            bool mayStartEarly = false) {
  queue.AddDraw(state, triangles, DrawCover::Of(state, triangles), mayStartEarly);
}

// Run with the SSE2 loops (false) and the AVX2 loops (true) where the processor has them.
class CommandQueueAgainstReference : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !VostProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
  }

  std::mt19937 m_Random{20261212};

  uint32_t Next() { return uint32_t(m_Random()); }
  float Pick(std::initializer_list<float> values) { return *(values.begin() + Next() % values.size()); }
};

// A command queue leaves out the rows and side columns of commands that later opaque ones cover
// whole, and of those that leave the target as it was where earlier ones made it opaque, and its
// picture is that of every command drawn in order: random clears, opaque, translucent and clear
// pictures (some as four tiles meeting at a random point, as large pictures are drawn) and fills
// over a 256 x 192 target with and without alpha, on one to three threads. The queues are kept from round to round,
// as a device keeps its own from frame to frame: a command takes the place of an earlier one of
// another kind.
TEST_P(CommandQueueAgainstReference, CoveredRowsLeftOutLeaveThePictureOfEveryCommandInOrder) {
  constexpr int kWidth = 256, kHeight = 192, kSide = 64;
  const PixelRect whole{0, 0, kWidth, kHeight};
  std::unique_ptr<CommandQueue> queues[3];
  for (unsigned i = 0; i < 3; ++i) queues[i] = std::make_unique<CommandQueue>(1 + i);
  size_t leftOut = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<uint32_t> queued(size_t(kWidth) * kHeight), reference(queued.size());
    for (size_t i = 0; i < queued.size(); ++i) queued[i] = reference[i] = Next();
    const uint32_t alphaOr = Next() % 2 ? 0xFF000000u : 0;
    const TargetView target{queued.data(), kWidth, kHeight, kWidth, alphaOr};
    TargetView referenceTarget = target;
    referenceTarget.pixels = reference.data();
    // Opaque, opaque without alpha and translucent texels; they stay as they are until the flush.
    std::vector<uint32_t> texels[3];
    for (auto& t : texels) t.resize(size_t(kSide) * kSide);
    for (size_t i = 0; i < texels[0].size(); ++i) {
      texels[0][i] = Next() | 0xFF000000u;
      texels[1][i] = Next();
      texels[2][i] = Next();
    }
    const TexelView textures[] = {{texels[0].data(), kSide, kSide, kSide, 0, kSide, kSide},
                                  {texels[1].data(), kSide, kSide, kSide, 0xFF000000u},
                                  {texels[2].data(), kSide, kSide, kSide, 0}};
    CommandQueue& queue = *queues[Next() % 3];
    auto draw = [&](const DrawState& state, const std::vector<ScreenVertex>& quad) {
      Record(queue, state, quad);
      auto referenceState = std::make_shared<DrawState>(state);
      referenceState->target = referenceTarget;
      ExecuteDraw(*referenceState, quad, whole, RasterPath::kReferenceOnly);
    };
    for (int command = 0; command < 10; ++command) {
      if (Next() % 5 == 0) {
        const int left = int(Next() % 200), top = int(Next() % 150);
        const PixelRect rect{left, top, left + 1 + int(Next() % (kWidth - left)), top + 1 + int(Next() % (kHeight - top))};
        const uint32_t color = Next() | alphaOr;
        queue.AddClear(target, rect, color, false);
        FillRect(referenceTarget, rect, color);
        continue;
      }
      auto state = std::make_shared<DrawState>();
      state->target = target;
      state->scissor = Next() % 4 ? whole : PixelRect{int(Next() % 40), int(Next() % 40), kWidth - int(Next() % 40), kHeight};
      state->blend = Next() % 5 != 0;
      state->srcBlend = D3DBLEND_SRCALPHA;
      state->destBlend = D3DBLEND_INVSRCALPHA;
      state->texCoordSets = 1;
      state->useAvx2 = GetParam();
      StageState& stage = state->stages[0];
      stage.colorOp = stage.alphaOp = D3DTOP_MODULATE;
      stage.colorArg2 = stage.alphaArg2 = D3DTA_DIFFUSE;
      stage.magFilter = stage.minFilter = Next() % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
      if (Next() % 6) stage.texture = textures[Next() % 3];
      const float diffuse[4] = {255, Pick({255.0f, 90.0f}), 255, Pick({255.0f, 255.0f, 128.0f, 0.0f})};
      const float left = float(int(Next() % 120) - 40) - Pick({0.5f, 0.0f, 0.25f});
      const float top = float(int(Next() % 90) - 30) - Pick({0.5f, 0.0f});
      const float right = left + float(130 + Next() % 200), bottom = top + float(130 + Next() % 120);
      const float u1 = (right - left) / kSide * Pick({1.0f, 0.5f}), v1 = (bottom - top) / kSide;
      if (Next() % 3) {
        draw(*state, Quad(left, top, right, bottom, 0, 0, u1, v1, diffuse));
        continue;
      }
      // Four tiles meeting at a whole pixel's edge.
      const float splitX = std::floor(left + (right - left) * 0.6f) + (left - std::floor(left));
      const float splitY = std::floor(top + (bottom - top) * 0.4f) + (top - std::floor(top));
      const float splitU = u1 * (splitX - left) / (right - left), splitV = v1 * (splitY - top) / (bottom - top);
      draw(*state, Quad(left, top, splitX, splitY, 0, 0, splitU, splitV, diffuse));
      draw(*state, Quad(splitX, top, right, splitY, splitU, 0, u1, splitV, diffuse));
      draw(*state, Quad(left, splitY, splitX, bottom, 0, splitV, splitU, v1, diffuse));
      draw(*state, Quad(splitX, splitY, right, bottom, splitU, splitV, u1, v1, diffuse));
    }
    queue.Flush();
    leftOut += queue.PixelsLeftOut();
    ASSERT_TRUE(reference == queued) << "round " << round;
  }
  // Rows alone come to about 2.8 M pixels, side columns add about 1.3 M.
  EXPECT_GT(leftOut, 3500000u);
}
INSTANTIATE_TEST_SUITE_P(Vectors, CommandQueueAgainstReference, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

// A clear under opaque pictures is left out where they cover it whole, whatever the order they are
// drawn in: pictures side by side, pictures apart (the clear under the narrower), pictures apart
// that a later one joins, and more pictures apart in a row than the queue remembers. Of a clear
// partly covered, the rows covered at its top and bottom, the columns covered at its sides in
// every row and the holes in its middle are left out, the holes only while they leave at most
// CoveredRuns::kMaxPieces pieces. The picture is that of every command drawn in order.
TEST(CommandQueueCover, ClearsUnderOpaquePicturesInAnyOrderAreLeftOutWhereCovered) {
  constexpr int kWidth = 1800, kHeight = 160;
  struct Command {
    PixelRect rect;
    bool clear;
  };
  struct Case {
    const char* name;
    std::vector<Command> commands;  // in drawing order
    size_t pixelsLeftOut;
  };
  const auto clear = [](int left, int right) { return Command{{left, 0, right, kHeight}, true}; };
  const auto tile = [](int left, int right) { return Command{{left, 0, right, kHeight}, false}; };
  // Clears of growing heights under pictures apart of growing widths, the narrowest first: the
  // pixels left out are those of the clears under the widest the queue remembers.
  std::vector<Command> manyApart;
  std::vector<Command> tilesApart;
  constexpr int kApart = 12;
  static_assert(kApart > CoveredRuns::kRunsPerRow);
  size_t underWidest = 0;
  for (int i = 0, left = 0; i < kApart; left += 104 + 8 * i, ++i) {
    manyApart.push_back({{left, 0, left + 100 + 8 * i, 40 + 10 * i}, true});
    tilesApart.push_back(tile(left, left + 100 + 8 * i));
    if (i >= kApart - CoveredRuns::kRunsPerRow) underWidest += size_t(100 + 8 * i) * size_t(40 + 10 * i);
  }
  manyApart.insert(manyApart.end(), tilesApart.begin(), tilesApart.end());
  constexpr size_t kRow = kHeight;
  static_assert(CoveredRuns::kMaxPieces < 9);  // "more holes than pieces it keeps" leaves 4 + 5 + 1
  const Case cases[] = {
      {"side by side, the left first", {clear(0, 512), tile(0, 256), tile(256, 512)}, 512 * kRow},
      {"side by side, the right first", {clear(0, 512), tile(256, 512), tile(0, 256)}, 512 * kRow},
      {"apart, the narrower first", {clear(0, 200), tile(0, 200), tile(600, 1000)}, 200 * kRow},
      {"apart, the narrower last", {clear(0, 200), tile(600, 1000), tile(0, 200)}, 200 * kRow},
      {"apart, joined by one drawn before them", {clear(0, 1200), tile(300, 700), tile(0, 300), tile(700, 1200)}, 1200 * kRow},
      {"apart, joined by one drawn between them", {clear(0, 1200), tile(0, 300), tile(300, 700), tile(700, 1200)}, 1200 * kRow},
      {"many apart", manyApart, underWidest},
      {"its right side covered", {clear(0, 512), tile(256, 600)}, 256 * kRow},
      {"both sides covered", {clear(0, 512), tile(0, 120), tile(400, 600)}, (120 + 112) * kRow},
      {"its middle covered", {clear(0, 512), tile(200, 300)}, 100 * kRow},
      {"holes in two bands of rows",
       {clear(0, 600), Command{{100, 0, 210, 80}, false}, Command{{300, 0, 410, 80}, false},
        Command{{50, 80, 160, kHeight}, false}, Command{{250, 80, 360, kHeight}, false},
        Command{{450, 80, 560, kHeight}, false}},
       5 * 110 * 80},
      {"more holes than pieces it keeps, then fewer",
       {clear(0, 800), Command{{20, 0, 190, 50}, false}, Command{{220, 0, 390, 50}, false},
        Command{{420, 0, 590, 50}, false}, Command{{40, 50, 210, 100}, false}, Command{{240, 50, 410, 100}, false},
        Command{{440, 50, 610, 100}, false}, Command{{620, 50, 790, 100}, false},
        Command{{0, 100, 400, kHeight}, false}},
       0},
      {"under a narrow picture (a menu's column)", {clear(0, 60), tile(0, 60)}, 60 * kRow},
      {"its right side covered by two, one wider",
       {clear(0, 512), Command{{256, 0, 512, 80}, false}, Command{{300, 80, 512, kHeight}, false}}, 256 * 80 + 212 * 80},
      {"its upper rows covered whole, its lower rows on the right",
       {clear(0, 512), tile(0, 256), Command{{256, 0, 512, 100}, false}}, 512 * 100 + 256 * 60},
  };
  for (const Case& c : cases)
    for (unsigned threads : {1u, 2u}) {
      std::vector<uint32_t> queued(size_t(kWidth) * kHeight, 0xFF808080u), reference = queued;
      CommandQueue queue(threads);
      for (size_t i = 0; i < c.commands.size(); ++i) {
        const Command& command = c.commands[i];
        const uint32_t color = 0xFF000000u | uint32_t(i * 0x1F3D5B);
        const TargetView target{queued.data(), kWidth, kHeight, kWidth, 0xFF000000u};
        if (command.clear) {
          queue.AddClear(target, command.rect, color, false);
          FillRect({reference.data(), kWidth, kHeight, kWidth, 0xFF000000u}, command.rect, color);
          continue;
        }
        DrawState state = TranslucentDiffuse(queued, kWidth);
        state.target = target;
        state.scissor = command.rect;  // the draw reaches its rectangle only
        state.blend = false;
        const float diffuse[4] = {float(color & 255), float((color >> 8) & 255), float((color >> 16) & 255), 255};
        const PixelRect& r = command.rect;
        const std::vector<ScreenVertex> quad = Quad(float(r.left) - 0.5f, float(r.top) - 0.5f, float(r.right) - 0.5f,
                                                    float(r.bottom) - 0.5f, 0, 0, 1, 1, diffuse);
        Record(queue, state, quad);
        state.target.pixels = reference.data();
        ExecuteDraw(state, quad, state.scissor, RasterPath::kReferenceOnly);
      }
      queue.Flush();
      EXPECT_EQ(c.pixelsLeftOut, queue.PixelsLeftOut()) << c.name << ", " << threads << " threads";
      EXPECT_TRUE(queued == reference) << c.name << ", " << threads << " threads";
    }
}

// A frame's last blend over the whole target comes out of the queue, with the draws after it that
// only make the target opaque, while the bands have not taken it: the flush then draws the
// commands before it alone. A clear last, a blend over part of the target, or a fade followed by
// another draw, stays.
TEST(CommandQueueLastBlend, AFadeOverTheWholeTargetIsTakenOutWithTheDrawsThatKeepTheTarget) {
  constexpr int kSide = 64;
  constexpr uint32_t kCleared = 0xFF203040u;
  enum Kind { kClear, kFade, kHalfFade, kKeeping };
  struct Case {
    const char* name;
    std::vector<Kind> commands;
    bool taken;
    size_t end;  // the commands up to and with the fade
  };
  const Case cases[] = {
      {"a fade last", {kClear, kFade}, true, 2},
      {"a fade, then draws that keep the target", {kClear, kFade, kKeeping, kKeeping}, true, 2},
      {"a clear last", {kFade, kClear}, false, 0},
      {"a fade over part of the target", {kClear, kHalfFade}, false, 0},
      {"a fade, then another draw", {kClear, kFade, kHalfFade}, false, 0},
  };
  std::vector<uint32_t> texels(size_t(kSide) * kSide);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const float half[4] = {255, 255, 255, 128}, clear[4] = {255, 255, 255, 0};
  const float edge = kSide - 0.5f;
  for (const Case& c : cases)
    for (unsigned threads : {1u, 2u}) {
      std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0xFF000000u);
      DrawState fade = TranslucentDiffuse(pixels, kSide);
      fade.stages[0].texture = {texels.data(), kSide, kSide, kSide, 0xFF000000u};
      const DrawState keeping = TranslucentDiffuse(pixels, kSide);
      CommandQueue queue(threads);
      for (Kind kind : c.commands) {
        if (kind == kClear) queue.AddClear(fade.target, {0, 0, kSide, kSide}, kCleared, false);
        if (kind == kFade) Record(queue, fade, Quad(-0.5f, -0.5f, edge, edge, 0, 0, 1, 1, half));
        if (kind == kHalfFade) Record(queue, fade, Quad(-0.5f, -0.5f, kSide / 2 - 0.5f, edge, 0, 0, 0.5f, 1, half));
        if (kind == kKeeping) Record(queue, keeping, Quad(8, 8, 40, 40, 0, 0, 1, 1, clear));
      }
      size_t end = 0;
      const bool taken = queue.TakeLastWholeBlend(&end).has_value();
      EXPECT_EQ(c.taken, taken) << c.name << ", " << threads << " threads";
      EXPECT_EQ(c.end, end) << c.name;
      EXPECT_EQ(c.taken ? c.end - 1 : c.commands.size(), queue.Count()) << c.name;
      queue.Flush();
      if (c.taken) {
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == kCleared; })) << c.name;
      }
    }
}

// While draws are recorded they reach the raster threads in batches by the pixels they cover, not
// by their bounding boxes: thin diagonal streaks, each reaching a box of some 45 000 pixels but
// covering about 450, are handed on many at a time, and squares whose boxes are half that size but
// filled are handed on one or two at a time. A waiting raster thread is woken for no fewer than 64
// draws or 64 K covered pixels handed on (the first start aside), whatever the threads' timing.
// The picture is the single thread's either way.
TEST(CommandQueueHandoff, RecordedDrawsAreHandedOnByThePixelsTheyCover) {
  constexpr int kSide = 512, kDraws = 200;
  struct Case {
    const char* name;
    float length, width;  // of each quad, turned by 45 degrees or not
    bool turned;
    bool batched;  // handed on many draws at a time
  };
  const Case cases[] = {{"thin diagonal streaks", 300.0f, 1.5f, true, true}, {"squares", 150.0f, 150.0f, false, false}};
  const float diffuse[4] = {200, 120, 40, 160};
  for (const Case& c : cases) {
    std::vector<uint32_t> pictures[2];
    int handoffs = 0, wakes = 0;
    for (unsigned threads : {1u, 2u}) {
      std::vector<uint32_t>& pixels = pictures[threads - 1];
      pixels.assign(size_t(kSide) * kSide, 0xFF102030u);
      CommandQueue queue(threads);
      const DrawState state = TranslucentDiffuse(pixels, kSide);
      for (int i = 0; i < kDraws; ++i) {
        const float x = float(40 + (i * 37) % 200), y = float(30 + (i * 53) % 220);
        std::vector<ScreenVertex> quad = Quad(0, 0, c.length, c.width, 0, 0, 1, 1, diffuse);
        for (ScreenVertex& v : quad) {
          const float along = v.x, across = v.y;
          v.x = x + (c.turned ? (along - across) * 0.7071f : along);
          v.y = y + (c.turned ? (along + across) * 0.7071f : across);
        }
        Record(queue, state, quad, true);
        // Recorded more slowly than drawn, as a layer's draws are, so that the raster thread often
        // waits for the next batch: only the wake rule keeps it from being woken for each.
        if (threads == 2) std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      if (threads == 2) {
        handoffs = queue.Handoffs();
        wakes = queue.Wakes();
      }
      queue.Flush();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << c.name;
    EXPECT_LE(wakes, 1 + std::max(kDraws / 64, int(float(kDraws) * c.length * c.width / 65536))) << c.name;
    if (c.batched) {
      EXPECT_LT(handoffs, kDraws / 8) << c.name;
    } else {
      EXPECT_GT(handoffs, kDraws / 2) << c.name;
    }
  }
}

// Paced at 60 frames a second, a queue draws on its raster threads only the frames that would not
// be done in time on the calling thread alone: here those whose work began 12 ms after the last
// present (past half the interval), not those begun 2 ms after it, whether their draws are a few
// large layers (shared at the flush) or many small ones (started while still recorded). Unpaced, or
// paced at a rate no frame keeps up with, every frame is shared as before. The clock is driven: the
// flushes take no time on it, so only the frame's time so far decides. The pictures of a scripted
// run of late and timely frames are those of one thread, bit for bit.
TEST(CommandQueuePacing, PacedFramesUseTheRasterThreadsOnlyWhenLateWithTheSamePictures) {
  constexpr int kSide = 256;
  struct Frame {
    DWORD sinceLastPresent;  // milliseconds of the frame's own work before its draws
    bool manySmallDraws;
  };
  const Frame frames[] = {{2, false}, {12, false}, {2, false}, {2, true}, {12, true}, {12, false}, {2, false}};
  struct Queue {
    const char* name;
    unsigned threads;
    double interval;
  };
  const Queue queues[] = {{"one thread", 1, 0}, {"unpaced", 2, 0}, {"paced", 2, 1.0 / 60}, {"paced at 1 ms", 2, 0.001}};
  VostDriveClock(1000);
  std::vector<uint32_t> pictures[std::size(queues)];
  for (size_t q = 0; q < std::size(queues); ++q) {
    const Queue& setup = queues[q];
    std::vector<uint32_t>& pixels = pictures[q];
    pixels.assign(size_t(kSide) * kSide, 0xFF000000u);
    CommandQueue queue(setup.threads);
    queue.PaceFrames(setup.interval);
    const DrawState state = TranslucentDiffuse(pixels, kSide);
    for (size_t f = 0; f < std::size(frames); ++f) {
      const Frame& frame = frames[f];
      VostAdvanceClock(frame.sinceLastPresent);
      const int shared = queue.SharedFlushes(), early = queue.EarlyStarts();
      const int draws = frame.manySmallDraws ? 120 : 3;
      for (int i = 0; i < draws; ++i) {
        const float diffuse[4] = {float((f * 40 + size_t(i) * 7) % 256), float(i * 90 % 256), 200, 100};
        const float side = frame.manySmallDraws ? 40.0f : float(kSide);
        const float left = frame.manySmallDraws ? float(i * 37 % 216) : 0, top = frame.manySmallDraws ? float(i * 53 % 216) : 0;
        Record(queue, state, Quad(left, top, left + side, top + side, 0, 0, 1, 1, diffuse), true);
      }
      const bool startedEarly = queue.EarlyStarts() > early;
      queue.Flush();
      queue.FramePresented();
      const bool late = frame.sinceLastPresent > 8;
      const bool expectShared = setup.threads > 1 && (setup.interval == 1.0 / 60 ? late : true);
      EXPECT_EQ(expectShared, queue.SharedFlushes() > shared) << setup.name << ", frame " << f;
      EXPECT_EQ(expectShared && frame.manySmallDraws, startedEarly) << setup.name << ", frame " << f;
    }
  }
  VostReleaseClock();
  for (size_t q = 1; q < std::size(queues); ++q) EXPECT_TRUE(pictures[0] == pictures[q]) << queues[q].name;
}

// A paced queue learns how long its drawing takes from every frame large enough, drawn alone or
// shared (the bands' drawing summed over the threads): frames that all share teach it too, so one
// slow frame cannot leave a queue sharing for good. On the real clock, paced at 1 microsecond.
TEST(CommandQueuePacing, SharedAndLoneFramesBothTeachTheDrawingRate) {
  constexpr int kSide = 256;
  for (unsigned threads : {1u, 2u}) {
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0xFF000000u);
    CommandQueue queue(threads);
    queue.PaceFrames(1e-6);
    const DrawState state = TranslucentDiffuse(pixels, kSide);
    const float diffuse[4] = {30, 60, 90, 100};
    for (int frame = 0; frame < 3; ++frame) {
      for (int layer = 0; layer < 3; ++layer) Record(queue, state, Quad(0, 0, kSide, kSide, 0, 0, 1, 1, diffuse));
      queue.Flush();
      queue.FramePresented();
    }
    EXPECT_EQ(threads > 1 ? 3 : 0, queue.SharedFlushes()) << threads << " threads";
    EXPECT_GT(queue.Pacing().UsualRate(), 0.0) << threads << " threads";
  }
}
}  // namespace
}  // namespace vost::d3d8
