#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>

namespace {
struct ErrorCase {
  const char* script;
  const char* expected;
};

const ErrorCase kErrors[] = {
    {"local = 1", "test.nut line = (1) column = (7) : error expected 'identifier'\n"},
    {"local a = 1\n  a + * 2", "test.nut line = (2) column = (7) : error expression expected\n"},
    {"local s = \"open\nprint(s)", "test.nut line = (1) column = (16) : error newline in a constant\n"},
    {"break", "test.nut line = (1) column = (6) : error 'break' has to be in a loop block\n"},
    {"while (1) { local f = function() { continue } }", "test.nut line = (1) column = (45) : error 'continue' has to be in a loop block\n"},
    {"if (x) {\n  print(1)\n", "test.nut line = (3) column = (1) : error expected '}'\n"},
    {"local a = 1 local b = 2", "test.nut line = (1) column = (13) : error end of statement expected (; or lf)\n"},
    {"local h = 0x", "test.nut line = (1) column = (13) : error hexadecimal number expected\n"},
    {"a++ = 1", "test.nut line = (1) column = (7) : error can't assign expression\n"},
    {"/* never closed", "test.nut line = (1) column = (16) : error missing \"*/\" in comment\n"},
    {"print(\"bad \\q\")", "test.nut line = (1) column = (14) : error unrecognised escaper char\n"},
    {"class C { 5 = 1 }", "test.nut line = (1) column = (11) : error expected 'identifier'\n"},
    {"function f(a, ..., b) {}", "test.nut line = (1) column = (18) : error expected ')'\n"},
};

class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrors, ReportSourceLineAndColumnThroughTheCallback) {
  EXPECT_EQ(RunScript(GetParam().script), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CompileErrors, ::testing::ValuesIn(kErrors));
}  // namespace
