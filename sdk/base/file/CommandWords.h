// The words a program is started with, read by one rule for the game and every tool: `--help`
// (or `-h`) anywhere asks for the usage and nothing else; otherwise each word refused is named,
// whether an unknown option, an option given twice, a value missing, empty or malformed, or a word
// past those the program takes.
#pragma once

#include <climits>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace VostGameSDK4th::Base::AppFrame {

// An option and the values that follow it; a counted value is a whole number from 1 up.
struct CommandOption {
  const char* name;
  int values = 0;
  bool counted = false;
};

// A whole number from 1 up, in at most nine digits alone.
bool IsCount(const std::string& text);

class CCommandWords {
 public:
  static constexpr int kAnyNumber = INT_MAX;

  // Reads argv[1] on: options wherever they stand, and between `least` and `most` plain words.
  CCommandWords(int argc, const char* const* argv, std::span<const CommandOption> options, int least, int most);

  bool AsksForHelp() const { return m_Help; }
  // The first problem, naming the word refused; "" when the words are taken (or help is asked).
  const std::string& Refusal() const { return m_Refusal; }

  const std::vector<std::string>& Plain() const { return m_Plain; }
  bool Has(const std::string& option) const { return m_Values.count(option) != 0; }
  // The option's value `index`, or `fallback` when the option was not given.
  std::string Value(const std::string& option, size_t index = 0, const std::string& fallback = "") const;

 private:
  // The index of the option's last value; sets the refusal for a word it cannot take.
  int _TakeOption(int argc, const char* const* argv, int at, std::span<const CommandOption> options);
  void _Refuse(const std::string& why);

  bool m_Help = false;
  std::string m_Refusal;
  std::vector<std::string> m_Plain;
  std::map<std::string, std::vector<std::string>> m_Values;
};

}  // namespace VostGameSDK4th::Base::AppFrame
