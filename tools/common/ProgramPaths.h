// Where a program of tools/ hands a path to the framework. The programs are Linux programs: a
// path from their command line stays as the disk spells it for every file call of their own, and
// crosses to the framework's Shift-JIS Windows paths only here, by the platform's one crossing
// (platform/win32/kernel/DiskPath.h). Read as Shift-JIS as it stands, a path's UTF-8 bytes name
// another folder (語 takes the '/' after it along) or none.
#pragma once

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"
#include "tools/common/OutputFile.h"

#include <cctype>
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
