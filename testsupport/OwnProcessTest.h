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
#include <utility>
#include <vector>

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

// The variables (name, value) under which a program runs its own-process tests: those picked by
// `suiteAndName` when one is given, or by the filter on its command line.
inline std::vector<std::pair<std::string, std::string>> OwnProcessVariables(const std::string& suiteAndName = "") {
  std::vector<std::pair<std::string, std::string>> variables = {{"GTEST_ALSO_RUN_DISABLED_TESTS", "1"}};
  if (!suiteAndName.empty()) variables.emplace_back("GTEST_FILTER", OwnProcessFilter(suiteAndName));
  return variables;
}

// Variables set in this process while it stands (for the programs it starts), then as they were.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& [name, value] : variables) {
      const char* before = std::getenv(name.c_str());
      m_Before.push_back({name, before != nullptr, before ? before : ""});
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = m_Before.rbegin(); it != m_Before.rend(); ++it) {
      if (it->wasSet) setenv(it->name.c_str(), it->value.c_str(), 1);
      else unsetenv(it->name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  struct Before {
    std::string name;
    bool wasSet;
    std::string value;
  };
  std::vector<Before> m_Before;
};

// While it stands, programs started run their own-process tests: those picked by `suiteAndName`
// when one is given, or by the filter on their command line (which takes precedence).
class OwnProcessEnvironment {
 public:
  explicit OwnProcessEnvironment(const std::string& suiteAndName = "") : m_Variables(OwnProcessVariables(suiteAndName)) {}

 private:
  ScopedEnvironment m_Variables;
};

}  // namespace vost::test
