#include "platform/win32/kernel/Wildcard.h"

#include "platform/win32/kernel/ShiftJis.h"

#include <vector>

namespace vost::kernel {
namespace {

// A name as characters: one or two bytes each, letters folded to lower case.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (const ShiftJisCharacter character : ShiftJisCharacters(text)) {
    const char c = character.bytes[0];
    if (!character.IsSingle()) characters.emplace_back(character.bytes);
    else characters.emplace_back(1, (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return characters;
}

bool Match(const std::vector<std::string>& pattern, const std::vector<std::string>& name) {
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == "*") {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == "*") ++p;
  return p == pattern.size();
}

bool HasDot(const std::string& name) { return name.find('.') != std::string::npos; }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  if (Match(Characters(pattern), Characters(name))) return true;
  if (HasDot(name)) return false;
  if (EndsWith(pattern, ".*")) return Match(Characters(pattern.substr(0, pattern.size() - 2)), Characters(name));
  if (EndsWith(pattern, ".")) return Match(Characters(pattern.substr(0, pattern.size() - 1)), Characters(name));
  return false;
}

}  // namespace vost::kernel
