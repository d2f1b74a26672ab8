// The demo's game folder as a player's would be: every top folder of the data in its archive,
// the settings and the movies (played from loose files only) as they are.
#include "tools/demodata/DemoData.h"

#include "tools/packcore/Packer.h"

#include <algorithm>
#include <filesystem>

namespace DemoData {

namespace {

namespace fs = std::filesystem;

bool StaysLoose(const std::string& topFolder) { return topFolder == "cfg" || topFolder == "mov"; }

bool CopyIfChanged(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  const fs::path scratch = ScratchPathFor(to);
  fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, error);
  return !error && KeepScratchIfChanged(scratch, to);
}

}  // namespace

bool LayOutGameFolder(const std::string& data, const std::string& game, std::string& error) {
  std::error_code listError;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(data, listError)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  fs::create_directories(game, listError);
  if (listError) {
    error = listError.message();
    return false;
  }
  for (const fs::path& entry : entries) {
    const std::string name = entry.filename().string();
    const fs::path target = fs::path(game) / name;
    bool ok = true;
    if (!fs::is_directory(entry)) {
      ok = CopyIfChanged(entry, target);
    } else if (StaysLoose(name)) {
      for (const auto& file : fs::recursive_directory_iterator(entry))
        if (file.is_regular_file()) ok = CopyIfChanged(file.path(), target / fs::relative(file.path(), entry)) && ok;
    } else {
      const fs::path archive = target.string() + ".pak", scratch = ScratchPathFor(archive);
      const VostGameSDK4th::Tools::PackResult packed = VostGameSDK4th::Tools::PackFolder(entry, scratch);
      ok = packed.ok && KeepScratchIfChanged(scratch, archive);
      if (!packed.ok) error = packed.error;
      // A loose copy left by an older layout would stand beside the archive.
      std::error_code ignored;
      fs::remove_all(target, ignored);
    }
    if (!ok) {
      if (error.empty()) error = "cannot lay out " + target.string();
      return false;
    }
  }
  return true;
}

}  // namespace DemoData
