/*
 * Picks the reader for a name and opens it, after which the inherited forwarding methods work on
 * m_pTarget. Load makes the path full, lets _CreateReader choose by what exists, and may then
 * repeat the search on the CD-ROM drives. The fallback flag, the drive table and the last drive
 * tried are shared by all instances in the process.
 */
#include "sdk/base/file/FileImpl.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/win32/kernel/Readable.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/NormalFile.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/base/file/ZipSingleFile.h"
#include "sdk/base/util/PathUtil.h"

namespace VostGameSDK4th::Base::File {

namespace {

std::atomic<bool> g_CdRomFallback{false};

// While a lookup runs the system shows no box for a missing medium.
class NonErrMes {
 public:
  // The error mode belongs to the whole process, so the destructor puts the old one back on every
  // way out of a lookup.
  NonErrMes() : m_PreviousMode(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~NonErrMes() { SetErrorMode(m_PreviousMode); }
  NonErrMes(const NonErrMes&) = delete;
  NonErrMes& operator=(const NonErrMes&) = delete;

 private:
  UINT m_PreviousMode;
};

constexpr int kDriveLetters = 26;

std::string DriveRoot(int letter) {
  char root[8];
  std::snprintf(root, sizeof root, "%c:\\", 'A' + letter);
  return root;
}

// Which letters are CD-ROM drives, found once per process.
const bool* CdRomDrives() {
  static bool drives[kDriveLetters];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int letter = 0; letter < kDriveLetters; ++letter)
      drives[letter] = GetDriveTypeA(DriveRoot(letter).c_str()) == DRIVE_CDROM;
  });
  return drives;
}

std::atomic<int> g_LastCdRomLetter{0};

}  // namespace

void CFileImpl::SetCdRomFallback(bool enabled) { g_CdRomFallback = enabled; }

bool CFileImpl::Create(const std::string& path, bool truncate) {
  Close();
  m_pTarget = std::make_unique<CNormalFile>();
  if (m_pTarget->Create(GetFullPath(path), truncate)) return true;
  DebugLog("error：ファイルの作成に失敗しました。<%s> [CFileImpl::Create()]", VostReadablePath(GetFullPath(path)).c_str());
  Close();
  return false;
}

// A loose file wins over a single-file archive of the same name. The directory archive reader is
// the last resort and is chosen unchecked, so its Load has to report a missing entry.
void CFileImpl::_CreateReader(const std::string& fullPath) {
  m_pTarget.reset();
  if (IsFileExist(GetFullPath(fullPath)))
    m_pTarget = std::make_unique<CNormalFile>();
  else if (CZipSingleFile::IsExist(fullPath))
    m_pTarget = std::make_unique<CZipSingleFile>();
  else
    m_pTarget = std::make_unique<CZipArchiveFile>();
}

int CFileImpl::Load(const std::string& name) {
  Close();
  if (name.empty()) return 0;
  NonErrMes quiet;
  const std::string full = GetFullPath(name);
  _CreateReader(full);
  const int result = m_pTarget->Load(full);
  if (result == 1) return 1;
  // Only "not found" (0) goes on to the drives; a file found but unusable (-1) ends the search.
  // The name as given is passed on, because the full path already contains a drive.
  if (result == 0 && g_CdRomFallback && !IsAbsolutePath(name) && _LoadFromCdRom(name) == 1) return 1;
  Close();
  return 0;
}

int CFileImpl::_LoadFromCdRom(const std::string& name) {
  const bool* drives = CdRomDrives();
  const int first = g_LastCdRomLetter;
  for (int i = 0; i < kDriveLetters; ++i) {
    // Starts at the drive tried last and wraps round: from 24 (Y) the order is Y, Z, A, B.
    const int letter = (first + i) % kDriveLetters;
    if (!drives[letter]) continue;
    g_LastCdRomLetter = letter;
    const std::string path = CollapseBackslashes(DriveRoot(letter) + "\\" + name);
    _CreateReader(path);
    if (m_pTarget->Load(path) == 1) return 1;
  }
  return 0;
}

}  // namespace VostGameSDK4th::Base::File
