// The copy worker and its rollback.
#include "installer/SetupHelper2.h"

#include "installer/InstallerUtil.h"
#include "platform/win32/Windows.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/file/InstallerWorkFolder.h"
#include "sdk/base/util/PathUtil.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace VostGameSDK4th::Base::Auxiliary {

namespace {

constexpr size_t kChunkBytes = 0x4000;
// The installer's own folder in the game folder: backups and new content until it is in place.
const std::string kWorkDirectoryName = File::kInstallerWorkFolderName;
const std::string kWorkMarkerName = File::kInstallerWorkMarkerName;
constexpr DWORD kHoldPollMilliseconds = 10;
constexpr uint64_t kUnknownSize = ~0ULL;

typedef Thread::CCriticalLock Lock;

std::atomic<CSetupHelper2::StepHook> g_StepHook{nullptr};

void StepDone() {
  if (const CSetupHelper2::StepHook hook = g_StepHook.load()) hook();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The system's text for the thread's last error, as it comes; empty when there is none.
std::string SystemText() { return Installer::SystemErrorText(GetLastError()); }

// Names what could not be written, as the other boxes name their file.
// A failed copy step's box: the file as the user finds it, what failed, the system's reason.
std::string CopyErrorText(const std::string& path, const char* failure) {
  return VostReadablePath(path) + "\n" + failure + "\nWindowsError:" + SystemText();
}

constexpr char kWriteFailure[] = "ファイル書き込みに失敗しました。[Error::WriteFile]";
constexpr char kCreateFailure[] = "ファイルの作成に失敗しました。[Error::CreateFile]";
constexpr char kFolderFailure[] = "フォルダの作成に失敗しました。[Error::CreateDirectory]";

std::string WriteErrorText(const std::string& path) { return CopyErrorText(path, kWriteFailure); }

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

// The folder `folder` in the held game folder, opened through the held folder (below it never
// through a link; the game folder itself is the held one whatever leads there) when it is still
// the one written in, by its identity (`device`, `index`); null otherwise (a swapped one with
// ERROR_FILE_INVALID).
HANDLE OpenIfStillThere(const std::string& folder, ULONGLONG device, ULONGLONG index) {
  const HANDLE opened = CreateFileA(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return nullptr;
  ULONGLONG nowDevice = 0, nowIndex = 0;
  if (VostGetFileIdentity(opened, &nowDevice, &nowIndex) && nowDevice == device && nowIndex == index) return opened;
  CloseHandle(opened);
  SetLastError(ERROR_FILE_INVALID);
  return nullptr;
}

// Whether `path`, a file in the open folder `folder`, is still the plain file written there
// (`device`, `index`).
bool IsStillIn(HANDLE folder, const std::string& path, ULONGLONG device, ULONGLONG index) {
  ULONGLONG nowDevice = 0, nowIndex = 0;
  if (!VostGetFileIdentityIn(folder, path.c_str(), &nowDevice, &nowIndex)) return false;
  if (nowDevice == device && nowIndex == index) return true;
  SetLastError(ERROR_FILE_INVALID);
  return false;
}

// The identity of what is open as `handle` into `device` and `index`; both 0 when it cannot be told.
void ReadIdentity(HANDLE handle, ULONGLONG& device, ULONGLONG& index) {
  if (!VostGetFileIdentity(handle, &device, &index)) device = index = 0;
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

// The game folder as the worker writes it, so paths built below it meet the ones it builds.
std::string InstallFolderForm(const std::string& folder) {
  return WithoutTrailingSeparator(CollapseBackslashes(ToBackslashPath(folder)));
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
  m_UninstallFiles.Clear();
  m_UninstallDirectories.Clear();
  m_Outcomes.clear();
  m_FolderIdentities.clear();
  m_RecordBefore.reset();
  m_ListBefore.reset();
  m_RecordFilesLeft.clear();
  m_WorkDirectory.clear();
  m_CreatedDirectories.clear();
  m_MadeGameFolders = 0;
  m_MadeGameFoldersText.clear();
  m_OwnGameFolders.Forget();
  m_Finished = m_Error = m_Held = m_Final = m_Displaced = false;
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
  m_SourceDirectory = WithoutTrailingSeparator(folder);
}

// The folder is written as the paths below it are, so walks up from them meet it.
void CSetupHelper2::SetInstallDirectory(const std::string& folder) {
  Lock lock(&m_Lock);
  m_InstallDirectory = InstallFolderForm(folder);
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

bool CSetupHelper2::PathList::Add(const std::string& path) {
  if (!m_Seen.insert(path).second) return false;
  m_Paths.push_back(path);
  return true;
}

void CSetupHelper2::PathList::Clear() {
  m_Paths.clear();
  m_Seen.clear();
}

void CSetupHelper2::_AddUninstallFile(const std::string& path) {
  Lock lock(&m_Lock);
  m_UninstallFiles.Add(path);
}

bool CSetupHelper2::_AddUninstallDirectory(const std::string& path) {
  Lock lock(&m_Lock);
  return m_UninstallDirectories.Add(path);
}

bool CSetupHelper2::HoldForQuestion() {
  Lock lock(&m_Lock);
  if (m_Final || m_Finished) return false;
  m_Held = true;
  return true;
}

void CSetupHelper2::ReleaseHold() {
  Lock lock(&m_Lock);
  m_Held = false;
}

bool CSetupHelper2::_Proceed(bool last) {
  for (;;) {
    {
      Lock lock(&m_Lock);
      if (!m_Held) {
        m_Final = last;
        return IsRunning();
      }
    }
    if (!IsRunning()) return false;
    Sleep(kHoldPollMilliseconds);
  }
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
    MessageBoxA(owner, _RecordRefusal().c_str(), "エラー", MB_OK | MB_ICONERROR);
    _SetError();
    return;
  }
  std::vector<char> buffer(kChunkBytes);
  uint64_t base = 0;
  bool completed = _MakeWorkDirectory() && _BeginJournal();
  for (size_t i = 0; i < count && completed; ++i) {
    if (!_Proceed()) {
      _SetError();
      completed = false;
      break;
    }
    uint64_t size = 0;
    completed = _CopyEntry(i, base, buffer, size);
    base += size;
  }
  // Every new file in place and on disk; the replaced ones wait for Commit.
  if (!(completed && _Proceed(true) && !IsError() && _MakeInstalledFilesDurable())) _SetError();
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
  // A stop midway leaves no partial new content behind.
  if (copy.step == Step::kAbandoned) {
    copy.source.Close();
    copy.destination.Close();
    if (!copy.temporary.empty() && _InPlace()) DeleteFileA(copy.temporary.c_str());
  }
  size = copy.size;
  return copy.step == Step::kDone;
}

// Opens the source and creates the new content's file in the work folder.
CSetupHelper2::Step CSetupHelper2::_Open(EntryCopy& copy) {
  if (!_InPlace()) return Step::kAbandoned;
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
  // The box names what failed: reading the source, or making the destination's file.
  if (copy.source.IsOpen())
    return _Failed(copy, CopyErrorText(copy.destinationPath, kCreateFailure), "FileCreateError");
  return _Failed(copy, CopyErrorText(copy.sourcePath, "ファイル読み込みに失敗しました。[Error::CreateFile]"), "FileLoadError");
}

CSetupHelper2::Step CSetupHelper2::_Measure(EntryCopy& copy) {
  copy.size = SizeOf(copy.source);
  if (copy.size != kUnknownSize) return Step::kCopy;
  copy.size = 0;
  return _Failed(copy, "ファイル情報読み込みに失敗しました。[Error::GetFileSize]", "GetFileSizeError");
}

CSetupHelper2::Step CSetupHelper2::_CopyContents(EntryCopy& copy, std::vector<char>& buffer) {
  for (uint64_t done = 0; done < copy.size;) {
    if (!_Proceed()) {
      _SetError();
      return Step::kAbandoned;
    }
    const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(copy.size - done, buffer.size()));
    if (!copy.source.Read(buffer.data(), chunk))
      return _Failed(copy, CopyErrorText(copy.sourcePath, "ファイル読み込みに失敗しました。[Error::ReadFile]"), "ReadFileError");
    if (!copy.destination.Write(buffer.data(), chunk))
      return _Failed(copy, WriteErrorText(copy.destinationPath), "WriteFileError");
    done += chunk;
    Lock lock(&m_Lock);
    m_CopiedSize = copy.base + done;
  }
  return Step::kPlace;
}

CSetupHelper2::Step CSetupHelper2::_PutInPlace(EntryCopy& copy) {
  ReadIdentity(copy.destination.m_hFile, copy.identity.device, copy.identity.index);
  copy.source.Close();
  copy.destination.Close();
  if (_Replace(copy.index, copy.temporary, copy.destinationPath, copy.identity)) return Step::kDone;
  return _Failed(copy, WriteErrorText(copy.destinationPath), "WriteFileError");
}

// A failed step: the partial new content goes, and the user chooses between starting the entry
// again (its progress falls back to where it began) and cancelling the copy.
CSetupHelper2::Step CSetupHelper2::_Failed(EntryCopy& copy, const std::string& text, const char* caption) {
  copy.source.Close();
  copy.destination.Close();
  // A displaced game folder is not asked about: the copy stops where it is.
  if (!_InPlace()) return Step::kAbandoned;
  if (!copy.temporary.empty()) DeleteFileA(copy.temporary.c_str());
  if (_Ask(text, caption) == Answer::kRetry) return Step::kOpen;
  _SetError();
  return Step::kAbandoned;
}

// The new file takes the destination's name; an earlier file there first moves into the work
// folder, under the entry's number.
bool CSetupHelper2::_Replace(size_t index, const std::string& temporary, const std::string& destination,
                             const Identity& identity) {
  Lock lock(&m_Lock);
  if (!_InPlace()) return false;
  Outcome& outcome = m_Outcomes[index];
  const Outcome before = outcome;
  if (Exists(destination)) {
    // Nothing of the copy's stands where a file was set aside.
    if (outcome.kind == Outcome::kSetAside) return false;
    if (outcome.kind != Outcome::kUntouched) {
      DeleteFileA(destination.c_str());
    } else {
      const std::string backup = m_WorkDirectory + "\\" + std::to_string(index);
      if (!MoveFileA(destination.c_str(), backup.c_str())) return false;
      outcome = Outcome{Outcome::kReplaced, backup, {}};
      StepDone();
    }
  } else if (outcome.kind == Outcome::kUntouched) {
    outcome.kind = Outcome::kCreated;
  }
  if (_InPlace() && MoveFileA(temporary.c_str(), destination.c_str())) {
    if (outcome.kind == Outcome::kSetAside) outcome.kind = Outcome::kReplaced;
    outcome.placed = identity;
    // The folder as it first received a file: the commit finds it so, or refuses.
    const std::string folder = Installer::FolderOf(destination);
    if (!m_FolderIdentities.contains(folder)) {
      const HANDLE opened = CreateFileA(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      Identity& first = m_FolderIdentities[folder];  // none when it cannot be opened
      if (opened != INVALID_HANDLE_VALUE) {
        ReadIdentity(opened, first.device, first.index);
        CloseHandle(opened);
      }
    }
    StepDone();
    return true;
  }
  // A displaced folder keeps the backup where its journal says it is.
  if (m_Displaced) return false;
  // An earlier file that cannot come back stays set aside, for the rollback to try again (and to
  // name, with its journal kept, when it cannot).
  if (outcome.kind == Outcome::kReplaced && before.kind == Outcome::kUntouched &&
      !MoveFileA(outcome.backup.c_str(), destination.c_str())) {
    outcome.kind = Outcome::kSetAside;
    return false;
  }
  outcome = before;
  return false;
}

// The work folder gets a name that neither the game folder nor the update uses. Without it, or
// without its marker (by which a later run knows it for the installer's), the copy does nothing.
bool CSetupHelper2::_MakeWorkDirectory() {
  std::string installDirectory, workDirectory;
  {
    Lock lock(&m_Lock);
    if (!_InPlace()) return false;
    auto taken = [this](const std::string& name) { return Exists(m_InstallDirectory + "\\" + name) || _IsWrittenByCopy(name); };
    std::string name = kWorkDirectoryName;
    for (int n = 1; taken(name); ++n) name = kWorkDirectoryName + std::to_string(n);
    installDirectory = m_InstallDirectory;
    workDirectory = m_WorkDirectory = m_InstallDirectory + "\\" + name;
  }
  // A displaced game folder is not asked about: nothing more is made, and the journal's check
  // stops the copy.
  return _DoOrAsk([this] { return _MakeOwnGameFolder(); }, installDirectory, kFolderFailure, "DirectoryCreateError") &&
         _DoOrAsk([this, &workDirectory] { return !_InPlace() || _CreateFolder(workDirectory); }, workDirectory,
                  kFolderFailure, "DirectoryCreateError") &&
         _DoOrAsk([this] { return _MarkWorkDirectory(); }, workDirectory + "\\" + kWorkMarkerName, kCreateFailure,
                  "FileCreateError");
}

// A game folder nobody made for the copy it makes itself, known by identity as the caller's are.
// What a failed attempt made goes again at once: a retry starts afresh, a cancel leaves nothing.
bool CSetupHelper2::_MakeOwnGameFolder() {
  Lock lock(&m_Lock);
  if (m_MadeGameFolders > 0 || Exists(m_InstallDirectory)) return true;
  if (!m_OwnGameFolders.Make(m_InstallDirectory)) {
    const DWORD error = GetLastError();
    m_OwnGameFolders.Remove();
    SetLastError(error);
    return false;
  }
  m_MadeGameFolders = static_cast<uint32_t>(m_OwnGameFolders.Count());
  m_MadeGameFoldersText = m_OwnGameFolders.Text();
  return true;
}

bool CSetupHelper2::_MarkWorkDirectory() {
  Lock lock(&m_Lock);
  File::CFileWin32 marker;
  return !_InPlace() || marker.Create(true, m_WorkDirectory + "\\" + kWorkMarkerName);
}

// The work folders killed runs left (marked, and not names the update writes) are recovered
// outside the lock: a large one takes a while, and the user-interface thread keeps polling.
std::vector<CCopyJournal::Recovery> CSetupHelper2::RecoverInterruptedCopies(const std::string& installFolder, bool keepGameFolder) {
  const std::string folder = InstallFolderForm(installFolder);
  std::vector<std::string> leftovers;
  {
    Lock lock(&m_Lock);
    for (const std::string& path : File::FindInstallerWorkFolders(folder))
      if (path != m_WorkDirectory && !_IsWrittenByCopy(path.substr(folder.size() + 1))) leftovers.push_back(path);
  }
  // The log names the folder as a person finds it on this system.
  char linuxFolder[4 * MAX_PATH] = {};
  if (!leftovers.empty()) VostToLinuxPath(folder.c_str(), linuxFolder, sizeof linuxFolder);
  HANDLE spare = nullptr;
  {
    Lock lock(&m_Lock);
    if (keepGameFolder && m_Guard) spare = m_Guard->Folder();
  }
  std::vector<CCopyJournal::Recovery> recoveries;
  for (const std::string& work : leftovers) {
    std::vector<std::string> removed;
    recoveries.push_back(CCopyJournal::Recover(folder, work, [this, &folder] { return _LeadsToHeldFolder(folder); }, spare, &removed));
    OutputDebugStringA(CCopyJournal::Describe(recoveries.back()));
    std::fprintf(stderr, " %s/%s\n", linuxFolder, work.substr(folder.size() + 1).c_str());
    // The folders that first install made, wherever they are now, that went with it.
    for (const std::string& made : removed)
      OutputDebugStringA(("中断されたインストールが作成した空のフォルダを削除しました: " + VostReadablePath(made) + "\n").c_str());
  }
  return recoveries;
}

void CSetupHelper2::SetStepHook(StepHook hook) { g_StepHook = hook; }

void CSetupHelper2::GuardInstallFolder(const File::CInstallLock* lock) {
  Lock guard(&m_Lock);
  m_Guard = lock;
}

bool CSetupHelper2::IsDisplaced() {
  Lock lock(&m_Lock);
  return m_Displaced;
}

bool CSetupHelper2::_LeadsToHeldFolder(const std::string& folder) {
  Lock lock(&m_Lock);
  if (!m_Displaced && m_Guard && !m_Guard->LeadsToHeldFolder(folder)) m_Displaced = m_Error = true;
  return !m_Displaced;
}

bool CSetupHelper2::IsInPlace() { return _InPlace(); }

bool CSetupHelper2::_InPlace() {
  Lock lock(&m_Lock);
  return _LeadsToHeldFolder(m_InstallDirectory);
}

void CSetupHelper2::SetMadeGameFolders(uint32_t count, const std::string& text) {
  Lock lock(&m_Lock);
  m_MadeGameFolders = count;
  m_MadeGameFoldersText = text;
}

// Another run holding the record file is said to be one; otherwise the failure as it always was.
std::string CSetupHelper2::_RecordRefusal() {
  if (!IsInstallRecordBusy()) return "レジストリファイルがオープンできません。";
  return "インストール情報のファイルを別のインストールが使用中のため、インストールできません。\n" +
         VostReadablePath(InstallRecordPath()) + "\nそのインストールが終わってから、再度インストールを試みてください。";
}

bool CSetupHelper2::_BeginJournal() {
  if (!_InPlace()) return false;
  std::string workDirectory;
  {
    Lock lock(&m_Lock);
    workDirectory = m_WorkDirectory;
  }
  const std::vector<CCopyJournal::Change> changes = _PlannedChanges();
  if (!_WriteOrAsk([&] { return m_Journal.Begin(workDirectory, changes); }, workDirectory + "\\" + CCopyJournal::kFileName))
    return false;
  StepDone();
  return true;
}

// What the copy is going to change, as the game folder stands before it: the folders it makes,
// and for each entry whether it replaces a file or creates one.
std::vector<CCopyJournal::Change> CSetupHelper2::_PlannedChanges() {
  std::vector<std::string> entries;
  std::string installDirectory;
  {
    Lock lock(&m_Lock);
    entries = m_CopyList;
    installDirectory = m_InstallDirectory;
  }
  const size_t below = installDirectory.size() + 1;
  std::unordered_set<std::string> seenFolders;
  std::vector<CCopyJournal::Change> changes;
  {
    Lock lock(&m_Lock);
    if (m_MadeGameFolders > 0) changes.push_back({CCopyJournal::Change::kGameFolder, m_MadeGameFolders, m_MadeGameFoldersText});
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string destination = GetInstallPath(entries[i]);
    // A folder seen or there already has every folder above it there, or planned.
    for (std::string folder = Installer::FolderOf(destination);
         folder.size() > below && seenFolders.insert(folder).second && !Exists(folder); folder = Installer::FolderOf(folder))
      changes.push_back({CCopyJournal::Change::kFolder, 0, folder.substr(below)});
    changes.push_back({Exists(destination) ? CCopyJournal::Change::kReplaced : CCopyJournal::Change::kCreated,
                       static_cast<uint32_t>(i), entries[i]});
  }
  return changes;
}

// Whether the copy writes `name` of the game folder, or below it.
bool CSetupHelper2::_IsWrittenByCopy(const std::string& name) {
  const std::string lower = ToLowerPath(name);
  return std::any_of(m_CopyList.begin(), m_CopyList.end(), [&lower](const std::string& entry) {
    const std::string first = ToLowerPath(entry).substr(0, lower.size() + 1);
    return first == lower || first == lower + "\\";
  });
}

// Creates `folder` and remembers the folders that did not exist before.
bool CSetupHelper2::_CreateFolder(const std::string& folder) {
  Lock lock(&m_Lock);
  return Installer::CreateMissingFolders(folder, m_CreatedDirectories);
}

// A folder that cannot be made fails the creation of the entry's file in it, whose box names it.
void CSetupHelper2::_CreateFolderOf(const std::string& path) { _CreateFolder(Installer::FolderOf(path)); }

// The folders that received a file, each once.
std::vector<std::string> CSetupHelper2::_InstalledFolders() {
  Lock lock(&m_Lock);
  PathList folders;
  for (size_t i = 0; i < m_Outcomes.size(); ++i)
    if (m_Outcomes[i].kind != Outcome::kUntouched) folders.Add(Installer::FolderOf(GetInstallPath(m_CopyList[i])));
  return folders.Paths();
}

// Write-through for the whole copy at once: one flush of the file systems that received the new
// files, before any backup is deleted, so what the user had goes only once its replacement is on
// disk. A failed flush asks as a failed write does; a cancel leaves the backups for the rollback.
bool CSetupHelper2::_MakeInstalledFilesDurable() {
  const std::vector<std::string> folders = _InstalledFolders();
  std::vector<LPCSTR> paths;
  for (const std::string& folder : folders) paths.push_back(folder.c_str());
  return _WriteOrAsk([&] { return VostFlushFileSystems(paths.data(), static_cast<DWORD>(paths.size())) != FALSE; },
                     m_InstallDirectory);
}

bool CSetupHelper2::_InstalledUnchanged() {
  // Each folder opened once, each of its files looked up in it.
  std::vector<std::pair<std::string, Identity>> folders;
  std::unordered_map<std::string, std::vector<std::pair<std::string, Identity>>> files;
  {
    Lock lock(&m_Lock);
    for (const std::string& folder : _InstalledFolders()) folders.emplace_back(folder, m_FolderIdentities[folder]);
    for (size_t i = 0; i < m_Outcomes.size(); ++i)
      if (m_Outcomes[i].kind != Outcome::kUntouched) {
        const std::string path = GetInstallPath(m_CopyList[i]);
        files[Installer::FolderOf(path)].emplace_back(path, m_Outcomes[i].placed);
      }
  }
  // Named members, not structured bindings: clang 14 (clang-tidy's) refuses a lambda naming those.
  for (const auto& folderEntry : folders) {
    const std::string& folder = folderEntry.first;
    HANDLE opened = nullptr;
    const Identity& written = folderEntry.second;
    if (!_WriteOrAsk([&] { return (opened = OpenIfStillThere(folder, written.device, written.index)) != nullptr; }, folder))
      return false;
    bool whole = true;
    for (const auto& file : files[folder])
      if (!(whole = _WriteOrAsk([&, opened] { return IsStillIn(opened, file.first, file.second.device, file.second.index); },
                                file.first)))
        break;
    CloseHandle(opened);
    if (!whole) return false;
  }
  return true;
}

bool CSetupHelper2::_DoOrAsk(const std::function<bool()>& step, const std::string& path, const char* failure,
                             const char* caption) {
  while (!step())
    if (_Ask(CopyErrorText(path, failure), caption) == Answer::kCancel) {
      _SetError();
      return false;
    }
  return true;
}

bool CSetupHelper2::_WriteOrAsk(const std::function<bool()>& write, const std::string& path) {
  return _DoOrAsk(write, path, kWriteFailure, "WriteFileError");
}

void CSetupHelper2::_DeleteBackups() {
  Lock lock(&m_Lock);
  // A backup may be a folder the update put a file in place of.
  for (Outcome& outcome : m_Outcomes)
    if (outcome.kind == Outcome::kReplaced && !outcome.backup.empty()) {
      // The journal, marked complete, lets the held folder's next run finish this.
      if (!_InPlace()) return;
      Installer::DeleteTree(outcome.backup);
      outcome.backup.clear();
      StepDone();
    }
  if (!_InPlace()) return;
  m_Journal.Discard();
  _RemoveWorkMarker();
  Installer::RemoveDirectoryPath(m_WorkDirectory);
}

void CSetupHelper2::_RemoveWorkMarker() {
  if (!m_WorkDirectory.empty()) DeleteFileA((m_WorkDirectory + "\\" + kWorkMarkerName).c_str());
}

bool CSetupHelper2::_UndoOutcomes() {
  bool whole = true;
  for (size_t i = m_Outcomes.size(); i-- > 0;) {
    if (!_InPlace()) return false;
    Outcome& outcome = m_Outcomes[i];
    const std::string destination = GetInstallPath(m_CopyList[i]);
    bool back = true;
    if (outcome.kind == Outcome::kCreated || outcome.kind == Outcome::kReplaced) {
      back = DeleteFileA(destination.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
      if (back) StepDone();
    }
    if ((outcome.kind == Outcome::kReplaced || outcome.kind == Outcome::kSetAside) && !outcome.backup.empty()) {
      back = MoveFileA(outcome.backup.c_str(), destination.c_str()) != FALSE;
      if (back) StepDone();
      whole = back && whole;
    }
    if (!back) m_NotPutBack.push_back(destination);
    outcome = Outcome{};
  }
  return whole;
}

void CSetupHelper2::Rollback() {
  _SetError();
  Stop();
  Lock lock(&m_Lock);
  m_Held = false;
  m_NotPutBack.clear();
  PutBackRecordFiles();
  // What could not be put back keeps its journal, for the next run's recovery.
  if (_UndoOutcomes()) {
    m_Journal.Discard();
    _RemoveWorkMarker();
  }
  // Deepest first; only the folders the copy made, and only when they are empty again.
  std::vector<std::string> folders = m_CreatedDirectories;
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& folder : folders)
    if (_InPlace()) Installer::RemoveDirectoryPath(folder);
  m_CreatedDirectories.clear();
  if (_InPlace()) m_OwnGameFolders.Remove();
}

std::vector<std::string> CSetupHelper2::NotPutBack() {
  Lock lock(&m_Lock);
  return {m_NotPutBack.rbegin(), m_NotPutBack.rend()};  // in copy order
}

std::string CSetupHelper2::WorkDirectory() {
  Lock lock(&m_Lock);
  return m_WorkDirectory;
}

bool CSetupHelper2::Commit() {
  std::string journal;
  {
    Lock lock(&m_Lock);
    journal = m_WorkDirectory + "\\" + CCopyJournal::kFileName;
  }
  // Once the journal says complete, a recovery finishes the copy instead of undoing it: only
  // while every folder that received a file and every file placed is still the one written (none
  // swapped for a link, a mount, another folder or a file since), the record and the list on disk
  // with them.
  if (!_InPlace()) return false;
  if (!_InstalledUnchanged() || !_WriteOrAsk([this] { return m_Journal.Complete(); }, journal)) {
    Rollback();
    return false;
  }
  StepDone();
  _DeleteBackups();
  // A folder swapped after the last step's check: the update is whole in the held folder, which
  // is no longer the game folder's.
  return _InPlace();
}

}  // namespace VostGameSDK4th::Base::Auxiliary
