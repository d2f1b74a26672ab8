#include "tools/packcore/Packer.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "sdk/base/file/Zip.h"

namespace VostGameSDK4th::Tools {
namespace fs = std::filesystem;
using namespace Base::File;

namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = in;
  char* src = input.data();
  size_t srcLeft = input.size();
  std::string buffer(input.size() * 4 + 4, '\0');
  char* dst = buffer.data();
  size_t dstLeft = buffer.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  iconv_close(cd);
  if (ok) out.assign(buffer.data(), dst);
  return ok;
}

PackResult Failure(const std::string& error) { return {false, error, {}}; }

PackResult WriteArchive(const fs::path& archive, const std::vector<uint8_t>& bytes, PackResult result) {
  if (!WriteWholeFile(archive, bytes)) return Failure("cannot write " + archive.string());
  result.ok = true;
  return result;
}

// A stored name as a relative path below folder, or empty when it would leave it.
fs::path SafeRelativePath(const std::string& storedName) {
  std::string utf8;
  if (!ShiftJisToUtf8(storedName, utf8)) return {};
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  fs::path relative;
  for (const fs::path& part : fs::path(utf8)) {
    const std::string text = part.string();
    if (text.empty() || text == "." || text == "/") continue;
    if (text == "..") return {};
    relative /= part;
  }
  return relative;
}

PackResult ExtractEntry(IPakSource& source, const PakEntry& entry, const fs::path& folder) {
  const fs::path relative = SafeRelativePath(entry.name);
  if (relative.empty()) return Failure("refused entry name " + entry.name);
  CZip codec;
  if (DecodePakBlock(source, entry.offset, entry.size, codec) != PakBlock::Decoded)
    return Failure("damaged entry " + entry.name);
  const fs::path target = folder / relative;
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  if (!WriteWholeFile(target, std::vector<uint8_t>(codec.m_pDecoded, codec.m_pDecoded + codec.m_DecodedSize)))
    return Failure("cannot write " + target.string());
  return {true, {}, {}};
}

}  // namespace

bool Utf8ToShiftJis(const std::string& utf8, std::string& shiftJis) { return Convert("CP932", "UTF-8", utf8, shiftJis); }

bool ShiftJisToUtf8(const std::string& shiftJis, std::string& utf8) { return Convert("UTF-8", "CP932", shiftJis, utf8); }

PackResult CollectFolder(const fs::path& folder, std::vector<PakFile>& files) {
  files.clear();
  PackResult result;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return Failure(folder.string() + " is not a folder");
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file()) paths.push_back(it->path());
  if (error) return Failure("cannot list " + folder.string() + ": " + error.message());
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    std::string relative = fs::relative(path, folder).generic_string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    PakFile file;
    if (!Utf8ToShiftJis(relative, file.name)) return Failure(relative + " has no Shift-JIS name");
    if (!ReadWholeFile(path, file.data)) return Failure("cannot read " + path.string());
    if (file.data.empty()) {
      result.skipped.push_back(relative);
      continue;
    }
    files.push_back(std::move(file));
  }
  result.ok = true;
  return result;
}

PackResult PackFolder(const fs::path& folder, const fs::path& archive) {
  std::vector<PakFile> files;
  PackResult result = CollectFolder(folder, files);
  if (!result.ok) return result;
  std::vector<uint8_t> bytes;
  if (!BuildDirectoryArchive(files, bytes)) return Failure("a name is too long, or the archive exceeds 4 GiB");
  return WriteArchive(archive, bytes, result);
}

PackResult PackFile(const fs::path& file, const fs::path& archive) {
  PakFile stored;
  if (!Utf8ToShiftJis(file.filename().string(), stored.name)) return Failure(file.string() + " has no Shift-JIS name");
  if (!ReadWholeFile(file, stored.data)) return Failure("cannot read " + file.string());
  if (stored.data.empty()) return Failure(file.string() + " is empty");
  std::vector<uint8_t> bytes;
  if (!BuildSingleFileArchive(stored, bytes)) return Failure("the name is too long, or the file exceeds 4 GiB");
  return WriteArchive(archive, bytes, {});
}

bool ListArchive(const fs::path& archive, std::vector<PakEntry>& entries, bool& directory) {
  entries.clear();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(archive, bytes)) return false;
  CMemoryPakSource source(bytes.data(), bytes.size());
  directory = ReadDirectoryArchive(source, entries);
  if (directory) return true;
  PakEntry entry;
  if (!ReadSingleFileArchive(source, entry)) return false;
  entries.push_back(entry);
  return true;
}

PackResult ExtractArchive(const fs::path& archive, const fs::path& folder) {
  std::vector<PakEntry> entries;
  bool directory = false;
  if (!ListArchive(archive, entries, directory)) return Failure(archive.string() + " is not a readable archive");
  std::vector<uint8_t> bytes;
  ReadWholeFile(archive, bytes);
  CMemoryPakSource source(bytes.data(), bytes.size());
  for (const PakEntry& entry : entries) {
    PackResult one = ExtractEntry(source, entry, folder);
    if (!one.ok) return one;
  }
  return {true, {}, {}};
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

}  // namespace VostGameSDK4th::Tools
