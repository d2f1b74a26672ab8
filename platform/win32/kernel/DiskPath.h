// The one crossing between a path as this machine's disk spells it and the program's paths. A path
// from the command line, the environment or the disk is the disk's bytes (UTF-8 most often, but
// any bytes but '/' and '\0' make a name); the program's paths are Windows paths in Shift-JIS,
// where '\' separates. A path crosses here once each way, losslessly: a name Shift-JIS cannot
// spell, a byte that is not UTF-8 and a backslash inside a name travel as escapes, so the file the
// program reaches is the one that was named. Tools, which are Linux programs, keep a path as the
// disk's bytes and cross only where they hand it to the framework or a Windows call.
#pragma once

#include <string>
#include <string_view>

// The program's path of a path on disk: a full one on drive Z ("/home/me/ソ/a.bmp" gives
// "Z:\home\me\ソ\a.bmp" in Shift-JIS), a relative one relative ("a/b" gives "a\b").
std::string VostProgramPath(std::string_view diskPath);

// The name on disk of one name of a program's path (no separator in it), as VostDiskPath turns
// each; false for bytes that are not Shift-JIS (a name from outside data, an archive's entry),
// which no name on disk spells.
bool VostDiskName(std::string_view programName, std::string& diskName);

// The path on disk of a program's path, for a call of the system or a person to read: a full path
// on drive Z or on a disc's letter as its Linux path, any other with '/' between its names; a name
// that is not Shift-JIS stays as its bytes.
std::string VostDiskPath(std::string_view programPath);

// The path on disk of a path the program shows in its messages, for a person to read: a program's
// path (relative, or on a drive) as VostDiskPath gives it; a full Linux path as VostReadablePath
// shows one (platform/win32/kernel/Readable.h) with each "\xNN" it made for a byte of a name that
// Shift-JIS cannot spell put back as that byte.
std::string VostDiskPathOfShown(std::string_view shown);
