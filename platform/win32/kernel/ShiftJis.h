// Shift-JIS characters, one or two bytes, for every walk over the program's text and paths: the
// one place that says where a character ends, so that a second byte (0x5C, the backslash, in many)
// is never read as a character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vost::kernel {

// A byte that begins a two-byte character: 0x81-0x9F and 0xE0-0xFC. Half-width katakana
// (0xA1-0xDF) and the unused 0x80, 0xA0 and 0xFD-0xFF are characters of one byte.
constexpr bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Bytes of the character that starts at `at` (below text.size()): 2 for a lead byte, which takes
// the byte after it along whatever that byte is, 1 for any other byte and for a lead byte that
// ends the text (a caller that must refuse such a broken character tests for it).
constexpr size_t ShiftJisCharacterLength(std::string_view text, size_t at) {
  return IsShiftJisLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

// Bytes of the longest start of `text` that ends with a whole character within `limit` bytes:
// where a text is cut to a size, a two-byte character is never split.
constexpr size_t ShiftJisFittingLength(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + ShiftJisCharacterLength(text, end);
    if (next > limit) break;
    end = next;
  }
  return end;
}

// `text` cut at each single-byte character that `separates` accepts, the separators dropped: one
// part more than there are separators.
template <class Separates>
std::vector<std::string> SplitShiftJis(std::string_view text, Separates separates) {
  std::vector<std::string> parts(1);
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    length = ShiftJisCharacterLength(text, i);
    if (length == 1 && separates(text[i])) parts.emplace_back();
    else parts.back() += text.substr(i, length);
  }
  return parts;
}

// Whether `first` and the byte after it (`second`, negative where the text ends) are one character
// where the script compiler reads them, in string and character literals: a lead byte pairs there
// only with a second byte from 0x40 on, so a line feed or a quote after a lead byte is read alone.
constexpr bool IsShiftJisLiteralPair(unsigned char first, int second) { return IsShiftJisLeadByte(first) && second >= 0x40; }

}  // namespace vost::kernel
