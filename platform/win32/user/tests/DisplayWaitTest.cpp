#include <gtest/gtest.h>

#include "platform/win32/user/DisplayWait.h"
#include "platform/win32/user/tests/PrivateXServer.h"

#include <unistd.h>

#include <thread>

namespace vost::user::test {
namespace {

using Clock = std::chrono::steady_clock;

// How long a wait of `milliseconds` lasted, in milliseconds.
double WaitFor(DisplayWait& wait, int milliseconds) {
  const Clock::time_point from = Clock::now();
  wait.Wait(milliseconds);
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Far longer than any wait these tests expect to end early, so a slow machine cannot fail them.
constexpr int kLong = 20000;

TEST(DisplayWait, AWakeFromAnotherThreadEndsTheWait) {
  DisplayWait wait;
  std::thread waker([&wait] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wait.Wake();
  });
  EXPECT_LT(WaitFor(wait, kLong), kLong / 2);
  waker.join();
}

TEST(DisplayWait, AWakeBeforeTheWaitEndsItAtOnceAndIsUsedUp) {
  DisplayWait wait;
  wait.Wake();
  wait.Wake();  // two wakes before one wait are one
  EXPECT_LT(WaitFor(wait, kLong), kLong / 2);
  EXPECT_GE(WaitFor(wait, 30), 25);
}

TEST(DisplayWait, NewsOnTheWatchedConnectionEndsTheWaitAndABrokenOneToo) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  DisplayWait wait;
  EXPECT_FALSE(wait.WatchesConnection());
  EXPECT_GE(WaitFor(wait, 30), 25);
  wait.WatchConnection(ends[0]);
  EXPECT_TRUE(wait.WatchesConnection());
  EXPECT_GE(WaitFor(wait, 30), 25);  // nothing to read yet
  ASSERT_EQ(1, write(ends[1], "x", 1));
  EXPECT_LT(WaitFor(wait, kLong), kLong / 2);
  char byte;
  ASSERT_EQ(1, read(ends[0], &byte, 1));  // what the connection brought is the reader's to take
  close(ends[1]);
  EXPECT_LT(WaitFor(wait, kLong), kLong / 2);
  close(ends[0]);
}

TEST(DisplayWait, OnlyAnXServersConnectionIsWatched) { EXPECT_EQ(-1, WindowSystemConnectionOf(nullptr)); }

// A window manager says it runs by naming its check window on the root window; the first framed
// window waits for a frame only then. A server where none ever ran has not even the name's atom.
TEST(DisplayWait, AWindowManagerIsSeenByTheCheckWindowItNamesOnTheRoot) {
  EXPECT_FALSE(WindowManagerRunsOn(nullptr));
  EXPECT_FALSE(WindowManagerRuns(nullptr));
  PrivateXServer server;
  if (!server.Spawned()) GTEST_SKIP() << "Xvfb is not installed";
  const XCalls x;
  ASSERT_TRUE(x.Found());
  XCalls::Connection connection = x.open(server.Name().c_str());
  ASSERT_NE(nullptr, connection) << "no X server at " << server.Name();
  EXPECT_FALSE(WindowManagerRunsOn(connection)) << "a bare server";
  const XCalls::Id check = x.internAtom(connection, "_NET_SUPPORTING_WM_CHECK", 0);
  const XCalls::Id root = x.root(connection);
  EXPECT_FALSE(WindowManagerRunsOn(connection)) << "the atom alone";
  const XCalls::Id own = x.createWindow(connection, root, 0, 0, 1, 1, 0, 0, 0);
  const unsigned long named[] = {own};
  x.changeProperty(connection, root, check, XCalls::kWindowType, 32, 0, reinterpret_cast<const unsigned char*>(named), 1);
  x.sync(connection, 0);
  EXPECT_TRUE(WindowManagerRunsOn(connection)) << "the check window named";
  x.deleteProperty(connection, root, check);
  x.sync(connection, 0);
  EXPECT_FALSE(WindowManagerRunsOn(connection)) << "the name taken away";
  x.close(connection);
}

}  // namespace
}  // namespace vost::user::test
