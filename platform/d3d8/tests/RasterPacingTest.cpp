#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/RasterPacing.h"

namespace vost::d3d8 {
namespace {

constexpr double kMs = 0.001;

// One step of a paced device's life, at `at` seconds: a frame's flush asked whether it needs the
// threads, then drawn in `drew` seconds of drawing (0: not told), or a present.
struct Step {
  const char* what;
  double at;
  size_t pixelWork;  // 0: a present
  double drew;
  bool needsThreads;
};

// Paced at 60 frames a second (a budget of 8.33 ms a frame): a flush needs the threads once the
// frame's time so far and the flush's work at the usual rate pass the budget: the median of the last
// five frames' rates (the slower middle one of an even count), or the frame's own when slower.
// Flushes smaller than the rated work teach nothing; a frame that drew nothing rated forgets nothing.
TEST(RasterPacing, AFlushNeedsTheThreadsOnlyWhereTheFrameWouldPassHalfTheInterval) {
  constexpr size_t kScreen = 1280 * 720;
  // Rates in milliseconds a screen: 0.25 (2 ms for 8 screens), 0.4 (3.2 ms for 8), 0.125 (1 ms for 8).
  const std::vector<Step> steps = {
      {"no rate yet", 1 * kMs, kScreen * 8, 2 * kMs, false},
      {"late in the frame", 9 * kMs, kScreen, 0, true},
      {"present", 10 * kMs, 0, 0, false},
      {"in time at the usual rate", 11 * kMs, kScreen * 8, 2 * kMs, false},
      {"a small flush drawn slowly", 13 * kMs, 4096, 1 * kMs, false},
      {"present", 14 * kMs, 0, 0, false},
      {"the small flush taught no rate", 14 * kMs, kScreen * 30, 0, false},
      {"a slower flush", 14 * kMs, kScreen * 8, 3.2 * kMs, false},
      {"the frame's own slower rate counts at once", 17.5 * kMs, kScreen * 14, 5.6 * kMs, true},
      {"present", 20 * kMs, 0, 0, false},
      {"one slow frame of three is not the usual rate", 20 * kMs, kScreen * 30, 0, false},
      {"present after drawing nothing rated", 30 * kMs, 0, 0, false},
      {"a second slow frame", 30 * kMs, kScreen * 8, 3.2 * kMs, false},
      {"present", 40 * kMs, 0, 0, false},
      {"two slow frames of four are: 20 screens stay within", 40 * kMs, kScreen * 20, 0, false},
      {"21 screens pass", 40 * kMs, kScreen * 21, 8.4 * kMs, true},
      {"present", 50 * kMs, 0, 0, false},
      {"a fast frame", 50 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 60 * kMs, 0, 0, false},
      {"a fast frame", 60 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 70 * kMs, 0, 0, false},
      {"three slow frames of five are the usual rate", 70 * kMs, kScreen * 21, 0, true},
      {"a fast frame", 70 * kMs, kScreen * 8, 1 * kMs, false},
      {"present", 80 * kMs, 0, 0, false},
      {"three fast frames of five are the usual rate", 80 * kMs, kScreen * 21, 0, false},
      {"a late start", 88.4 * kMs, kScreen, 0, true},
  };
  RasterPacing pacing;
  pacing.Pace(1.0 / 60, 0);
  for (const Step& step : steps) {
    if (step.pixelWork == 0) {
      pacing.Presented(step.at);
      continue;
    }
    EXPECT_EQ(step.needsThreads, pacing.NeedsThreads(step.pixelWork, step.at)) << step.what;
    if (step.drew > 0) pacing.Drew(step.pixelWork, step.drew);
  }
}

// Unpaced (the default, or paced at no interval), every flush may share, whatever was measured.
TEST(RasterPacing, UnpacedEveryFlushMayShare) {
  RasterPacing pacing;
  EXPECT_FALSE(pacing.Paced());
  EXPECT_TRUE(pacing.NeedsThreads(1, 0));
  pacing.Pace(1.0 / 60, 0);
  pacing.Drew(1 << 20, 0.001);
  pacing.Presented(0);
  pacing.Pace(0, 0);
  EXPECT_FALSE(pacing.Paced());
  EXPECT_TRUE(pacing.NeedsThreads(1, 0));
}

}  // namespace
}  // namespace vost::d3d8
