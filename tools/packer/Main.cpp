// vostpack: builds, lists and unpacks .pak archives.
#include <cstdio>
#include <map>
#include <string>

#include "platform/win32/kernel/DiskPath.h"
#include "tools/common/ToolArguments.h"
#include "tools/packcore/Packer.h"

namespace fs = std::filesystem;
using namespace VostGameSDK4th::Tools;

namespace {

constexpr char kUsage[] =
    "usage: vostpack dir <folder> [archive]     directory archive (default <folder>.pak beside it)\n"
    "       vostpack file <file> [archive]      single-file archive (default named after the file)\n"
    "       vostpack list <archive>\n"
    "       vostpack extract <archive> <folder>\n";

// What each command reads after its name.
const std::map<std::string, const char*> kNeeds = {
    {"dir", "<folder>"}, {"file", "<file>"}, {"list", "<archive>"}, {"extract", "<archive> and <folder>"}};

int Report(const PackResult& result) {
  for (const std::string& line : result.skipped) std::fprintf(stderr, "vostpack: %s\n", line.c_str());
  if (result.ok) return 0;
  std::fprintf(stderr, "vostpack: %s\n", result.error.c_str());
  return 1;
}

// Builds the archive, its folder made first when the input is there; says what it wrote.
template <class Pack>
int Build(Pack pack, const fs::path& input, const fs::path& archive) {
  std::error_code error;
  if (const std::string why = ToolApp::SameFileRefusal(input, archive); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  if (fs::exists(input, error) && !archive.empty()) ToolApp::OutFile(archive.string());
  const PackResult built = pack(input, archive);
  if (built.ok) std::printf("%s written\n", archive.string().c_str());
  return Report(built);
}

fs::path DefaultFolderArchive(const fs::path& folder) {
  fs::path clean = folder.lexically_normal();
  if (!clean.has_filename()) clean = clean.parent_path();
  return clean.string() + ".pak";
}

// The archive the game looks for beside `file`: named from the file's name as the program spells
// it, then back on disk (a name Shift-JIS cannot spell, which the packer refuses, crosses too).
fs::path DefaultFileArchive(const fs::path& file) {
  return file.parent_path() / VostDiskPath(GetSingleFileArchiveName(VostProgramPath(file.filename().string())));
}

// Unpacks the archive; a run that fails leaves none of the folders it made for it empty
// (ToolApp::GuardedMain removes them).
int Extract(const fs::path& archive, const fs::path& folder) {
  ToolApp::MakeTopmostMissingFolder(folder);
  return Report(ExtractArchive(archive, folder));
}

int List(const fs::path& archive) {
  std::vector<PakEntry> entries;
  bool directory = false;
  const PackResult listed = ListArchive(archive, entries, directory);
  if (!listed.ok) return Report(listed);
  std::printf("%s archive, %zu entries\n", directory ? "directory" : "single-file", entries.size());
  for (const PakEntry& entry : entries)
    std::printf("%10u %10u  %s\n", entry.offset, entry.size, PrintableName(entry.name).c_str());
  return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 3, {});
  // The command is named when it is not one, however many words follow it; then what it needs.
  const std::string command = arguments.Plain(0);
  const auto needs = kNeeds.find(command);
  if (needs == kNeeds.end()) arguments.Refuse("unknown command " + command);
  if (arguments.Plain(command == "extract" ? 2 : 1).empty()) arguments.Refuse(command + " needs " + needs->second);
  if (command == "list" && !arguments.Plain(2).empty())
    arguments.Refuse("\"" + arguments.Plain(2) + "\" is one word too many");
  const fs::path first = arguments.Plain(1);
  const bool hasSecond = !arguments.Plain(2).empty();
  const fs::path second = arguments.Plain(2);
  if (command == "dir") return Build(PackFolder, first, hasSecond ? second : DefaultFolderArchive(first));
  if (command == "file") return Build(PackFile, first, hasSecond ? second : DefaultFileArchive(first));
  if (command == "list") return List(first);
  return Extract(first, second);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
