#include "sdk/base/debug/DebugWindow.h"

#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <atomic>
#include <vector>

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

constexpr int kRunsKept = 10;
constexpr char kOpeningLine[] = "### --------------%04d/%02d/%02d %02d:%02d:%02d-------------- ###";
constexpr char kClosingLine[] = " ---------end of process %04d/%02d/%02d %02d:%02d:%02d--------- ";

std::atomic<CDebugWindow::UserDataDirectorySource> g_userDataSource{nullptr};

std::string DefaultUserDataDirectory() { return GetSpecialFolderPath() + "\\Tolbin"; }

bool ReadWholeFile(const std::string& path, std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  text.assign(size == INVALID_FILE_SIZE ? 0 : size, '\0');
  DWORD read = 0;
  bool ok = size != INVALID_FILE_SIZE && ReadFile(file, text.data(), size, &read, nullptr) && read == size;
  CloseHandle(file);
  return ok;
}

bool WriteAll(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// Physical lines: split at LF (a CR before it dropped), with the empty line after a final LF.
std::vector<std::string> RawLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The first token of a line as the settings reader splits it: blanks, tabs and commas separate,
// "//" starts a comment.
std::string FirstToken(const std::string& line) {
  size_t start = line.find_first_not_of(" \t,\r");
  if (start == std::string::npos || line.compare(start, 2, "//") == 0) return {};
  size_t end = line.find_first_of(" \t,\r", start);
  std::string token = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t comment = token.find("//");
  return comment == std::string::npos ? token : token.substr(0, comment);
}

int CountRuns(const std::vector<std::string>& lines) {
  int runs = 0;
  for (const std::string& line : lines)
    if (FirstToken(line) == "###") ++runs;
  return runs;
}

bool BeginsRun(const std::string& line) { return line.size() >= 6 && line.compare(0, 4, "### ") == 0; }

// Keeps the last ten runs of the log: written to the backup, which then replaces the log in
// one rename, so the log is never missing.
void CutToLastRuns(const std::vector<std::string>& lines, int runs, const std::string& logPath, const std::string& backupPath) {
  HANDLE backup = CreateFileA(backupPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (backup == INVALID_HANDLE_VALUE) return;
  int remaining = runs + 1;
  bool written = true;
  for (const std::string& line : lines) {
    if (BeginsRun(line)) --remaining;
    if (remaining <= kRunsKept) written = WriteAll(backup, line + "\r\n") && written;
  }
  CloseHandle(backup);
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
  _WriteStamped(kClosingLine);
  _AppendLine("");
  _CloseLog();
}

CDebugWindow* CDebugWindow::GetInstance() { return Thread::StaticInstance<CDebugWindow>::Get(); }

void CDebugWindow::Output(const char* line) {
  Thread::CCriticalLock lock(&m_OutputLock);
  if (m_WindowEnabled && m_WindowSink) m_WindowSink->Output(line);
  if (m_FileLogging) {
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

void CDebugWindow::Enable() { m_WindowEnabled = true; }

void CDebugWindow::SetFileLogging(bool on) {
  Thread::CCriticalLock lock(&m_OutputLock);
  m_FileLogging = on;
}

void CDebugWindow::SetUserDataDirectorySource(UserDataDirectorySource source) { g_userDataSource = source; }

void CDebugWindow::_RotateLog() {
  Thread::CCriticalLock lock(&m_OutputLock);
  if (!m_FileLogging || m_LogFile != INVALID_HANDLE_VALUE) return;
  m_FileLogging = false;  // lines logged while opening reach the window only
  if (!_OpenLog()) return;
  m_FileLogging = true;
  _WriteStamped(kOpeningLine);
}

bool CDebugWindow::_OpenLog() {
  UserDataDirectorySource source = g_userDataSource;
  m_UserDataDirectory = source ? source() : DefaultUserDataDirectory();
  m_LogPath = CollapseBackslashes(m_UserDataDirectory + "\\" + "log.txt");
  std::string text;
  if (ReadWholeFile(m_LogPath, text)) {
    std::vector<std::string> lines = RawLines(text);
    int runs = CountRuns(lines);
    if (runs > kRunsKept) CutToLastRuns(lines, runs, m_LogPath, CollapseBackslashes(m_UserDataDirectory + "\\" + "backup_log.txt"));
  } else {
    CreateDirectoryRecursive(m_UserDataDirectory);
  }
  return _OpenForAppend();
}

bool CDebugWindow::_OpenForAppend() {
  m_LogFile = CreateFileA(m_LogPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_LogFile == INVALID_HANDLE_VALUE) return false;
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
  CreateDirectoryRecursive(m_UserDataDirectory);
  _OpenForAppend();
}

void CDebugWindow::_WriteStamped(const char* format) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  GetToday(year, month, day, hour, minute, second);
  _AppendLine(FormatString(format, year, month, day, hour, minute, second));
}

}  // namespace VostGameSDK4th::Base::Auxiliary
