// Character scans over Shift-JIS text shared by the string and path routines.
#pragma once

#include "platform/win32/kernel/ShiftJis.h"

#include <string>

// Changes each single-byte character through `map`, passing over two-byte characters whole.
template <class Map>
std::string MapSingleBytes(const std::string& text, Map map) {
  std::string out(text);
  for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(text))
    if (c.IsSingle()) out[c.at] = map(c.bytes[0]);
  return out;
}

// Removes each single-byte character `c` for which `remove(c, index, previousWasBackslash)` holds,
// `index` being where it stands in the text as it is after the removals before it; the character
// after a removed one is passed over without being examined.
template <class Remove>
std::string EraseAndPassOver(const std::string& text, Remove remove) {
  std::string out;
  bool previousBackslash = false, passOver = false;
  for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(text)) {
    if (!passOver && c.IsSingle() && remove(c.bytes[0], out.size(), previousBackslash)) {
      passOver = true;
      continue;
    }
    passOver = false;
    out += c.bytes;
    previousBackslash = c.Is('\\');
  }
  return out;
}
