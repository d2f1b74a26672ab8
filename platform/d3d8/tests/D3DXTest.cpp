#include <gtest/gtest.h>

#include "platform/d3d8/D3DX8.h"

TEST(D3DX, ErrorNames) {
  char text[64];
  ASSERT_EQ(S_OK, D3DXGetErrorStringA(D3DERR_DEVICELOST, text, sizeof text));
  EXPECT_STREQ("D3DERR_DEVICELOST", text);
}
