/*
 * Tests per-thread values, nested COM initialisation and the check that refuses a second running
 * copy of an application. That check needs real processes, so its test copies its own program and
 * starts the copies on a helper test, which reads its role from the environment and answers by
 * exit code. Parent and holder keep in step through two named mutexes: one signals by existing,
 * the other by being released.
 */
#include "platform/win32/tests/HelperProcess.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/ThreadLocal.h"
#include "testsupport/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using VostGameSDK4th::Base::AppFrame::CSingleApp;
using namespace VostGameSDK4th::Base::Thread;

namespace {

// Exit codes: 0 for success, 1 if the starting thread's value is visible here, 2 if this thread's
// own 99 is not read back.
unsigned WINAPI SetOnOtherThread(void* argument) {
  auto* value = static_cast<ThreadLocal<int>*>(argument);
  if (value->Get()) return 1;
  value->Set(99);
  return *value->Get() == 99 ? 0 : 2;
}

TEST(ThreadLocal, EachThreadHasItsOwnValue) {
  ThreadLocal<int> value;
  EXPECT_EQ(value.Get(), nullptr);
  value.Set(5);
  value.Set(6);
  ASSERT_NE(value.Get(), nullptr);
  EXPECT_EQ(*value.Get(), 6);
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SetOnOtherThread, &value, 0, nullptr));
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 9;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(*value.Get(), 6);
  value.ReleaseCurrent();
  EXPECT_EQ(value.Get(), nullptr);
}

TEST(ThreadLocal, ValuesMarkedByTheInitializerStayRegistered) {
  ThreadLocalManager* manager = ThreadLocalManager::GetInstance();
  struct Probe : ThreadLocalBase {
    void ReleaseCurrent() override {}
    void ReleaseAll() override {}
    void SetInitialized(bool value) override { initialized = value; }
    bool initialized = false;
  } before, after;
  manager->Register(&before);
  manager->_OnAppInit();  // what the application initializer's init callbacks run
  manager->Register(&after);
  EXPECT_TRUE(before.initialized);
  EXPECT_FALSE(after.initialized);
  // The probes are locals and the shared manager outlives them, so both must be taken out before
  // the test returns.
  manager->Unregister(&before);
  manager->Unregister(&after);
}

TEST(ComInitialize, OnlyTheOutermostPairReachesCom) {
  EXPECT_EQ(VostComInitializeCount(), 0);
  EXPECT_TRUE(ComInitialize());
  EXPECT_TRUE(ComInitialize());
  // This counts what reached COM, not the nesting: two calls leave it at 1, and only the second
  // uninitialise brings it to 0.
  EXPECT_EQ(VostComInitializeCount(), 1);
  ComUninitialize();
  EXPECT_EQ(VostComInitializeCount(), 1);
  ComUninitialize();
  EXPECT_EQ(VostComInitializeCount(), 0);
  ComUninitialize();  // no count left: nothing happens
  EXPECT_EQ(VostComInitializeCount(), 0);
}

// Helpers run as copies of this program (see the test below); their role comes by environment.
const char* Role() { return std::getenv("VOST_SINGLE_APP_ROLE"); }

TEST_IN_OWN_PROCESS(SingleAppHelper, Run) {
  ASSERT_TRUE(Role()) << "started only by its parent test";
  CSingleApp app;
  bool first = app.Create();
  std::string role = Role();
  // A probe answers at once: 1 if it was first, 0 if it was refused.
  if (role == "probe") std::_Exit(first ? 1 : 0);
  // Holder: first, then tells the parent and waits for its word to end.
  if (!first) std::_Exit(2);
  CreateMutexA(nullptr, FALSE, (role + ".ready").c_str());
  // The parent already owns this mutex, so the call opens the existing one and the wait lasts
  // until the parent releases it; app stays alive meanwhile.
  WaitForSingleObject(CreateMutexA(nullptr, FALSE, (role + ".quit").c_str()), INFINITE);
  std::_Exit(0);
}

HANDLE Start(const std::string& program, const std::string& role) {
  return vost::test::StartChildTest(
      {.test = "SingleAppHelper.Run", .environment = {{"VOST_SINGLE_APP_ROLE", role}}, .program = program});
}

using vost::test::ExitCodeOf;

TEST(SingleApp, ASecondCopyFromTheSamePathInAnotherCaseIsRefused) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  char folder[] = "/tmp/vost-single-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string lower = std::string("Z:") + folder + "/game", upper = std::string("Z:") + folder + "/GAME";
  ASSERT_TRUE(CopyFileA(self, lower.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(self, upper.c_str(), FALSE));

  const std::string role = "SingleApp.holder." + std::to_string(GetCurrentProcessId());
  // Created owned, and before the holder starts; otherwise the holder could take it at once and
  // end before the probe runs.
  HANDLE quit = CreateMutexA(nullptr, TRUE, (role + ".quit").c_str());
  HANDLE holder = Start(lower, role);
  ASSERT_NE(holder, nullptr);
  // Without this wait the probe could start up first and return 1.
  ASSERT_TRUE(vost::test::WaitForMutex(role + ".ready"));
  EXPECT_EQ(ExitCodeOf(Start(upper, "probe")), 0u);  // refused: not the first
  ReleaseMutex(quit);
  EXPECT_EQ(ExitCodeOf(holder), 0u);
  EXPECT_EQ(ExitCodeOf(Start(upper, "probe")), 1u);  // the holder is gone: first again
  CloseHandle(quit);
  std::system((std::string("rm -rf ") + folder).c_str());
}

}  // namespace
