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

// Names on disk (UTF-8, or any bytes) as the program's Shift-JIS paths carry them, and back, losing
// nothing: a character Shift-JIS cannot spell, or a byte that is not UTF-8, is carried as escapes
// in Shift-JIS's user-defined area, so that a user's folder named in any script reaches the disk
// as it is. A backslash in a name on disk is escaped the same way, so that it never separates
// the Windows path it travels in. DiskNameOfCp932 fails only for bytes that are not Shift-JIS.
std::string Cp932OfDiskName(std::string_view bytes);
// A command-line argument: its backslashes separate (arguments name Windows paths such as
// "scr\a.txt"), except in a Linux path, which begins with '/' and whose backslashes are names'.
std::string Cp932OfArgument(std::string_view bytes);
bool DiskNameOfCp932(std::string_view text, std::string& out);
std::string DiskNameOfCp932OrRaw(std::string_view text);
// Whether Shift-JIS `text` carries a backslash of a name on disk (escaped, as above).
bool HoldsNameBackslash(std::string_view text);
// A name on disk as the find calls hand it out: as Cp932OfDiskName, except that each character
// without an exact Shift-JIS form, and each byte that is not UTF-8, is "?", which no Windows name
// holds, so that a caller sees the entry and can refuse it. A near spelling would name another
// file (U+301C 〜 spells as the code that reads back as U+FF5E ～, the yen sign as the backslash).
std::string Cp932OfFoundName(std::string_view bytes);
// The Shift-JIS form of UTF-8 `text` when it reads back as the same text, holds no escape and
// `text` no backslash (a separator in a Windows path): its exact form.
bool SpellsExactly(std::string_view text, std::string& spelled);
// A name on disk for a person, in Shift-JIS: each character without an exact Shift-JIS form, each
// byte that is not UTF-8, each control character and each backslash (so that the escapes read one
// way) as "\xNN" of its bytes on disk.
std::string PersonFormOfDiskName(std::string_view bytes);
// Bytes of the UTF-8 character at the start of `text` (not empty); 1 for a byte that starts none.
size_t Utf8CharacterLength(std::string_view text);

// True when the last character of Shift-JIS `text` is the single byte `c`: the second byte of a
// two-byte character (0x5C in many) is no character of its own.
bool EndsWithSingleByte(std::string_view text, char c);

}  // namespace vost::kernel
