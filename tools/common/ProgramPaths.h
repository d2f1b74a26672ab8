// Where a program of tools/ hands a path to the framework. The programs are Linux programs: a
// path from their command line stays as the disk spells it for every file call of their own, and
// crosses to the framework's Shift-JIS Windows paths only here, by the platform's one crossing
// (platform/win32/kernel/DiskPath.h). Read as Shift-JIS as it stands, a path's UTF-8 bytes name
// another folder (語 takes the '/' after it along) or none.
#pragma once

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"

#include <cstdio>
#include <string>

namespace ToolApp {

// Makes `folder`, a path on disk, the framework's current folder, where a frame's game paths
// start; false, with a line on stderr naming it and why, when it cannot.
inline bool EnterFolder(const std::string& folder) {
  if (SetCurrentDirectoryA(VostProgramPath(folder).c_str())) return true;
  const DWORD error = GetLastError();
  std::fprintf(stderr, "%s: the folder cannot be entered (%s)\n", folder.c_str(),
               error == ERROR_DIRECTORY ? "not a folder" : error == ERROR_ACCESS_DENIED ? "no permission" : "not found");
  return false;
}

}  // namespace ToolApp
