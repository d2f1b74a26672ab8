// Character scans over Shift-JIS text shared by the string and path routines.
#pragma once

#include "platform/win32/kernel/ShiftJis.h"

#include <string>

// Changes each single-byte character through `map`, passing over two-byte characters whole.
template <class Map>
std::string MapSingleBytes(const std::string& text, Map map) {
  std::string out(text);
  for (size_t i = 0, length = 1; i < out.size(); i += length) {
    length = vost::kernel::ShiftJisCharacterLength(out, i);
    if (length == 1) out[i] = map(out[i]);
  }
  return out;
}

// Removes each single-byte character for which `remove(text, index, previousWasBackslash)`
// holds; the character that moves into a removed one's place is passed over without being
// examined, and a removal at the very end ends the scan.
template <class Remove>
std::string EraseAndPassOver(const std::string& text, Remove remove) {
  std::string s(text);
  size_t i = 0;
  bool previousBackslash = false;
  auto passOver = [&]() {
    const size_t length = vost::kernel::ShiftJisCharacterLength(s, i);
    previousBackslash = length == 1 && s[i] == '\\';
    i += length;
  };
  while (i < s.size()) {
    if (vost::kernel::ShiftJisCharacterLength(s, i) == 1 && remove(s, i, previousBackslash)) {
      s.erase(i, 1);
      if (i >= s.size()) break;
    }
    passOver();
  }
  return s;
}
