#include <gtest/gtest.h>

#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"
#include "platform/win32/user/tests/PrivateXServer.h"
#include "platform/win32/user/tests/UserTestWindow.h"
#include "testsupport/OwnProcessTest.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace vost::user::test {
namespace {

constexpr unsigned kNobodyAnswersSeconds = 30;  // the stand-in's person, far beyond the wait

std::atomic<pid_t> g_BoxChild{0};
std::atomic<int> g_Shown{0}, g_Heard{0};
std::atomic<bool> g_EndBeforeShowing{false};

BOOL HearSessionEnd(DWORD) {
  ++g_Heard;
  return TRUE;
}

// Shows the box as SDL does on this system: in a child process, waited for; answered (OK) only
// when the child ends of itself.
int ShowInChild(const char*, const char*, int* answer) {
  ++g_Shown;
  if (g_EndBeforeShowing) {
    kill(getpid(), SIGTERM);
    if (!vost::test::WaitFor([] { return g_Heard.load() > 0; })) return -1;
  }
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    sleep(kNobodyAnswersSeconds);
    _exit(0);
  }
  g_BoxChild = child;
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  *answer = IDOK;
  return 0;
}

constexpr int kNoAnswerYet = -1;
std::atomic<int> g_Answer{kNoAnswerYet};

// Helper: a box waits for its answer on a thread when the session ends (VOST_BOX_CASE: "up" with
// the program's own handler, "unhandled" without one; "before": the end comes as the box is about
// to show).
TEST_IN_OWN_PROCESS(MessageBoxHelper, SessionEndsWhileABoxIsUp) {
  const char* what = std::getenv("VOST_BOX_CASE");
  ASSERT_TRUE(what) << "started only by its parent test";
  const std::string scenario = what;
  VostClearMessageBoxAnswers();
  VostShowMessageBoxesWith(ShowInChild);
  if (scenario != "unhandled") {
    ASSERT_TRUE(SetConsoleCtrlHandler(HearSessionEnd, TRUE));
  }
  g_EndBeforeShowing = scenario == "before";
  // Retry is the default button: the box's way out answers, as with nobody there.
  std::thread asking([] { g_Answer = MessageBoxA(nullptr, "text", "caption", MB_RETRYCANCEL | MB_ICONERROR); });
  asking.detach();  // a box that still waits fails the test below
  if (scenario != "before") {
    ASSERT_TRUE(vost::test::WaitFor([] { return g_BoxChild.load() != 0; }));
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  }
  if (scenario == "unhandled") {
    sleep(kNobodyAnswersSeconds);  // the signal ends the program meanwhile
    std::_Exit(0);
  }
  ASSERT_TRUE(vost::test::WaitFor([] { return g_Answer.load() != kNoAnswerYet; })) << "the box still waits";
  EXPECT_EQ(g_Answer.load(), IDCANCEL);
  EXPECT_TRUE(vost::test::WaitFor([] { return g_Heard.load() > 0; })) << "the program's own handler missed the end";
  EXPECT_EQ(g_Shown.load(), 1);
  // Asked after the session's end, a box is not shown: the default button answers at once.
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(g_Shown.load(), 1);
  VostShowMessageBoxesWith(nullptr);
}

// The session's end closes a box that waits for its answer as if nobody had answered it, and the
// program then ends as it would at any other moment: its own handler hears the end, or, with
// none, the signal ends it.
TEST(MessageBoxTest, TheSessionsEndAnswersABoxThatWaits) {
  const std::pair<const char*, DWORD> cases[] = {{"up", 0}, {"before", 0}, {"unhandled", 128 + SIGTERM}};
  for (const auto& [scenario, status] : cases) {
    HANDLE helper = vost::test::StartChildTest(
        {.test = "MessageBoxHelper.SessionEndsWhileABoxIsUp", .environment = {{"VOST_BOX_CASE", scenario}}});
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(vost::test::ExitCodeOf(helper), status) << scenario;
  }
}

// Helper: a shown window raises a box on the X server the parent test started.
TEST_IN_OWN_PROCESS(MessageBoxHelper, RaisesABoxForAShownWindow) {
  ASSERT_TRUE(std::getenv("VOST_BOX_ON_X")) << "started only by its parent test";
  HWND window = CreateRecordingWindow();  // titled "test"
  ShowWindow(window, SW_SHOW);
  MessageBoxA(window, "text", "\x89\xe6\x96\xca\x82\xcc\x91\xe5\x82\xab\x82\xb3", MB_OK | MB_ICONINFORMATION);
  std::_Exit(0);  // its parent ends it before anyone answers
}

// Whether a top-level window of the server names the window titled `title` as the one it stands
// for (WM_TRANSIENT_FOR): how a window manager knows to keep it above that window.
bool SomeWindowStandsFor(const XCalls& x, XCalls::Connection connection, const char* title) {
  bool stands = false;
  VisitTopLevelWindows(x, connection, title, [&](XCalls::Id window, XCalls::Id titled) {
    XCalls::Id owner = 0;
    if (titled != 0 && window != titled && x.transientFor(connection, window, &owner) && owner == titled) stands = true;
  });
  return stands;
}

