#include "sdk/base/file/InstallLock.h"

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::File {

namespace {

constexpr int kTries = 40;
constexpr DWORD kPauseMilliseconds = 25;

HANDLE OpenExclusively(const std::string& folder) {
  return CreateFileA(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

CInstallLock::~CInstallLock() { Release(); }

CInstallLock::Result CInstallLock::Take(const std::string& gameFolder) {
  Release();
  for (int attempt = 1;; ++attempt) {
    const HANDLE folder = OpenExclusively(gameFolder);
    if (folder != INVALID_HANDLE_VALUE) {
      m_hFolder = folder;
      return Result::kTaken;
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
  return m_hFolder && VostPathLeadsTo(gameFolder.c_str(), m_hFolder);
}

std::string CInstallLock::HeldFolderPath() const {
  char path[4 * MAX_PATH];
  const DWORD length = m_hFolder ? VostGetFinalPathNameByHandleA(m_hFolder, path, sizeof path) : 0;
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

bool CInstallLock::IsInstalling(const std::string& gameFolder) {
  const HANDLE folder = OpenExclusively(gameFolder);
  if (folder == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(folder);
  return false;
}

}  // namespace VostGameSDK4th::Base::File
