#include "platform/win32/kernel/FileMapping.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win32/Windows.h"

namespace {

std::string UniqueName(const char* what) { return std::string("VostTest") + what + std::to_string(getpid()); }

// Runs body in a child process; its exit code is the result.
int InChild(int (*body)(const std::string&), const std::string& name) {
  const pid_t child = fork();
  if (child == 0) _exit(body(name));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

  const int child = InChild(
      [](const std::string& n) {
        HANDLE m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 544, n.c_str());
        if (!m || GetLastError() != ERROR_ALREADY_EXISTS) return 1;
        char* v = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!v || std::strcmp(v, "from parent") != 0) return 2;
        std::strcpy(v + 100, "from child");
        UnmapViewOfFile(v);
        CloseHandle(m);
        return 0;
      },
      name);
  EXPECT_EQ(child, 0);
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
