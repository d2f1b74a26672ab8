/*
 * Each test runs a small script through RunScript and compares everything it returns, printed
 * output and error text alike, with an exact string. The table of errors feeds a parameterised
 * test, while the limit tests build long scripts with the string helpers, since their lines and
 * columns follow from how many pieces are joined. Those limits come mostly in neighbouring pairs,
 * one count that passes and the next that is refused, so a shift of one slot or level shows up.
 * The last test compiles on a thread of its own and reads the result after joining it.
 */
#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>

namespace {
// One script and the whole text it must produce. Plain pointers are enough because the rows hold
// string literals, which live as long as the program.
struct ErrorCase {
  const char* script;
  // Compared in full, with the final newline, so a second message or any printed text would fail
  // the row.
  const char* expected;
};

// Columns count from 1: in `local = 1` the `=` stands at 7, where a name was due. After a longer
// word the column is that of its last character: in `local a = 1 local b = 2` the second `local`
// fills 13 to 17, and 17 is reported. A double backslash here is a single one in the script. The
// space after an escape such as `\x01` must stay, because a hex digit straight after it would be
// read as part of the escape.
const ErrorCase kErrors[] = {
    {"local = 1", "test.nut line = (1) column = (7) : error expected 'IDENTIFIER'\n"},
    {"local a = 1\n  a = ] 2", "test.nut line = (2) column = (8) : error expression expected\n"},
    {"local s = \"open\nprint(s)", "test.nut line = (1) column = (15) : error newline in a constant\n"},
    {"break", "test.nut line = (1) column = (5) : error 'break' has to be in a loop block\n"},
    {"while (1) { local f = function() { continue } }", "test.nut line = (1) column = (43) : error 'continue' has to be in a loop block\n"},
    {"if (x) {\n  print(1)\n", "test.nut line = (3) column = (1) : error expression expected\n"},
    {"local a = 1 local b = 2", "test.nut line = (1) column = (17) : error end of statement expected (; or lf)\n"},
    {"local h = 0x123456789", "test.nut line = (1) column = (21) : error too many digits for an Hex number\n"},
    {"5 = 1", "test.nut line = (1) column = (3) : error can't assign expression\n"},
    {"/* never closed", "test.nut line = (1) column = (15) : error missing \"*/\" in comment\n"},
    {"print(\"bad \\q\")", "test.nut line = (1) column = (12) : error unrecognised escaper char\n"},
    {"class C { 5 = 1 }", "test.nut line = (1) column = (11) : error expected 'IDENTIFIER'\n"},
    {"local function f() {}", "test.nut line = (1) column = (14) : error expected 'IDENTIFIER'\n"},
    {"# comment", "test.nut line = (1) column = (1) : error expression expected\n"},
    {"print(max(1, 2,))", "test.nut line = (1) column = (16) : error expression expected, found ')'\n"},
    {"print(vargv(0))", "test.nut line = (1) column = (12) : error expected '['\n"},
    {"function f(a=1, b) {}", "test.nut line = (1) column = (18) : error expected '='\n"},
    {"local x = 1e2", "test.nut line = (1) column = (11) : error invalid numeric format\n"},
    {"local x = 019", "test.nut line = (1) column = (12) : error invalid octal number\n"},
    {"local x = 1.5e", "test.nut line = (1) column = (14) : error exponent expected\n"},
    {"const C = 1\nC = 2\n", "test.nut line = (3) column = (1) : error free variables cannot be modified\n"},
    {"local t = {}; local u = 1", "test.nut line = (1) column = (19) : error end of statement expected (; or lf)\n"},
    {"if (1) print(1); print(2)", "test.nut line = (1) column = (22) : error end of statement expected (; or lf)\n"},
    {"local i = 0; do i++; while (i < 3)", "test.nut line = (1) column = (20) : error expected 'while'\n"},
    {"function f(a, ..., b) {}", "test.nut line = (1) column = (18) : error expected ')'\n"},
    {"local x = 1; delete x;", "test.nut line = (1) column = (22) : error cannot delete a local\n"},
    {"::q <- 5\nfunction f(a) { delete a; }", "test.nut line = (2) column = (26) : error cannot delete a local\n"},
    {"delete (1);", "test.nut line = (1) column = (11) : error can't delete an expression\n"},
    {"function f(a, b = 1, ...) {}", "test.nut line = (1) column = (24) : error function with default parameters cannot have variable number of parameters\n"},
    {"function f(b = 1,\n ...) { }", "test.nut line = (2) column = (5) : error function with default parameters cannot have variable number of parameters\n"},
    // A name after `class` that names no slot, and characters no token starts with.
    {"class { }\n", "test.nut line = (2) column = (1) : error invalid class name\n"},
    {"class { } print(1)", "test.nut line = (1) column = (15) : error invalid class name\n"},
    {"class\n(A)\n{\n}", "test.nut line = (3) column = (2) : error invalid class name\n"},
    {"class 5 { }", "test.nut line = (1) column = (9) : error invalid class name\n"},
    {"local a = 1\nlocal b = a $ 2;", "test.nut line = (2) column = (14) : error end of statement expected (; or lf)\n"},
    {"local x = 1 \x83 2", "test.nut line = (1) column = (13) : error end of statement expected (; or lf)\n"},
    {"local x = 1 \\ 2", "test.nut line = (1) column = (13) : error end of statement expected (; or lf)\n"},
    {"local x = 1 \x01 2", "test.nut line = (1) column = (12) : error unexpected character(control)\n"},
    {"local x = 1 \x7f 2", "test.nut line = (1) column = (12) : error unexpected character(control)\n"},
    {"local x = 1 @ 2", "test.nut line = (1) column = (13) : error string expected\n"},
    // A script ending too early is reported at its last character; items and arguments need no commas.
    {"print(1 +", "test.nut line = (1) column = (9) : error expression expected\n"},
    {"print(1 +   ", "test.nut line = (1) column = (12) : error expression expected\n"},
    {"\nprint([1", "test.nut line = (2) column = (9) : error expression expected\n"},
    {"print([1 2", "test.nut line = (1) column = (10) : error expression expected\n"},
    {"f(1 2; 3)", "test.nut line = (1) column = (6) : error expression expected\n"},
    {"print(1)\n/* never\nclosed", "test.nut line = (3) column = (16) : error missing \"*/\" in comment\n"},
    {"print('')", "test.nut line = (1) column = (8) : error empty constant\n"},
    {"print('ab')", "test.nut line = (1) column = (10) : error constant too long\n"},
    {"local v = 3\n[1].len()", "test.nut line = (2) column = (2) : error cannot brake deref/or comma needed after [exp]=exp slot declaration\n"},
    // After a value `++` and `--` are no postfix operators: the expression ends before them.
    {"5++", "test.nut line = (1) column = (3) : error end of statement expected (; or lf)\n"},
    {"local a = 1; (a)--", "test.nut line = (1) column = (18) : error end of statement expected (; or lf)\n"},
    {"local a = [1]; a.len()++", "test.nut line = (1) column = (24) : error end of statement expected (; or lf)\n"},
    {"local a = 1; print((a)++)", "test.nut line = (1) column = (25) : error expression expected\n"},
    // A line ending inside a block comment or a verbatim string counts a line, but the column
    // goes on counting (the line end as one) until a line ends outside them.
    {"local a = 1 /* x\ny */ local b = ]", "test.nut line = (2) column = (27) : error end of statement expected (; or lf)\n"},
    {"/*\n*/ ]", "test.nut line = (2) column = (7) : error expression expected\n"},
    {"/* a\nb\nc */ ]", "test.nut line = (3) column = (13) : error expression expected\n"},
    {"local a = 1 /* x\r\ny */ ]", "test.nut line = (2) column = (24) : error end of statement expected (; or lf)\n"},
    {"local a = @\"x\ny\" local b = ]", "test.nut line = (2) column = (22) : error end of statement expected (; or lf)\n"},
    {"local s = @\"ab\n\ncd\"; ]", "test.nut line = (3) column = (22) : error expression expected\n"},
    {"local s = @\"a\nb\n", "test.nut line = (3) column = (16) : error unfinished string\n"},
    {"/* a\nb", "test.nut line = (2) column = (6) : error missing \"*/\" in comment\n"},
    {"local x = 1\n/*\n*/ ]", "test.nut line = (3) column = (8) : error expression expected\n"},
    {"/*\n*/\n  ]", "test.nut line = (3) column = (4) : error expression expected\n"},
    // A function's name is joined by `::` only, a class's by `.` only.
    {"local t = {}\nfunction t.f() {}\n", "test.nut line = (2) column = (12) : error expected '('\n"},
    {"t <- { u = {} }\nfunction t::u.f() {}\n", "test.nut line = (2) column = (15) : error expected '('\n"},
    {"t <- {}\nclass t::C {}\n", "test.nut line = (2) column = (10) : error expected '{'\n"},
};

// Holds no state; it ties the tests to their ErrorCase parameter, which GetParam returns.
class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrors, ReportSourceLineAndColumnThroughTheCallback) {
  // The script is compiled whole before it runs and stops at its first error. The row that starts
  // with `print(1)` and ends in an open comment therefore expects no "1", and one with both a
  // missing statement end and a stray `]` expects the first message alone.
  EXPECT_EQ(RunScript(GetParam().script), GetParam().expected);
}

