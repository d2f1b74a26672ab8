// A folder of a test's own under the machine's temporary folder, made new by mkdtemp: no other run
// shares its name, and a folder an earlier run left (one killed, whose process id comes round
// again) is never taken over nor removed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vost::test {

// "TEMPORARY/PREFIX-XXXXXX", made new; throws, saying why, when it cannot be made.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
  return pattern;
}

}  // namespace vost::test