// A box raised for a shown window names it as its owner to the window system, so that a window
// manager keeps the box above the window, also one that starts only once the box is up (with none
// named, the box could end up under the window, and the game look hung).
TEST(MessageBoxTest, ABoxNamesTheShownWindowItWasRaisedFor) {
  PrivateXServer server("640x480x24");
  if (!server.Spawned()) GTEST_SKIP() << "Xvfb is not installed";
  const XCalls x;
  ASSERT_TRUE(x.Found());
  auto environment = ShowingOn(server);
  environment.emplace_back("VOST_BOX_ON_X", "1");
  HANDLE helper =
      vost::test::StartChildTest({.test = "MessageBoxHelper.RaisesABoxForAShownWindow", .environment = environment});
  ASSERT_NE(helper, nullptr);
  XCalls::Connection connection = x.open(server.Name().c_str());
  ASSERT_NE(connection, nullptr) << "no X server at " << server.Name();
  // The helper starts a program, its display and a box: far more than WaitFor's time on a busy
  // machine.
  bool stands = false;
  for (int waited = 0; !stands && waited < kServerWaitMilliseconds; waited += 50) {
    stands = SomeWindowStandsFor(x, connection, "test");
    if (!stands) usleep(50000);
  }
  x.close(connection);
  TerminateProcess(helper, 0);
  vost::test::ExitCodeOf(helper);
  EXPECT_TRUE(stands) << "no box names the window it was raised for";
}


// Helper: boxes wait for their answers on threads of their own (VOST_BOXES of them) over a shown
// window when the window system's connection breaks: the server's end (VOST_BOX_END "server") or
// only the box's own connection ("box"). It ends 0 once every box has returned unanswered (Cancel,
// the way out of a Retry box) and the program heard the session's end just when the server ended.
std::atomic<int> g_BoxesCancelled{0};
std::atomic<DWORD> g_BoxSessionEvent{0};
BOOL TakeBoxSessionEnd(DWORD event) {
  g_BoxSessionEvent = event;
  return TRUE;
}

TEST_IN_OWN_PROCESS(MessageBoxHelper, BoxesUpWhenTheConnectionBreaks) {
  const char* boxes = std::getenv("VOST_BOXES");
  const char* end = std::getenv("VOST_BOX_END");
  ASSERT_TRUE(boxes && end) << "started only by its parent test";
  ASSERT_TRUE(SetConsoleCtrlHandler(TakeBoxSessionEnd, TRUE));
  HWND window = CreateRecordingWindow();  // titled "test"
  ShowWindow(window, SW_SHOW);
  const int count = std::atoi(boxes);
  for (int i = 0; i < count; ++i) {
    std::thread([window] {
      if (MessageBoxA(window, "text", "caption", MB_RETRYCANCEL | MB_ICONERROR) == IDCANCEL) ++g_BoxesCancelled;
    }).detach();
  }
  const bool cancelled = vost::test::WaitFor([count] { return g_BoxesCancelled.load() == count; });
  const DWORD expected = std::strcmp(end, "server") == 0 ? CTRL_CLOSE_EVENT : 0;
  if (expected != 0) vost::test::WaitFor([] { return g_BoxSessionEvent.load() != 0; });
  std::_Exit(cancelled && g_BoxSessionEvent.load() == expected ? 0 : 3);
}

// The top-level windows of the server that stand for the window titled `title`: the boxes over it.
std::vector<XCalls::Id> WindowsStandingFor(const XCalls& x, XCalls::Connection connection, const char* title) {
  std::vector<XCalls::Id> standing;
  VisitTopLevelWindows(x, connection, title, [&](XCalls::Id window, XCalls::Id titled) {
    XCalls::Id owner = 0;
    if (titled != 0 && window != titled && x.transientFor(connection, window, &owner) && owner == titled)
      standing.push_back(window);
  });
  return standing;
}

// The window system's connection breaks while one box, or two on two threads, wait for their
// answers. When the server ends, every box returns unanswered and the program ends as at the
// session's end (a box's thread used to wait for ever on the connection the display thread kept
// once lost). When only a box's own connection breaks (its window killed), that box returns
// unanswered and the program goes on: its process ends rather than taking the session for ended.
TEST(MessageBoxTest, ABrokenConnectionAnswersTheBoxesUp) {
  const std::pair<const char*, const char*> cases[] = {{"1", "server"}, {"2", "server"}, {"1", "box"}};
  for (const auto& [count, end] : cases) {
    SCOPED_TRACE(std::string(count) + " " + end);
    auto server = std::make_unique<PrivateXServer>("640x480x24");
    if (!server->Spawned()) GTEST_SKIP() << "Xvfb is not installed";
    const XCalls x;
    ASSERT_TRUE(x.Found());
    auto environment = ShowingOn(*server);
    environment.emplace_back("VOST_BOXES", count);
    environment.emplace_back("VOST_BOX_END", end);
    HANDLE helper = vost::test::StartChildTest(
        {.test = "MessageBoxHelper.BoxesUpWhenTheConnectionBreaks", .environment = environment});
    ASSERT_NE(helper, nullptr);
    XCalls::Connection connection = x.open(server->Name().c_str());
    ASSERT_NE(connection, nullptr) << "no X server at " << server->Name();
    std::vector<XCalls::Id> boxes;
    for (int waited = 0; boxes.size() != size_t(std::atoi(count)) && waited < kServerWaitMilliseconds; waited += 50) {
      boxes = WindowsStandingFor(x, connection, "test");
      if (boxes.size() != size_t(std::atoi(count))) usleep(50000);
    }
    EXPECT_EQ(boxes.size(), size_t(std::atoi(count))) << "the boxes never showed";
    if (std::strcmp(end, "box") == 0 && !boxes.empty()) {
      x.killClient(connection, boxes.front());
      x.sync(connection, 0);
    }
    x.close(connection);
    if (std::strcmp(end, "server") == 0) server.reset();
    EXPECT_EQ(vost::test::ExitCodeOf(helper), 0u);
  }
}

}  // namespace
}  // namespace vost::user::test
