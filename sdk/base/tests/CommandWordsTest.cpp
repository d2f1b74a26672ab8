/*
 * Checks which command lines the parser takes, what it says when it refuses one, and how the
 * accepted words are read back. Both tests parse against the same option table; the first runs a
 * list of cases, the second follows single command lines in detail.
 */
#include "sdk/base/file/CommandWords.h"

#include <gtest/gtest.h>

#include <vector>

using VostGameSDK4th::Base::AppFrame::CCommandWords;
using VostGameSDK4th::Base::AppFrame::CommandOption;

namespace {

// The cases below show the third field's effect: --frames, which sets it, refuses "abc" and "0",
// while --out, which leaves it at its default, takes "-x" as its value.
constexpr CommandOption kOptions[] = {{"--frames", 1, true}, {"--size", 2, true}, {"--out", 1}};

struct WordsCase {
  std::vector<const char*> words;  // after the program's name
  bool help;
  const char* refusal;             // "" when the words are taken
};

// One rule for every program: help anywhere, else the first word refused is named.
TEST(CommandWords, HelpAnywhereElseTheFirstWordRefusedIsNamed) {
  const WordsCase cases[] = {
      {{}, false, ""},
      {{"a", "--frames", "30"}, false, ""},
      {{"--bogus", "--help"}, true, ""},
      {{"--help", "--bogus"}, true, ""},
      {{"a", "b", "c", "-h"}, true, ""},
      {{"--bogus"}, false, "unknown option --bogus"},
      {{"--frames", "abc"}, false, "--frames takes a whole number from 1 up, not \"abc\""},
      {{"--frames", "0"}, false, "--frames takes a whole number from 1 up, not \"0\""},
      {{"--frames"}, false, "--frames needs a value"},
      {{"--size", "640"}, false, "--size needs 2 values"},
      {{"--frames", "30", "--frames", "40"}, false, "--frames is given twice"},
      {{"a", "--frames", "60", "extra"}, false, "\"extra\" is one word too many"},
      {{""}, false, "word 1 is empty"},
      {{"a", ""}, false, "word 2 is empty"},
      {{"--out", "-x"}, false, ""},
      {{"--out", ""}, false, "--out needs a value, not an empty word"},
      {{"--frames", ""}, false, "--frames takes a whole number from 1 up, not \"\""},
  };
  for (const WordsCase& c : cases) {
    // The program's name comes first and is not counted in refusals: in {"a", ""} the empty word
    // is word 2.
    std::vector<const char*> argv{"program"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    // The last two arguments bound the plain words: here none or one is accepted, and "extra"
    // after "a" is refused.
    const CCommandWords words(int(argv.size()), argv.data(), kOptions, 0, 1);
    const std::string line = ::testing::PrintToString(c.words);
    EXPECT_EQ(c.help, words.AsksForHelp()) << line;
    EXPECT_EQ(c.refusal, words.Refusal()) << line;
  }
}

TEST(CommandWords, ValuesAndPlainWordsAreKeptInOrder) {
  const char* argv[] = {"program", "--size", "640", "480", "first", "--out", "dir"};
  const CCommandWords words(7, argv, kOptions, 1, 2);
  EXPECT_EQ("", words.Refusal());
  EXPECT_EQ(std::vector<std::string>{"first"}, words.Plain());
  // Values of an option are indexed from 0, so 1 picks the second of 640 and 480.
  EXPECT_EQ("480", words.Value("--size", 1));
  EXPECT_EQ("dir", words.Value("--out"));
  EXPECT_FALSE(words.Has("--frames"));
  // The third argument comes back because --frames was not given.
  EXPECT_EQ("60", words.Value("--frames", 0, "60"));
  const char* missing[] = {"program"};
  // At least one plain word is required here, and the program's name does not count as one.
  EXPECT_EQ("an argument is missing", CCommandWords(1, missing, kOptions, 1, 2).Refusal());
}

}  // namespace
