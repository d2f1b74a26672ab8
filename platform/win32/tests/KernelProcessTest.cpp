#include "platform/win32/Windows.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/kernel/FileMapping.h"
#include "platform/win32/kernel/ProcessLock.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/tests/PrivateRuntimeFolder.h"
#include "testsupport/OwnProcessTest.h"
#include "testsupport/TrailByteNames.h"
#include "platform/win32/kernel/Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using vost::kernel::QuoteArgument;
using vost::kernel::SplitCommandLine;

ULONGLONG MonotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return ULONGLONG(now.tv_sec) * 1000000u + ULONGLONG(now.tv_nsec) / 1000u;
}

// Taken as the test program loads, after the process started.
const ULONGLONG kLoadedAt = MonotonicMicroseconds();

// The process's age counts from its start, not from the first question (at least the time since
// the program loaded), moves with the real clock, and not with a driven one.
TEST(KernelProcess, AgeCountsFromTheProcessStartOnTheRealClock) {
  const ULONGLONG sinceLoad = MonotonicMicroseconds() - kLoadedAt;
  const ULONGLONG first = VostProcessAgeMicroseconds();
  EXPECT_GE(first, sinceLoad);
  EXPECT_LT(first, 3600u * 1000000u);
  VostDriveClock(0);
  usleep(20000);
  const ULONGLONG second = VostProcessAgeMicroseconds();
  VostReleaseClock();
  EXPECT_GE(second - first, 20000u);
  EXPECT_LT(second - first, 5000000u);
}

const char* KernelHelperRole() { return std::getenv("VOST_KERNEL_HELPER"); }

// Helper: ends with its age in tenths of a second (at most 250) as the exit code.
TEST_IN_OWN_PROCESS(KernelHelper, ReportAge) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  std::_Exit(int(std::min<ULONGLONG>(VostProcessAgeMicroseconds() / 100000u, 250u)));
}

// A program started in place of another (a launcher script's `exec`) counts from its own start,
// not from when the process that became it was made.
TEST(KernelProcess, AgeCountsFromTheProgramNotFromTheProcessBeforeIt) {
  constexpr int kWaitTenths = 20;
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // Started by hand: the exec after a wait in the forked process is what is tested.
  const vost::test::ChildTest reportAge{.test = "KernelHelper.ReportAge", .environment = {{"VOST_KERNEL_HELPER", "age"}}};
  const std::string filter = reportAge.CommandArguments();
  const vost::test::ScopedEnvironment variables(reportAge.Variables());
  auto tenthsNow = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 10 + now.tv_nsec / 100000000;
  };
  const int64_t forked = tenthsNow();
  const pid_t child = fork();
  if (child == 0) {
    const timespec wait{kWaitTenths / 10, 0};
    nanosleep(&wait, nullptr);
    execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
    std::_Exit(255);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The program started at least the wait after the fork: its age is at most what is left of the
  // whole run (a tenth for the rounding), however slowly a loaded machine started it. An age
  // counted from the fork would be the whole run.
  const int64_t whole = tenthsNow() - forked;
  EXPECT_LE(WEXITSTATUS(status), whole - kWaitTenths + 1) << "the whole run took " << whole << " tenths";
}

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

// Names whose Shift-JIS second byte is 0x5C, and backslashes (as separators and as a name's own,
// escaped), wherever an argument may hold them: before a quote, a blank, more backslashes or the
// end. Quoted and split again, every argument comes back byte for byte: the quoter and the
// splitter count backslash bytes alike, so a second byte 0x5C before a quote stays its character's.
TEST(KernelCommandLine, ShiftJisNamesComeBackByteForByte) {
  std::vector<std::string> names;
  for (const std::string& character : vost::test::TrailByteCharacters())
    for (const std::string& name : vost::test::TrailByteNames(character)) {
      names.push_back(vost::kernel::Cp932OfArgument(name));
      names.push_back(vost::kernel::Cp932OfDiskName(name));
    }
  std::vector<std::string> arguments = {"C:\\dir\\prog"};
  for (const std::string& name : names)
    for (const std::string& argument : {name, "Z:\\" + name, name + " " + name, name + "\"" + name, name + "\\",
                                        name + "\\\"", "\"" + name + "\"", name + "\t"})
      arguments.push_back(argument);
  std::string line;
  for (const std::string& argument : arguments) line += (line.empty() ? "" : " ") + QuoteArgument(argument);
  EXPECT_EQ(SplitCommandLine(line), arguments);
  for (size_t i = 1; i < arguments.size(); ++i) {
    EXPECT_EQ(SplitCommandLine("p " + QuoteArgument(arguments[i])), (std::vector<std::string>{"p", arguments[i]}));
  }
}

