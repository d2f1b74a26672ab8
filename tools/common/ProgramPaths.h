// Where a program of tools/ hands a path to the framework. The programs are Linux programs: a
// path from their command line stays as the disk spells it for every file call of their own, and
// crosses to the framework's Shift-JIS Windows paths only here, by the platform's one crossing
// (platform/win32/kernel/DiskPath.h). Read as Shift-JIS as it stands, a path's UTF-8 bytes name
// another folder (語 takes the '/' after it along) or none.
#pragma once

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/ShiftJis.h"
#include "tools/common/OutputFile.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace ToolApp {

// Makes `folder`, a path on disk, the framework's current folder, where a frame's game paths
// start; false, with a line on stderr naming it and why, when it cannot.
inline bool EnterFolder(const std::string& folder) {
  if (SetCurrentDirectoryA(VostProgramPath(folder).c_str())) return true;
  const DWORD error = GetLastError();
  Tell(folder + ": the folder cannot be entered (" +
       (error == ERROR_DIRECTORY ? "not a folder" : error == ERROR_ACCESS_DENIED ? "no permission" : "not found") + ")");
  return false;
}

// The path on disk of a path the framework shows in its messages, for a person to read: a
// program's path (relative, or on a drive) as VostDiskPath gives it; a path already shown as a
// person reads it (a full Linux path, VostReadablePath, where "\xNN" stands for a byte of a name
// that Shift-JIS cannot spell) with those bytes put back.
inline std::string DiskPathOfShown(const std::string& shown) {
  if (shown.empty() || shown[0] != '/') return VostDiskPath(shown);
  std::string disk;
  size_t plain = 0;  // where the Shift-JIS text since the last escape starts
  for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(shown)) {
    if (c.at < plain || !c.Is('\\') || c.at + 3 >= shown.size() || shown[c.at + 1] != 'x' ||
        !std::isxdigit(static_cast<unsigned char>(shown[c.at + 2])) ||
        !std::isxdigit(static_cast<unsigned char>(shown[c.at + 3])))
      continue;
    disk += VostDiskPath(shown.substr(plain, c.at - plain));
    disk += static_cast<char>(std::strtol(shown.substr(c.at + 2, 2).c_str(), nullptr, 16));
    plain = c.at + 4;
  }
  return disk + VostDiskPath(shown.substr(plain));
}

// Where the file of a line placed at a script's line ("FILE:L: what") ends; npos for any other
// line. ':' and digits are never the second byte of a Shift-JIS character.
inline size_t PlaceEnd(const std::string& line) {
  for (size_t colon = line.find(':'); colon != std::string::npos; colon = line.find(':', colon + 1)) {
    size_t digits = colon + 1;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (colon > 0 && digits > colon + 1 && line.compare(digits, 2, ": ") == 0) return colon;
  }
  return std::string::npos;
}

}  // namespace ToolApp
