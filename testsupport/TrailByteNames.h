// Folder and file names that a byte-by-byte path routine splits wrongly: Japanese characters whose
// Shift-JIS second byte is 0x5C (the backslash's byte), and a real backslash, which a Linux name
// may hold. Each stands alone, in the middle of a name and at its end. UTF-8, as names on disk.
#pragma once

#include <string>
#include <vector>

namespace vost::test {

// ソ 表 能 十 予 申 貼 構 噂 and the backslash.
inline const std::vector<std::string>& TrailByteCharacters() {
  static const std::vector<std::string> characters = {
      "\xE3\x82\xBD", "\xE8\xA1\xA8", "\xE8\x83\xBD", "\xE5\x8D\x81", "\xE4\xBA\x88",
      "\xE7\x94\xB3", "\xE8\xB2\xBC", "\xE6\xA7\x8B", "\xE5\x99\x82", "\\"};
  return characters;
}

// The character alone, in the middle of a name and at its end.
inline std::vector<std::string> TrailByteNames(const std::string& character) {
  return {character, "a" + character + "b", "a" + character};
}

// A relative Linux path through the three names, ending in the character: "ソ/aソb/aソ".
inline std::string TrailBytePath(const std::string& character) {
  std::string path;
  for (const std::string& name : TrailByteNames(character)) path += (path.empty() ? "" : "/") + name;
  return path;
}

}  // namespace vost::test