HANDLE StartHelper(const std::string& test, const std::string& role, const std::string& arguments = "") {
  return vost::test::StartChildTest({.test = test, .arguments = arguments, .environment = {{"VOST_KERNEL_HELPER", role}}});
}

using vost::test::ExitCodeOf;

// Helper: owns mutex "<role>", opens "<role>.ready", and waits until the parent releases
// "<role>.quit"; then it dies still owning the mutex.
TEST_IN_OWN_PROCESS(KernelHelper, HoldNamedMutex) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  std::string name = KernelHelperRole();
  HANDLE held = CreateMutexA(nullptr, TRUE, name.c_str());
  if (!held || GetLastError() == ERROR_ALREADY_EXISTS) std::_Exit(3);
  CreateMutexA(nullptr, FALSE, (name + ".ready").c_str());
  HANDLE quit = CreateMutexA(nullptr, FALSE, (name + ".quit").c_str());
  WaitForSingleObject(quit, INFINITE);
  std::_Exit(0);
}

using vost::test::PrivateRuntimeFolder;

TEST(KernelProcess, NamedObjectsRemoveTheirFilesWithTheLastHandle) {
  PrivateRuntimeFolder folder;
  struct Kind {
    const char* what;
    HANDLE (*open)(const std::string& name);
  } kinds[] = {
      {"mutex", [](const std::string& name) { return CreateMutexA(nullptr, TRUE, name.c_str()); }},
      {"mapping",
       [](const std::string& name) {
         return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
       }},
  };
  for (const Kind& kind : kinds) {
    const std::string name = std::string("KernelProcess.files.") + kind.what;
    HANDLE first = kind.open(name);
    HANDLE second = kind.open(name);
    ASSERT_NE(first, nullptr) << kind.what;
    ASSERT_NE(second, nullptr) << kind.what;
    EXPECT_FALSE(folder.Files().empty()) << kind.what;
    CloseHandle(first);
    EXPECT_FALSE(folder.Files().empty()) << kind.what << ": a handle is still open";
    CloseHandle(second);
    EXPECT_EQ(folder.Files(), std::vector<std::string>()) << kind.what;
    // The name can be created again after its files went.
    HANDLE again = kind.open(name);
    ASSERT_NE(again, nullptr) << kind.what;
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS) << kind.what;
    CloseHandle(again);
    EXPECT_EQ(folder.Files(), std::vector<std::string>()) << kind.what;
  }
}

constexpr int kChurnRounds = 100;
constexpr const char* kChurnName = "KernelProcess.churn";

std::string ChurnMutexName(const std::string& suffix) { return kChurnName + suffix; }

// The counter the churning helpers add to, beside the runtime folder they share with their parent.
std::string ChurnCounterPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::string(runtime ? runtime : "") + "-counter";
}

// Helper: keeps "<churn>.ready.<role>" open while it runs, waits for its parent to release
// "<churn>.start", then opens, takes, releases and closes "<churn>" kChurnRounds times, adding one
// to the counter each time it holds it; exits with 0, or 2 when it could not open or take a mutex.
TEST_IN_OWN_PROCESS(KernelHelper, ChurnNamedMutex) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  HANDLE ready = CreateMutexA(nullptr, FALSE, ChurnMutexName(std::string(".ready.") + KernelHelperRole()).c_str());
  HANDLE start = CreateMutexA(nullptr, FALSE, ChurnMutexName(".start").c_str());
  if (!ready || !start || WaitForSingleObject(start, 60000) != WAIT_OBJECT_0) std::_Exit(2);
  ReleaseMutex(start);
  CloseHandle(start);
  const std::string counterPath = ChurnCounterPath();
  for (int round = 0; round < kChurnRounds; ++round) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kChurnName);
    if (!mutex || WaitForSingleObject(mutex, 30000) != WAIT_OBJECT_0) std::_Exit(2);
    int count = 0;
    std::ifstream(counterPath) >> count;
    std::ofstream(counterPath) << count + 1;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  CloseHandle(ready);
  std::_Exit(0);
}

