// Names a person gives folders and files, as the disk spells them (the sources' literals are
// Shift-JIS, so these are written as bytes): 日本語, some of whose UTF-8 bytes also read as Shift-JIS
// (語 takes the byte after it along, a '/' too); 出力, 日本 and あ; ソ and 表, whose Shift-JIS second
// byte is 0x5C; 〜, whose Shift-JIS form reads back as ～; ü; and a byte that is not UTF-8.
#pragma once

#include <string>
#include <vector>

namespace vost::test {

inline const std::vector<std::string>& DiskNames() {
  static const std::vector<std::string> names = {
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE5\x87\xBA\xE5\x8A\x9B", "\xE6\x97\xA5\xE6\x9C\xAC",
      "\xE3\x82\xBD", "\xE8\xA1\xA8", "\xE3\x81\x82", "\xE3\x80\x9C", "\xC3\xBC", "\xFF"};
  return names;
}

}  // namespace vost::test
