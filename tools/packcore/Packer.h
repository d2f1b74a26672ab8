// Building, listing and unpacking .pak archives from files on disk. Names on disk are UTF-8;
// names inside archives are Shift-JIS with '\' between folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Tools {

using Base::File::PakEntry;
using Base::File::PakFile;
using Base::File::GetSingleFileArchiveName;

// Conversions between UTF-8 (disk) and Shift-JIS (archives); false when a character has no
// counterpart.
bool Utf8ToShiftJis(const std::string& utf8, std::string& shiftJis);
bool ShiftJisToUtf8(const std::string& shiftJis, std::string& utf8);

struct PackResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> skipped;  // empty files: a compressed block cannot hold nothing
};

// Every regular file below folder, named relative to it, in sorted order.
PackResult CollectFolder(const std::filesystem::path& folder, std::vector<PakFile>& files);
// A directory archive of folder (by default <folder>.pak beside it).
PackResult PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
// A single-file archive of one file (by default named by GetSingleFileArchiveName beside it).
PackResult PackFile(const std::filesystem::path& file, const std::filesystem::path& archive);

// The entries of either kind of archive; false when it is neither or is malformed.
bool ListArchive(const std::filesystem::path& archive, std::vector<PakEntry>& entries, bool& directory);
// Decodes every entry below folder; names that would leave it are refused.
PackResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder);

// Whole files; writing goes through a temporary file renamed over the target.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes);
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace VostGameSDK4th::Tools
