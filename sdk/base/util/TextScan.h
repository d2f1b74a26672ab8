// Character scans over Shift-JIS text shared by the string and path routines.
#pragma once

#include "sdk/base/util/StringUtil.h"

#include <string>

// Changes each single-byte character through `map`, passing over two-byte characters whole.
template <class Map>
std::string MapSingleBytes(const std::string& text, Map map) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsShiftJisLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      ++i;
    } else {
      out[i] = map(out[i]);
    }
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
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool pair = IsShiftJisLeadByte(c) && i + 1 < s.size();
    previousBackslash = !pair && c == '\\';
    i += pair ? 2 : 1;
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!(IsShiftJisLeadByte(c) && i + 1 < s.size()) && remove(s, i, previousBackslash)) {
      s.erase(i, 1);
      if (i >= s.size()) break;
    }
    passOver();
  }
  return s;
}
