#include <gtest/gtest.h>

#include "platform/win32/user/DisplayWait.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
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

// An X server of the test's own: Xvfb takes a free display and writes its number to a pipe.
class PrivateXServer {
 public:
  PrivateXServer() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kNumberDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string descriptor = std::to_string(kNumberDescriptor);
    const char* argv[] = {"Xvfb", "-displayfd", descriptor.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
                          nullptr};
    const bool spawned = posix_spawnp(&m_Server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned) m_Name = ":" + ReadNumber(ends[0]);
    else m_Server = -1;
    close(ends[0]);
  }
  ~PrivateXServer() {
    if (m_Server <= 0) return;
    kill(m_Server, SIGTERM);
    waitpid(m_Server, nullptr, 0);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  bool Spawned() const { return m_Server > 0; }
  // ":N", or ":" when the server never told its number.
  const std::string& Name() const { return m_Name; }

 private:
  static constexpr int kNumberDescriptor = 3;
  // The number and its line end, or what came before the server ended or a long time passed.
  static std::string ReadNumber(int from) {
    std::string number;
    pollfd watched{from, POLLIN, 0};
    char c;
    while (poll(&watched, 1, kLong) == 1 && read(from, &c, 1) == 1 && c != '\n') number += c;
    return number;
  }
  pid_t m_Server = -1;
  std::string m_Name;
};

// The X client library's calls the test makes, looked up as the platform does (SDL links it).
struct XCalls {
  using Connection = void*;
  using Id = unsigned long;
  static constexpr Id kWindowType = 33;  // XA_WINDOW
  template <class Call>
  static Call Find(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
  }
  Connection (*open)(const char*) = Find<Connection (*)(const char*)>("XOpenDisplay");
  int (*close)(Connection) = Find<int (*)(Connection)>("XCloseDisplay");
  Id (*internAtom)(Connection, const char*, int) = Find<Id (*)(Connection, const char*, int)>("XInternAtom");
  Id (*root)(Connection) = Find<Id (*)(Connection)>("XDefaultRootWindow");
  Id (*createWindow)(Connection, Id, int, int, unsigned, unsigned, unsigned, Id, Id) =
      Find<Id (*)(Connection, Id, int, int, unsigned, unsigned, unsigned, Id, Id)>("XCreateSimpleWindow");
  int (*changeProperty)(Connection, Id, Id, Id, int, int, const unsigned char*, int) =
      Find<int (*)(Connection, Id, Id, Id, int, int, const unsigned char*, int)>("XChangeProperty");
  int (*deleteProperty)(Connection, Id, Id) = Find<int (*)(Connection, Id, Id)>("XDeleteProperty");
  int (*sync)(Connection, int) = Find<int (*)(Connection, int)>("XSync");
  bool Found() const {
    return open && close && internAtom && root && createWindow && changeProperty && deleteProperty && sync;
  }
};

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
