// What the installer and the setup launcher need beyond the shared path functions: the Windows
// version for the elevation decision, relative paths, drive roots and free space, a shell start
// that waits, shortcut files and the desktop folder.
#pragma once

#include "platform/win32/Windows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VostGameSDK4th::Installer {

// This program's table: every NT 6.x is 11, anything newer 12 (11 and up ask for elevation).
int GetOSVersionCode(int& servicePackMajor);
int GetOSVersionCode();
// The registry's "Desktop" shell folder; empty (and a debug-log line) when it cannot be read.
std::string GetDesktopPath();
// `path` without the `base` folder and its separator, compared without case; empty when `path`
// does not start with `base`.
std::string GetRelativePath(const std::string& path, const std::string& base);
// "C:\" for a path on drive C; empty for a relative or network path.
std::string GetDriveRoot(const std::string& path);
// Where `path` leads after every link; empty (and the error set) when it leads nowhere.
std::string FinalPath(const std::string& path);
// The folder part of a path (SplitDirectoryAndName).
std::string FolderOf(const std::string& path);
// The system's text for `error`, as it comes (it usually ends with a line break); empty when
// there is none.
std::string SystemErrorText(DWORD error);
// Adds the hidden attribute to what the file or folder has.
void AddHiddenAttribute(const std::string& path);
// Creates `folder` with every missing folder above it, adding the ones made to `made`, parents
// first. False, with the error set, when `folder` is no folder afterwards (one could not be made,
// or a file stands where one goes).
bool CreateMissingFolders(const std::string& folder, std::vector<std::string>& made);
// The full paths of the entries that match `pattern` (a folder, a backslash and a name that may
// hold wildcards) and that `wanted` accepts; never "." or "..".
std::vector<std::string> FindEntries(const std::string& pattern, const std::function<bool(const WIN32_FIND_DATAA&)>& wanted);
// Removes an empty folder.
bool RemoveDirectoryPath(const std::string& path);
// Deletes a file, or a folder with everything in it. A folder reached through a symbolic link is
// never entered (what it leads to lies elsewhere) and stays, with the folders that hold it.
// False when something stayed.
bool DeleteTree(const std::string& path);
// Starts `program` through the shell (elevated from code 11 on) and waits for it when asked,
// its exit code into `exitCode` when given.
bool ShellExecuteAndWait(const std::string& program, bool wait, const std::string& folder,
                         const std::string& parameters, DWORD* exitCode = nullptr);
// Bytes the caller may still write where `path` lies; 0 when the query fails.
uint64_t GetDiskFreeBytes(const std::string& path);
// A shortcut file at `link` that starts `target` in the target's folder. True even when the link
// could not be made, as callers never look.
bool CreateShortcut(const std::string& target, const std::string& link);

}  // namespace VostGameSDK4th::Installer
