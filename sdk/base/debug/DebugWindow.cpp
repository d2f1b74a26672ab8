/*
 * Passes each log line to the attached window sink and to a log file, both under m_OutputLock. The
 * first line after file logging is switched on opens the file: older runs are cut, then a stamped
 * opening line begins the new run. The destructor writes the closing stamp. The lock must let its
 * holder in again, since Output calls _RotateLog, which takes it too.
 */
#include "sdk/base/debug/DebugWindow.h"

#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <atomic>

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

// Counts the old runs kept at opening; the new run then makes eleven, and the next opening cuts
// back to ten.
constexpr int kRunsKept = 10;
// The leading "### " must stay, because CountRuns and BeginsRun find runs by it. The closing line
// starts differently, so it is not counted.
constexpr char kOpeningLine[] = "### --------------%04d/%02d/%02d %02d:%02d:%02d-------------- ###";
constexpr char kClosingLine[] = " ---------end of process %04d/%02d/%02d %02d:%02d:%02d--------- ";

std::atomic<CDebugWindow::UserDataDirectorySource> g_UserDataSource{nullptr};

std::string DefaultUserDataDirectory() { return GetSpecialFolderPath() + "\\Tolbin"; }

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  // WriteFile can succeed with fewer bytes than asked, so the count is compared as well.
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// Runs are the lines whose first token, as the settings reader splits lines, is "###".
int CountRuns(File::CScriptReader& log) {
  int runs = 0;
  std::string token;
  while (log.ReadLine(&token, 1))
    if (token == "###") ++runs;
  return runs;
}

bool BeginsRun(const std::string& line) { return line.size() >= 6 && line.compare(0, 4, "### ") == 0; }

// Keeps the last ten runs of the log: written to the backup (never through a link there), which
// then replaces the log in one rename, so the log is never missing.
// The log is read again from its start, physical line by physical line.
void CutToLastRuns(File::CScriptReader& log, int runs, const std::string& logPath, const std::string& backupPath) {
  HANDLE backup = CreateFileA(backupPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // Without a backup the log stays at its full length and is still appended to.
  if (backup == INVALID_HANDLE_VALUE) return;
  log.m_pRead = log.m_pBuffer;
  log.m_LineCount = 0;
  // With 12 runs this starts at 13; the third opening line brings it to 10, so runs 3 to 12 are
  // copied. Lines before the first run are dropped.
  int remaining = runs + 1;
  bool written = true;
  std::string line;
  while (log.ReadRawLine(line)) {
    if (BeginsRun(line)) --remaining;
    if (remaining <= kRunsKept) written = WriteAll(backup, line + "\r\n") && written;
  }
  CloseHandle(backup);
  // An incomplete backup must not replace the log.
  if (written) {
    MoveFileExA(backupPath.c_str(), logPath.c_str(), MOVEFILE_REPLACE_EXISTING);
  } else {
    DeleteFileA(backupPath.c_str());
  }
}

}  // namespace

CDebugWindow::CDebugWindow()
    : m_WindowEnabled(false), m_FileLogging(false), m_WindowSink(nullptr), m_LogFile(INVALID_HANDLE_VALUE) {}

CDebugWindow::~CDebugWindow() {
  Thread::CCriticalLock lock(&m_OutputLock);
  // Without an open log the stamp goes nowhere, as _AppendLine returns at once.
  _WriteStamped(kClosingLine);
  _AppendLine("");
  _CloseLog();
}

CDebugWindow* CDebugWindow::GetInstance() { return Thread::StaticInstance<CDebugWindow>::Get(); }

void CDebugWindow::Output(const char* line) {
  Thread::CCriticalLock lock(&m_OutputLock);
  if (m_WindowEnabled && m_WindowSink) m_WindowSink->Output(line);
  if (m_FileLogging) {
    // Opens the log if needed, since _AppendLine drops lines while there is no handle.
    _RotateLog();
    OutputDebugStringA((std::string(line) + "\r\n").c_str());
    _AppendLine(line);
  }
}

