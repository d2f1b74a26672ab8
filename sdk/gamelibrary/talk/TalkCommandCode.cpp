/*
 * Finds talk commands by code through a row index built at compile time, and by name through a
 * scan of the table.
 */
#include "sdk/gamelibrary/talk/TalkCommandCode.h"

#include <array>
#include <iterator>

namespace VostGameSDK4th::GameLibrary {
namespace {

// Table rows indexed by code (-1: none), built once from the table.
struct RowsByCode {
  std::array<int, kTalkCommandCodeLimit> rows{};
  constexpr RowsByCode() {
    rows.fill(-1);
    for (size_t i = 0; i < std::size(kTalkCommandCodes); ++i) rows[kTalkCommandCodes[i].code] = int(i);
  }
};

constexpr RowsByCode kRowsByCode;

}  // namespace

const TalkCommandCode* FindTalkCommand(int code) {
  // The range test comes before the index; an unlisted code within it, such as 23, yields -1 and
  // so null.
  const int row = code >= 0 && code < kTalkCommandCodeLimit ? kRowsByCode.rows[code] : -1;
  return row >= 0 ? &kTalkCommandCodes[row] : nullptr;
}

const char* GetTalkCommandName(int code) {
  const TalkCommandCode* command = FindTalkCommand(code);
  return command ? command->name : nullptr;
}

bool FindTalkCommandCode(std::string_view name, int& code) {
  // Two rows are named "Comment"; the scan returns code 0. On failure `code` keeps its old value.
  for (const TalkCommandCode& entry : kTalkCommandCodes) {
    if (name == entry.name) {
      code = entry.code;
      return true;
    }
  }
  return false;
}

}  // namespace VostGameSDK4th::GameLibrary