// Without a name generator the tests are numbered by row from 0, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Scripts, CompileErrors, ::testing::ValuesIn(kErrors));

// `count` locals declared one a line ("local a0 = 0", ...), then `tail`.
std::string Locals(int count, const std::string& tail) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "local a" + std::to_string(i) + " = 0\n";
  return script + tail;
}

std::string Ones(int count) {
  // The list starts with one item, so a count of 0 also gives "1". The length is 2 * count - 1:
  // 250 ones take 499 characters, which after the 10 of `print(f(f(` puts the closing parenthesis
  // at column 510.
  std::string list = "1";
  for (int i = 1; i < count; ++i) list += ",1";
  return list;
}

// 2.2.4 computes in 256 slots a function, locals and values held together, and names where the
// slot ran out: the line and column (just past the word being read then) are its.
TEST(CompileLimits, AreRefusedWhere224RefusesThem) {
  const std::string tooMany = " : error internal compiler error: too many locals\n";
  // The strings are built at run time, hence std::string and not the pointers of ErrorCase. An
  // expected "" means that the script compiles and prints nothing: `g` is declared but not called,
  // so the `t` it names need not exist. In the first row the outer `f` gets one argument, the
  // inner call's result, and so prints 1, not 249.
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {"function f(...) { return vargc }\nprint(f(f(" + Ones(249) + ")))", "1"},
      {"function f(...) { return vargc }\nprint(f(f(" + Ones(250) + ")))", "test.nut line = (2) column = (510)" + tooMany},
      {"function g() {\n" + Locals(255, "return a0 }"), ""},
      {"function g() {\n" + Locals(256, "}"), "test.nut line = (257) column = (15)" + tooMany},
      {Locals(253, "print(a0 + \"\")"), "test.nut line = (254) column = (14)" + tooMany},
      {Locals(254, "print(a0)"), "test.nut line = (255) column = (7)" + tooMany},
      {Locals(255, "local x = -a0\nprint(x)"), "test.nut line = (257) column = (6)" + tooMany},
      {Locals(255, "local x = a0 && a1"), "test.nut line = (256) column = (16)" + tooMany},
      {Locals(255, "local t = {p = 1}"), "test.nut line = (256) column = (12)" + tooMany},
      {"function g() {\n" + Locals(254, "::t.p = 3 }"), "test.nut line = (256) column = (5)" + tooMany},
      {"function g() {\n" + Locals(254, "foreach (k, v in ::t) {}\n::t.p = 3 }"), "test.nut line = (256) column = (22)" + tooMany},
      // A foreach's locals are placed unchecked, and what they reached may be used after.
      {"function g() {\n" + Locals(254, "foreach (k, v in t) {}\nlocal x = t[\"p\"] }"), ""},
      {"function g() {\n" + Locals(254, "local x = t[\"p\"] }"), "test.nut line = (256) column = (16)" + tooMany},
  };
  // The end of the script is shown because that is where the rows differ. A script must have at
  // least 40 characters, or the unsigned subtraction wraps and substr throws.
  for (const auto& c : cases) EXPECT_EQ(RunScript(c.script), c.expected) << c.script.substr(c.script.size() - 40);
}

