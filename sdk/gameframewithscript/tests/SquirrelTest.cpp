#include "sdk/gameframewithscript/Squirrel.h"

#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/tests/LogCapture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace VostGameSDK4th::GameBase {
namespace {

// The object whose member functions the scripts call.
struct Host {
  std::vector<std::string> notes;
  std::string types;

  int Note(CSquirrel* squirrel) {
    notes.push_back(squirrel->GetStringArg(0));
    return 0;
  }
  // Each argument read as the type it is asked as, in order.
  int Types(CSquirrel* squirrel) {
    const int integer = squirrel->GetIntArg(0);
    const float real = squirrel->GetFloatArg(1);
    const bool truth = squirrel->GetBoolArg(2);
    const std::string text = squirrel->GetStringArg(3);
    types = std::to_string(integer) + " " + std::to_string(real) + " " + (truth ? "true" : "false") + " [" + text + "]";
    return 0;
  }
  int Twice(CSquirrel* squirrel) {
    sq_pushinteger(squirrel->GetVM(), squirrel->GetIntArg(0) * 2);
    return 1;
  }
  int Wait(CSquirrel* squirrel) { return squirrel->Suspend(); }
  int Now(CSquirrel* squirrel) {
    sq_pushinteger(squirrel->GetVM(), SQInteger(GetTickCount()));
    return 1;
  }
};

class SquirrelTest : public Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(Win().c_str()));
  }
  void TearDown() override {
    m_Squirrel.Close();
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }
  void OpenWithNatives() {
    ASSERT_TRUE(m_Squirrel.Open());
    m_Squirrel.RegisterMemberFunction("Note", &Host::Note, &m_Host);
    m_Squirrel.RegisterMemberFunction("Types", &Host::Types, &m_Host);
    m_Squirrel.RegisterMemberFunction("Twice", &Host::Twice, &m_Host);
    m_Squirrel.RegisterMemberFunction("Wait", &Host::Wait, &m_Host);
    m_Squirrel.RegisterMemberFunction("Now", &Host::Now, &m_Host);
  }
  int CountLogged(const std::string& part) {
    return int(std::count_if(m_Log.lines.begin(), m_Log.lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; }));
  }
  // Loads the text as "scene\test.nut".
  bool LoadText(const std::string& text) {
    Put("scene/test.nut", text);
    return m_Squirrel.Load("scene\\test.nut");
  }
  // A chain of files each including the next: `depth` includes below f0.nut.
  void PutIncludeChain(int depth) {
    for (int i = 0; i <= depth; ++i) {
      const std::string include = i < depth ? "#include \"f" + std::to_string(i + 1) + ".nut\"\n" : "";
      Put("scene/f" + std::to_string(i) + ".nut", include + "Note(\"" + std::to_string(i) + "\");\n");
    }
  }
  bool Logged(const std::string& part) {
    return std::any_of(m_Log.lines.begin(), m_Log.lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
  using Notes = std::vector<std::string>;

  char m_SavedFolder[MAX_PATH] = {};
  LogCapture m_Log;
  Host m_Host;
  CSquirrel m_Squirrel;
};

TEST_F(SquirrelTest, IncludesAreReadBesideTheIncludingFileAndEachFileOnce) {
  // a includes sub\b, b includes c beside itself, c includes a again (a cycle through ".."); a
  // then names c by its absolute path and b by a second relative path.
  Put("scene/sub/b.nut", "Note(\"b\");\n#include \"c.nut\"\n");
  Put("scene/sub/c.nut", "Note(\"c\");\n#include \"..\\a.nut\"\n");
  Put("scene/a.nut", "#include \"sub\\b.nut\"\n#include \"" + Win("scene/sub/c.nut") +
                         "\"\n#include <sub\\..\\sub\\\\b.nut>\nNote(\"a\");\n");
  OpenWithNatives();
  EXPECT_TRUE(m_Squirrel.Load("scene\\a.nut"));
  EXPECT_EQ((Notes{"b", "c", "a"}), m_Host.notes);
}

TEST_F(SquirrelTest, IncludesNestedPastTheBoundFailTheLoadWithAClearError) {
  OpenWithNatives();
  PutIncludeChain(CSquirrel::kMaxIncludeDepth);
  EXPECT_TRUE(m_Squirrel.Load("scene\\f0.nut"));
  EXPECT_EQ(size_t(CSquirrel::kMaxIncludeDepth + 1), m_Host.notes.size());
  m_Host.notes.clear();
  // Far deeper chains used to end the program on the C stack.
  PutIncludeChain(5000);
  EXPECT_FALSE(m_Squirrel.Load("scene\\f0.nut"));
  EXPECT_TRUE(m_Host.notes.empty());
  EXPECT_TRUE(Logged("f65.nut: #include nested deeper than 64 files")) << (m_Log.lines.empty() ? "" : m_Log.lines.back());
}

TEST_F(SquirrelTest, AMissingIncludeFailsTheLoadAndNothingRuns) {
  OpenWithNatives();
  EXPECT_FALSE(LoadText("Note(\"before\");\n#include \"missing.nut\"\nNote(\"after\");\n"));
  EXPECT_FALSE(m_Squirrel.Load("scene\\absent.nut"));
  EXPECT_TRUE(m_Host.notes.empty());
}

// The include that cannot be read is named with the file and line that ask for it, the including
// file by the path a person reads; only the innermost failure is logged.
TEST_F(SquirrelTest, AMissingIncludeIsLoggedWithItsFileAndLine) {
  OpenWithNatives();
  Put("scene/sub/b.nut", "Note(\"b\");\n// a comment\n#include \"gone.nut\"\n");
  EXPECT_FALSE(LoadText("/* two\nlines */ #include \"missing.nut\"\n"));
  EXPECT_TRUE(Logged("scene\\test.nut:2: cannot include \"missing.nut\"")) << m_Log.lines.size();
  m_Log.lines.clear();
  EXPECT_FALSE(LoadText("Note(\"a\");\n#include \"sub\\b.nut\"\n"));
  ASSERT_EQ(1u, m_Log.lines.size());
  EXPECT_EQ(Disk("scene/sub/b.nut").string() + ":3: cannot include \"gone.nut\"", m_Log.lines[0]);
}

// A native reading an argument the script did not give gets the default value, and the first
// such argument is logged with the script line that called the native.
TEST_F(SquirrelTest, ANativeGivenTooFewArgumentsIsLoggedAtTheCallingLine) {
  OpenWithNatives();
  m_Log.lines.clear();
  ASSERT_TRUE(LoadText("Note(\"given\");\nNote(Twice().tostring());\nTypes(1, 2.0);\n"));
  EXPECT_EQ((Notes{"given", "0"}), m_Host.notes);
  EXPECT_EQ("1 2.000000 false []", m_Host.types);
  EXPECT_EQ((std::vector<std::string>{"scene\\test.nut:2: Twice: argument 1 is missing",
                                      "scene\\test.nut:3: Types: argument 3 is missing"}),
            m_Log.lines);
}

// An argument of another type than the native reads gets the default value, and so does each
// such argument get logged at the calling line; arguments past a native's count are logged too.
TEST_F(SquirrelTest, ANativeGivenArgumentsOfAnotherTypeOrTooManyIsLoggedAtTheCallingLine) {
  OpenWithNatives();
  m_Squirrel.RegisterMemberFunction("Counted", &Host::Types, &m_Host, 4);
  m_Log.lines.clear();
  ASSERT_TRUE(LoadText("Types(1.5, 2, 1, null);\nCounted(1, 2.0, true, \"s\", 5, 6);\nTypes(1, 2.0, true, \"s\", 5);\n"));
  EXPECT_EQ("1 2.000000 true [s]", m_Host.types);
  EXPECT_EQ((std::vector<std::string>{
                "scene\\test.nut:1: Types: argument 1 is a float where an integer is read: it reads as 0",
                "scene\\test.nut:1: Types: argument 2 is an integer where a float is read: it reads as 0.0",
                "scene\\test.nut:1: Types: argument 3 is an integer where a bool is read: it reads as false",
                "scene\\test.nut:1: Types: argument 4 is null where a string is read: it reads as \"\"",
                "scene\\test.nut:2: Counted: 6 arguments given, it reads 4: the rest are ignored"}),
            m_Log.lines);
}

// A loop that runs for seconds without waiting for a frame; `Now` is the tick count in ms.
constexpr char kLongLoop[] =
    "function Busy(ms) {\n  local until = Now() + ms;\n  while (Now() < until) {}\n}\n"
    "function main() {\n  Busy(5500);\n  Note(\"after\");\n}\n";

TEST_F(SquirrelTest, AScriptRunningLongWithoutWaitingIsLoggedOnceAndRunsOn) {
  OpenWithNatives();
  ASSERT_TRUE(LoadText(kLongLoop));
  EXPECT_TRUE(m_Squirrel.CallFunction("main"));
  EXPECT_EQ((Notes{"after"}), m_Host.notes);
  EXPECT_EQ(1, CountLogged("scene\\test.nut:3: the script ran 5 seconds without waiting for a frame (Suspend) "
                           "and runs on"));
  EXPECT_FALSE(Logged("AN ERROR HAS OCCURED"));
}

// As a preview runs scenes: the long loop is stopped with an error at its place; a script that
// waits in between is counted afresh after each wait.
TEST_F(SquirrelTest, StoppingLongRunsEndsALoopThatNeverWaitsOnly) {
  struct StopLongRuns {
    StopLongRuns() { CSquirrel::StopLongRuns(true); }
    ~StopLongRuns() { CSquirrel::StopLongRuns(false); }
  } stop;
  OpenWithNatives();
  ASSERT_TRUE(LoadText(std::string(kLongLoop) + "function waits() {\n  Busy(3000);\n  Wait();\n  Busy(3000);\n  Note(\"waited\");\n}\n"));
  EXPECT_TRUE(m_Squirrel.CallFunction("waits"));
  m_Squirrel.WakeUp();
  EXPECT_EQ((Notes{"waited"}), m_Host.notes);
  EXPECT_FALSE(Logged("without waiting"));
  EXPECT_TRUE(m_Squirrel.CallFunction("main"));
  EXPECT_EQ((Notes{"waited"}), m_Host.notes);
  EXPECT_TRUE(Logged("AN ERROR HAS OCCURED [ran 5 seconds without waiting for a frame (Suspend)]"));
  EXPECT_TRUE(Logged("*FUNCTION [Busy()] scene\\test.nut line [3]"));
}

TEST_F(SquirrelTest, CommentsAndStrayHashesVanish) {
  OpenWithNatives();
  EXPECT_TRUE(LoadText("Note(\"x\") // Note(\"line comment\");\nNote(\"y\");\n"
                       "/*/ Note(\"block\");\n Note(\"comment\"); */Note(\"z\")\n"
                       "#Note(\"w\");\n"
                       "Note(\"u\"); /* an unclosed comment runs to the end\nNote(\"never\");"));
  EXPECT_EQ((Notes{"x", "y", "z", "w", "u"}), m_Host.notes);
}

TEST_F(SquirrelTest, ShiftJisPairsAreCopiedWholeAndALastLeadByteAlone) {
  // "\x83\x5C" is one character whose second byte is a backslash; b.nut ends in a lone lead byte
  // that pairs with the first byte of the text after the include.
  Put("scene/b.nut", "Note(\"\x83\x5C\");//\x83\x5C\nNote(\"\x81");
  OpenWithNatives();
  EXPECT_TRUE(LoadText("#include \"b.nut\"x\");\n//\x81"));
  EXPECT_EQ((Notes{"\x83\x5C", "\x81x"}), m_Host.notes);
}

TEST_F(SquirrelTest, ACompileErrorIsLoggedWithItsLineInThePreprocessedText) {
  Put("scene/three.nut", "local one = 1;\nlocal two = 2;\nlocal three = 3;\n");
  OpenWithNatives();
  // The block comment takes its line ends with it (line 1 stays), the include adds three lines
  // and the line end of its own line stays (line 5): the error is on line 6.
  EXPECT_FALSE(LoadText("/* one\ntwo\nthree */\n#include \"three.nut\"\nlocal x = ;\n"));
  EXPECT_TRUE(Logged("scene\\test.nut line = (6) column = (")) << (m_Log.lines.empty() ? "" : m_Log.lines.back());
  EXPECT_TRUE(Logged(") : error "));
}

TEST_F(SquirrelTest, ARuntimeErrorLogsTheCallStackAndTheLoadStillSucceeds) {
  OpenWithNatives();
  EXPECT_TRUE(LoadText("function Fails() { throw \"boom\"; }\nNote(\"ran\");\nFails();\nNote(\"not reached\");\n"));
  EXPECT_EQ((Notes{"ran"}), m_Host.notes);
  EXPECT_TRUE(Logged("AN ERROR HAS OCCURED [boom]"));
  EXPECT_TRUE(Logged("CALLSTACK"));
  EXPECT_TRUE(Logged("*FUNCTION [Fails()] scene\\test.nut line [1]"));
}

TEST_F(SquirrelTest, AScriptEmptyAfterItsCommentsLoadsAsEmpty) {
  OpenWithNatives();
  EXPECT_TRUE(LoadText("// nothing\n/* at all */"));
  EXPECT_TRUE(LoadText(""));
}

TEST_F(SquirrelTest, NativesReadArgumentsByTheirExactType) {
  OpenWithNatives();
  ASSERT_TRUE(LoadText("Types(7, 2.5, true, \"text\");"));
  EXPECT_EQ("7 2.500000 true [text]", m_Host.types);
  ASSERT_TRUE(LoadText("Types(7.5, 2, 1, 3);"));
  EXPECT_EQ("0 0.000000 false []", m_Host.types);
  ASSERT_TRUE(LoadText("Types();"));
  EXPECT_EQ("0 0.000000 false []", m_Host.types);
  ASSERT_TRUE(LoadText("Note(Twice(21).tostring());"));
  EXPECT_EQ((Notes{"42"}), m_Host.notes);
}

TEST_F(SquirrelTest, CallFunctionRunsAGlobalAndIgnoresUnknownNames) {
  OpenWithNatives();
  ASSERT_TRUE(LoadText("function main() { Note(\"main\"); }\n"));
  const SQInteger height = sq_gettop(m_Squirrel.GetVM());
  EXPECT_TRUE(m_Squirrel.CallFunction("main"));
  EXPECT_TRUE(m_Squirrel.CallFunction("nothing"));
  EXPECT_EQ((Notes{"main"}), m_Host.notes);
  EXPECT_EQ(height, sq_gettop(m_Squirrel.GetVM()));
}

TEST_F(SquirrelTest, ASuspendedScriptContinuesAtEachWakeUp) {
  OpenWithNatives();
  ASSERT_TRUE(LoadText("function main() { Note(\"1\"); Wait(); Note(\"2\"); Wait(); Note(\"3\"); }\n"));
  const SQInteger height = sq_gettop(m_Squirrel.GetVM());
  EXPECT_FALSE(m_Squirrel.IsSuspended());
  EXPECT_TRUE(m_Squirrel.CallFunction("main"));
  EXPECT_EQ((Notes{"1"}), m_Host.notes);
  EXPECT_TRUE(m_Squirrel.IsSuspended());
  EXPECT_EQ(0, m_Squirrel.Suspend()) << "already suspended";
  m_Squirrel.WakeUp();
  EXPECT_EQ((Notes{"1", "2"}), m_Host.notes);
  m_Squirrel.WakeUp();
  EXPECT_EQ((Notes{"1", "2", "3"}), m_Host.notes);
  EXPECT_FALSE(m_Squirrel.IsSuspended());
  EXPECT_EQ(height, sq_gettop(m_Squirrel.GetVM()));
  m_Squirrel.WakeUp();
  EXPECT_EQ(3u, m_Host.notes.size()) << "nothing waits";
}

TEST_F(SquirrelTest, ATopLevelThatWaitsEndsInALaterWakeUp) {
  OpenWithNatives();
  const SQInteger height = sq_gettop(m_Squirrel.GetVM());
  ASSERT_TRUE(LoadText("Note(\"a\");\nWait();\nNote(\"b\");\n"));
  EXPECT_TRUE(m_Squirrel.IsSuspended());
  m_Squirrel.WakeUp();
  EXPECT_EQ((Notes{"a", "b"}), m_Host.notes);
  EXPECT_EQ(height, sq_gettop(m_Squirrel.GetVM()));
}

TEST_F(SquirrelTest, ManyCallsLeaveTheStackAsTheyFoundIt) {
  OpenWithNatives();
  ASSERT_TRUE(LoadText("count <- 0;\nfunction step() { count++; }\nfunction pause() { Wait(); count++; }\n"
                       "function fails() { throw \"x\"; }\n"));
  const SQInteger height = sq_gettop(m_Squirrel.GetVM());
  m_Log.lines.clear();
  for (int i = 0; i < 10000; ++i) {
    m_Squirrel.CallFunction(i % 4 == 0 ? "step" : i % 4 == 1 ? "unknown" : i % 4 == 2 ? "pause" : "fails");
    m_Squirrel.WakeUp();
    m_Log.lines.clear();
  }
  EXPECT_EQ(height, sq_gettop(m_Squirrel.GetVM()));
  ASSERT_TRUE(LoadText("Note(count.tostring());"));
  EXPECT_EQ((Notes{"5000"}), m_Host.notes);
}

TEST_F(SquirrelTest, ASecondOpenDropsTheNatives) {
  OpenWithNatives();
  ASSERT_TRUE(m_Squirrel.Open());
  EXPECT_TRUE(LoadText("Note(\"gone\");"));
  EXPECT_TRUE(m_Host.notes.empty());
  EXPECT_TRUE(Logged("AN ERROR HAS OCCURED"));
}

TEST_F(SquirrelTest, TheLaterOfTwoNativesOfOneNameAnswers) {
  OpenWithNatives();
  m_Squirrel.RegisterMemberFunction("Twice", &Host::Note, &m_Host);
  EXPECT_TRUE(LoadText("Twice(\"note\");"));
  EXPECT_EQ((Notes{"note"}), m_Host.notes);
}

TEST_F(SquirrelTest, WithoutAVmNothingRuns) {
  Put("scene/test.nut", "Note(\"x\");");
  EXPECT_FALSE(m_Squirrel.Load("scene\\test.nut"));
  EXPECT_FALSE(m_Squirrel.CallFunction("main"));
  m_Squirrel.RegisterMemberFunction("Note", &Host::Note, &m_Host);
  EXPECT_EQ(-1, m_Squirrel.Suspend());
  EXPECT_EQ(0, m_Squirrel.GetIntArg(0));
  EXPECT_EQ("", m_Squirrel.GetStringArg(0));
  EXPECT_FALSE(m_Squirrel.IsSuspended());
  m_Squirrel.WakeUp();
  EXPECT_TRUE(m_Host.notes.empty());
}

TEST_F(SquirrelTest, ALongPrintIsLoggedCutToOneLine) {
  OpenWithNatives();
  m_Log.lines.clear();
  ASSERT_TRUE(LoadText("local s = \"\";\nfor (local i = 0; i < 5000; i++) s += \"x\";\nprint(s + \"\\n\");\n"
                       "print(\"short\\n\");\n"));
  ASSERT_EQ(2u, m_Log.lines.size());
  EXPECT_EQ(std::string(2047, 'x'), m_Log.lines[0]);
  EXPECT_EQ("short", m_Log.lines[1]);
}

TEST_F(SquirrelTest, ScriptsThatGrowWithoutEndGetNotEnoughMemoryUnderTheDefaultLimit) {
  OpenWithNatives();
  EXPECT_TRUE(LoadText("local t = {};\nlocal n = 0;\ntry { for (;; n++) t[n] <- n; } catch (e) { Note(e); }\n"
                       "Note(n > 1000000 ? \"far\" : \"near\");\n"));
  EXPECT_EQ((Notes{"not enough memory", "far"}), m_Host.notes);
  // A smaller limit takes effect on the open VM, and the VM goes on running scripts.
  m_Host.notes.clear();
  m_Squirrel.SetMemoryLimit(1 << 20);
  EXPECT_TRUE(LoadText("local t = {};\nlocal n = 0;\ntry { for (;; n++) t[n] <- n; } catch (e) { Note(e); }\n"
                       "Note(n < 100000 ? \"near\" : \"far\");\n"));
  EXPECT_EQ((Notes{"not enough memory", "near"}), m_Host.notes);
}

std::string g_UserData;
std::string UserData() { return g_UserData; }

// The script frame as it runs in normal play: the debug window never enabled, the log file on.
class SquirrelLogTest : public Base::File::FileTreeTest {
 protected:
  void LogErrorsWithTheWindowOff() const;
};

void SquirrelLogTest::LogErrorsWithTheWindowOff() const {
  const SquirrelLogTest& tree = *this;
  auto* window = Base::Auxiliary::CDebugWindow::GetInstance();
  if (window->IsEnabled()) std::exit(2);
  g_UserData = tree.Win("user");
  Base::Auxiliary::CDebugWindow::SetUserDataDirectorySource(UserData);
  window->SetFileLogging(true);
  tree.Put("broken.nut", "local x = ;\n");
  tree.Put("throws.nut", "function Fails() { throw \"boom\"; }\nprint(\"printed\\n\");\nFails();\n");
  CSquirrel squirrel;
  if (!squirrel.Open() || squirrel.Load(tree.Win("broken.nut")) || !squirrel.Load(tree.Win("throws.nut"))) std::exit(3);
  std::ifstream file(tree.Disk("user/log.txt"), std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (log.find("broken.nut line = (1) column = (") == std::string::npos) std::exit(4);
  if (log.find("AN ERROR HAS OCCURED [boom]") == std::string::npos) std::exit(5);
  if (log.find("throws.nut line [1]") == std::string::npos) std::exit(6);
  // What scripts print stays in the debug window.
  if (log.find("printed") != std::string::npos) std::exit(7);
  std::exit(0);
}

TEST_F(SquirrelLogTest, ScriptErrorsReachTheLogWithTheDebugWindowOff) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LogErrorsWithTheWindowOff(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VostGameSDK4th::GameBase
