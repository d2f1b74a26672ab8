#include "platform/win32/Windows.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/tests/HelperProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vost::kernel::QuoteArgument;
using vost::kernel::SplitCommandLine;

TEST(KernelCommandLine, SplitsByTheWindowsRules) {
  using Arguments = std::vector<std::string>;
  struct Case {
    const char* line;
    Arguments arguments;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"one two\"  three", {"C:\\Program Files\\x.exe", "one two", "three"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},          // 3 backslashes + quote: one backslash, a quote
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},       // 2 backslashes + quote: one backslash, end of quote
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},         // backslashes without a quote stay
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
      {"p \"\"", {"p", ""}},
      {"C:\\dir\\p\\ x", {"C:\\dir\\p\\", "x"}},  // the program name takes backslashes literally
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
  for (std::string argument : {"plain", "two words", "", "q\"uote", "tail\\", "tail space\\", "a\\\\\"b"}) {
    Arguments back = SplitCommandLine("p " + QuoteArgument(argument));
    ASSERT_EQ(back.size(), 2u) << argument;
    EXPECT_EQ(back[1], argument);
  }
}

HANDLE StartHelper(const std::string& test, const std::string& role, const std::string& arguments = "") {
  return vost::test::StartHelper(vost::test::ThisProgram(), test, "VOST_KERNEL_HELPER", role, arguments);
}

using vost::test::ExitCodeOf;

const char* HelperRole() { return std::getenv("VOST_KERNEL_HELPER"); }

// Helper: owns mutex "<role>", opens "<role>.ready", and waits until the parent releases
// "<role>.quit"; then it dies still owning the mutex.
TEST(KernelHelper, HoldNamedMutex) {
  if (!HelperRole()) GTEST_SKIP() << "runs only as a helper process";
  std::string name = HelperRole();
  HANDLE held = CreateMutexA(nullptr, TRUE, name.c_str());
  if (!held || GetLastError() == ERROR_ALREADY_EXISTS) std::_Exit(3);
  CreateMutexA(nullptr, FALSE, (name + ".ready").c_str());
  HANDLE quit = CreateMutexA(nullptr, FALSE, (name + ".quit").c_str());
  WaitForSingleObject(quit, INFINITE);
  std::_Exit(0);
}

TEST(KernelProcess, NamedMutexHoldsAcrossProcessesUntilItsOwnerDies) {
  const std::string name = "KernelProcess.mutex." + std::to_string(getpid());
  HANDLE quit = CreateMutexA(nullptr, TRUE, (name + ".quit").c_str());
  ASSERT_NE(quit, nullptr);
  HANDLE helper = StartHelper("KernelHelper.HoldNamedMutex", name);
  ASSERT_NE(helper, nullptr);
  ASSERT_TRUE(vost::test::WaitForMutex(name + ".ready"));
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
  ReleaseMutex(quit);
  EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeOf(helper), 0u);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(quit);
}

// Helper: exits with the number of its arguments after the filter, and 10 x the first one's length.
TEST(KernelHelper, ReportArguments) {
  if (!HelperRole()) GTEST_SKIP() << "runs only as a helper process";
  std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
  std::_Exit(arguments.size() == 3 && arguments[2] == HelperRole() ? 0 : 1);
}

TEST(KernelProcess, ArgumentsReachTheChildIntactAndExitCodesComeBack) {
  const std::string tricky = "two words \"quoted\" \x95\x5C tail\\";
  HANDLE helper = StartHelper("KernelHelper.ReportArguments", tricky, " " + QuoteArgument(tricky));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(ExitCodeOf(helper), 0u);

  STARTUPINFOA startup{};
  PROCESS_INFORMATION information{};
  std::string missing = "Z:\\nowhere\\program.exe";
  EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
