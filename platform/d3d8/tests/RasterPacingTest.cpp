#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/RasterPacing.h"

namespace vost::d3d8 {
namespace {

constexpr double kMs = 0.001;

// One step of a paced device's life, at `at` seconds: a frame's flush asked whether it needs the
// threads (and, when it does not, drawn alone in `drewAlone` seconds), or a present.
struct Step {
  const char* what;
  double at;
  size_t pixelWork;  // 0: a present
  double drewAlone;
  bool needsThreads;
};

// Paced at 60 frames a second (a budget of 8.33 ms a frame): a flush needs the threads once the
// frame's time so far and the flush's work at the slowest rate the calling thread drew at alone in
// the last four frames that measured one pass the budget. Flushes smaller than the rated work teach
// nothing; a frame that drew nothing alone forgets no rate.
TEST(RasterPacing, AFlushNeedsTheThreadsOnlyWhereTheFrameWouldPassHalfTheInterval) {
  constexpr size_t kScreen = 1280 * 720;
  // Rates in milliseconds a screen: 0.25 (2 ms for 8 screens), 0.4 (3.2 ms for 8), 0.125 (1 ms for 8).
  const std::vector<Step> steps = {
      {"no rate yet", 1 * kMs, kScreen * 8, 2 * kMs, false},
      {"late in the frame", 9 * kMs, kScreen, 0, true},
      {"present", 10 * kMs, 0, 0, false},
      {"in time at the rate", 11 * kMs, kScreen * 8, 2 * kMs, false},
      {"a small flush drawn slowly", 13 * kMs, 4096, 1 * kMs, false},
      {"present", 14 * kMs, 0, 0, false},
      {"the small flush taught no rate", 14 * kMs, kScreen * 30, 0, false},
      {"a slower flush", 14 * kMs, kScreen * 8, 3.2 * kMs, false},
      {"the frame's own slower rate counts at once", 17.5 * kMs, kScreen * 14, 0, true},
      {"present", 20 * kMs, 0, 0, false},
      {"20 screens at the slowest rate stay within", 20 * kMs, kScreen * 20, 0, false},
      {"21 screens pass", 20 * kMs, kScreen * 21, 0, true},
      {"present after drawing nothing alone", 30 * kMs, 0, 0, false},
      {"the slow rate kept", 30 * kMs, kScreen * 21, 0, true},
      {"a fast frame", 30 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 40 * kMs, 0, 0, false},
      {"a fast frame", 40 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 50 * kMs, 0, 0, false},
      {"the slow rate three rated frames back", 50 * kMs, kScreen * 21, 0, true},
      {"a fast frame", 50 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 60 * kMs, 0, 0, false},
      {"the slow rate four rated frames back", 60 * kMs, kScreen * 21, 0, true},
      {"a fast frame", 60 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 70 * kMs, 0, 0, false},
      {"the slow rate forgotten", 70 * kMs, kScreen * 21, 0, false},
      {"a late start", 78.4 * kMs, kScreen, 0, true},
  };
  RasterPacing pacing;
  pacing.Pace(1.0 / 60, 0);
  for (const Step& step : steps) {
    if (step.pixelWork == 0) {
      pacing.Presented(step.at);
      continue;
    }
    EXPECT_EQ(step.needsThreads, pacing.NeedsThreads(step.pixelWork, step.at)) << step.what;
    if (!step.needsThreads && step.drewAlone > 0) pacing.DrewAlone(step.pixelWork, step.drewAlone);
  }
}

// Unpaced (the default, or paced at no interval), every flush may share, whatever was measured.
TEST(RasterPacing, UnpacedEveryFlushMayShare) {
  RasterPacing pacing;
  EXPECT_FALSE(pacing.Paced());
  EXPECT_TRUE(pacing.NeedsThreads(1, 0));
  pacing.Pace(1.0 / 60, 0);
  pacing.DrewAlone(1 << 20, 0.001);
  pacing.Presented(0);
  pacing.Pace(0, 0);
  EXPECT_FALSE(pacing.Paced());
  EXPECT_TRUE(pacing.NeedsThreads(1, 0));
}

}  // namespace
}  // namespace vost::d3d8
