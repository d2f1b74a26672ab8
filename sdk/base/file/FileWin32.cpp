#include "sdk/base/file/FileWin32.h"

namespace VostGameSDK4th::Base::File {
namespace {

constexpr int kAttempts = 10;

HANDLE KeepValid(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

// Keeps the thread's last error across the seek back after a failed transfer, so a caller still
// reads why the transfer failed (a full disk, not the seek's success).
class LastErrorKept {
 public:
  LastErrorKept() : m_Error(GetLastError()) {}
  ~LastErrorKept() { SetLastError(m_Error); }
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  DWORD m_Error;
};

}  // namespace

CFileWin32::~CFileWin32() { Close(); }

// Only a file: a device or FIFO in the place of a data or save file is no data (and a read of
// it may never end).
bool CFileWin32::Open(const std::string& path) {
  Close();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DEVICE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  m_hFile = KeepValid(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr));
  return m_hFile != nullptr;
}

// Never through a link: what a link in the file's place leads to is no file of the writer's.
bool CFileWin32::Create(bool truncate, const std::string& path) {
  Close();
  m_hFile = KeepValid(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!m_hFile) return false;
  Seek(0, truncate ? FILE_BEGIN : FILE_END);
  return true;
}

bool CFileWin32::CreateNew(const std::string& path) {
  Close();
  m_hFile = KeepValid(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  return m_hFile != nullptr;
}

void CFileWin32::Close() {
  if (m_hFile) CloseHandle(m_hFile);
  m_hFile = nullptr;
}

bool CFileWin32::_ReachedEnd() {
  const DWORD size = GetSize();
  return size != INVALID_FILE_SIZE && static_cast<DWORD>(Tell()) >= size;
}

// Up to ten attempts; a short read continues where it stopped. Reaching the end of the file
// early restores the start position; a call that returns nothing mid-file ends where it stands.
bool CFileWin32::Read(void* buffer, uint32_t n) {
  if (!m_hFile) return false;
  const int start = Tell();
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t done = 0;
    bool retry = false;
    while (!retry) {
      DWORD got = 0;
      if (!ReadFile(m_hFile, bytes + done, n - done, &got, nullptr)) {
        retry = true;
        break;
      }
      done += got;
      if (done == n) return true;
      if (_ReachedEnd()) {
        if (done == got) {  // the first call of the attempt came up short at the end
          Seek(start, FILE_BEGIN);
          return false;
        }
        retry = true;
        break;
      }
      if (got == 0) return false;
    }
    LastErrorKept error;
    Seek(start, FILE_BEGIN);
  }
  return false;
}

bool CFileWin32::Write(const void* buffer, uint32_t n) {
  if (!m_hFile) return false;
  const int start = Tell();
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t done = 0;
    for (;;) {
      DWORD put = 0;
      if (done == n) return true;
      if (!WriteFile(m_hFile, bytes + done, n - done, &put, nullptr) || put == 0) break;
      done += put;
    }
    LastErrorKept error;
    Seek(start, FILE_BEGIN);
  }
  return false;
}

bool CFileWin32::Seek(int offset, DWORD method) {
  return m_hFile && SetFilePointer(m_hFile, offset, nullptr, method) != INVALID_SET_FILE_POINTER;
}

int CFileWin32::Tell() {
  if (!m_hFile) return 0;
  const DWORD position = SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT);
  return position == INVALID_SET_FILE_POINTER ? 0 : static_cast<int>(position);
}

DWORD CFileWin32::GetSize() { return m_hFile ? GetFileSize(m_hFile, nullptr) : INVALID_FILE_SIZE; }

bool CFileWin32::Flush() { return m_hFile && FlushFileBuffers(m_hFile); }

}  // namespace VostGameSDK4th::Base::File
