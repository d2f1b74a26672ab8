// Windows path notation, splitting, full paths, special folders and folder creation. Paths use
// the backslash; Shift-JIS second bytes (0x5C among them) are never taken for separators.
#pragma once

#include <string>
#include <vector>

std::string ToLowerPath(const std::string& path);
std::string ToUpperPath(const std::string& path);
std::string ToBackslashPath(const std::string& path);
std::string ToSlashPath(const std::string& path);
// True when the last character is a backslash or a slash (a second byte 0x5C is none).
bool EndsWithSeparator(const std::string& path);
// Without its trailing separator, unless that is a root's ("\\", "Z:\\").
std::string WithoutTrailingSeparator(const std::string& path);
// The folder with its separator (none added to an empty folder or one that ends in one).
std::string WithSeparator(const std::string& folder);
// The index of the last separator character; npos when there is none.
size_t FindLastSeparator(const std::string& path);
// The names between separator characters (backslash or slash), empty ones included: "a\\\\b\\"
// gives a, "", b, "".
std::vector<std::string> SplitPathNames(const std::string& path);
// Repeated backslashes after the first two characters: two become one, three two, four two.
std::string CollapseBackslashes(const std::string& path);
// Two leading backslashes, or a colon anywhere; a path beginning with a slash is relative.
bool IsAbsolutePath(const std::string& path);
std::string GetFullPath(const std::string& path);
std::string GetModulePath();
// The executable's drive and folder without a trailing backslash.
std::string GetModuleDirectory();
// The per-user application data folder; empty when the shell cannot tell.
std::string GetSpecialFolderPath();
// The shell folder of a CSIDL_ id; empty when the shell cannot tell.
std::string GetSpecialFolderPath(int folder);
// The path cut before its last backslash that is neither its last character nor in its leading
// run of backslashes; unchanged when there is none (the top: callers walking up stop there).
std::string GetParentDirectory(const std::string& path);
// Name without folder and extension; extension without its dot (empty when absent).
void SplitExtension(const std::string& path, std::string& name, std::string& extension);
// Drive and folder (without a trailing backslash outside the leading run), and name with extension.
void SplitDirectoryAndName(const std::string& path, std::string& folder, std::string& name);
// Creates every missing folder on the way, then the folder; an existing folder counts as made.
bool CreateDirectoryRecursive(const std::string& path);
