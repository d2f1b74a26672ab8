/*
 * Checks how CScriptReader cuts text held in memory into lines and tokens, without touching a
 * file. SetText fills the reader's buffer, Lines drains it through ReadLine, and the tests compare
 * the outcome with literal lists. Further tests cover raw lines, the line counter, two-byte
 * characters cut off at the end and a reader that has no buffer.
 */
#include "sdk/base/file/ScriptReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace VostGameSDK4th::Base::File {
namespace {

// ASSERT_TRUE needs a function returning void, and when it fails it leaves only SetText, so the
// calling test goes on.
void SetText(CScriptReader& reader, const std::string& text) {
  ASSERT_TRUE(reader._SetBuffer(static_cast<unsigned>(text.size())));
  std::memcpy(reader.m_pBuffer, text.data(), text.size());
  reader.m_LineCount = 0;
}

// Every line ReadLine gives with count tokens, until it answers false.
std::vector<std::vector<std::string>> Lines(const std::string& text, int count) {
  CScriptReader reader;
  SetText(reader, text);
  std::vector<std::vector<std::string>> lines;
  // ReadLine fills count strings through a bare pointer, so the vector must have its full size
  // beforehand.
  std::vector<std::string> tokens(count);
  while (reader.ReadLine(tokens.data(), count)) lines.push_back(tokens);
  return lines;
}

using L = std::vector<std::vector<std::string>>;

// Blanks alone still make a line of empty tokens, while an empty line or one that starts with //
// is skipped.
TEST(ScriptReader, TokenRules) {
  struct Case {
    const char* text;
    int count;
    L lines;
  } cases[] = {
      {"key  value", 2, {{"key", "value"}}},
      {" key value", 2, {{"key", "value"}}},
      {"\tkey value", 2, {{"", "key"}}},
      {"a // note", 3, {{"a", "", ""}}},
      {"//note\nb", 1, {{"b"}}},
      {"size=12//34", 2, {{"size=12", ""}}},
      {"   ", 2, {{"", ""}}},
      {"  // note", 2, {{"", ""}}},
      {"\t", 2, {{"", ""}}},
      {"a b c", 2, {{"a", "b"}}},
      {"a, b", 3, {{"a", "", "b"}}},
      {"a,,b", 3, {{"a", "", "b"}}},
      {"a/b", 1, {{"a/b"}}},
      {"x\r\ny\r\n", 1, {{"x"}, {"y"}}},
      {"\n\n//c\n\n", 1, {}},
      {"", 1, {}},
      {"last line // no final line feed", 2, {{"last", "line"}}},
      {"\"quoted text\"", 2, {{"\"quoted", "text\""}}},
      // A second byte equal to '/', ' ' or ',' belongs to its character.
      {"\x83\x2f\x2f x", 2, {{"\x83\x2f\x2f", "x"}}},
      {"\x95\x5c,\x82\x20", 2, {{"\x95\x5c", "\x82\x20"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.count), c.lines) << c.text;
}

TEST(ScriptReader, LeadByteAtTheVeryEndEndsReading) {
  // The second line is lost whole, "b" included: 0x82 opens a two-byte character whose second byte
  // would lie past the end.
  EXPECT_EQ(Lines("a\nb\x82", 1), (L{{"a"}}));
  CScriptReader reader;
  SetText(reader, "\x82");
  std::string raw;
  EXPECT_FALSE(reader.ReadRawLine(raw));
  EXPECT_TRUE(reader.IsEnd());
}

TEST(ScriptReader, CountsLinesAndRestarts) {
  CScriptReader reader;
  SetText(reader, "one\n// c\ntwo\n\n//\nthree\n");
  std::string token;
  while (reader.ReadLine(&token, 1)) {
  }
  // Only "one", "two" and "three" count; comment lines and empty lines do not.
  EXPECT_EQ(reader.m_LineCount, 3);
  reader.m_pRead = reader.m_pBuffer;
  reader.m_LineCount = 0;
  ASSERT_TRUE(reader.ReadLine(&token, 1));
  EXPECT_EQ(token, "one");
}

TEST(ScriptReader, RawLines) {
  CScriptReader reader;
  SetText(reader, "a // b\r\n\n");
  std::string line;
  std::vector<std::string> lines;
  while (reader.ReadRawLine(line)) lines.push_back(line);
  // The last entry is the empty rest after the final line feed.
  EXPECT_EQ(lines, (std::vector<std::string>{"a // b", "", ""}));
  EXPECT_EQ(reader.m_LineCount, 0);
}

TEST(ScriptReader, EmptyReader) {
  CScriptReader reader;
  // Starts non-empty to show that ReadLine clears the token even when it answers false.
  std::string token = "x";
  EXPECT_TRUE(reader.IsEnd());
  EXPECT_FALSE(reader.ReadLine(&token, 1));
  EXPECT_EQ(token, "");
  EXPECT_FALSE(reader.ReadRawLine(token));
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