// Four processes open, take, release and close one name in a loop while its files come and go:
// the mutex must still exclude (no lost increment) and nothing may stay behind. They are programs
// of their own, started together, never forks of this one: a fork's child may hang on a lock
// another thread of this process held at that moment (the sanitizers' allocator's).
TEST(KernelProcess, NamedMutexExcludesWhileItsFilesAreRemovedAndMadeAgain) {
  PrivateRuntimeFolder folder;  // the helpers inherit it
  const std::string counterPath = ChurnCounterPath();
  { std::ofstream(counterPath) << 0; }
  HANDLE start = CreateMutexA(nullptr, TRUE, ChurnMutexName(".start").c_str());
  ASSERT_NE(start, nullptr);
  std::vector<HANDLE> helpers;
  for (int helper = 0; helper < 4; ++helper)
    helpers.push_back(StartHelper("KernelHelper.ChurnNamedMutex", std::to_string(helper)));
  bool allReady = true;
  for (size_t helper = 0; helper < helpers.size(); ++helper)
    allReady = allReady && helpers[helper] && vost::test::WaitForMutex(ChurnMutexName(".ready." + std::to_string(helper)));
  ReleaseMutex(start);
  EXPECT_TRUE(allReady) << "a helper did not start";
  for (HANDLE helper : helpers) {
    if (helper) {
      EXPECT_EQ(ExitCodeOf(helper), 0u);
    }
  }
  CloseHandle(start);
  int count = 0;
  std::ifstream(counterPath) >> count;
  std::remove(counterPath.c_str());
  EXPECT_EQ(count, 4 * kChurnRounds);
  EXPECT_EQ(folder.Files(), std::vector<std::string>());
}

// A HoldNamedMutex helper holding mutex `name` once this returns true, and the quit mutex that
// this process holds until it lets the helper end.
struct MutexHolder {
  HANDLE quit = nullptr;
  HANDLE helper = nullptr;
};

bool StartMutexHolder(const std::string& name, MutexHolder& holder) {
  holder.quit = CreateMutexA(nullptr, TRUE, (name + ".quit").c_str());
  holder.helper = holder.quit ? StartHelper("KernelHelper.HoldNamedMutex", name) : nullptr;
  return holder.helper && vost::test::WaitForMutex(name + ".ready");
}

TEST(KernelProcess, NamedMutexHoldsAcrossProcessesUntilItsOwnerDies) {
  PrivateRuntimeFolder folder;  // the helper inherits it
  const std::string name = "KernelProcess.mutex." + std::to_string(getpid());
  MutexHolder holder;
  ASSERT_TRUE(StartMutexHolder(name, holder));
  HANDLE quit = holder.quit, helper = holder.helper;
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(mutex, 50), WAIT_TIMEOUT);
  ReleaseMutex(quit);
  EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCodeOf(helper), 0u);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(quit);
  // The helper died holding its names: their files go with the last handle, or for the name only
  // the helper held, with its next user.
  EXPECT_FALSE(vost::test::MutexExists(name + ".ready"));
  EXPECT_EQ(folder.Files(), std::vector<std::string>());
}

// A child that has not ended when its parent stops waiting is ended then: its mutex, held while it
// waits for a release that never comes, is abandoned to the parent.
TEST(KernelProcess, AChildThatOutwaitsItsParentIsEnded) {
  PrivateRuntimeFolder folder;  // the helper inherits it
  const std::string name = "KernelProcess.hung." + std::to_string(getpid());
  MutexHolder holder;
  ASSERT_TRUE(StartMutexHolder(name, holder));
  EXPECT_EQ(ExitCodeOf(holder.helper, 50), STILL_ACTIVE);
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(WaitForSingleObject(mutex, 30000), WAIT_OBJECT_0);  // at once: its owner is gone
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(holder.quit);
}

// Helper: opens the mutex and the mapping of its role's name and exits with what it saw of them:
// 1 the mutex existed, 2 another process owns it, 4 the mapping existed, 8 it holds "held"; 16
// when either could not be opened.
TEST_IN_OWN_PROCESS(KernelHelper, ReportNamedObjects) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  const std::string name = KernelHelperRole();
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  const bool mutexExisted = GetLastError() == ERROR_ALREADY_EXISTS;
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  const bool mappingExisted = GetLastError() == ERROR_ALREADY_EXISTS;
  const char* view = mapping ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
  if (!mutex || !view) std::_Exit(16);
  const bool owned = WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT;
  std::_Exit(mutexExisted * 1 + owned * 2 + mappingExisted * 4 + (std::strcmp(view, "held") == 0) * 8);
}

