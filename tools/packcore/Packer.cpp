#include "tools/packcore/Packer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/kernel/Text.h"
#include "sdk/base/file/PakFileSource.h"
#include "sdk/base/file/Zip.h"
#include "sdk/base/util/PathUtil.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ShiftJisSpelling.h"
#include "tools/common/WholeFile.h"

namespace VostGameSDK4th::Tools {
namespace fs = std::filesystem;
using namespace Base::File;

namespace {

bool ConvertCodePage(UINT from, UINT to, const std::string& in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  const int length = static_cast<int>(in.size());
  const int units = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), length, nullptr, 0);
  if (units <= 0) return false;
  std::vector<WCHAR> wide(units);
  MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), length, wide.data(), units);
  BOOL lossy = FALSE;
  LPBOOL lossFlag = to == CP_UTF8 ? nullptr : &lossy;
  const int bytes = WideCharToMultiByte(to, 0, wide.data(), units, nullptr, 0, nullptr, lossFlag);
  if (bytes <= 0 || lossy) return false;
  out.resize(bytes);
  WideCharToMultiByte(to, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return true;
}

PackResult Failure(const std::string& error) { return {false, error, {}}; }

// The file layer's name of a path on disk (any name: the disk's own, whatever Shift-JIS spells).
bool PlatformPath(const fs::path& path, std::string& windows) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return false;
  windows = VostProgramPath(absolute.string());
  return true;
}

// Writes the archive through `write` (given the platform's name of the file to make) as every
// tool writes a file: whole beside the target, then renamed over it; never over a folder or link.
template <class Write>
PackResult WriteArchive(const Write& write, const fs::path& archive, PackResult result) {
  std::string target, why;
  PakWrite written = PakWrite::kCannotWrite;
  const bool made = ToolApp::WriteOutput(
      archive,
      [&](const std::string& temporary) {
        written = PlatformPath(temporary, target) ? write(target) : PakWrite::kCannotWrite;
        return written == PakWrite::kWritten;
      },
      why);
  // Every name was checked before: an archive that cannot be stored is one too large.
  if (written == PakWrite::kUnstorable)
    return Failure(archive.string() + ": cannot be written (the archive would exceed 4 GiB, the most one holds)");
  if (!made) return Failure(why);
  result.ok = true;
  return result;
}

// The stored name of a file's path on disk relative to what is packed ('/' between folders), or
// why it has none: a character Shift-JIS does not spell exactly (the game would look for another
// name), or more bytes than an archive stores.
std::string StoredName(const std::string& relative, std::string& stored) {
  if (std::string why; !Utf8ToShiftJis(relative, stored)) {
    ToolApp::FirstNotSpelled(relative, why);
    return "has no Shift-JIS name" + (why.empty() ? "" : " (" + why + ")");
  }
  std::replace(stored.begin(), stored.end(), '/', '\\');  // never a second byte
  if (stored.size() < kPakMaxStoredName) return "";
  return "its name is too long for an archive (" + std::to_string(stored.size()) + " bytes in Shift-JIS, " +
         std::to_string(kPakMaxStoredName - 1) + " at most)";
}

// A stored name as the relative path written below the target, '\\' between folders; empty when
// it would leave the target folder or names no file.
std::string RelativeTarget(const std::string& storedName) {
  std::string relative;
  for (const std::string& name : SplitPathNames(storedName)) {
    if (name == "..") return {};
    if (!name.empty() && name != ".") relative += (relative.empty() ? "" : "\\") + name;
  }
  return relative;
}

// Why an entry's stored name cannot be written below the folder (its relative target `relative`);
// "" when it can. A name whose last part is empty or "." is a folder's ("sub\\"), which holds no
// bytes: never written as the file "sub".
std::string StoredNameRefusal(const std::string& storedName, const std::string& relative) {
  const std::vector<std::string> names = SplitPathNames(storedName);
  if (relative.empty() && std::ranges::find(names, "..") != names.end()) return "its name leads outside the folder";
  if (names.back().empty() || names.back() == ".") return "its name ends with a separator: it names a folder, not a file";
  return "";
}

// The entry's names on disk below the folder, each as the platform crosses it; false with the
// reason when one is not Shift-JIS, which no name on disk spells.
bool DiskNamesOf(const std::string& relative, std::vector<std::string>& names, std::string& why) {
  names.clear();
  for (const std::string& stored : SplitPathNames(relative)) {
    std::string name;
    if (!VostDiskName(stored, name)) {
      why = "its name holds bytes that are not Shift-JIS, which no name on disk spells";
      return false;
    }
    names.push_back(std::move(name));
  }
  return true;
}

