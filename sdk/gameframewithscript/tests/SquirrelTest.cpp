#include "sdk/gameframewithscript/Squirrel.h"

#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/file/JoinedScript.h"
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
  using Files = std::vector<std::pair<std::string, std::string>>;
  // Puts the files under scene/ and loads scene\test.nut in a fresh VM, with nothing noted or
  // logged before.
  bool LoadFiles(const Files& files) {
    for (const auto& [name, text] : files) Put("scene/" + name, text);
    OpenWithNatives();
    m_Log.lines.clear();
    m_Host.notes.clear();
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
  PutIncludeChain(Base::File::kMaxIncludeDepth);
  EXPECT_TRUE(m_Squirrel.Load("scene\\f0.nut"));
  EXPECT_EQ(size_t(Base::File::kMaxIncludeDepth + 1), m_Host.notes.size());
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
// file as the includes name it; only the innermost failure is logged.
TEST_F(SquirrelTest, AMissingIncludeIsLoggedWithItsFileAndLine) {
  OpenWithNatives();
  Put("scene/sub/b.nut", "Note(\"b\");\n// a comment\n#include \"gone.nut\"\n");
  EXPECT_FALSE(LoadText("/* two\nlines */ #include \"missing.nut\"\n"));
  EXPECT_TRUE(Logged("scene\\test.nut:2: cannot include \"missing.nut\"")) << m_Log.lines.size();
  m_Log.lines.clear();
  EXPECT_FALSE(LoadText("Note(\"a\");\n#include \"sub\\b.nut\"\n"));
  ASSERT_EQ(1u, m_Log.lines.size());
  EXPECT_EQ("scene\\sub\\b.nut:3: cannot include \"gone.nut\"", m_Log.lines[0]);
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

// A loop that runs for seconds without waiting for a frame; `Now` is the tick count in ms. The
// clock is read every so many steps, so the loop outlasts the limit by a margin a busy machine
// cannot eat; `endless` is only ever stopped.
constexpr char kLongLoop[] =
    "function Busy(ms) {\n  local until = Now() + ms;\n  while (Now() < until) {}\n}\n"
    "function main() {\n  Busy(7000);\n  Note(\"after\");\n}\n"
    "function endless() {\n  Busy(3600000);\n  Note(\"after\");\n}\n";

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
  EXPECT_TRUE(m_Squirrel.CallFunction("endless"));
  EXPECT_EQ((Notes{"waited"}), m_Host.notes);
  EXPECT_TRUE(Logged("AN ERROR HAS OCCURED [ran 5 seconds without waiting for a frame (Suspend)]"));
  EXPECT_TRUE(Logged("*FUNCTION [Busy()] scene\\test.nut line [3]"));
}

TEST_F(SquirrelTest, CommentsAndStrayHashesVanish) {
  OpenWithNatives();
  EXPECT_TRUE(LoadText("Note(\"x\") // Note(\"line comment\");\nNote(\"y\");\n"
                       "/*/ Note(\"block\");\n Note(\"comment\"); */Note(\"z\")\n"
                       "#Note(\"w\");\n"));
  EXPECT_EQ((Notes{"x", "y", "z", "w"}), m_Host.notes);
}

// What the reader leaves as written and what it refuses. Literals stay exactly as written,
// whatever they hold; outside them comments and stray '#' go. A malformed include and a comment
// never closed fail the load with the file and line at fault, and nothing runs; a file met again
// adds nothing. scene/test.nut is loaded; `error` is the one line logged, or empty when none is.
TEST_F(SquirrelTest, TheReaderLeavesLiteralsAsWrittenAndRefusesWhatItCannotRead) {
  const std::string kUtf8File =
      "the file is UTF-8 (it begins with a UTF-8 byte-order mark): scene scripts are read as Shift-JIS, so save it as Shift-JIS";
  struct Case {
    const char* what;
    Files files;
    Notes notes;
    std::string error;
  } cases[] = {
      {"a hash in a string", {{"test.nut", "Note(\"a#b\");\nlocal s = \"#\";\nNote(s.len().tostring());\n"}}, {"a#b", "1"}, ""},
      {"comments in strings",
       {{"test.nut", "Note(\"/* not a comment */\");\nNote(\"http://example.com\");\nNote(\"// nor this\");\n"}},
       {"/* not a comment */", "http://example.com", "// nor this"}, ""},
      {"escaped quotes and backslashes",
       {{"test.nut", "Note(\"say \\\"#\\\" // here\");\nNote(\"a\\\\\"); // Note(\"gone\");\nNote(\"b\");\n"}},
       {"say \"#\" // here", "a\\", "b"}, ""},
      {"a verbatim string over lines",
       {{"test.nut", "Note(@\"a // b\n\"\"#include\"\" /* c\nd */ e\");\nthrow \"line 4\";\n"}},
       {"a // b\n\"#include\" /* c\nd */ e"}, "*FUNCTION [main()] scene\\test.nut line [4]"},
      {"character literals",
       {{"test.nut", "Note('#'.tochar() + '/'.tochar() + '*'.tochar() + '\"'.tochar() + '\\''.tochar() + \"#\");\n"}},
       {"#/*\"'#"}, ""},
      {"#include in a string is text, also when the file is there",
       {{"c.nut", "Note(\"included\");\n"},
        {"test.nut", "::banner <- \"#include \\\"nosuch.nut\\\" is just text\";\nNote(::banner);\n"
                     "Note(\"x #include y\"); Note(\"ok\");\nNote(\"#include \\\"c.nut\\\"\");\n"}},
       {"#include \"nosuch.nut\" is just text", "x #include y", "ok", "#include \"c.nut\""}, ""},
      {"an include beside a string on its line",
       {{"c.nut", "Note(\"c\");\n"}, {"test.nut", "Note(\"#\"); #include \"c.nut\" // Note(\"//\");\nNote(\"//\");\n"}},
       {"#", "c", "//"}, ""},
      {"#include in a comment", {{"test.nut", "// #include \"nosuch.nut\"\n/* #include \"nosuch.nut\" */ Note(\"a\");\n"}}, {"a"}, ""},
      {"#include with a longer word",
       {{"test.nut", "Note(\"a\");\n#include_not \"x\"\n"}}, {}, "scene\\test.nut:2: \"#include_not\" is no #include (write #include \"FILE\")"},
      {"#include of a name in single quotes",
       {{"h.nut", "Note(\"h\");\n"}, {"test.nut", "#include 'h.nut'\nNote(\"b\");\n"}}, {},
       "scene\\test.nut:1: #include needs a file name in double quotes or <> on its line"},
      {"#include with nothing after it", {{"test.nut", "Note(\"a\");\n#include"}}, {},
       "scene\\test.nut:2: #include needs a file name in double quotes or <> on its line"},
      {"#include of a name not closed on its line",
       {{"h.nut", "Note(\"h\");\n"}, {"test.nut", "#include \"h.nut\nNote(\"b\");\n"}}, {},
       "scene\\test.nut:1: the name of #include is not closed on its line"},
      {"#include of a name not closed in a CRLF file",
       {{"test.nut", "Note(\"a\");\r\n#include <h.nut\r\nNote(\"b\");\r\n"}}, {},
       "scene\\test.nut:2: the name of #include is not closed on its line"},
      {"a UTF-8 file", {{"test.nut", "\xEF\xBB\xBFNote(\"a\");\n"}}, {}, "scene\\test.nut:1: " + kUtf8File},
      {"a UTF-8 file included", {{"lib.nut", "\xEF\xBB\xBF// UTF-8\n"}, {"test.nut", "Note(\"a\");\n#include \"lib.nut\"\n"}},
       {}, "scene\\lib.nut:1: " + kUtf8File},
      {"a comment opener in a string, none after it", {{"test.nut", "Note(\"/*\");\nNote(\"b\");\n"}}, {"/*", "b"}, ""},
      {"a file that includes itself", {{"test.nut", "#include \"test.nut\"\nNote(\"once\");\n"}}, {"once"}, ""},
      {"an include cycle",
       {{"a.nut", "#include \"b.nut\"\nNote(\"a\");\n"}, {"b.nut", "#include \"a.nut\"\nNote(\"b\");\n"},
        {"test.nut", "#include \"a.nut\"\nNote(\"test\");\n"}},
       {"b", "a", "test"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool loaded = LoadFiles(c.files);
    EXPECT_EQ(c.notes, m_Host.notes);
    const bool refusedByTheReader = !c.error.empty() && c.error.find("*FUNCTION") == std::string::npos;
    EXPECT_EQ(!refusedByTheReader, loaded);
    if (c.error.empty()) {
      EXPECT_EQ(std::vector<std::string>{}, m_Log.lines);
    } else {
      EXPECT_TRUE(Logged(c.error)) << (m_Log.lines.empty() ? "nothing logged" : m_Log.lines[0]);
    }
  }
}

TEST_F(SquirrelTest, ShiftJisPairsAreCopiedWholeAndALastLeadByteAlone) {
  // "\x83\x5C" is one character whose second byte is a backslash; b.nut ends in a lone lead byte
  // (in a comment), which takes nothing of the including file's text after the include along.
  Put("scene/b.nut", "Note(\"\x83\x5C\");//\x83\x5C\n//\x81");
  OpenWithNatives();
  EXPECT_TRUE(LoadText("#include \"b.nut\"\nNote(\"x\");\n//\x81"));
  EXPECT_EQ((Notes{"\x83\x5C", "x"}), m_Host.notes);
}

// The forms of an include's name, and what may follow it on its line. scene/test.nut is loaded
// beside scene/lib/one.nut (which notes "one"); a file reached again by another name or through
// a link adds nothing.
TEST_F(SquirrelTest, IncludeNamesAreFoundInEveryFormAndEachFileIsReadOnce) {
  const std::string one = "scene/lib/one.nut";
  const std::string fromRoot = Disk(one).string();  // this machine's path, from its root
  const std::string tail = "only a comment may follow the name of #include on its line (one #include a line)";
  struct Case {
    const char* what;
    std::string test;  // scene/test.nut
    Notes notes;
    std::string error;  // the line logged, or empty
  } cases[] = {
      {"beside the including file", "#include \"lib\\one.nut\"\n", {"one"}, ""},
      {"with slashes", "#include <lib/one.nut>\n", {"one"}, ""},
      {"absolute, with the drive", "#include \"" + Win(one) + "\"\n", {"one"}, ""},
      {"from this machine's root", "#include \"" + fromRoot + "\"\n", {"one"}, ""},
      {"from the drive's root", "#include \"" + Win(one).substr(2) + "\"\n", {"one"}, ""},
      {"from the root, missing", "Note(\"a\");\n#include \"" + fromRoot + ".gone\"\n", {},
       "scene\\test.nut:2: cannot include \"" + fromRoot + ".gone\""},
      {"through a link to a file read before", "#include \"lib/one.nut\"\n#include \"link.nut\"\n", {"one"}, ""},
      {"through a link first", "#include \"link.nut\"\n#include \"lib/one.nut\"\n", {"one"}, ""},
      {"by a second name of the file", "#include \"lib/one.nut\"\n#include \"hard.nut\"\n", {"one"}, ""},
      {"through a linked folder", "#include \"lib/one.nut\"\n#include \"folder/one.nut\"\n", {"one"}, ""},
      {"a comment after the name", "#include \"lib/one.nut\" // the library\n#include \"x.nut\" /* x */\nNote(\"b\");\n",
       {"one", "x", "b"}, ""},
      {"a second name after the name", "#include \"lib/one.nut\" \"x.nut\"\n", {}, "scene\\test.nut:1: " + tail},
      {"a statement after the name", "Note(\"a\");\n#include <x.nut> Note(\"b\");\n", {}, "scene\\test.nut:2: " + tail},
  };
  Put(one, "Note(\"one\");\n");
  Put("scene/x.nut", "Note(\"x\");\n");
  std::filesystem::create_symlink("lib/one.nut", Disk("scene/link.nut"));
  std::filesystem::create_hard_link(Disk(one), Disk("scene/hard.nut"));
  std::filesystem::create_directory_symlink("lib", Disk("scene/folder"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error.empty(), LoadFiles({{"test.nut", c.test}}));
    EXPECT_EQ(c.notes, m_Host.notes);
    EXPECT_EQ(c.error.empty() ? Notes{} : Notes{c.error}, m_Log.lines);
  }
}

// A literal or comment its file never closes stops the load, named by the file and the line it
// opened on, in the scene script and in an included file alike; nothing runs.
TEST_F(SquirrelTest, ALiteralOrCommentNeverClosedIsNamedWhereItOpened) {
  const std::string string = "the string opened here is not closed on its line (no closing \")";
  const std::string verbatim = "the verbatim string opened here is never closed (no closing \")";
  const std::string character = "the character literal opened here is not closed on its line (no closing ')";
  const std::string comment = "the comment opened here is never closed (no \"*/\")";
  const std::string includer = "Note(\"a\");\n#include \"sub\\lib.nut\"\nNote(\"b\");\n";
  struct Case {
    const char* what;
    Files files;
    std::string error;
  } cases[] = {
      {"a string", {{"test.nut", "Note(\"a\");\nlocal s = \"open;\nNote(\"b\");\n"}}, "scene\\test.nut:2: " + string},
      {"a string after an escaped quote", {{"test.nut", "local s = \"a\\\"\nNote(\"b\");\n"}}, "scene\\test.nut:1: " + string},
      {"a verbatim string", {{"test.nut", "Note(\"a\");\n\nlocal s = @\"open\n\"\"quoted\"\"\nmore\n"}},
       "scene\\test.nut:3: " + verbatim},
      {"a character literal", {{"test.nut", "local c = 'a;\n"}}, "scene\\test.nut:1: " + character},
      {"a comment", {{"test.nut", "Note(\"a\");\n/* a note\nfunction f() {}\n"}}, "scene\\test.nut:2: " + comment},
      {"a string at an included file's end", {{"sub/lib.nut", "function F() {}\nlocal s = \"open"}, {"test.nut", includer}},
       "scene\\sub\\lib.nut:2: " + string},
      {"a verbatim string in an included file",
       {{"sub/lib.nut", "local x = 1;\nlocal s = @\"open\nmore\n"}, {"test.nut", includer}}, "scene\\sub\\lib.nut:2: " + verbatim},
      {"a character literal in an included file", {{"sub/lib.nut", "\n\nlocal c = '"}, {"test.nut", includer}},
       "scene\\sub\\lib.nut:3: " + character},
      {"a comment in an included file",
       {{"sub/lib.nut", "function F() {}\n\n/* open\nfunction G() {}\n"}, {"test.nut", includer}},
       "scene\\sub\\lib.nut:3: " + comment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(LoadFiles(c.files));
    EXPECT_EQ(Notes{}, m_Host.notes);
    EXPECT_EQ(Notes{c.error}, m_Log.lines);
  }
}

// Every report names the file and line as written, however the includes are placed: the including
// file's own line, or the included file (by its name as the include writes it, beside the
// including file) and its line. What is checked is a line of the log or a note of the script.
TEST_F(SquirrelTest, ReportsNameTheFileAndLineAsWrittenAroundIncludes) {
  const std::string lib = "local libOne = 1;\nlocal libTwo = 2;\n";
  const std::string fails = "local before = 0;\nfunction Fails() {\n  throw \"boom\";\n}\n";
  const std::string where =
      "function Where() {\n  local at = getstackinfos(1), from = getstackinfos(2);\n"
      "  Note(at.src + \":\" + at.line + \" from \" + from.src + \":\" + from.line);\n}\n";
  struct Case {
    const char* what;
    Files files;  // scene/test.nut is loaded
    std::string expected;
  } cases[] = {
      {"a runtime error under an include at the top",
       {{"lib.nut", lib}, {"test.nut", "#include \"lib.nut\"\nNote(\"a\");\nNote(\"b\");\nNote(\"c\");\nthrow \"boom\";\n"}},
       "*FUNCTION [main()] scene\\test.nut line [5]"},
      {"a compile error under an include in the middle",
       {{"lib.nut", lib}, {"test.nut", "Note(\"a\");\n#include \"lib.nut\"\nNote(\"b\");\nlocal x = ;\n"}},
       "scene\\test.nut line = (4) column = (12) : error expression expected"},
      {"a missing argument under nested includes",
       {{"lib.nut", lib}, {"outer.nut", "// outer\n#include \"lib.nut\"\nlocal outer = 3;\n"},
        {"test.nut", "#include \"outer.nut\"\nNote(\"a\");\nTwice();\n"}},
       "scene\\test.nut:3: Twice: argument 1 is missing"},
      {"a runtime error inside an included file",
       {{"inner.nut", fails}, {"test.nut", "Note(\"a\");\n#include \"inner.nut\"\nFails();\n"}},
       "*FUNCTION [Fails()] scene\\inner.nut line [3]"},
      {"its caller below the include",
       {{"inner.nut", fails}, {"test.nut", "Note(\"a\");\n#include \"inner.nut\"\nFails();\n"}},
       "*FUNCTION [main()] scene\\test.nut line [3]"},
      {"a compile error inside a file included by an included file",
       {{"inner.nut", "local one = 1;\nlocal x = ;\n"}, {"outer.nut", "#include \"inner.nut\"\n"},
        {"test.nut", "Note(\"a\");\n#include \"outer.nut\"\n"}},
       "scene\\inner.nut line = (2) column = (12) : error expression expected"},
      {"a compile error on an included file's first line, counted as 2.2 counts a first line",
       {{"inner.nut", "local x = ;\n"}, {"test.nut", "Note(\"a\");\n#include \"inner.nut\"\n"}},
       "scene\\inner.nut line = (1) column = (11) : error expression expected"},
      {"getstackinfos in an included file, of a caller below two includes",
       {{"lib.nut", lib}, {"where.nut", where}, {"test.nut", "#include \"lib.nut\"\n#include \"where.nut\"\n\nWhere();\n"}},
       "scene\\where.nut:2 from scene\\test.nut:4"},
      {"an included file whose last line has no line end",
       {{"inner.nut", "local a = 1;\nthrow \"boom\";"}, {"test.nut", "Note(\"a\");\n#include \"inner.nut\"\nNote(\"b\");\n"}},
       "*FUNCTION [main()] scene\\inner.nut line [2]"},
      {"the line after such an include",
       {{"inner.nut", "local a = 1;"}, {"test.nut", "#include \"inner.nut\"\nthrow \"boom\";\n"}},
       "*FUNCTION [main()] scene\\test.nut line [2]"},
      {"a block comment over lines",
       {{"test.nut", "/* one\ntwo\nthree */ Note(\"a\");\nthrow \"boom\";\n"}}, "*FUNCTION [main()] scene\\test.nut line [4]"},
      {"a file included from a folder below",
       {{"sub/inner.nut", fails}, {"test.nut", "#include \"sub\\inner.nut\"\nFails();\n"}},
       "*FUNCTION [Fails()] scene\\sub\\inner.nut line [3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadFiles(c.files);
    const std::string& expected = c.expected;
    const bool noted = std::find(m_Host.notes.begin(), m_Host.notes.end(), expected) != m_Host.notes.end();
    std::string seen;
    for (const std::string& line : m_Log.lines) seen += line + "\n";
    for (const std::string& note : m_Host.notes) seen += "note " + note + "\n";
    EXPECT_TRUE(noted || Logged(expected)) << "expected " << expected << "\n" << seen;
  }
}

// A script loaded by its full path is named by the path a person reads, and its includes beside
// it as they are written, with slashes.
TEST_F(SquirrelTest, IncludesOfAScriptLoadedByItsFullPathAreNamedBesideItWithSlashes) {
  Put("scene/sub/inner.nut", "local before = 0;\nfunction Fails() {\n  throw \"boom\";\n}\n");
  Put("scene/test.nut", "#include \"sub\\inner.nut\"\nFails();\n");
  OpenWithNatives();
  EXPECT_TRUE(m_Squirrel.Load(Win("scene/test.nut")));
  EXPECT_TRUE(Logged("*FUNCTION [Fails()] " + Disk("scene/sub/inner.nut").string() + " line [3]"));
  EXPECT_TRUE(Logged("*FUNCTION [main()] " + Disk("scene/test.nut").string() + " line [2]"));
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
  // 0 when every check holds, else the number of the first that failed.
  int LogErrorsWithTheWindowOff() const;
};

int SquirrelLogTest::LogErrorsWithTheWindowOff() const {
  const SquirrelLogTest& tree = *this;
  auto* window = Base::Auxiliary::CDebugWindow::GetInstance();
  if (window->IsEnabled()) return 2;
  g_UserData = tree.Win("user");
  Base::Auxiliary::CDebugWindow::SetUserDataDirectorySource(UserData);
  window->SetFileLogging(true);
  tree.Put("broken.nut", "local x = ;\n");
  tree.Put("throws.nut", "function Fails() { throw \"boom\"; }\nprint(\"printed\\n\");\nFails();\n");
  CSquirrel squirrel;
  if (!squirrel.Open() || squirrel.Load(tree.Win("broken.nut")) || !squirrel.Load(tree.Win("throws.nut"))) return 3;
  std::ifstream file(tree.Disk("user/log.txt"), std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (log.find("broken.nut line = (1) column = (") == std::string::npos) return 4;
  if (log.find("AN ERROR HAS OCCURED [boom]") == std::string::npos) return 5;
  if (log.find("throws.nut line [1]") == std::string::npos) return 6;
  // What scripts print stays in the debug window.
  if (log.find("printed") != std::string::npos) return 7;
  return 0;
}

TEST_F(SquirrelLogTest, ScriptErrorsReachTheLogWithTheDebugWindowOff) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs the test from the start, with a folder of its own, and ends without TearDown:
  // it removes its folder itself and leaves without the static destructors, whose closing log
  // line would make the folder again.
  auto checkAndLeave = [this] {
    int failed = LogErrorsWithTheWindowOff();
    std::filesystem::remove_all(m_Root);
    std::_Exit(failed);
  };
  EXPECT_EXIT(checkAndLeave(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VostGameSDK4th::GameBase
