// Writing .pak archives, beside their readers: vostpack, the tests' fixtures and the fuzzers'
// seeds all build archives here. docs/formats.md describes the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/base/file/PakFormat.h"

namespace VostGameSDK4th::Base::File {

// One stored file. Names are Shift-JIS; a directory archive's names are relative paths.
struct PakFile {
  std::string name;
  std::vector<uint8_t> data;
};

// The archive's bytes; false for an empty name or one of 260 bytes or more, an empty file (a
// block cannot hold nothing), or an archive past 4 GiB.
bool BuildDirectoryArchive(const std::vector<PakFile>& files, std::vector<uint8_t>& archive);
bool BuildSingleFileArchive(const PakFile& file, std::vector<uint8_t>& archive);

enum class PakWrite { kWritten, kUnstorable, kCannotWrite };
// Builds the archive and writes it to path (a Windows path) through the replacing writer, so a
// failure leaves any previous archive whole.
PakWrite WriteDirectoryArchive(const std::string& path, const std::vector<PakFile>& files);
PakWrite WriteSingleFileArchive(const std::string& path, const PakFile& file);

}  // namespace VostGameSDK4th::Base::File
