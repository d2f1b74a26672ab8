#include <gtest/gtest.h>

#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/UserControl.h"
#include "cmake/OwnProcessTest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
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

}  // namespace
}  // namespace vost::user::test
