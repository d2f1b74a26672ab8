// Shift-JIS (code page 932) text of windows and message boxes to and from the display's UTF-8.
#pragma once

#include <string>

namespace vost::user {

std::string Cp932ToUtf8(const std::string& text);
std::string Utf8ToCp932(const std::string& text);
// UTF-8 text with every line longer than `columns` broken into lines that are not (a wide
// character, as Japanese ones are, takes two columns), after the last blank or Japanese comma
// or full stop in the second half of the line where there is one, else at the limit: a display
// box that does not wrap its text then fits a small screen.
std::string WrapLines(const std::string& utf8, size_t columns);

}  // namespace vost::user
