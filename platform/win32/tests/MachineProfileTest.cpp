/*
 * Walks the texture memory figure through its sources in one process: 256 MB when the variable is
 * unset or not a number, 32 MB from "32", then 40 MB set by call.
 */
#include "platform/win32/MachineProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(MachineProfile, TextureMemoryFromEnvironmentOverrideAndDefault) {
  unsetenv("VOST_TEXTURE_MEMORY_MB");
  EXPECT_EQ(VostGetTextureMemoryBytes(), 256u << 20);
  setenv("VOST_TEXTURE_MEMORY_MB", "32", 1);
  EXPECT_EQ(VostGetTextureMemoryBytes(), 32u << 20);
  setenv("VOST_TEXTURE_MEMORY_MB", "nonsense", 1);
  EXPECT_EQ(VostGetTextureMemoryBytes(), 256u << 20);
  VostSetTextureMemoryBytes(40u << 20);
  EXPECT_EQ(VostGetTextureMemoryBytes(), 40u << 20);
  VostSetTextureMemoryBytes(0);
  unsetenv("VOST_TEXTURE_MEMORY_MB");
}