// A count of 0 gives an empty string. Callers repeat opening and closing text equally often, so
// the script stays balanced and depth alone can make it fail.
std::string Repeated(const std::string& text, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += text;
  return s;
}

std::string NestedFunctions(int count) {
  // For 2 this gives `print(typeof function() { return function() { return 1 } })`. No literal is
  // called; typeof looks at the outermost one, so the output is "function" at any depth that
  // compiles.
  return "print(typeof " + Repeated("function() { return ", count) + "1" + Repeated(" }", count) + ")";
}

// 2.2.4 compiles until its own stack runs out (past 1,000 function literals, 10,000 of most other
// constructs); ours stops at 4,000 levels, a function literal taking three, and says where.
TEST(CompileLimits, NestingStopsAtFourThousandLevels) {
  const std::string tooDeep = " : error script too deeply nested\n";
  // At three levels each, 1,332 literals take 3,996 and 1,333 take 3,999, which with the levels
  // around them is too many. The column follows from the text: 13 characters of `print(typeof `,
  // 1,332 literals of 20, then 12 up to the last one's `{`, which makes 26,665. An odd number of
  // `!` turns 0 into true, as with 3,997.
  const struct {
    std::string script;
    std::string expected;
  } cases[] = {
      {"print(" + Repeated("(", 3997) + "1" + Repeated(")", 3997) + ")", "1"},
      {"print(" + Repeated("(", 3998) + "1" + Repeated(")", 3998) + ")", "test.nut line = (1) column = (4005)" + tooDeep},
      {Repeated("{ ", 3997) + "print(2)" + Repeated(" }", 3997), "2"},
      {Repeated("{ ", 3998) + "print(2)" + Repeated(" }", 3998), "test.nut line = (1) column = (8003)" + tooDeep},
      {"print(" + Repeated("!", 3997) + "0)", "true"},
      {"print(" + Repeated("!", 3998) + "0)", "test.nut line = (1) column = (4005)" + tooDeep},
      {NestedFunctions(1332), "function"},
      {NestedFunctions(1333), "test.nut line = (1) column = (26665)" + tooDeep},
  };
  // The start shows which construct is nested, but not how deep; neighbouring rows look the same
  // here and differ in what they expect.
  for (const auto& c : cases) EXPECT_EQ(RunScript(c.script), c.expected) << c.script.substr(0, 40);
}

// A thread whose stack is too small for the deepest nesting still compiles it (on a stack of the
// compiler's own), and so do the sanitizers' larger frames.
TEST(CompileLimits, DeepNestingCompilesOnASmallStack) {
  // Belongs to this test's stack frame, so the thread must be joined before the frame ends.
  struct Result {
    std::string output;
  } result;
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
  pthread_t thread;
  // Captures nothing, which lets it convert to the plain function pointer pthread_create takes;
  // the result travels through the void pointer instead.
  auto run = [](void* r) -> void* {
    // The 1,000 literals take 3,000 levels, within the limit. Indexing the 200 nested arrays with
    // `[0]` gives the next one in, whose length is 1, and print adds no line break, hence
    // "function1".
    static_cast<Result*>(r)->output = RunScript(NestedFunctions(1000) + "\nprint(" + Repeated("[", 200) + "4" + Repeated("]", 200) + "[0].len())");
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &result), 0);
  // The attributes are only read at creation, so destroying them does not affect the running
  // thread.
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  // Read only after the join, which makes the thread's write complete and visible here.
  EXPECT_EQ(result.output, "function1");
}
}  // namespace
