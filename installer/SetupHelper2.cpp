// The copy worker and its rollback.
#include "installer/SetupHelper2.h"

#include "installer/InstallerUtil.h"
#include "platform/win32/Windows.h"
#include "sdk/base/util/PathUtil.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Auxiliary {

namespace {

constexpr size_t kChunkBytes = 0x4000;
// The installer's own folder in the game folder: backups and new content until it is in place.
const std::string kWorkDirectoryName = "~installer-backup";
constexpr uint64_t kUnknownSize = ~0ULL;

typedef Thread::CCriticalLock Lock;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The system's text for the thread's last error, as it comes; empty when there is none.
std::string SystemText() {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                                      0, text, sizeof text, nullptr);
  return std::string(text, length);
}

std::string WriteErrorText() { return "ファイル書き込みに失敗しました。[Error::WriteFile]\nWindowsError:" + SystemText(); }

uint64_t SizeOf(File::CFileWin32& file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file.m_hFile, &size) ? static_cast<uint64_t>(size.QuadPart) : kUnknownSize;
}

// The folder that holds `path`, or the nearest one above it that exists.
std::string NearestExistingFolder(std::string path) {
  while (!Exists(path)) {
    const std::string parent = GetParentDirectory(path);
    if (parent == path || parent.empty()) break;
    path = parent;
  }
  return path;
}

