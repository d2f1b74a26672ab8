// Every test program runs in a runtime folder of its own: its named objects (mutexes, shared
// memory, single-instance locks) and those of the processes it starts meet no other program's,
// so that several copies of the suite can run on one machine. A test program started by another
// (a helper process, a game run) keeps the folder it was given, and runs whole the tests it was
// asked for: the GoogleTest shard its parent ran is no concern of its own.
#include "platform/win32/tests/PrivateRuntimeFolder.h"

#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kStartedByATest = "VOST_TEST_RUNTIME_GIVEN";

struct ProgramRuntimeFolder {
  ProgramRuntimeFolder() {
    if (std::getenv(kStartedByATest)) {
      unsetenv("GTEST_TOTAL_SHARDS");
      unsetenv("GTEST_SHARD_INDEX");
      return;
    }
    folder.emplace();
    setenv(kStartedByATest, "1", 1);
  }
  std::optional<vost::test::PrivateRuntimeFolder> folder;
};

const ProgramRuntimeFolder g_ProgramRuntimeFolder;

}  // namespace
