/*
 * Holds a game folder open with sharing refused, so the open handle itself is the lock. Take opens
 * the folder and confines this process's changes below it to that handle; the path queries answer
 * from the handle, and Release closes it. IsInstalling needs no lock object: it tries the same
 * exclusive open and closes it at once.
 */
#include "sdk/base/file/InstallLock.h"

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/MadeFolders.h"

#include <atomic>

namespace VostGameSDK4th::Base::File {

namespace {

std::atomic<CInstallLock::CheckHook> g_CheckHook{nullptr};

// A pause follows every try but the last, so a busy folder is waited on for about 39 * 25 = 975 ms
// before kBusy.
constexpr int kTries = 40;
constexpr DWORD kPauseMilliseconds = 25;

HANDLE OpenExclusively(const std::string& folder) {
  // CreateFileA opens a folder only with FILE_FLAG_BACKUP_SEMANTICS; the share mode of 0 makes a
  // second such open fail with ERROR_SHARING_VIOLATION.
  return CreateFileA(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The folder `made` made for `folder`, through the folder above it; by its path when it made none.
HANDLE OpenExclusively(const std::string& folder, const VostMadeFolders* made) {
  const HANDLE opened = made ? made->OpenMade(0) : nullptr;
  // INVALID_HANDLE_VALUE is not null, so it is handed on as a failure and the path is not tried
  // instead.
  return opened ? opened : OpenExclusively(folder);
}

}  // namespace

CInstallLock::~CInstallLock() { Release(); }

CInstallLock::Result CInstallLock::Take(const std::string& gameFolder, const VostMadeFolders* made) {
  // A lock this object still held on the same folder would refuse the open below.
  Release();
  for (int attempt = 1;; ++attempt) {
    const HANDLE folder = OpenExclusively(gameFolder, made);
    if (folder != INVALID_HANDLE_VALUE) {
      m_hFolder = folder;
      if (VostChangeOnlyThrough(folder, gameFolder.c_str())) return Result::kTaken;
      // Swapped since it was opened: the folder at the path now is another run's to hold.
      Release();
      return Result::kNoFolder;
    }
    if (GetLastError() != ERROR_SHARING_VIOLATION) return Result::kNoFolder;
    if (attempt == kTries) return Result::kBusy;
    Sleep(kPauseMilliseconds);
  }
}

void CInstallLock::Release() {
  if (m_hFolder) CloseHandle(m_hFolder);
  m_hFolder = nullptr;
}

bool CInstallLock::LeadsToHeldFolder(const std::string& gameFolder) const {
  const bool leads = m_hFolder && VostPathLeadsTo(gameFolder.c_str(), m_hFolder);
  // The hook is loaded once, so the pointer tested is the pointer called.
  if (const CheckHook hook = g_CheckHook.load(); leads && hook) hook();
  return leads;
}

std::string CInstallLock::HeldByPath() const {
  char path[4 * MAX_PATH];
  const DWORD length = m_hFolder ? VostHeldFolderPath(m_hFolder, path, sizeof path) : 0;
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

std::string CInstallLock::HeldFolderPath(bool* hidden) const {
  char path[4 * MAX_PATH];
  const DWORD length = m_hFolder ? VostGetFinalPathNameByHandleA(m_hFolder, path, sizeof path) : 0;
  if (hidden) *hidden = m_hFolder && length == 0 && GetLastError() == ERROR_PATH_NOT_FOUND;
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

void CInstallLock::SetCheckHook(CheckHook hook) { g_CheckHook = hook; }

bool CInstallLock::IsInstalling(const std::string& gameFolder) {
  const HANDLE folder = OpenExclusively(gameFolder);
  if (folder == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(folder);
  return false;
}

}  // namespace VostGameSDK4th::Base::File
