// Whether a text a writer typed in UTF-8 spells exactly in Shift-JIS, as a stored name must (an
// archive's entry, a file a talk script names): the game finds a file by those bytes, so a
// character stored as the code of another (〜 as that of ～, the yen sign as the backslash) names
// another file. Said character by character, so that a refusal names the one at fault.
#pragma once

#include "platform/win32/kernel/Text.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace ToolApp {

// The Shift-JIS code of one UTF-8 character and what it reads back as.
struct ShiftJisSpelling {
  std::string stored;    // "" when there is none
  std::string readBack;  // the character the stored code reads back as
  bool exact = false;    // it reads back as the character, and is no code kept for escapes
};

inline ShiftJisSpelling SpellingOf(std::string_view character) {
  ShiftJisSpelling spelling;
  spelling.exact = vost::kernel::SpellsExactly(character, spelling.stored);
  if (spelling.exact) spelling.readBack = character;
  else if (!vost::kernel::Utf8ToCp932(character, spelling.stored) || !vost::kernel::Cp932ToUtf8(spelling.stored, spelling.readBack))
    spelling = {};
  return spelling;
}

// Why one UTF-8 character does not spell exactly, as a person reads it; "" when it does. A
// character whose code the program keeps for names on disk (an escape) is one Shift-JIS lacks.
inline std::string WhyNotSpelled(std::string_view character) {
  if (character == "\\") return "a backslash, which separates the names of a path";
  const ShiftJisSpelling spelling = SpellingOf(character);
  if (spelling.exact) return "";
  if (character.size() == 1 && static_cast<unsigned char>(character[0]) >= 0x80) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(character[0]));
    return std::string("the byte ") + byte + ", which is not UTF-8";
  }
  if (spelling.stored.empty() || spelling.readBack == character)
    return std::string(character) + ", which Shift-JIS lacks";
  return std::string(character) + ", which Shift-JIS stores as the code of " + spelling.readBack + ", another character";
}

// Where the first character of UTF-8 `text` that does not spell exactly starts, with why
// (WhyNotSpelled); npos when every one does.
inline size_t FirstNotSpelled(std::string_view text, std::string& why) {
  std::string whole;
  if (vost::kernel::SpellsExactly(text, whole)) return std::string_view::npos;  // most texts: one conversion
  for (size_t at = 0; at < text.size();) {
    const std::string_view character = text.substr(at, vost::kernel::Utf8CharacterLength(text.substr(at)));
    why = WhyNotSpelled(character);
    if (!why.empty()) return at;
    at += character.size();
  }
  return std::string_view::npos;
}

}  // namespace ToolApp
