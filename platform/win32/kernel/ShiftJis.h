// Shift-JIS characters, one or two bytes, for every walk over the program's text and paths: the
// one place that says where a character ends, so that a second byte (0x5C, the backslash, in many)
// is never read as a character of its own. Code elsewhere steps through text by ShiftJisCharacters
// or ShiftJisCharacterAt, never by testing lead bytes itself (the style test holds it to that).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vost::kernel {

// A byte that begins a two-byte character: 0x81-0x9F and 0xE0-0xFC. Half-width katakana
// (0xA1-0xDF) and the unused 0x80, 0xA0 and 0xFD-0xFF are characters of one byte.
constexpr bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One character of a text: where it starts and its bytes.
struct ShiftJisCharacter {
  size_t at = 0;
  std::string_view bytes;

  constexpr size_t End() const { return at + bytes.size(); }
  constexpr bool IsSingle() const { return bytes.size() == 1; }
  // Whether it is the single-byte character `c`: the second byte of a pair never is one.
  constexpr bool Is(char c) const { return IsSingle() && bytes[0] == c; }
  // A lead byte that ends the text: a character cut off, which a caller that must refuse one
  // tests for.
  constexpr bool IsCutOff() const { return IsSingle() && IsShiftJisLeadByte(static_cast<unsigned char>(bytes[0])); }
};

// The step every walk takes: the character that starts at `at` (below text.size()), two bytes for
// a lead byte, which takes the byte after it along whatever that byte is, one for any other byte
// and for a lead byte that ends the text.
constexpr ShiftJisCharacter ShiftJisCharacterAt(std::string_view text, size_t at) {
  const bool pair = IsShiftJisLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size();
  return {at, text.substr(at, pair ? 2 : 1)};
}

// The characters of a text in order, from its start or from the character at `from`:
//   for (const ShiftJisCharacter c : ShiftJisCharacters(text)) ...
class ShiftJisCharacters {
 public:
  class Iterator {
   public:
    constexpr Iterator() = default;
    constexpr Iterator(std::string_view text, size_t at) : m_Text(text), m_At(at) {}
    constexpr ShiftJisCharacter operator*() const { return ShiftJisCharacterAt(m_Text, m_At); }
    constexpr Iterator& operator++() {
      m_At = ShiftJisCharacterAt(m_Text, m_At).End();
      return *this;
    }
    constexpr bool operator==(const Iterator& other) const { return m_At == other.m_At; }

   private:
    std::string_view m_Text;
    size_t m_At = 0;
  };

  constexpr explicit ShiftJisCharacters(std::string_view text, size_t from = 0) : m_Text(text), m_From(from) {}
  constexpr Iterator begin() const { return {m_Text, m_From < m_Text.size() ? m_From : m_Text.size()}; }
  constexpr Iterator end() const { return {m_Text, m_Text.size()}; }

 private:
  std::string_view m_Text;
  size_t m_From;
};

// Bytes of the longest start of `text` that ends with a whole character within `limit` bytes:
// where a text is cut to a size, a two-byte character is never split.
constexpr size_t ShiftJisFittingLength(std::string_view text, size_t limit) {
  size_t end = 0;
  for (const ShiftJisCharacter c : ShiftJisCharacters(text)) {
    if (c.End() > limit) break;
    end = c.End();
  }
  return end;
}

// Where the last character of `text` starts (npos for an empty text).
constexpr size_t LastShiftJisCharacter(std::string_view text) {
  size_t last = std::string_view::npos;
  for (const ShiftJisCharacter c : ShiftJisCharacters(text)) last = c.at;
  return last;
}

// `text` cut at each single-byte character that `separates` accepts, the separators dropped: one
// part more than there are separators.
template <class Separates>
std::vector<std::string> SplitShiftJis(std::string_view text, Separates separates) {
  std::vector<std::string> parts(1);
  for (const ShiftJisCharacter c : ShiftJisCharacters(text)) {
    if (c.IsSingle() && separates(c.bytes[0])) parts.emplace_back();
    else parts.back() += c.bytes;
  }
  return parts;
}

// Whether `first` and the byte after it (`second`, negative where the text ends) are one character
// where the script compiler reads them, in string and character literals: a lead byte pairs there
// only with a second byte from 0x40 on, so a line feed or a quote after a lead byte is read alone.
constexpr bool IsShiftJisLiteralPair(unsigned char first, int second) { return IsShiftJisLeadByte(first) && second >= 0x40; }

}  // namespace vost::kernel
