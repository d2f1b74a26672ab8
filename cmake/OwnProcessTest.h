// Tests that run only in a process of their own, never in their program's ordinary run: a child
// scenario that a parent test starts the program again for, or a test that needs a fresh process
// (a generator seeded at its first use) and has a CTest entry of its own.
// GoogleTest leaves out of an ordinary run every test whose name begins with DISABLED_; that prefix
// has this one meaning here, and a run that asks for such a test by name also passes
// --gtest_also_run_disabled_tests (or GTEST_ALSO_RUN_DISABLED_TESTS=1).
#pragma once

#include <gtest/gtest.h>

#include <string>

#define TEST_IN_OWN_PROCESS(Suite, Name) TEST(Suite, DISABLED_##Name)
#define TEST_F_IN_OWN_PROCESS(Fixture, Name) TEST_F(Fixture, DISABLED_##Name)

namespace vost::test {

// The GoogleTest name of test `name` of the macros above, for a filter.
inline std::string OwnProcessTestName(const std::string& name) { return "DISABLED_" + name; }

}  // namespace vost::test
