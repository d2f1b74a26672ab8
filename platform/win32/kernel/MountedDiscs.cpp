#include "platform/win32/kernel/MountedDiscs.h"

#include "platform/win32/kernel/FileApi.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace vost::kernel {
namespace {

// After the letters of floppies and the system disk, as Windows letters optical drives; Z: is
// the Linux root.
constexpr char kFirstDiscLetter = 'D';
constexpr char kLastDiscLetter = 'Y';
constexpr char kRootDrive = 'Z';

constexpr const char* kSystemMountTable = "/proc/self/mounts";

struct MountTable {
  std::mutex lock;
  std::string path = kSystemMountTable;
};
MountTable& MountTableSource() {
  static auto* table = new MountTable;
  return *table;
}

std::string TablePath() {
  MountTable& table = MountTableSource();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.path;
}

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// The mount table writes a blank, tab, newline or backslash of a path as three octal digits
// after a backslash ("\040" for a blank).
std::string UnescapedField(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const bool escaped = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
                         IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3]);
    if (!escaped) {
      text += field[i];
      continue;
    }
    text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
    i += 3;
  }
  return text;
}

bool IsDiscFileSystem(const std::string& type) { return type == "iso9660" || type == "udf"; }

}  // namespace

std::vector<MountedDisc> MountedDiscs() {
  // By mount point, in byte order; a later mount on the same point hides the one before it.
  std::map<std::string, bool> discAt;
  std::ifstream table(TablePath());
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string device, folder, type;
    if (!(fields >> device >> folder >> type)) continue;
    folder = UnescapedField(folder);
    if (folder.empty() || folder[0] != '/') continue;
    discAt[folder] = IsDiscFileSystem(type);
  }
  std::vector<MountedDisc> discs;
  char letter = kFirstDiscLetter;
  for (const auto& [folder, isDisc] : discAt)
    if (isDisc && letter <= kLastDiscLetter) discs.push_back({letter++, folder});
  return discs;
}

std::string DriveFolder(char letter) {
  if (letter == kRootDrive) return "/";
  if (letter < kFirstDiscLetter || letter > kLastDiscLetter) return {};
  for (const MountedDisc& disc : MountedDiscs())
    if (disc.letter == letter) return disc.folder;
  return {};
}

}  // namespace vost::kernel

void VostSetMountTable(LPCSTR path) {
  vost::kernel::MountTable& table = vost::kernel::MountTableSource();
  std::lock_guard<std::mutex> guard(table.lock);
  table.path = path ? path : vost::kernel::kSystemMountTable;
}