// What stands in the way of the entry `relative` below `folder` on disk: a link or file where a
// folder goes, a link, folder or FIFO where the file goes, or a name the disk refuses (too long);
// "" when nothing does.
std::string InTheWay(const fs::path& folder, const std::string& relative) {
  std::vector<std::string> names;
  std::string why;
  if (!DiskNamesOf(relative, names, why)) return why;
  fs::path at = folder;
  for (size_t i = 0; i < names.size(); ++i) {
    at /= names[i];
    std::error_code error;
    const fs::file_type type = fs::symlink_status(at, error).type();
    const bool last = i + 1 == names.size();
    if (error == std::errc::filename_too_long)
      return "its name is too long for the disk (" +
             (names[i].size() > NAME_MAX ? "a name of " + std::to_string(names[i].size())
                                         : "a path of " + std::to_string(at.native().size())) +
             " bytes)";
    if (error && type != fs::file_type::not_found) return at.string() + ": " + error.message();
    if (!last && type != fs::file_type::directory && type != fs::file_type::not_found)
      return at.string() + " is " + (type == fs::file_type::regular ? "a file" : ToolApp::KindName(type)) +
             " where a folder goes";
    if (last && type != fs::file_type::regular && type != fs::file_type::not_found)
      return at.string() + " is " + ToolApp::KindName(type) + " where the file goes";
  }
  return "";
}

// Why the entry `relative` below `folder` is not written: it is the archive being read, by
// whatever name, link or hard link; "" when it is another file.
std::string ArchiveRefusal(const fs::path& archive, const fs::path& folder, const std::string& relative) {
  return ToolApp::SameFileRefusal(archive, folder / VostDiskPath(relative));
}

// The entry written below `folder` (the platform's name `target`); false with the reason.
bool ExtractEntry(IPakSource& source, const PakEntry& entry, const std::string& relative, const fs::path& folder,
                  const std::string& target, std::string& why) {
  ByteBuffer decoded;
  if (DecodePakBlock(source, entry.offset, entry.size, decoded) != PakBlock::kDecoded) {
    why = "it is damaged";
    return false;
  }
  // Refused, not replaced: the writer below would put the entry in a link's place.
  why = InTheWay(folder, relative);
  if (!why.empty()) return false;
  if (VostWriteFileBelow(target.c_str(), relative.c_str(), decoded.data(), static_cast<uint32_t>(decoded.size()))) {
    ToolApp::CRunOutputs::Get().Add(folder / VostDiskPath(relative));
    return true;
  }
  const int error = errno;
  why = InTheWay(folder, relative);
  if (why.empty()) why = "the disk refused it (" + std::string(std::strerror(error)) + ")";
  return false;
}

// Opens a regular file as an archive source; anything else is refused with the reason.
PackResult OpenArchive(const fs::path& archive, CPakFileSource& source) {
  if (const std::string why = ToolApp::InputRefusal(archive); !why.empty()) return Failure(why);
  std::string windows;
  if (!PlatformPath(archive, windows) || !source.Open(windows))
    return Failure(archive.string() + ": cannot be read (the file layer could not open it)");
  return {true, {}, {}};
}

// Opens the archive and reads its entries; the source stays open for decoding them.
PackResult ReadEntries(const fs::path& archive, CPakFileSource& source, std::vector<PakEntry>& entries, bool& directory) {
  entries.clear();
  PackResult opened = OpenArchive(archive, source);
  if (!opened.ok) return opened;
  directory = ReadDirectoryArchive(source, entries);
  if (directory) return opened;
  PakEntry entry;
  if (!ReadSingleFileArchive(source, entry)) return Failure(archive.string() + ": is not a readable archive");
  entries.push_back(entry);
  return opened;
}

// What CollectFolder makes of an entry of the folder: packed (""), entered (a folder), refused (a
// link leading outside it), or left out for the reason given.
constexpr char kFolder[] = "a folder";
constexpr char kLeadsOutside[] = "a link leading outside";

// Whether `path` (canonical) lies inside the folder `root` (canonical).
bool Inside(const fs::path& path, const fs::path& root) {
  const auto [left, right] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return left == root.end() && right != path.end();
}

std::string LeftOutReason(const fs::path& entry, const fs::path& root, const fs::path& archive) {
  std::error_code error;
  const fs::file_type type = fs::symlink_status(entry, error).type();
  if (type == fs::file_type::directory) return kFolder;
  if (type == fs::file_type::symlink) {
    const fs::path target = fs::canonical(entry, error);
    if (error) return "a dangling link";
    if (!Inside(target, root)) return kLeadsOutside;
    const fs::file_type led = fs::status(target, error).type();
    if (led != fs::file_type::regular) return std::string("a link to ") + ToolApp::KindName(led);
  } else if (type != fs::file_type::regular) {
    return ToolApp::KindName(type);
  }
  // The archive of an earlier run, written into the folder it packs, is not packed again.
  if (!archive.empty() && fs::equivalent(entry, archive, error)) return "the archive being written";
  return "";
}

}  // namespace

bool Utf8ToShiftJis(const std::string& utf8, std::string& shiftJis) { return vost::kernel::SpellsExactly(utf8, shiftJis); }

bool ShiftJisToUtf8(const std::string& shiftJis, std::string& utf8) { return ConvertCodePage(932, CP_UTF8, shiftJis, utf8); }

