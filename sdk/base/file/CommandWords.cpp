/*
 * Sorts a program's words into options with their values and plain words, checking both against
 * what the caller allows. A help word anywhere ends the work before anything else is checked.
 * Otherwise one pass goes through the words, and each option takes its values and tells the pass
 * where to resume. A problem is noted rather than thrown, and the first one found is the one kept.
 */
#include "sdk/base/file/CommandWords.h"

#include <cstdlib>

namespace VostGameSDK4th::Base::AppFrame {

namespace {

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }
// A lone "-" counts as a plain word.
bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

bool IsCount(const std::string& text) {
  // At most nine digits keep atoi within int: 999999999 fits. "000" passes the digit test but is
  // refused as zero.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::atoi(text.c_str()) > 0;
}

CCommandWords::CCommandWords(int argc, const char* const* argv, std::span<const CommandOption> options, int least,
                             int most) {
  for (int i = 1; i < argc; ++i) m_Help = m_Help || IsHelp(argv[i]);
  if (m_Help) return;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty())
      _Refuse("word " + std::to_string(i) + " is empty");
    else if (IsOption(word))
      i = _TakeOption(argc, argv, i, options);
    else if (int(m_Plain.size()) >= most)
      _Refuse("\"" + word + "\" is one word too many");
    else
      m_Plain.push_back(word);
  }
  if (int(m_Plain.size()) < least) _Refuse("an argument is missing");
}

std::string CCommandWords::Value(const std::string& option, size_t index, const std::string& fallback) const {
  const auto found = m_Values.find(option);
  return found == m_Values.end() || index >= found->second.size() ? fallback : found->second[index];
}

int CCommandWords::_TakeOption(int argc, const char* const* argv, int at, std::span<const CommandOption> options) {
  const std::string name = argv[at];
  for (const CommandOption& option : options) {
    if (name != option.name) continue;
    if (Has(name)) _Refuse(name + " is given twice");
    // With argc 4, an option at 3 that needs one value gives 4 >= 4 and is refused; returning argc
    // ends the caller's loop.
    if (at + option.values >= argc) {
      _Refuse(name + (option.values == 1 ? " needs a value" : " needs " + std::to_string(option.values) + " values"));
      return argc;
    }
    std::vector<std::string> values(argv + at + 1, argv + at + 1 + option.values);
    for (const std::string& value : values)
      if (option.counted && !IsCount(value))
        _Refuse(name + " takes a whole number from 1 up, not \"" + value + "\"");
      else if (value.empty())
        _Refuse(name + " needs a value, not an empty word");
    m_Values.emplace(name, std::move(values));
    // The index of the last value taken; the caller's ++i then steps to the next word.
    return at + option.values;
  }
  _Refuse("unknown option " + name);
  return at;
}

void CCommandWords::_Refuse(const std::string& why) {
  if (m_Refusal.empty()) m_Refusal = why;
}

}  // namespace VostGameSDK4th::Base::AppFrame
