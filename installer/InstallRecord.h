// The installer's command line, the per-user install record file "Information.reg" and its
// records.
#pragma once

#include "sdk/base/file/FileWin32.h"

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::Auxiliary {

struct InstallRecord {
  std::string name;
  std::string installDirectory;
  std::string gameExecute;  // full path
  std::string uninstaller;  // full path
  bool flag = false;
};

// Information.reg: a u32 count, then records of four 260-byte NUL-terminated texts and a u32 flag.
constexpr size_t kRecordFieldBytes = 260;
constexpr size_t kRecordBytes = 4 * kRecordFieldBytes + 4;
constexpr size_t kRecordCountBytes = 4;

// Whether a text fits a record field with its NUL.
inline bool FitsRecordField(const std::string& text) { return text.size() < kRecordFieldBytes; }
bool FitsRecord(const InstallRecord& record);

// The records of an open record file, in file order. Only whole records are read, whatever the
// count says; a field without NUL is read as all its 260 bytes. False when the count cannot be read.
bool ReadInstallRecords(File::CFileWin32& file, std::vector<InstallRecord>& records);
// Writes the records after the count, then the count, then syncs; false when any step fails.
bool WriteInstallRecords(File::CFileWin32& file, const std::vector<InstallRecord>& records);

// The folder and file of the record: the per-user application data folder, "Tolbin\SetupInformation".
std::string InstallRecordDirectory();
std::string InstallRecordPath();

// The installer's arguments: eight from the launcher, a ninth "t" from the elevated re-launch.
constexpr int kInstallerArgumentCount = 8;
// How the installer ends, and setup, which passes the installer's status on.
enum ExitStatus : int {
  kExitInstalled = 0,  // the update is installed (or the usage was asked for)
  kExitFailed = 1,     // a copy or a write failed; what was copied is undone
  kExitRefused = 2,    // nothing was changed: the command line, the settings or the update were refused
  kExitCancelled = 3,  // the user cancelled; nothing was changed
};
// What a program answers its command line with before it does anything: the usage on standard
// output for "--help" or "-h" anywhere (kExitInstalled); the usage on standard error after
// naming the first word it does not take, an option (a word beginning with "-") other than those
// or a word past the `words` it takes (kExitRefused); -1 when it runs. `program` names it.
int AnswerCommandLine(const char* program, const char* usage, int words);
// Each value in double quotes, separated by blanks, its trailing backslash bytes doubled so that
// the closing quote stays one: values must hold no double quote.
std::string QuoteArguments(const std::vector<std::string>& values);

}  // namespace VostGameSDK4th::Base::Auxiliary
