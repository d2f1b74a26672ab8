// The demo's game folder as a player's would be: every top folder of the data in its archive,
// the settings and the movies (played from loose files only) as they are.
#include "tools/demodata/DemoData.h"

#include "tools/common/OutputFile.h"
#include "tools/packcore/Packer.h"

#include <algorithm>
#include <filesystem>

namespace DemoData {

namespace {

namespace fs = std::filesystem;

bool StaysLoose(const std::string& topFolder) { return topFolder == "cfg" || topFolder == "mov"; }

// `to` made by `make` (given the path to write) when its bytes change; false with `error` set.
template <class Make>
bool MakeIfChanged(const fs::path& to, const Make& make, std::string& error) {
  std::error_code made;
  fs::create_directories(to.parent_path(), made);
  return ToolApp::WriteOutput(to, make, error, ToolApp::SameBytes::kKeep);
}

bool CopyIfChanged(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code made;
  fs::create_directories(to.parent_path(), made);
  return ToolApp::CopyOutput(from, to, error, ToolApp::SameBytes::kKeep);
}

// The loose copies an older layout left of the data's files in `loose` (the game's folder of that
// name), which would stand beside the archive: plain files holding the data's bytes under the
// data's name. Anything else there (a talk a writer compiled into scr/, say, which the game reads
// before the archive) stays, and so do the folders holding it.
void RemoveOlderLooseCopies(const fs::path& data, const fs::path& loose) {
  std::error_code error;
  if (fs::symlink_status(loose, error).type() != fs::file_type::directory) return;
  std::vector<fs::path> folders;
  for (fs::recursive_directory_iterator it(loose, error), end; !error && it != end; it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(loose);
    std::error_code kind;
    const fs::file_type type = it->symlink_status(kind).type();
    if (type == fs::file_type::directory) folders.push_back(it->path());
    if (type == fs::file_type::regular && fs::is_regular_file(data / relative, kind) &&
        ToolApp::detail::SameFileBytes(it->path(), data / relative))
      fs::remove(it->path(), kind);
  }
  // The deepest first: a folder the copies alone filled goes with them.
  folders.push_back(loose);
  std::sort(folders.rbegin(), folders.rend());
  for (const fs::path& folder : folders)
    if (fs::is_empty(folder, error)) fs::remove(folder, error);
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
      ok = CopyIfChanged(entry, target, error);
    } else if (StaysLoose(name)) {
      for (const auto& file : fs::recursive_directory_iterator(entry))
        if (file.is_regular_file())
          ok = ok && CopyIfChanged(file.path(), target / fs::relative(file.path(), entry), error);
    } else {
      VostGameSDK4th::Tools::PackResult packed;
      ok = MakeIfChanged(
          target.string() + ".pak",
          [&](const std::string& path) { return (packed = VostGameSDK4th::Tools::PackFolder(entry, path)).ok; }, error);
      if (!packed.ok && !packed.error.empty()) error = packed.error;
      RemoveOlderLooseCopies(entry, target);
    }
    if (!ok) {
      if (error.empty()) error = "cannot lay out " + target.string();
      return false;
    }
  }
  return true;
}

}  // namespace DemoData
