// Where a Shift-JIS character ends, at the edges every walk over text and paths meets: the first
// and last lead bytes, half-width katakana and the unused single bytes, a second byte 0x5C, a
// second byte that no character has, and a lead byte that ends the text.
#include "platform/win32/kernel/ShiftJis.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vost::kernel;

TEST(ShiftJis, CharacterLengthAtEachEdge) {
  struct Case {
    std::string text;
    size_t at, length;
  } cases[] = {
      {"A", 0, 1},
      {"\x81\x40", 0, 2},          // the first lead byte, the first second byte
      {"\x9F\xFC", 0, 2},          // the end of the first lead range
      {"\xE0\x40", 0, 2},          // the start of the second
      {"\xFC\xFC", 0, 2},          // the last lead byte
      {"\x83\x5C", 0, 2},          // a second byte 0x5C belongs to its character
      {"\x83\x5C\x5C", 2, 1},      // the backslash after it is one of its own
      {"\x81\x0A", 0, 2},          // a second byte no character has is still taken along
      {"\x81\x22", 0, 2},
      {"\x81", 0, 1},              // a lead byte that ends the text is a character of its own
      {"a\x81", 1, 1},
      {"\x80\x40", 0, 1},          // unused single bytes
      {"\xA0\x40", 0, 1},
      {"\xFD\x40", 0, 1},
      {"\xFF\x40", 0, 1},
      {"\xA1\x5C", 0, 1},          // half-width katakana, first and last, are one byte
      {"\xDF\x5C", 0, 1},
      {"\x83\x5C\x83\x5C", 2, 2},  // a character in the middle of the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " at " + std::to_string(c.at));
    const ShiftJisCharacter character = ShiftJisCharacterAt(c.text, c.at);
    EXPECT_EQ(character.at, c.at);
    EXPECT_EQ(character.bytes, std::string_view(c.text).substr(c.at, c.length));
  }
}

TEST(ShiftJis, CharactersOfATextInOrder) {
  using Steps = std::vector<std::pair<size_t, std::string>>;
  constexpr size_t kNone = std::string::npos;
  struct Case {
    std::string text;
    size_t from;
    Steps steps;
    bool lastCutOff;
    size_t lastOfText;
  } cases[] = {
      {"", 0, {}, false, kNone},
      {"a\\b", 0, {{0, "a"}, {1, "\\"}, {2, "b"}}, false, 2},
      {"\x83\x5C\\", 0, {{0, "\x83\x5C"}, {2, "\\"}}, false, 2},  // ソ, then a backslash of its own
      {"\x83\x5C\x83\x5C", 2, {{2, "\x83\x5C"}}, false, 2},      // from a character in the middle
      {"a\x83\x5C", 9, {}, false, 1},                             // from past the end: nothing
      {"\xB1\x81", 0, {{0, "\xB1"}, {1, "\x81"}}, true, 1},          // a lead byte cut off at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " from " + std::to_string(c.from));
    Steps steps;
    bool lastCutOff = false;
    for (const ShiftJisCharacter character : ShiftJisCharacters(c.text, c.from)) {
      steps.emplace_back(character.at, std::string(character.bytes));
      lastCutOff = character.IsCutOff();
      EXPECT_EQ(character.Is('\\'), character.bytes == "\\");
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(lastCutOff, c.lastCutOff);
    EXPECT_EQ(LastShiftJisCharacter(c.text), c.lastOfText);
  }
}

TEST(ShiftJis, LeadBytesAreTwoRanges) {
  const unsigned char leads[] = {0x81, 0x82, 0x9E, 0x9F, 0xE0, 0xE1, 0xFB, 0xFC};
  const unsigned char singles[] = {0x00, 0x40, 0x5C, 0x7F, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF};
  for (unsigned char c : leads) EXPECT_TRUE(IsShiftJisLeadByte(c)) << std::hex << int(c);
  for (unsigned char c : singles) EXPECT_FALSE(IsShiftJisLeadByte(c)) << std::hex << int(c);
}

TEST(ShiftJis, LiteralPairsNeedASecondByteFrom0x40) {
  struct Case {
    unsigned char first;
    int second;
    bool pair;
  } cases[] = {
      {0x83, 0x5C, true},   // ソ: the backslash is text
      {0x81, 0x40, true},   {0xFC, 0xFC, true}, {0x9F, 0xFF, true},  // from 0x40 on, whatever follows
      {0x81, 0x3F, false},  {0x81, '\n', false}, {0x81, '"', false}, {0x81, '\'', false},
      {0x81, -1, false},    // the text ends after the lead byte
      {0xA1, 0x5C, false},  {0xDF, 0x40, false}, {0x80, 0x40, false}, {0xFD, 0x40, false},
      {'a', 0x5C, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsShiftJisLiteralPair(c.first, c.second), c.pair) << std::hex << int(c.first) << " " << c.second;
}

TEST(ShiftJis, FittingLengthNeverSplitsACharacter) {
  struct Case {
    std::string text;
    size_t limit, fitting;
  } cases[] = {
      {"", 5, 0},         {"abc", 2, 2},      {"abc", 9, 3},
      {"a\x83\x5C", 2, 1},  // the two-byte character would end past the limit
      {"a\x83\x5C", 3, 3}, {"\x83\x5C", 1, 0}, {"\x81", 1, 1},  // a last lone lead byte fits alone
      {"\xB1\xB2\x83\x5C", 3, 2},                               // half-width katakana are one byte each
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftJisFittingLength(c.text, c.limit), c.fitting) << ::testing::PrintToString(c.text) << " in " << c.limit;
}

TEST(ShiftJis, SplitsOnlyAtSingleByteSeparators) {
  using Parts = std::vector<std::string>;
  struct Case {
    std::string text;
    Parts parts;
  } cases[] = {
      {"", {""}},
      {"a\\b", {"a", "b"}},
      {"\x83\x5C\\x", {"\x83\x5C", "x"}},  // ソ's second byte never separates
      {"a\\", {"a", ""}},
      {"\\\\", {"", "", ""}},
      {"\xDF\\", {"\xDF", ""}},          // after a half-width katakana a backslash separates
      {"a\x81", {"a\x81"}},              // a lead byte at the end stays with its part
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitShiftJis(c.text, [](char b) { return b == '\\'; }), c.parts) << ::testing::PrintToString(c.text);
}

}  // namespace
