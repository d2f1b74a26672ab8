// Tests that run only in a process of their own, never in their program's ordinary run: a child
// scenario that a parent test starts the program again for, or a test that needs a fresh process
// (a generator seeded at its first use) and has a CTest entry of its own.
// GoogleTest leaves out of an ordinary run every test whose name begins with DISABLED_; that prefix
// has this one meaning here, and a run that asks for such a test by name also passes
// --gtest_also_run_disabled_tests (or GTEST_ALSO_RUN_DISABLED_TESTS=1): the helpers below.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#define TEST_IN_OWN_PROCESS(Suite, Name) TEST(Suite, DISABLED_##Name)
#define TEST_F_IN_OWN_PROCESS(Fixture, Name) TEST_F(Fixture, DISABLED_##Name)

namespace vost::test {

// The GoogleTest name of test `name` of the macros above, for a filter.
inline std::string OwnProcessTestName(const std::string& name) { return "DISABLED_" + name; }

// The filter that picks the own-process tests "Suite.Name" ("Suite.*" for all of a suite).
inline std::string OwnProcessFilter(const std::string& suiteAndName) {
  const size_t dot = suiteAndName.find('.');
  return suiteAndName.substr(0, dot + 1) + OwnProcessTestName(suiteAndName.substr(dot + 1));
}

// While it stands, programs started run their own-process tests: those picked by `suiteAndName`
// when one is given, or by the filter on their command line (which takes precedence).
class OwnProcessEnvironment {
 public:
  explicit OwnProcessEnvironment(const std::string& suiteAndName = "") : m_Filters(!suiteAndName.empty()) {
    if (m_Filters) setenv("GTEST_FILTER", OwnProcessFilter(suiteAndName).c_str(), 1);
    setenv("GTEST_ALSO_RUN_DISABLED_TESTS", "1", 1);
  }
  ~OwnProcessEnvironment() {
    if (m_Filters) unsetenv("GTEST_FILTER");
    unsetenv("GTEST_ALSO_RUN_DISABLED_TESTS");
  }
  OwnProcessEnvironment(const OwnProcessEnvironment&) = delete;
  OwnProcessEnvironment& operator=(const OwnProcessEnvironment&) = delete;

 private:
  bool m_Filters;
};

}  // namespace vost::test
