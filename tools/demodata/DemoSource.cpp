// Where the demo's text sources live: the one unit compiled with the source tree's path.
#include "tools/demodata/DemoData.h"

#include <string_view>

namespace DemoData {

namespace {

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The bytes the build wrote as two lowercase hexadecimal digits each: the folder as it is on disk.
std::string BytesOfHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
  return bytes;
}

}  // namespace

std::string DemoSourceFolder() { return BytesOfHex(VOST_DEMO_SOURCE_HEX); }

std::string OpeningScriptSources() { return DemoSourceFolder() + "/scenario/opening"; }

std::string StoryScriptSources() { return DemoSourceFolder() + "/scenario/story"; }

}  // namespace DemoData
