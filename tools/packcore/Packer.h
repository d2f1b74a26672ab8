// vostpack's work on files on disk: collecting a folder for the archive writer of the file
// layer, listing archives and unpacking them. Names on disk are UTF-8; names inside archives are
// Shift-JIS with '\' between folders. Archives come from anywhere: reading them never trusts a
// name, an offset or the kind of file given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sdk/base/file/PakWriter.h"

namespace VostGameSDK4th::Tools {

using Base::File::GetSingleFileArchiveName;
using Base::File::PakEntry;
using Base::File::PakFile;

// Conversions of names between UTF-8 (disk) and Shift-JIS (archives); false when a character has
// no counterpart. A stored name is the one the game asks for: Utf8ToShiftJis takes only a name that
// Shift-JIS spells exactly (〜 spells as the code that reads back as ～, another name) and that
// holds no backslash (the separator of stored names).
bool Utf8ToShiftJis(const std::string& utf8, std::string& shiftJis);
bool ShiftJisToUtf8(const std::string& shiftJis, std::string& utf8);
// A stored name for messages: UTF-8, with bytes that are not Shift-JIS shown as \xNN.
std::string PrintableName(const std::string& shiftJis);

struct PackResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> skipped;  // what was left out or refused, and why, one line each
};

// Every regular file below folder, named relative to it, in sorted order; a link to a file inside
// the folder under the link's own name. Refused: a link leading outside the folder, and names an
// archive cannot store (each named in `skipped`, all of them in one run). Left out, each
// named in `skipped`: empty files (a compressed block cannot hold nothing), FIFOs, sockets,
// devices, dangling links, links to folders and `archive` itself when it lies inside.
PackResult CollectFolder(const std::filesystem::path& folder, std::vector<PakFile>& files,
                         const std::filesystem::path& archive = {});
// A directory archive of folder (by default <folder>.pak beside it).
PackResult PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive);
// A single-file archive of one file (by default named by GetSingleFileArchiveName beside it).
PackResult PackFile(const std::filesystem::path& file, const std::filesystem::path& archive);

// The entries of either kind of archive; refused (with the reason) unless it is a regular
// file holding a well-formed archive whose every block lies inside it.
PackResult ListArchive(const std::filesystem::path& archive, std::vector<PakEntry>& entries, bool& directory);
// Decodes every entry below folder. Names that would leave it are refused, no link inside it is
// followed, and of two entries with one name only the first is written, as the game reads it.
PackResult ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& folder);

}  // namespace VostGameSDK4th::Tools
