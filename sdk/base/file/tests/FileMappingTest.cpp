#include "sdk/base/file/FileMapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "sdk/base/file/CommandLine.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

namespace VostGameSDK4th::Base::File {
namespace {

std::string UniqueName(const char* what) { return std::string("VostFileMapping") + what + std::to_string(GetCurrentProcessId()); }

// Whether another thread can take the named mutex right now.
bool MutexIsFree(const std::string& name) {
  bool free = false;
  std::thread([&] {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    free = mutex && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
    if (free) ReleaseMutex(mutex);
    if (mutex) CloseHandle(mutex);
  }).join();
  return free;
}

constexpr char kChildFlag[] = "--vost-mapping-child=";

// The other process: this test program again, running only FileMappingChild with the name.
std::string ChildMappingName() {
  for (const std::string& argument : AppFrame::SplitCommandLine(GetCommandLineA()))
    if (argument.rfind(kChildFlag, 0) == 0) return argument.substr(std::strlen(kChildFlag));
  return "";
}

TEST_IN_OWN_PROCESS(FileMappingChild, AddsTenUnderTheMutex) {
  const std::string name = ChildMappingName();
  ASSERT_FALSE(name.empty()) << "started only by its parent test";
  CFileMapping other;
  ASSERT_TRUE(other.Create(name));
  int* shared = static_cast<int*>(other.Lock());  // waits until the first process unlocks
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, 2);
  *shared += 10;
  other.Unlock();
}

TEST(FileMapping, TwoProcessesTakeTurnsUnderTheMutex) {
  const std::string name = UniqueName("Turns");
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create(name));
  int* counter = static_cast<int*>(mapping.Lock());
  ASSERT_NE(counter, nullptr);
  *counter = 1;
  EXPECT_FALSE(MutexIsFree(name + "MutexName"));

  // The second process waits on the mutex while this one still holds it.
  HANDLE process = vost::test::StartChildTest({.test = "FileMappingChild.*", .arguments = kChildFlag + name});
  DWORD exitCode = STILL_ACTIVE;
  std::thread child([&] { exitCode = vost::test::ExitCodeOf(process); });
  Sleep(200);
  *counter = 2;  // the child, waiting on the mutex, cannot have read 1
  mapping.Unlock();
  child.join();
  EXPECT_EQ(exitCode, 0u);
  counter = static_cast<int*>(mapping.Lock());
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(*counter, 12);
  mapping.Unlock();
  EXPECT_TRUE(MutexIsFree(name + "MutexName"));
}

TEST(FileMapping, LockBeforeCreateTakesNothing) {
  CFileMapping mapping;
  EXPECT_EQ(mapping.Lock(), nullptr);
}

TEST(FileMapping, SecondLockReleasesTheFirst) {
  const std::string name = UniqueName("Twice");
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create(name));
  ASSERT_NE(mapping.Lock(), nullptr);
  char* view = static_cast<char*>(mapping.Lock());  // no deadlock, the first view is gone
  ASSERT_NE(view, nullptr);
  view[CFileMapping::kSize - 1] = 'x';
  mapping.Unlock();
  EXPECT_TRUE(MutexIsFree(name + "MutexName"));
}

// A mapping handle that cannot be mapped: Lock fails and leaves the mutex free.
class BrokenMapping : public CFileMapping {
 public:
  void BreakHandle() {
    CloseHandle(m_hMapping);
    m_hMapping = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
};

TEST(FileMapping, FailedLockReleasesTheMutex) {
  const std::string name = UniqueName("Broken");
  BrokenMapping mapping;
  ASSERT_TRUE(mapping.Create(name));
  mapping.BreakHandle();
  EXPECT_EQ(mapping.Lock(), nullptr);
  EXPECT_TRUE(MutexIsFree(name + "MutexName"));
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
