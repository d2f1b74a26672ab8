#include "sdk/base/math/BlendTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VostGameSDK4th::Base::Graphics::Graphics2D {
namespace {

// The table holds its products from the start (compiled in), before BuildBlendTables runs.
TEST(BlendTables, EveryEntryIsTheTruncatedProduct) {
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      // x * y / 255 truncated is the largest v with 255 * v <= x * y.
      const int v = AlphaProductTable[x][y];
      ASSERT_LE(255 * v, x * y) << x << "," << y;
      ASSERT_GT(255 * (v + 1), x * y) << x << "," << y;
    }
  }
}

TEST(BlendTables, BuildingWritesTheSameProducts) {
  const AlphaProductRows before = g_AlphaProducts;
  BuildBlendTables();
  EXPECT_EQ(std::memcmp(before.rows, AlphaProductTable, sizeof before.rows), 0);
  EXPECT_EQ(AlphaProductTable[128][200], 100);
  EXPECT_EQ(AlphaProductTable[100][200], 78);
  for (int y = 0; y < 256; ++y) {
    EXPECT_EQ(AlphaProductTable[255][y], y);
    EXPECT_EQ(AlphaProductTable[y][255], y);
    EXPECT_EQ(AlphaProductTable[0][y], 0);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(AlphaProductTable[x][y], AlphaProductTable[y][x]);
  }
}

}  // namespace
}  // namespace VostGameSDK4th::Base::Graphics::Graphics2D