// Named objects are scoped by the runtime folder: a process of the same folder meets the mutex
// and the block of a name, one of another folder makes its own and leaves the first untouched.
TEST(KernelProcess, NamedObjectsAreSharedWithinARuntimeFolderOnly) {
  PrivateRuntimeFolder folder;
  const std::string name = "KernelProcess.scope." + std::to_string(getpid());
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
  ASSERT_NE(mutex, nullptr);
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "held");
  struct Case {
    const char* helperFolder;
    bool sameFolder;
    DWORD seen;
  } cases[] = {{"the same folder", true, 1 + 2 + 4 + 8}, {"another folder", false, 0}};
  for (const Case& c : cases) {
    std::optional<PrivateRuntimeFolder> other;
    if (!c.sameFolder) other.emplace();
    HANDLE helper = StartHelper("KernelHelper.ReportNamedObjects", name);
    ASSERT_NE(helper, nullptr) << c.helperFolder;
    EXPECT_EQ(ExitCodeOf(helper), c.seen) << c.helperFolder;
    EXPECT_STREQ(view, "held") << "after a helper in " << c.helperFolder;
  }
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // still this process's
  ReleaseMutex(mutex);
  ReleaseMutex(mutex);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(mutex);
}

// Every test program runs in a fresh private runtime folder of its own (the same-folder case above
// shows that the processes it starts keep it).
TEST(KernelProcess, TestProgramsRunInARuntimeFolderOfTheirOwn) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  EXPECT_NE(std::string(runtime).find("/vost-runtime-test-"), std::string::npos) << runtime;
  struct stat status {};
  ASSERT_EQ(lstat(runtime, &status), 0) << runtime;
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(status.st_uid, getuid());
}

// Sets or clears an environment variable while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : m_Name(name) {
    if (const char* saved = std::getenv(name)) m_Saved = saved;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (m_Saved) setenv(m_Name, m_Saved->c_str(), 1);
    else unsetenv(m_Name);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_Name;
  std::optional<std::string> m_Saved;
};