void CDebugWindow::Clear() {
  if (!m_WindowEnabled) return;
  Thread::CCriticalLock lock(&m_OutputLock);
  if (m_WindowSink) m_WindowSink->Clear();
}

void CDebugWindow::SetWindowSink(IDebugWindowSink* sink) {
  Thread::CCriticalLock lock(&m_OutputLock);
  m_WindowSink = sink;
}

void CDebugWindow::Enable() {
  IDebugWindowSink* sink;
  {
    Thread::CCriticalLock lock(&m_OutputLock);
    m_WindowEnabled = true;
    sink = m_WindowSink;
  }
  if (sink) sink->Open();
}

void CDebugWindow::SetFileLogging(bool on) {
  Thread::CCriticalLock lock(&m_OutputLock);
  m_FileLogging = on;
}

void CDebugWindow::SetUserDataDirectorySource(UserDataDirectorySource source) { g_UserDataSource = source; }

void CDebugWindow::_RotateLog() {
  Thread::CCriticalLock lock(&m_OutputLock);
  if (!m_FileLogging || m_LogFile != INVALID_HANDLE_VALUE) return;
  // The lock does not keep this thread out, so a line logged by _OpenLog would otherwise begin
  // opening the log again.
  m_FileLogging = false;  // lines logged while opening reach the window only
  // After a failure file logging stays off until SetFileLogging(true) is called.
  if (!_OpenLog()) return;
  m_FileLogging = true;
  _WriteStamped(kOpeningLine);
}

bool CDebugWindow::_OpenLog() {
  UserDataDirectorySource source = g_UserDataSource;
  m_UserDataDirectory = source ? source() : DefaultUserDataDirectory();
  // A folder that already ends in a backslash would otherwise give a doubled one before the file
  // name.
  m_LogPath = CollapseBackslashes(m_UserDataDirectory + "\\" + "log.txt");
  File::CScriptReader log;
  if (log.Load(m_LogPath)) {
    int runs = CountRuns(log);
    if (runs > kRunsKept) CutToLastRuns(log, runs, m_LogPath, CollapseBackslashes(m_UserDataDirectory + "\\" + "backup_log.txt"));
  } else {
    // The log could not be read, perhaps because this is the first run, so its folder is made
    // before the file.
    CreateDirectoryRecursive(m_UserDataDirectory);
  }
  return _OpenForAppend();
}

bool CDebugWindow::_OpenForAppend() {
  // Never through a link: its target is no file of the user folder's.
  m_LogFile = CreateFileA(m_LogPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (m_LogFile == INVALID_HANDLE_VALUE) return false;
  // OPEN_ALWAYS leaves the position at the start, where writing would overwrite earlier lines.
  SetFilePointer(m_LogFile, 0, nullptr, FILE_END);
  return true;
}

void CDebugWindow::_CloseLog() {
  if (m_LogFile != INVALID_HANDLE_VALUE) CloseHandle(m_LogFile);
  m_LogFile = INVALID_HANDLE_VALUE;
}

// Each line is on disk before the next is handled: write, close, open again.
void CDebugWindow::_AppendLine(const std::string& line) {
  if (m_LogFile == INVALID_HANDLE_VALUE) return;
  WriteAll(m_LogFile, line + "\r\n");
  _CloseLog();
  // Makes the folder again in case it was removed since the last line.
  CreateDirectoryRecursive(m_UserDataDirectory);
  // If this fails the handle stays invalid, and the next Output has _RotateLog open the log again
  // with a new opening line.
  _OpenForAppend();
}

void CDebugWindow::_WriteStamped(const char* format) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  GetToday(year, month, day, hour, minute, second);
  _AppendLine(FormatString(format, year, month, day, hour, minute, second));
}

}  // namespace VostGameSDK4th::Base::Auxiliary
