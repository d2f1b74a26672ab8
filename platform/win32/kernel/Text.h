// Inside the kernel layer: Shift-JIS <-> UTF-8 for names and texts crossing to Linux.
#pragma once

#include <string>
#include <string_view>

namespace vost::kernel {

// False (and `out` unchanged) when the bytes are not valid in the source encoding.
bool Cp932ToUtf8(std::string_view text, std::string& out);
bool Utf8ToCp932(std::string_view text, std::string& out);
// For text that must pass whatever it holds: the converted text, or the bytes unchanged.
std::string Cp932ToUtf8OrRaw(std::string_view text);
std::string Utf8ToCp932OrRaw(std::string_view text);

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace vost::kernel