std::string PrintableName(const std::string& shiftJis) {
  std::string utf8;
  if (ShiftJisToUtf8(shiftJis, utf8)) return utf8;
  std::string shown;
  for (unsigned char c : shiftJis) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", c);
    shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : escape;
  }
  return shown;
}

PackResult CollectFolder(const fs::path& folder, std::vector<PakFile>& files, const fs::path& archive) {
  files.clear();
  PackResult result;
  std::error_code error;
  if (const std::string why = ToolApp::FolderRefusal(folder); !why.empty()) return Failure(why);
  const fs::path root = fs::canonical(folder, error);
  std::vector<fs::path> paths;
  // Links to folders are not entered: each is named as left out.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path relative = it->path().lexically_relative(folder);
    const std::string why = LeftOutReason(it->path(), root, archive);
    if (why == kLeadsOutside) return Failure(relative.string() + ": is a link leading outside " + folder.string());
    if (why.empty()) paths.push_back(it->path());
    else if (why != kFolder) result.skipped.push_back("skipped " + relative.string() + ": " + why);
  }
  if (error) return Failure(folder.string() + ": cannot be read (" + error.message() + ")");
  std::sort(paths.begin(), paths.end());
  // Every name is stored before a file is read, so that one run names each one refused.
  std::vector<PakFile> named(paths.size());
  size_t refused = 0;
  for (size_t i = 0; i < paths.size(); ++i) {
    // The entry's own name, a link's too: never the name of what it leads to.
    const std::string why = StoredName(paths[i].lexically_relative(folder).generic_string(), named[i].name);
    if (!why.empty()) result.skipped.push_back(paths[i].string() + ": " + why);
    refused += !why.empty();
  }
  if (refused > 0)
    return {false,
            folder.string() + ": " + std::to_string(refused) + " of its names cannot be stored in an archive: nothing written",
            std::move(result.skipped)};
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!ReadWholeFile(paths[i], named[i].data)) return Failure(paths[i].string() + ": cannot be read");
    if (named[i].data.empty()) result.skipped.push_back("skipped empty file " + paths[i].lexically_relative(folder).string());
    else files.push_back(std::move(named[i]));
  }
  result.ok = true;
  return result;
}

PackResult PackFolder(const fs::path& folder, const fs::path& archive) {
  std::vector<PakFile> files;
  PackResult result = CollectFolder(folder, files, archive);
  if (!result.ok) return result;
  return WriteArchive([&files](const std::string& target) { return WriteDirectoryArchive(target, files); }, archive,
                      result);
}

PackResult PackFile(const fs::path& file, const fs::path& archive) {
  PakFile stored;
  if (const std::string why = StoredName(file.filename().string(), stored.name); !why.empty())
    return Failure(file.string() + ": " + why);
  if (const std::string why = ToolApp::InputRefusal(file); !why.empty()) return Failure(why);
  if (!ReadWholeFile(file, stored.data)) return Failure(file.string() + ": cannot be read");
  if (stored.data.empty()) return Failure(file.string() + ": is empty (an archive holds no empty file)");
  return WriteArchive([&stored](const std::string& target) { return WriteSingleFileArchive(target, stored); }, archive,
                      {});
}

PackResult ListArchive(const fs::path& archive, std::vector<PakEntry>& entries, bool& directory) {
  CPakFileSource source;
  return ReadEntries(archive, source, entries, directory);
}

PackResult ExtractArchive(const fs::path& archive, const fs::path& folder) {
  std::vector<PakEntry> entries;
  bool directory = false;
  CPakFileSource source;
  PackResult result = ReadEntries(archive, source, entries, directory);
  if (!result.ok) return result;
  std::string target;
  std::error_code error;
  fs::create_directories(folder, error);
  std::error_code kind;
  if (error || !fs::is_directory(folder, kind)) {
    const std::string why = error ? error.message() : std::string("it is ") + ToolApp::KindName(fs::status(folder, kind).type());
    return Failure(folder.string() + ": the folder cannot be made (" + why + ")");
  }
  if (!PlatformPath(folder, target)) return Failure(folder.string() + ": cannot be written into (no full path for it)");
  // Every entry that can be written is: each one that cannot is named with the reason.
  std::set<std::string> written;
  size_t failed = 0;
  for (const PakEntry& entry : entries) {
    const std::string relative = RelativeTarget(entry.name);
    std::string why = StoredNameRefusal(entry.name, relative);
    if (why.empty() && !written.insert(ToLowerPath(relative)).second) {
      result.skipped.push_back("skipped entry " + PrintableName(entry.name) +
                               ": an earlier entry has the same name, and the game reads that one");
      continue;
    }
    if (why.empty()) why = ArchiveRefusal(archive, folder, relative);
    if (why.empty() && ExtractEntry(source, entry, relative, folder, target, why)) continue;
    result.skipped.push_back("entry " + PrintableName(entry.name) + " not written: " + why);
    ++failed;
  }
  if (failed > 0) {
    result.ok = false;
    result.error = folder.string() + ": " + std::to_string(failed) + " of " + std::to_string(entries.size()) +
                   " entries not written";
  }
  return result;
}

}  // namespace VostGameSDK4th::Tools
