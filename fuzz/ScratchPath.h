// Where a harness keeps the file it hands to a reader that opens files: in the working folder,
// which is the harness's own (fuzz/once.sh, fuzz/run.sh), named after the harness and the process
// so that parallel jobs keep apart; nothing is left behind in the machine's temporary folder. The
// readers take it by its Windows path (vost::kernel::WindowsPathOf), in Shift-JIS like every path
// the game hands them, whatever characters the working folder's path holds.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzzing {

inline std::string ScratchPath(const std::string& name, const std::string& extension) {
  return (std::filesystem::current_path() / (name + "-" + std::to_string(getpid()) + extension)).string();
}

}  // namespace fuzzing