// Critical-error boxes stay off while the worker runs.
class NonErrMes {
 public:
  NonErrMes() : m_Previous(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~NonErrMes() { SetErrorMode(m_Previous); }
  NonErrMes(const NonErrMes&) = delete;
  NonErrMes& operator=(const NonErrMes&) = delete;

 private:
  UINT m_Previous;
};

std::string WithoutTrailingBackslash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

CSetupHelper2::CSetupHelper2() {
  OpenInstallRecordFile();
  Reset();
}

CSetupHelper2::~CSetupHelper2() {
  Stop();
  CloseInstallRecordFile();
}

void CSetupHelper2::Reset() {
  Stop();
  Lock lock(&m_Lock);
  m_hOwnerWindow = nullptr;
  m_TotalSize = m_CopiedSize = 0;
  m_AppName.clear();
  m_SourceDirectory.clear();
  m_InstallDirectory.clear();
  m_CurrentSourcePath.clear();
  m_CurrentDestinationPath.clear();
  m_CopyList.clear();
  m_UninstallFiles.clear();
  m_UninstallDirectories.clear();
  m_Outcomes.clear();
  m_WorkDirectory.clear();
  m_CreatedDirectories.clear();
  m_Finished = m_Error = false;
}

void CSetupHelper2::SetOwnerWindow(HWND window) {
  Lock lock(&m_Lock);
  m_hOwnerWindow = window;
}

void CSetupHelper2::SetAppName(const std::string& name) {
  Lock lock(&m_Lock);
  m_AppName = name;
}

void CSetupHelper2::SetSourceDirectory(const std::string& folder) {
  Lock lock(&m_Lock);
  m_SourceDirectory = WithoutTrailingBackslash(folder);
}

// The folder is written as the paths below it are, so walks up from them meet it.
void CSetupHelper2::SetInstallDirectory(const std::string& folder) {
  Lock lock(&m_Lock);
  m_InstallDirectory = WithoutTrailingBackslash(CollapseBackslashes(ToBackslashPath(folder)));
}

void CSetupHelper2::AddCopyFile(const std::string& relativePath) {
  Lock lock(&m_Lock);
  m_CopyList.push_back(relativePath);
}

void CSetupHelper2::SetTotalSize(uint64_t total) {
  Lock lock(&m_Lock);
  m_TotalSize = total;
}

std::string CSetupHelper2::GetSourcePath(const std::string& relativePath) {
  Lock lock(&m_Lock);
  return CollapseBackslashes(m_SourceDirectory + "\\" + relativePath);
}

std::string CSetupHelper2::GetInstallPath(const std::string& relativePath) {
  Lock lock(&m_Lock);
  return CollapseBackslashes(m_InstallDirectory + "\\" + relativePath);
}

bool CSetupHelper2::Start() {
  std::vector<std::string> entries;
  std::string installDirectory;
  {
    Lock lock(&m_Lock);
    entries = m_CopyList;
    installDirectory = m_InstallDirectory;
    m_Outcomes.assign(entries.size(), Outcome{});
  }
  for (const std::string& entry : entries)
    if (!entry.empty()) _AddUninstallFile(GetInstallPath(entry));
  for (const std::string& entry : entries) {
    if (entry.empty()) continue;
    for (std::string folder = Installer::FolderOf(GetInstallPath(entry)); !folder.empty() && folder != installDirectory;) {
      _AddUninstallDirectory(folder);
      const std::string parent = GetParentDirectory(folder);
      if (parent == folder) break;
      folder = parent;
    }
  }
  _AddUninstallDirectory(installDirectory);
  return CThread::Start(THREAD_PRIORITY_TIME_CRITICAL);
}

bool CSetupHelper2::IsFinished() {
  Lock lock(&m_Lock);
  return m_Finished;
}

bool CSetupHelper2::IsError() {
  Lock lock(&m_Lock);
  return m_Error;
}

uint64_t CSetupHelper2::GetTotalSize() {
  Lock lock(&m_Lock);
  return m_TotalSize;
}

uint64_t CSetupHelper2::GetCopiedSize() {
  Lock lock(&m_Lock);
  return m_CopiedSize;
}

std::string CSetupHelper2::GetCurrentFileName() {
  Lock lock(&m_Lock);
  return m_CurrentSourcePath;
}

void CSetupHelper2::_AddUninstallFile(const std::string& path) {
  Lock lock(&m_Lock);
  if (std::find(m_UninstallFiles.begin(), m_UninstallFiles.end(), path) == m_UninstallFiles.end())
    m_UninstallFiles.push_back(path);
}

bool CSetupHelper2::_AddUninstallDirectory(const std::string& path) {
  Lock lock(&m_Lock);
  if (std::find(m_UninstallDirectories.begin(), m_UninstallDirectories.end(), path) != m_UninstallDirectories.end())
    return false;
  m_UninstallDirectories.push_back(path);
  return true;
}

void CSetupHelper2::_SetError() {
  Lock lock(&m_Lock);
  m_Error = true;
}

// Shown without the lock held: the user-interface thread keeps polling meanwhile.
CSetupHelper2::Answer CSetupHelper2::_Ask(const std::string& text, const char* caption) {
  HWND owner;
  {
    Lock lock(&m_Lock);
    owner = m_hOwnerWindow;
  }
  return MessageBoxA(owner, text.c_str(), caption, MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY ? Answer::kRetry
                                                                                              : Answer::kCancel;
}

void CSetupHelper2::ThreadProc() {
  NonErrMes noCriticalErrorBoxes;
  uint64_t total;
  std::string installDirectory;
  HWND owner;
  size_t count;
  bool recordOpen;
  {
    Lock lock(&m_Lock);
    total = m_TotalSize;
    installDirectory = m_InstallDirectory;
    owner = m_hOwnerWindow;
    count = m_CopyList.size();
    recordOpen = m_InstallRecordFile.IsOpen();
  }
  // The space where the folder is, not the drive's root: on this system the root may lie elsewhere.
  if (Installer::GetDiskFreeBytes(NearestExistingFolder(installDirectory)) <= total) {
    MessageBoxA(owner,
                "インストール先の容量が不足しています。\n十分な容量を確保してから再度インストールを試みてください。",
                "容量不足", MB_OK | MB_ICONERROR);
    _SetError();
    return;
  }
  if (!recordOpen) {
    MessageBoxA(owner, "レジストリファイルがオープンできません。", "エラー", MB_OK | MB_ICONERROR);
    _SetError();
    return;
  }
  _MakeWorkDirectory();
  std::vector<char> buffer(kChunkBytes);
  uint64_t base = 0;
  bool completed = true;
  for (size_t i = 0; i < count && completed; ++i) {
    if (!IsRunning()) {
      _SetError();
      completed = false;
      break;
    }
    uint64_t size = 0;
    completed = _CopyEntry(i, base, buffer, size);
    base += size;
  }
  if (completed && !IsError() && _MakeInstalledFilesDurable()) _DeleteBackups();
  Lock lock(&m_Lock);
  m_CopiedSize = m_TotalSize;
  m_Finished = true;
}

bool CSetupHelper2::_CopyEntry(size_t index, uint64_t base, std::vector<char>& buffer, uint64_t& size) {
  EntryCopy copy;
  copy.index = index;
  copy.base = base;
  while (copy.step != Step::kDone && copy.step != Step::kAbandoned) {
    switch (copy.step) {
      case Step::kOpen: copy.step = _Open(copy); break;
      case Step::kMeasure: copy.step = _Measure(copy); break;
      case Step::kCopy: copy.step = _CopyContents(copy, buffer); break;
      case Step::kPlace: copy.step = _PutInPlace(copy); break;
      case Step::kDone:
      case Step::kAbandoned: break;
    }
  }
  size = copy.size;
  return copy.step == Step::kDone;
}

// Opens the source and creates the new content's file in the work folder.
CSetupHelper2::Step CSetupHelper2::_Open(EntryCopy& copy) {
  {
    Lock lock(&m_Lock);
    const std::string& entry = m_CopyList[copy.index];
    m_CurrentSourcePath = copy.sourcePath = GetSourcePath(entry);
    m_CurrentDestinationPath = copy.destinationPath = GetInstallPath(entry);
    if (copy.source.Open(copy.sourcePath)) {
      _CreateFolderOf(copy.destinationPath);
      copy.temporary = m_WorkDirectory + "\\new";
      copy.destination.Create(true, copy.temporary);
    }
  }
  if (copy.source.IsOpen() && copy.destination.IsOpen()) return Step::kMeasure;
  return _Failed(copy, copy.sourcePath + "\nファイル読み込みに失敗しました。[Error::CreateFile]\nWindowsError:" + SystemText(),
                 copy.source.IsOpen() ? "FileCreateError" : "FileLoadError");
}

CSetupHelper2::Step CSetupHelper2::_Measure(EntryCopy& copy) {
  copy.size = SizeOf(copy.source);
  if (copy.size != kUnknownSize) return Step::kCopy;
  copy.size = 0;
  return _Failed(copy, "ファイル情報読み込みに失敗しました。[Error::GetFileSize]", "GetFileSizeError");
}

CSetupHelper2::Step CSetupHelper2::_CopyContents(EntryCopy& copy, std::vector<char>& buffer) {
  for (uint64_t done = 0; done < copy.size;) {
    if (!IsRunning()) {
      _SetError();
      return Step::kAbandoned;
    }
    const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(copy.size - done, buffer.size()));
    if (!copy.source.Read(buffer.data(), chunk))
      return _Failed(copy, copy.sourcePath + "\nファイル読み込みに失敗しました。[Error::ReadFile]\nWindowsError:" + SystemText(),
                     "ReadFileError");
    if (!copy.destination.Write(buffer.data(), chunk)) return _Failed(copy, WriteErrorText(), "WriteFileError");
    done += chunk;
    Lock lock(&m_Lock);
    m_CopiedSize = copy.base + done;
  }
  return Step::kPlace;
}

CSetupHelper2::Step CSetupHelper2::_PutInPlace(EntryCopy& copy) {
  copy.source.Close();
  copy.destination.Close();
  if (_Replace(copy.index, copy.temporary, copy.destinationPath)) return Step::kDone;
  return _Failed(copy, WriteErrorText(), "WriteFileError");
}

// A failed step: the partial new content goes, and the user chooses between starting the entry
// again (its progress falls back to where it began) and cancelling the copy.
CSetupHelper2::Step CSetupHelper2::_Failed(EntryCopy& copy, const std::string& text, const char* caption) {
  copy.source.Close();
  copy.destination.Close();
  if (!copy.temporary.empty()) DeleteFileA(copy.temporary.c_str());
  if (_Ask(text, caption) == Answer::kRetry) return Step::kOpen;
  _SetError();
  return Step::kAbandoned;
}

// The new file takes the destination's name; an earlier file there first moves into the work
// folder, under the entry's number.
bool CSetupHelper2::_Replace(size_t index, const std::string& temporary, const std::string& destination) {
  Lock lock(&m_Lock);
  Outcome& outcome = m_Outcomes[index];
  const Outcome before = outcome;
  if (Exists(destination)) {
    if (outcome.kind != Outcome::kUntouched) {
      DeleteFileA(destination.c_str());
    } else {
      const std::string backup = m_WorkDirectory + "\\" + std::to_string(index);
      if (!MoveFileA(destination.c_str(), backup.c_str())) return false;
      outcome = Outcome{Outcome::kReplaced, backup};
    }
  } else if (outcome.kind == Outcome::kUntouched) {
    outcome.kind = Outcome::kCreated;
  }
  if (MoveFileA(temporary.c_str(), destination.c_str())) return true;
  if (outcome.kind == Outcome::kReplaced && before.kind == Outcome::kUntouched)
    MoveFileA(outcome.backup.c_str(), destination.c_str());
  outcome = before;
  return false;
}

// The work folder gets a name that neither the game folder nor the update uses.
void CSetupHelper2::_MakeWorkDirectory() {
  Lock lock(&m_Lock);
  auto taken = [this](const std::string& name) {
    const std::string lower = ToLowerPath(name);
    return Exists(m_InstallDirectory + "\\" + name) ||
           std::any_of(m_CopyList.begin(), m_CopyList.end(), [&lower](const std::string& entry) {
             const std::string first = ToLowerPath(entry).substr(0, lower.size() + 1);
             return first == lower || first == lower + "\\";
           });
  };
  std::string name = kWorkDirectoryName;
  for (int n = 1; taken(name); ++n) name = kWorkDirectoryName + std::to_string(n);
  m_WorkDirectory = m_InstallDirectory + "\\" + name;
  _CreateFolder(m_WorkDirectory);
}

// Creates `folder` and remembers the folders that did not exist before.
void CSetupHelper2::_CreateFolder(const std::string& folder) {
  for (const std::string& made : Installer::CreateMissingFolders(folder)) m_CreatedDirectories.push_back(made);
}

void CSetupHelper2::_CreateFolderOf(const std::string& path) { _CreateFolder(Installer::FolderOf(path)); }

// The folders that received a file, each once.
std::vector<std::string> CSetupHelper2::_InstalledFolders() {
  Lock lock(&m_Lock);
  std::vector<std::string> folders;
  for (size_t i = 0; i < m_Outcomes.size(); ++i) {
    if (m_Outcomes[i].kind == Outcome::kUntouched) continue;
    const std::string folder = Installer::FolderOf(GetInstallPath(m_CopyList[i]));
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

// Write-through for the whole copy at once: one flush of the file systems that received the new
// files, before any backup is deleted, so what the user had goes only once its replacement is on
// disk. A failed flush asks as a failed write does; a cancel leaves the backups for the rollback.
bool CSetupHelper2::_MakeInstalledFilesDurable() {
  const std::vector<std::string> folders = _InstalledFolders();
  std::vector<LPCSTR> paths;
  for (const std::string& folder : folders) paths.push_back(folder.c_str());
  while (!VostFlushFileSystems(paths.data(), static_cast<DWORD>(paths.size())))
    if (_Ask(WriteErrorText(), "WriteFileError") == Answer::kCancel) {
      _SetError();
      return false;
    }
  return true;
}

void CSetupHelper2::_DeleteBackups() {
  Lock lock(&m_Lock);
  for (Outcome& outcome : m_Outcomes)
    if (outcome.kind == Outcome::kReplaced && !outcome.backup.empty()) {
      DeleteFileA(outcome.backup.c_str());
      outcome.backup.clear();
    }
  Installer::RemoveDirectoryPath(m_WorkDirectory);
}

void CSetupHelper2::_UndoOutcomes() {
  for (size_t i = m_Outcomes.size(); i-- > 0;) {
    Outcome& outcome = m_Outcomes[i];
    const std::string destination = GetInstallPath(m_CopyList[i]);
    if (outcome.kind != Outcome::kUntouched) DeleteFileA(destination.c_str());
    if (outcome.kind == Outcome::kReplaced && !outcome.backup.empty())
      MoveFileA(outcome.backup.c_str(), destination.c_str());
    outcome = Outcome{};
  }
}

void CSetupHelper2::Rollback() {
  _SetError();
  Stop();
  Lock lock(&m_Lock);
  _UndoOutcomes();
  // Deepest first; only the folders the copy made, and only when they are empty again.
  std::vector<std::string> folders = m_CreatedDirectories;
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : folders) Installer::RemoveDirectoryPath(folder);
  m_CreatedDirectories.clear();
}

}  // namespace VostGameSDK4th::Base::Auxiliary
