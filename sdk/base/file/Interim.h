// Stand-ins for the path utilities and the debug log of the base runtime, used by the file
// layer until those are available; same names and behaviour, own namespace.
#pragma once

#include <string>

namespace VostGameSDK4th::Base::File::Interim {

std::string ToLowerPath(const std::string& path);
std::string ToBackslashPath(const std::string& path);
std::string ToSlashPath(const std::string& path);
std::string CollapseBackslashes(const std::string& path);
void DebugLog(const char* format, ...);

}  // namespace VostGameSDK4th::Base::File::Interim
