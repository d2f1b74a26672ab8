// The paths the framework shows in its messages, turned back into the disk's bytes for a person.
#include "tools/common/ProgramPaths.h"

#include <gtest/gtest.h>

#include "cmake/DiskNames.h"
#include "platform/win32/kernel/Readable.h"

#include <string>
#include <vector>

namespace ToolApp {
namespace {

// Names of every kind a folder on disk may have (cmake/DiskNames.h), and a backslash and "\x41"
// as a name's own characters.
std::vector<std::string> Names() {
  std::vector<std::string> names = vost::test::DiskNames();
  names.insert(names.end(), {"a\\b", "\\x41"});
  return names;
}

// A path the framework shows is the disk's path, whether it shows the program's path itself
// (relative, or full on its drive) or the path a person reads (VostReadablePath).
TEST(ProgramPathsTest, AShownPathIsTheDisksPath) {
  for (const std::string& name : Names()) {
    SCOPED_TRACE(name);
    const std::string relative = "scenes/" + name + "/a.nut", full = "/home/me/" + relative;
    EXPECT_EQ(relative, DiskPathOfShown(VostProgramPath(relative)));
    EXPECT_EQ(full, DiskPathOfShown(VostProgramPath(full)));
    EXPECT_EQ(full, DiskPathOfShown(VostReadablePath(VostProgramPath(full))));
  }
}

// The file of a line placed at a script's line ends before ":L: "; other lines hold none.
TEST(ProgramPathsTest, APlacedLineEndsItsFileAtTheLineNumber) {
  struct Line {
    const char* text;
    size_t end;
  };
  const Line lines[] = {
      {"a.nut:3: cannot include \"b.nut\"", 5},
      {"c:/x:y.nut:12: LoadSprite: argument 1 is missing", 10},
      {"time 12:30 and no place", std::string::npos},
      {":3: no file", std::string::npos},
      {"a.nut:: empty", std::string::npos},
  };
  for (const Line& line : lines) EXPECT_EQ(line.end, PlaceEnd(line.text)) << line.text;
}

}  // namespace
}  // namespace ToolApp
