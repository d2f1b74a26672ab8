/*
 * Checks that a thumbnail grid turns a part and a place number into a position, from that part's
 * origin and steps in the frame and the grid's column count. One table of cases covers both
 * ordinary steps and steps large enough to leave the int range.
 */
#include "sdk/gameframewithscript/ThumbnailGrid.h"

#include <gtest/gtest.h>

#include <limits>

namespace VostGameSDK4th::GameFrameWithScript {
namespace {

constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();

TEST(ThumbnailGridTest, PlacesStandAtTheOriginPlusTheirColumnAndRowSteps) {
  SCENE_FRAME frame;
  frame.origin[SCENE_FRAME::PART_THUMBNAIL][0] = 30, frame.origin[SCENE_FRAME::PART_THUMBNAIL][1] = 25;
  frame.step[SCENE_FRAME::PART_THUMBNAIL][0] = 250, frame.step[SCENE_FRAME::PART_THUMBNAIL][1] = 160;
  // A "#frame" record may hold steps a grid multiplies past the range of a position: those
  // places stay at its far end.
  frame.step[SCENE_FRAME::PART_BACK][0] = 1000000000, frame.step[SCENE_FRAME::PART_BACK][1] = -1000000000;
  frame.origin[SCENE_FRAME::PART_BACK][0] = 10, frame.origin[SCENE_FRAME::PART_BACK][1] = 20;
  CThumbnailGrid grid(nullptr, frame);
  // With four columns, place 6 is column 2 of row 1. Place 11 is column 3 of row 2: 10 +
  // 3000000000 is held at kMost, while 20 - 2000000000 still fits, so each axis is limited by
  // itself.
  grid.SetColumns(4);
  const struct {
    int part, place;
    LONG x, y;
  } cases[] = {
      {SCENE_FRAME::PART_THUMBNAIL, 0, 30, 25},
      {SCENE_FRAME::PART_THUMBNAIL, 6, 30 + 2 * 250, 25 + 160},
      {SCENE_FRAME::PART_BACK, 2, 2000000010, 20},
      {SCENE_FRAME::PART_BACK, 3, kMost, 20},
      {SCENE_FRAME::PART_BACK, 11, kMost, 20 - 2000000000},
      {SCENE_FRAME::PART_BACK, 15, kMost, kLeast},
  };
  for (const auto& c : cases) {
    const POINT at = grid.Position(c.part, c.place);
    EXPECT_EQ(c.x, at.x) << c.part << " " << c.place;
    EXPECT_EQ(c.y, at.y) << c.part << " " << c.place;
  }
}

}  // namespace
}  // namespace VostGameSDK4th::GameFrameWithScript
