#include "platform/win32/kernel/FileMapping.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/Windows.h"
#include "platform/win32/tests/HelperProcess.h"
#include "testsupport/OwnProcessTest.h"

namespace {

std::string UniqueName(const char* what) { return std::string("VostTest") + what + std::to_string(getpid()); }

const char* MappingHelperName() { return std::getenv("VOST_MAPPING_HELPER"); }

// Helper: opens the mapping of its role's name, which its parent made and wrote "from parent"
// into, and writes "from child" 100 bytes in; exits with 0, or 1 when the name was new to it, 2
// when the parent's bytes were not there.
TEST_IN_OWN_PROCESS(FileMappingHelper, WritesBesideItsParent) {
  ASSERT_TRUE(MappingHelperName()) << "started only by its parent test";
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 544, MappingHelperName());
  if (!mapping || GetLastError() != ERROR_ALREADY_EXISTS) std::_Exit(1);
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view || std::strcmp(view, "from parent") != 0) std::_Exit(2);
  std::strcpy(view + 100, "from child");
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  std::_Exit(0);
}

TEST(FileMapping, TwoProcessesShareTheBytesOfOneName) {
  const std::string name = UniqueName("Share");
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, 544, name.c_str());
  ASSERT_NE(mapping, nullptr);
  EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
  char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[543], 0);  // a new mapping starts zeroed
  std::strcpy(view, "from parent");

  // The other process is a program of its own, never a fork of this one: a fork's child may hang
  // on a lock another thread of this process held at that moment (the sanitizers' allocator's).
  HANDLE helper = vost::test::StartChildTest(
      {.test = "FileMappingHelper.WritesBesideItsParent", .environment = {{"VOST_MAPPING_HELPER", name}}});
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(vost::test::ExitCodeOf(helper), 0u);
  EXPECT_STREQ(view + 100, "from child");
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_TRUE(CloseHandle(mapping));

  // Once every holder has gone, the name starts afresh.
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 544, name.c_str());
  view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 0);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}

TEST(FileMapping, RefusedRequests) {
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "VostTestEmpty"), nullptr);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(MapViewOfFile(event, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
  EXPECT_EQ(CreateFileMappingA(event, nullptr, PAGE_READWRITE, 0, 16, nullptr), nullptr);
  CloseHandle(event);
  HANDLE anonymous = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr);
  ASSERT_NE(anonymous, nullptr);
  EXPECT_EQ(MapViewOfFile(anonymous, FILE_MAP_ALL_ACCESS, 0, 0, 17), nullptr);
  void* view = MapViewOfFile(anonymous, FILE_MAP_ALL_ACCESS, 0, 0, 16);
  EXPECT_NE(view, nullptr);
  UnmapViewOfFile(view);
  CloseHandle(anonymous);
}

}  // namespace
