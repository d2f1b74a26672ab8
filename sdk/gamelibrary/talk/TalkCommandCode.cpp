#include "sdk/gamelibrary/talk/TalkCommandCode.h"

#include <array>

namespace VostGameSDK4th::GameLibrary {
namespace {

// Names indexed by code, built once from the table.
struct NamesByCode {
  std::array<const char*, kTalkCommandCodeLimit> names{};
  constexpr NamesByCode() {
    for (const TalkCommandCode& entry : kTalkCommandCodes) names[entry.code] = entry.name;
  }
};

constexpr NamesByCode kNamesByCode;

}  // namespace

const char* GetTalkCommandName(int code) {
  return code >= 0 && code < kTalkCommandCodeLimit ? kNamesByCode.names[code] : nullptr;
}

bool FindTalkCommandCode(std::string_view name, int& code) {
  for (const TalkCommandCode& entry : kTalkCommandCodes) {
    if (name == entry.name) {
      code = entry.code;
      return true;
    }
  }
  return false;
}

}  // namespace VostGameSDK4th::GameLibrary
