// Shift-JIS (code page 932) text of windows and message boxes to and from the display's UTF-8.
#pragma once

#include <string>

namespace vost::user {

std::string Cp932ToUtf8(const std::string& text);
std::string Utf8ToCp932(const std::string& text);

}  // namespace vost::user