// Without a usable $XDG_RUNTIME_DIR the named objects live in this user's own folder in the
// temporary folder, never in a folder another user could have made or can read. When another
// user holds that name (or it is unsafe), a folder in this user's cache folder, which no one else
// can make, takes its place, and stays the place of later copies, so that they still meet;
// where neither can be had, named objects fail and the folders tried are named with the reason.
TEST(KernelProcess, RuntimeFolderFallsBackToAPrivateFolderOfTheUser) {
  PrivateRuntimeFolder temporary;  // stands for $TMPDIR and the home folder
  const std::string own = temporary.Path() + "/vost-runtime-" + std::to_string(getuid());
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  const std::string cache = temporary.Path() + "/cache", home = cache + "/vost-runtime-" + host;
  const std::string elsewhere = temporary.Path() + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  chmod(elsewhere.c_str(), 0700);
  const std::string file = temporary.Path() + "/a-file";
  std::ofstream(file) << "not a folder";
  enum Used { kTemporary, kHome, kNone };
  using Prepare = void (*)(const std::string& own, const std::string& elsewhere, const std::string& home);
  const Prepare nothing = [](const std::string&, const std::string&, const std::string&) {};
  const Prepare openToOthers = [](const std::string& o, const std::string&, const std::string&) {
    mkdir(o.c_str(), 0700);
    chmod(o.c_str(), 0777);
  };
  struct Case {
    const char* what;
    const char* runtime;  // $XDG_RUNTIME_DIR
    Prepare prepare;
    Used used;
    const char* cacheHome = "";  // $XDG_CACHE_HOME: "" the test's, null none (nor $HOME)
    bool needsRoot = false;      // making another user's folder
  } cases[] = {
      {"no runtime folder", nullptr, nothing, kTemporary},
      {"a relative runtime folder", "run/user", nothing, kTemporary},
      {"a runtime folder that is missing", "/nonexistent/run", nothing, kTemporary},
      {"a runtime folder that is a file", file.c_str(), nothing, kTemporary},
      {"the user's folder left from before", nullptr, [](const std::string& o, const std::string&, const std::string&) { mkdir(o.c_str(), 0700); }, kTemporary},
      {"a folder open to others", nullptr, openToOthers, kHome},
      {"a link to another folder", nullptr, [](const std::string& o, const std::string& e, const std::string&) { symlink(e.c_str(), o.c_str()); }, kHome},
      {"another user's folder, open to all", nullptr,
       [](const std::string& o, const std::string&, const std::string&) {
         mkdir(o.c_str(), 0777);
         chmod(o.c_str(), 0777);
         [[maybe_unused]] const int changed = chown(o.c_str(), 54321, 54321);
       },
       kHome, "", true},
      {"the cache folder's, made by an earlier copy", nullptr,
       [](const std::string& o, const std::string&, const std::string& h) {
         mkdir(o.c_str(), 0700);
         std::filesystem::create_directories(h);
         chmod(h.c_str(), 0700);
       },
       kHome},
      {"neither", nullptr, openToOthers, kNone, nullptr},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && getuid() != 0) continue;
    std::filesystem::remove_all(own);
    std::filesystem::remove_all(cache);
    c.prepare(own, elsewhere, home);
    ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
    ScopedVariable tmpdir("TMPDIR", temporary.Path().c_str());
    ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome ? cache.c_str() : nullptr);
    ScopedVariable userHome("HOME", c.cacheHome ? temporary.Path().c_str() : nullptr);
    testing::internal::CaptureStderr();
    const std::string used = vost::kernel::RuntimeFolder();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(used, c.used == kTemporary ? own : c.used == kHome ? home : "") << c.what;
    struct stat status {};
    if (c.used != kNone) {
      ASSERT_EQ(lstat(used.c_str(), &status), 0) << c.what;
      EXPECT_EQ(status.st_mode & 0777, 0700u) << c.what;
      EXPECT_EQ(status.st_uid, getuid()) << c.what;
      EXPECT_EQ(VostRuntimeFolderProblem(), "") << c.what;
    } else {
      // Both folders tried, with why neither will do.
      EXPECT_NE(told.find(own + " is open to other users (mode 0777); no home folder"), std::string::npos) << told;
      EXPECT_EQ(VostRuntimeFolderProblem(), told.substr(std::string("runtime folder: ").size(), told.size() - 17)) << told;
    }
    if (c.used == kHome && c.prepare != nothing && std::string(c.what).find("earlier") == std::string::npos) {
      EXPECT_NE(told.find(own + " "), std::string::npos) << c.what << ": " << told;
      EXPECT_NE(told.find("; using " + home), std::string::npos) << c.what << ": " << told;
    }
    const std::string name = std::string("KernelProcess.fallback.") + c.what;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
    EXPECT_EQ(mutex != nullptr, c.used != kNone) << c.what;
    EXPECT_EQ(mapping != nullptr, c.used != kNone) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << c.what;
    if (mutex) CloseHandle(mutex);
    if (mapping) CloseHandle(mapping);
  }
}

// A runtime folder the session names but no named object can live in is said on stderr, once,
// with the folder used instead.
TEST(KernelProcess, AnUnusableRuntimeFolderIsToldOnce) {
  PrivateRuntimeFolder temporary;  // stands for $TMPDIR
  const std::string file = temporary.Path() + "/told-file";
  std::ofstream(file) << "not a folder";
  ScopedVariable runtime("XDG_RUNTIME_DIR", file.c_str());
  ScopedVariable tmpdir("TMPDIR", temporary.Path().c_str());
  ScopedVariable cacheHome("XDG_CACHE_HOME", (temporary.Path() + "/cache").c_str());
  testing::internal::CaptureStderr();
  const std::string used = vost::kernel::RuntimeFolder();
  vost::kernel::RuntimeFolder();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(used, temporary.Path() + "/vost-runtime-" + std::to_string(getuid()));
  EXPECT_EQ(told, "runtime folder: XDG_RUNTIME_DIR=" + file + " is not a folder this user can write in; using " + used + "\n");
}

// Helper: exits with the number of its arguments after the filter, and 10 x the first one's length.
TEST_IN_OWN_PROCESS(KernelHelper, ReportArguments) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
  std::_Exit(arguments.size() == 3 && arguments[2] == KernelHelperRole() ? 0 : 1);
}

