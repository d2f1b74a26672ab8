// The places of the framework's messages, as a person reads them.
#include "tools/common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace ToolApp {
namespace {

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
