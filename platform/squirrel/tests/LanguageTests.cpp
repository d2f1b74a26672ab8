#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>

namespace {
struct Case {
  const char* name;
  const char* script;
  const char* expected;
};

const Case kCases[] = {
    {"print", "print(\"hello\")", "hello"},
    {"integer_arith", "print(7/2 + \" \" + 7%3 + \" \" + (-7/2) + \" \" + (2*3-1))", "3 1 -3 5"},
};

class Language : public ::testing::TestWithParam<Case> {};

TEST_P(Language, PrintsExpectedOutput) {
  EXPECT_EQ(RunScript(GetParam().script), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Language, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