TEST(KernelProcess, ArgumentsReachTheChildIntactAndExitCodesComeBack) {
  const std::string tricky = "two words \"quoted\" \x95\x5C tail\\";
  HANDLE helper = StartHelper("KernelHelper.ReportArguments", tricky, QuoteArgument(tricky));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(ExitCodeOf(helper), 0u);

  STARTUPINFOA startup{};
  PROCESS_INFORMATION information{};
  std::string missing = "Z:\\nowhere\\program.exe";
  EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The end of the session as control events, on the platform's own thread.
std::atomic<DWORD> g_TakenEvent{0xFFFFFFFF};
std::atomic<int> g_Taken{0}, g_Passed{0};
BOOL TakeEvent(DWORD event) {
  g_TakenEvent = event;
  ++g_Taken;
  return TRUE;
}
BOOL PassEvent(DWORD) {
  ++g_Passed;
  return FALSE;
}

// SIGTERM is the shutdown, SIGHUP the terminal's closing and SIGINT its Ctrl-C; the last handler
// added is asked first, and one that returns FALSE passes the event on.
TEST(KernelConsole, SessionEndSignalsReachTheHandlersAsControlEvents) {
  EXPECT_FALSE(SetConsoleCtrlHandler(nullptr, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(SetConsoleCtrlHandler(TakeEvent, TRUE));
  ASSERT_TRUE(SetConsoleCtrlHandler(PassEvent, TRUE));
  const std::pair<int, DWORD> cases[] = {
      {SIGTERM, CTRL_SHUTDOWN_EVENT}, {SIGHUP, CTRL_CLOSE_EVENT}, {SIGINT, CTRL_C_EVENT}};
  for (const auto& [signal, event] : cases) {
    g_Taken = 0;
    g_Passed = 0;
    ASSERT_EQ(kill(getpid(), signal), 0);
    for (int i = 0; i < 1000 && g_Taken.load() == 0; ++i) usleep(10000);
    EXPECT_EQ(g_Taken.load(), 1) << signal;
    EXPECT_EQ(g_Passed.load(), 1) << signal;
    EXPECT_EQ(g_TakenEvent.load(), event) << signal;
  }
  EXPECT_TRUE(SetConsoleCtrlHandler(PassEvent, FALSE));
  EXPECT_TRUE(SetConsoleCtrlHandler(TakeEvent, FALSE));
  EXPECT_FALSE(SetConsoleCtrlHandler(TakeEvent, FALSE));
}

// Helper: a handler that takes nothing, then SIGTERM: the signal ends it as without handlers.
TEST_IN_OWN_PROCESS(KernelHelper, EndedBySignalNoHandlerTakes) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  SetConsoleCtrlHandler(PassEvent, TRUE);
  kill(getpid(), SIGTERM);
  sleep(30);
  std::_Exit(0);
}

TEST(KernelConsole, ASignalNoHandlerTakesEndsTheProgram) {
  HANDLE helper = StartHelper("KernelHelper.EndedBySignalNoHandlerTakes", "end");
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(ExitCodeOf(helper), DWORD(128 + SIGTERM));
}

// Helper: waits to be ended by a signal (one that would leave a core image leaves none).
TEST_IN_OWN_PROCESS(KernelHelper, WaitsForASignal) {
  ASSERT_TRUE(KernelHelperRole()) << "started only by its parent test";
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  sleep(30);
  std::_Exit(0);
}

// A launcher hands its control events on to the program it started, each as its own signal; a
// program that has ended, an event no signal carries and a handle that is no program are refused.
TEST(KernelConsole, PassedEventsReachAStartedProgramAsTheirSignals) {
  const std::pair<DWORD, int> cases[] = {
      {CTRL_SHUTDOWN_EVENT, SIGTERM}, {CTRL_CLOSE_EVENT, SIGHUP}, {CTRL_C_EVENT, SIGINT}, {CTRL_BREAK_EVENT, SIGQUIT}};
  for (const auto& [event, signal] : cases) {
    HANDLE helper = StartHelper("KernelHelper.WaitsForASignal", "wait");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(VostPassConsoleEvent(helper, event)) << event;
    EXPECT_EQ(ExitCodeOf(helper), DWORD(128 + signal)) << event;
  }
  HANDLE helper = StartHelper("KernelHelper.WaitsForASignal", "wait");
  ASSERT_NE(helper, nullptr);
  EXPECT_FALSE(VostPassConsoleEvent(helper, CTRL_LOGOFF_EVENT));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(VostPassConsoleEvent(helper, CTRL_SHUTDOWN_EVENT));
  ASSERT_EQ(WaitForSingleObject(helper, 60000), WAIT_OBJECT_0);
  EXPECT_FALSE(VostPassConsoleEvent(helper, CTRL_SHUTDOWN_EVENT));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(helper);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(VostPassConsoleEvent(event, CTRL_SHUTDOWN_EVENT));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

}  // namespace
