// What a person reads of the machine, for messages, logs and reports: the real paths and the
// real system, where the rest of the layer answers as Windows would.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

// The path a person reads for a Windows path, in the same Shift-JIS: a full path on drive Z or on a
// disc's letter as its Linux path ("Z:\\home\\a\\b.nut" gives "/home/a/b.nut", "D:\\a.bmp" on a disc
// mounted at /media/cd gives "/media/cd/a.bmp"), any other path unchanged. Each name is shown as it
// is on disk: a character Shift-JIS has no exact form for, a byte that is not UTF-8, a control
// character and a backslash of the name as "\xNN" of its bytes ("/home/g\xE3\x80\x9C"). The
// result's length as GetFullPathNameA answers it.
DWORD VostReadablePath(LPCSTR path, LPSTR buffer, DWORD size);
// The same for a string: the one way the framework and the tools turn a path for a person.
inline std::string VostReadablePath(const std::string& path) {
  std::string readable(path.size() + 1, '\0');  // longer only for a disc's mount point
  DWORD length;
  while ((length = VostReadablePath(path.c_str(), readable.data(), DWORD(readable.size()))) >= readable.size())
    readable.resize(length);
  readable.resize(length);
  return readable;
}

// The system the program really runs on ("Linux 6.1.0-18-amd64 x86_64"), for reports; the length
// as VostReadablePath answers it.
DWORD VostSystemName(LPSTR buffer, DWORD size);

// Why named objects (mutexes, shared memory) have no folder to live in, naming the folders tried
// and what is wrong with each (in English, as the terminal line that told it, and in the program's
// Shift-JIS, names on disk carried as paths carry them); empty while they have one. The length as VostReadablePath answers it.
DWORD VostRuntimeFolderProblem(LPSTR buffer, DWORD size);
inline std::string VostRuntimeFolderProblem() {
  char text[2048] = {};
  const DWORD length = VostRuntimeFolderProblem(text, sizeof text);
  return std::string(text, length < sizeof text ? length : 0);
}
