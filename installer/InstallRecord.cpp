/*
 * Converts install records to and from fixed-size slots in a binary file, and handles command
 * lines at both ends: judging the words a program receives and quoting those it passes on. The
 * reader bounds the stored count by the file's size, and the writer stores the count after the
 * records, so an interrupted write still leaves something readable. FitsRecord belongs before a
 * write, because the writer shortens an overlong text without reporting it.
 */
#include "installer/InstallRecord.h"

#include "sdk/base/file/CommandLine.h"
#include "sdk/base/util/PathUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace VostGameSDK4th::Base::Auxiliary {

namespace {

std::string FieldText(const char* field) { return std::string(field, strnlen(field, kRecordFieldBytes)); }

void PutField(char* field, const std::string& text) {
  std::memset(field, 0, kRecordFieldBytes);
  // At most 259 bytes are copied, so the zeroed last byte stays as the NUL: a 300-byte text keeps
  // its first 259.
  std::memcpy(field, text.data(), std::min(text.size(), kRecordFieldBytes - 1));
}

uint32_t ReadU32(const char* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

bool FitsRecord(const InstallRecord& record) {
  return FitsRecordField(record.name) && FitsRecordField(record.installDirectory) &&
         FitsRecordField(record.gameExecute) && FitsRecordField(record.uninstaller);
}

bool ReadInstallRecords(File::CFileWin32& file, std::vector<InstallRecord>& records) {
  records.clear();
  LARGE_INTEGER size{};
  if (!file.IsOpen() || !GetFileSizeEx(file.m_hFile, &size)) return false;
  // An empty file is a valid list without records, not an error.
  if (size.QuadPart == 0) return true;
  // A file cut before the end of its count says so, as its read would not.
  if (size.QuadPart < static_cast<LONGLONG>(kRecordCountBytes)) {
    SetLastError(ERROR_HANDLE_EOF);
    return false;
  }
  char count[kRecordCountBytes];
  if (!file.Seek(0, FILE_BEGIN) || !file.Read(count, sizeof count)) return false;
  // The division drops a partial record at the end: in a file of 2500 bytes, 2496 / 1044 gives 2,
  // so a count of 5 still reads only two records.
  const uint64_t whole = (static_cast<uint64_t>(size.QuadPart) - kRecordCountBytes) / kRecordBytes;
  const uint64_t readable = std::min<uint64_t>(ReadU32(count), whole);
  char bytes[kRecordBytes];
  for (uint64_t i = 0; i < readable && file.Read(bytes, sizeof bytes); ++i)
    records.push_back(InstallRecord{FieldText(bytes), FieldText(bytes + kRecordFieldBytes),
                                    FieldText(bytes + 2 * kRecordFieldBytes), FieldText(bytes + 3 * kRecordFieldBytes),
                                    ReadU32(bytes + 4 * kRecordFieldBytes) != 0});
  return true;
}

bool WriteInstallRecords(File::CFileWin32& file, const std::vector<InstallRecord>& records) {
  std::vector<char> bytes(records.size() * kRecordBytes);
  for (size_t i = 0; i < records.size(); ++i) {
    char* at = bytes.data() + i * kRecordBytes;
    PutField(at, records[i].name);
    PutField(at + kRecordFieldBytes, records[i].installDirectory);
    PutField(at + 2 * kRecordFieldBytes, records[i].gameExecute);
    PutField(at + 3 * kRecordFieldBytes, records[i].uninstaller);
    const uint32_t flag = records[i].flag ? 1 : 0;
    std::memcpy(at + 4 * kRecordFieldBytes, &flag, sizeof flag);
  }
  // The count last: a write that fails midway leaves the old count over whole records.
  const uint32_t count = static_cast<uint32_t>(records.size());
  // The first flush puts the records on disk before the count that covers them. The file is not
  // shortened: after a removal, old records stay behind the new ones, and only the smaller count
  // hides them.
  return file.Seek(kRecordCountBytes, FILE_BEGIN) &&
         (bytes.empty() || file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()))) && file.Flush() &&
         file.Seek(0, FILE_BEGIN) && file.Write(&count, sizeof count) && file.Flush();
}

std::string InstallRecordDirectory() {
  return CollapseBackslashes(GetSpecialFolderPath(CSIDL_APPDATA) + "\\Tolbin\\SetupInformation");
}

std::string InstallRecordPath() { return InstallRecordDirectory() + "\\Information.reg"; }

int AnswerCommandLine(const char* program, const char* usage, int words) {
  const std::vector<std::string> line = AppFrame::SplitCommandLine(GetCommandLineA());
  std::string problem;
  // Word 0 is the program itself, so i is also the argument's position: with 8 words taken, index
  // 9 is the first extra one.
  for (size_t i = 1; i < line.size(); ++i) {
    const std::string& word = line[i];
    if (word == "--help" || word == "-h") {
      std::fputs(usage, stdout);
      return kExitInstalled;
    }
    // Only the first problem is kept, but the scan goes on because a later "--help" still takes
    // precedence over it.
    if (!problem.empty()) continue;
    // A lone "-" is an ordinary word, not an option.
    if (word.size() > 1 && word[0] == '-')
      problem = "unknown option: " + word;
    else if (i > static_cast<size_t>(words))
      problem = "extra word: " + word;
  }
  if (problem.empty()) return -1;
  // The word as typed, whatever bytes it holds.
  OutputDebugStringA((std::string(program) + ": " + problem + "\n").c_str());
  std::fputs(usage, stderr);
  return kExitRefused;
}

std::string QuoteArguments(const std::vector<std::string>& values) {
  std::string line;
  for (const std::string& value : values) {
    // The command line's reader takes backslashes before a quote in pairs, byte by byte: a
    // folder ending in a backslash, or in a character whose second byte is one (ソ), keeps it.
    const size_t trailing = value.size() - (value.find_last_not_of('\\') + 1);
    line += (line.empty() ? "\"" : " \"") + value + std::string(trailing, '\\') + "\"";
  }
  return line;
}

}  // namespace VostGameSDK4th::Base::Auxiliary
