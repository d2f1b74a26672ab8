#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/FileAttributes.h"
#include "platform/win32/kernel/HeldFolder.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/MountedDiscs.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace vost::kernel;

namespace {

class FileObject : public KernelObject {
 public:
  explicit FileObject(int fd) : m_Fd(fd) {}
  ~FileObject() override {
    EndHolding(m_Fd);
    close(m_Fd);
  }
  int Fd() const { return m_Fd; }

 private:
  const int m_Fd;
};

std::shared_ptr<FileObject> FileOf(HANDLE handle) { return FindHandleAs<FileObject>(handle); }

int OpenFlags(DWORD access, DWORD disposition, DWORD flags) {
  int open = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  open |= O_CLOEXEC;
  if (flags & FILE_FLAG_WRITE_THROUGH) open |= O_DSYNC;
  if (flags & FILE_FLAG_OPEN_REPARSE_POINT) open |= O_NOFOLLOW;
  switch (disposition) {
    case CREATE_NEW: return open | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return open | O_CREAT | O_TRUNC;
    case OPEN_ALWAYS: return open | O_CREAT;
    case TRUNCATE_EXISTING: return open | O_TRUNC;
    default: return open;
  }
}

bool IsFolder(const std::string& linux) {
  struct stat info;
  return stat(linux.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& linux) {
  struct stat info;
  return lstat(linux.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A link on the way below a held folder is refused as a link; elsewhere ELOOP is a loop of links.
DWORD ErrorAt(const std::string& linux, int error) {
  return error == ELOOP && IsBelowHeldFolder(linux) ? ERROR_STOPPED_ON_SYMLINK : ErrorOfErrno(error);
}

// Runs a system call that makes (`present`) or removes the name of `linux`: the folder's listing
// follows a change that succeeded; the error is set for one that failed.
template <typename Call>
BOOL ChangeName(const std::string& linux, bool present, Call call) {
  const FolderChange change(linux);
  if (!call()) return Fail(ErrorAt(linux, errno), FALSE);
  change.Done(present);
  return TRUE;
}

// Resolves a path for an operation on an existing file or folder; false with the error set.
bool ResolveExisting(LPCSTR path, std::string& linux) {
  ResolvedPath resolved = ResolvePath(path);
  if (resolved.error) return Fail(resolved.error, false);
  linux = resolved.linux;
  return true;
}

// Resolves a path whose name may not exist yet (its folder must); `exists` tells which.
bool ResolveTarget(LPCSTR path, std::string& linux, bool& exists) {
  ResolvedPath resolved = ResolvePath(path);
  if (resolved.error && resolved.error != ERROR_FILE_NOT_FOUND) return Fail(resolved.error, false);
  linux = resolved.linux;
  exists = resolved.error == 0;
  return true;
}

// Copies the bytes and permissions of one open file into another.
bool CopyContents(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

bool CopyFileContents(const std::string& from, const std::string& to, bool failIfExists) {
  int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return Fail(ErrorOfErrno(errno), false);
  struct stat info;
  fstat(source, &info);
  if (S_ISDIR(info.st_mode)) {
    close(source);
    return Fail(ERROR_ACCESS_DENIED, false);
  }
  int target = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), info.st_mode & 0777);
  if (target < 0) {
    int error = errno;
    close(source);
    return Fail(error == EEXIST ? ERROR_FILE_EXISTS : ErrorOfErrno(error), false);
  }
  bool copied = CopyContents(source, target);
  int error = errno;
  close(source);
  if (close(target) != 0 && copied) {
    copied = false;
    error = errno;
  }
  return copied ? true : Fail(ErrorOfErrno(error), false);
}

std::atomic<UINT> g_ErrorMode{0};
std::atomic<VostFileSystemFlushHook> g_FileSystemFlushHook{nullptr};
std::atomic<bool> g_DiskFull{false};

// Flushes the file system of `linux` unless one of `flushed` is it already, and adds it there.
bool FlushFileSystemOnce(const std::string& linux, std::vector<dev_t>& flushed) {
  // Below a held folder only the folder first met there is flushed: one swapped since fails.
  const int fd = IsBelowHeldFolder(linux) ? OpenFolderAt(linux) : open(linux.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(ErrorAt(linux, errno), false);
  struct stat info;
  bool done = fstat(fd, &info) == 0;
  if (done && std::find(flushed.begin(), flushed.end(), info.st_dev) == flushed.end()) {
    done = syncfs(fd) == 0;
    if (done) flushed.push_back(info.st_dev);
  }
  const int error = errno;
  close(fd);
  return done ? true : Fail(ErrorOfErrno(error), false);
}

// Replacing a hidden or system file needs those attributes in the request, as on Windows.
bool ReplaceRefused(const std::string& linux, DWORD disposition, DWORD flags) {
  if (disposition != CREATE_ALWAYS) return false;
  const DWORD guarded = StoredAttributes(linux) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return (guarded & flags) != guarded;
}

bool IsFifoOrSocket(int fd) {
  struct stat info;
  return fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

DWORD OpenError(const std::string& linux, int error, bool linksRefused) {
  if (error == EEXIST) return ERROR_FILE_EXISTS;
  if (error == ELOOP && linksRefused) return ERROR_STOPPED_ON_SYMLINK;
  return ErrorAt(linux, error);
}

// Share mode 0 holds an exclusive lock that every other exclusive open, of any process, meets.
bool TakeExclusiveLock(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

// A folder opened with backup semantics: with share mode 0 the exclusive lock is on the folder
// itself, which every process meets whatever path it came by. A folder removed or replaced while
// the lock was awaited is opened again by its name, so the lock held is the named folder's.
// Below a held folder the folder is the one first met there, opened through the held one.
HANDLE OpenFolder(const std::string& linux, bool exclusive) {
  const bool belowHeld = IsBelowHeldFolder(linux);
  for (;;) {
    const int fd = OpenFolderAt(linux);
    if (fd < 0) return Fail(ErrorAt(linux, errno), INVALID_HANDLE_VALUE);
    if (exclusive && !TakeExclusiveLock(fd)) {
      close(fd);
      return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    struct stat held, named;
    if (belowHeld || (fstat(fd, &held) == 0 && stat(linux.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                      held.st_ino == named.st_ino)) {
      SetLastError(ERROR_SUCCESS);
      return AddHandle(std::make_shared<FileObject>(fd));
    }
    close(fd);
  }
}

// The write bits and the stored extras of the file `named` leads to.
BOOL ChangeAttributes(const std::string& named, DWORD attributes) {
  struct stat info;
  if (stat(named.c_str(), &info) != 0) return Fail(ErrorOfErrno(errno), FALSE);
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (!StoreAttributes(named, attributes)) return FALSE;
  return chmod(named.c_str(), mode) == 0 ? TRUE : Fail(ErrorOfErrno(errno), FALSE);
}

// An empty file is left alone: ext4 takes the truncation of a file as a sign that it is being
// replaced and writes its blocks out on close, one file at a time, where a later flush would
// write all of them at once.
bool TruncateUnlessEmpty(int fd) {
  struct stat info;
  return (fstat(fd, &info) == 0 && info.st_size == 0) || ftruncate(fd, 0) == 0;
}

}  // namespace

namespace vost::kernel {

HANDLE FolderHandle(int fd, bool exclusive) {
  if (exclusive && !TakeExclusiveLock(fd)) {
    close(fd);
    return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
  }
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::make_shared<FileObject>(fd));
}

}  // namespace vost::kernel

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags, HANDLE) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::string linux;
  bool existed = false;
  if (!ResolveTarget(path, linux, existed)) return INVALID_HANDLE_VALUE;
  // A link put in place after this look is not followed either (O_NOFOLLOW).
  const bool linksRefused = flags & FILE_FLAG_OPEN_REPARSE_POINT;
  if (linksRefused && existed && IsSymbolicLink(linux)) return Fail(ERROR_STOPPED_ON_SYMLINK, INVALID_HANDLE_VALUE);
  if (!existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING))
    return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  if (existed && disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
  if (IsFolder(linux)) {
    if ((flags & FILE_FLAG_BACKUP_SEMANTICS) && (disposition == OPEN_EXISTING || disposition == OPEN_ALWAYS))
      return OpenFolder(linux, share == 0);
    return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  if (existed && ReplaceRefused(linux, disposition, flags)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  // Truncation waits for the lock, so an exclusive holder's bytes stay as they are.
  const bool exclusive = share == 0;
  // Nothing waits: a FIFO or a socket in a file's place is refused rather than hanging the caller
  // (O_NONBLOCK means nothing to a regular file's reads and writes).
  const int openFlags = (OpenFlags(access, disposition, flags) | O_NONBLOCK) & (exclusive ? ~O_TRUNC : ~0);
  int fd;
  if (existed) {
    fd = OpenFileAt(linux, openFlags, 0666);
  } else {
    const FolderChange change(linux);
    fd = OpenFileAt(linux, openFlags, 0666);
    if (fd >= 0) change.Done(true);
  }
  if (fd < 0) return Fail(OpenError(linux, errno, linksRefused), INVALID_HANDLE_VALUE);
  if (IsFifoOrSocket(fd)) {
    close(fd);
    return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  }
  if (exclusive && !TakeExclusiveLock(fd)) {
    close(fd);
    return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
  }
  if (exclusive && (OpenFlags(access, disposition, flags) & O_TRUNC) && !TruncateUnlessEmpty(fd)) {
    int error = errno;
    close(fd);
    return Fail(ErrorOfErrno(error), INVALID_HANDLE_VALUE);
  }
  if (flags & FILE_FLAG_SEQUENTIAL_SCAN) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  HANDLE handle = AddHandle(std::make_shared<FileObject>(fd));
  bool reportsExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Moves all bytes through read or write, as far as the file allows; false on an error.
template <class Buffer, class Transfer>
BOOL TransferAll(HANDLE file, Buffer* buffer, DWORD bytes, LPDWORD done, Transfer transfer) {
  if (done) *done = 0;
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  DWORD moved = 0;
  BOOL result = TRUE;
  while (moved < bytes) {
    ssize_t step = transfer(object->Fd(), buffer + moved, bytes - moved);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) {
      result = Fail(ErrorOfErrno(errno), FALSE);
      break;
    }
    if (step == 0) break;
    moved += static_cast<DWORD>(step);
  }
  if (done) *done = moved;
  return result;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
  return TransferAll(file, static_cast<char*>(buffer), bytesToRead, bytesRead, read);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED) {
  if (g_DiskFull.load() && bytesToWrite > 0 && FileOf(file)) {
    if (bytesWritten) *bytesWritten = 0;
    return Fail(ERROR_DISK_FULL, FALSE);
  }
  return TransferAll(file, static_cast<const char*>(buffer), bytesToWrite, bytesWritten, write);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (method > FILE_END) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // A move forwards (a tell among them) cannot end before the start: one call. A move backwards
  // is checked against its base first, found without moving: a refused move leaves the pointer
  // where it was.
  off_t position;
  if (distance.QuadPart >= 0) {
    position = lseek(object->Fd(), distance.QuadPart, kWhence[method]);
  } else {
    off_t base = 0;
    struct stat info;
    if (method == FILE_CURRENT) base = lseek(object->Fd(), 0, SEEK_CUR);
    else if (method == FILE_END) base = fstat(object->Fd(), &info) == 0 ? info.st_size : -1;
    if (base < 0) return Fail(ErrorOfErrno(errno), FALSE);
    if (-distance.QuadPart > base) return Fail(ERROR_NEGATIVE_SEEK, FALSE);
    position = lseek(object->Fd(), base + distance.QuadPart, SEEK_SET);
  }
  if (position < 0) return Fail(ErrorOfErrno(errno), FALSE);
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method) {
  LARGE_INTEGER move;
  move.QuadPart = distanceHigh ? static_cast<LONGLONG>((ULONGLONG(DWORD(*distanceHigh)) << 32) | DWORD(distance)) : distance;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, move, &position, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = position.HighPart;
  SetLastError(ERROR_SUCCESS);
  return position.LowPart;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object || !size) return Fail(ERROR_INVALID_HANDLE, FALSE);
  struct stat info;
  if (fstat(object->Fd(), &info) != 0) return Fail(ErrorOfErrno(errno), FALSE);
  size->QuadPart = info.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.HighPart);
  SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

BOOL SetEndOfFile(HANDLE file) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  off_t position = lseek(object->Fd(), 0, SEEK_CUR);
  return position >= 0 && ftruncate(object->Fd(), position) == 0 ? TRUE : Fail(ErrorOfErrno(errno), FALSE);
}

BOOL FlushFileBuffers(HANDLE file) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return fsync(object->Fd()) == 0 ? TRUE : Fail(ErrorOfErrno(errno), FALSE);
}

BOOL VostFlushFileSystems(const LPCSTR* paths, DWORD count) {
  if (VostFileSystemFlushHook hook = g_FileSystemFlushHook.load()) return hook(paths, count);
  std::vector<dev_t> flushed;
  for (DWORD i = 0; i < count; ++i) {
    std::string linux;
    if (!ResolveExisting(paths[i], linux) || !FlushFileSystemOnce(linux, flushed)) return FALSE;
  }
  return TRUE;
}

void VostSetFileSystemFlushHook(VostFileSystemFlushHook hook) { g_FileSystemFlushHook = hook; }

void VostSetDiskFull(BOOL full) { g_DiskFull = full != FALSE; }

// The open file `file` when `path` (links followed) leads to it; null with the error set.
std::shared_ptr<FileObject> ObjectAtPath(LPCSTR path, HANDLE file, std::string& linux) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, nullptr);
  if (!ResolveExisting(path, linux)) return nullptr;
  struct stat opened, named;
  if (fstat(object->Fd(), &opened) != 0 || stat(linux.c_str(), &named) != 0) return Fail(ErrorOfErrno(errno), nullptr);
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return Fail(ERROR_FILE_NOT_FOUND, nullptr);
  SetLastError(ERROR_SUCCESS);
  return object;
}

BOOL VostPathLeadsTo(LPCSTR path, HANDLE file) {
  std::string linux;
  return ObjectAtPath(path, file, linux) ? TRUE : FALSE;
}

BOOL VostChangeOnlyThrough(HANDLE folder, LPCSTR path) {
  std::string linux;
  const std::shared_ptr<FileObject> object = ObjectAtPath(path, folder, linux);
  if (!object) return FALSE;
  if (!IsFolder(linux)) return Fail(ERROR_DIRECTORY, FALSE);
  HoldFolder(object->Fd(), linux);
  return TRUE;
}

DWORD VostHeldFolderPath(HANDLE folder, LPSTR buffer, DWORD size) {
  const std::shared_ptr<FileObject> object = FileOf(folder);
  const std::string linux = object ? HeldPathOf(object->Fd()) : std::string();
  if (linux.empty()) return Fail(ERROR_INVALID_HANDLE, DWORD(0));
  return CopyOut(WindowsPathOf(linux), buffer, size);
}

BOOL VostGetFileIdentity(HANDLE file, ULONGLONG* device, ULONGLONG* index) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object || !device || !index) return Fail(ERROR_INVALID_HANDLE, FALSE);
  struct stat opened;
  if (fstat(object->Fd(), &opened) != 0) return Fail(ErrorOfErrno(errno), FALSE);
  *device = opened.st_dev;
  *index = opened.st_ino;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL VostGetFileIdentityIn(HANDLE folder, LPCSTR path, ULONGLONG* device, ULONGLONG* index) {
  std::shared_ptr<FileObject> object = FileOf(folder);
  if (!object || !device || !index) return Fail(ERROR_INVALID_HANDLE, FALSE);
  std::string linux;
  if (!ResolveExisting(path, linux)) return FALSE;
  struct stat named;
  if (fstatat(object->Fd(), linux.substr(linux.rfind('/') + 1).c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return Fail(ErrorOfErrno(errno), FALSE);
  if (!S_ISREG(named.st_mode)) return Fail(ERROR_FILE_INVALID, FALSE);
  *device = named.st_dev;
  *index = named.st_ino;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD VostGetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD size) {
  std::shared_ptr<FileObject> object = FileOf(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE, DWORD(0));
  struct stat opened;
  if (fstat(object->Fd(), &opened) != 0) return Fail(ErrorOfErrno(errno), DWORD(0));
  // The kernel keeps the open file's name up to date; a removed one has no links left.
  char linux[PATH_MAX];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(object->Fd())).c_str(), linux, sizeof linux - 1);
  if (length <= 0 || opened.st_nlink == 0 || linux[0] != '/') return Fail(ERROR_FILE_NOT_FOUND, DWORD(0));
  linux[length] = 0;
  // A folder mounted over it, or over a folder above it, hides it: its name leads elsewhere.
  struct stat named;
  if (stat(linux, &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    return Fail(ERROR_PATH_NOT_FOUND, DWORD(0));
  return CopyOut(WindowsPathOf(linux), buffer, size);
}

DWORD GetFileAttributesA(LPCSTR path) {
  ResolvedPath resolved = ResolvePath(path);
  // What a holder looks at before a change is what the change meets.
  if (resolved.error != ERROR_PATH_NOT_FOUND) MeetFolderOf(resolved.linux);
  if (resolved.error) return Fail(resolved.error, INVALID_FILE_ATTRIBUTES);
  // The status taken while resolving serves, unless it is a link's own.
  struct stat& info = resolved.status;
  if ((!resolved.statusKnown || S_ISLNK(info.st_mode)) && stat(resolved.linux.c_str(), &info) != 0)
    return Fail(ErrorOfErrno(errno), INVALID_FILE_ATTRIBUTES);
  return AttributesOf(resolved.linux, info);
}

BOOL VostIsSymbolicLink(LPCSTR path) {
  const ResolvedPath resolved = ResolvePath(path);
  if (resolved.error) return Fail(resolved.error, FALSE);
  SetLastError(ERROR_SUCCESS);
  return IsSymbolicLink(resolved.linux) ? TRUE : FALSE;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  std::string linux;
  if (!ResolveExisting(path, linux)) return FALSE;
  if (!IsBelowHeldFolder(linux)) return ChangeAttributes(linux, attributes);
  // Below a held folder the file is opened there (no link followed) and changed by the name its
  // descriptor has in /proc, which leads to that very file.
  const int fd = OpenFileAt(linux, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return Fail(ErrorAt(linux, errno), FALSE);
  const BOOL changed = ChangeAttributes("/proc/self/fd/" + std::to_string(fd), attributes);
  close(fd);
  return changed;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  std::string linux;
  bool exists = false;
  if (!ResolveTarget(path, linux, exists)) return FALSE;
  if (exists) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  return ChangeName(linux, true, [&] { return MakeFolderAt(linux); });
}

BOOL RemoveDirectoryA(LPCSTR path) {
  std::string linux;
  if (!ResolveExisting(path, linux)) return FALSE;
  if (!IsFolder(linux)) return Fail(ERROR_DIRECTORY, FALSE);
  return ChangeName(linux, false, [&] { return RemoveNameAt(linux, AT_REMOVEDIR); });
}

BOOL DeleteFileA(LPCSTR path) {
  std::string linux;
  if (!ResolveExisting(path, linux)) return FALSE;
  if (IsFolder(linux)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  return ChangeName(linux, false, [&] { return RemoveNameAt(linux, 0); });
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  std::string source, target;
  bool targetExists = false;
  if (!ResolveExisting(from, source) || !ResolveTarget(to, target, targetExists)) return FALSE;
  // Renaming a name to another case of itself finds the same file as the target.
  if (targetExists && source != target) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (IsFolder(target)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  }
  if (source == target) {  // a new case for the same name
    std::string full;
    FullWindowsPath(to, full);
    target = target.substr(0, target.rfind('/') + 1) + DiskNameOfCp932OrRaw(SplitComponents(full).back());
  }
  const FolderChange made(target);
  const FolderChange gone(source);
  if (RenameAt(source, target, (flags & MOVEFILE_REPLACE_EXISTING) != 0)) {
    gone.Done(false);
    made.Done(true);
    return TRUE;
  }
  // Below a held folder another file system is refused, never copied into.
  const bool held = IsBelowHeldFolder(source) || IsBelowHeldFolder(target);
  if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || held) return Fail(ErrorAt(held ? target : source, errno), FALSE);
  if (!CopyFileContents(source, target, false)) return FALSE;
  made.Done(true);
  return ChangeName(source, false, [&] { return unlink(source.c_str()) == 0; });
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::string source, target;
  bool targetExists = false;
  if (!ResolveExisting(from, source) || !ResolveTarget(to, target, targetExists)) return FALSE;
  if (targetExists && failIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
  const FolderChange made(target);
  if (!CopyFileContents(source, target, failIfExists)) return FALSE;
  made.Done(true);
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module) return Fail(ERROR_INVALID_HANDLE, DWORD(0));
  char linux[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", linux, sizeof linux - 1);
  if (length < 0) return Fail(ErrorOfErrno(errno), DWORD(0));
  linux[length] = 0;
  std::string windows = WindowsPathOf(linux);
  if (!buffer || size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
  if (windows.size() < size) {
    std::copy(windows.begin(), windows.end(), buffer);
    buffer[windows.size()] = 0;
    return static_cast<DWORD>(windows.size());
  }
  std::copy(windows.begin(), windows.begin() + (size - 1), buffer);
  buffer[size - 1] = 0;
  return Fail(ERROR_INSUFFICIENT_BUFFER, size);
}

DWORD VostGetFinalPathNameA(LPCSTR path, LPSTR buffer, DWORD size) {
  std::string linux;
  if (!ResolveExisting(path, linux)) return 0;
  char* final = realpath(linux.c_str(), nullptr);
  if (!final) return Fail(errno == ELOOP ? ERROR_CANT_RESOLVE_FILENAME : ErrorOfErrno(errno), DWORD(0));
  const std::string windows = WindowsPathOf(final);
  std::free(final);
  return CopyOut(windows, buffer, size);
}

UINT GetDriveTypeA(LPCSTR root) {
  std::string full;
  if (!FullWindowsPath(root ? root : "\\", full) || full.size() < 2 || full[1] != ':') return DRIVE_NO_ROOT_DIR;
  const std::string folder = DriveFolder(full[0]);
  if (folder.empty()) return DRIVE_NO_ROOT_DIR;
  return full[0] == 'Z' ? DRIVE_FIXED : DRIVE_CDROM;
}

DWORD VostMountedDiscOf(LPCSTR path, LPSTR buffer, DWORD size) {
  std::string full;
  if (!FullWindowsPath(path, full)) return Fail(ERROR_INVALID_NAME, DWORD(0));
  // The nearest folder that exists tells where the path lies (a missing one would be made there);
  // names are dropped by component, never at a second byte 0x5C.
  std::vector<std::string> components = SplitComponents(full);
  ResolvedPath resolved = ResolvePath(full.c_str());
  while (resolved.error && !components.empty()) {
    components.pop_back();
    std::string nearer = full.substr(0, 3);
    for (size_t i = 0; i < components.size(); ++i) nearer += (i ? "\\" : "") + components[i];
    resolved = ResolvePath(nearer.c_str());
  }
  char* where = resolved.error ? nullptr : realpath(resolved.linux.c_str(), nullptr);
  if (!where) return Fail(ERROR_PATH_NOT_FOUND, DWORD(0));
  const std::string lies = where;
  std::free(where);
  for (const MountedDisc& disc : MountedDiscs()) {
    char* point = realpath(disc.folder.c_str(), nullptr);
    const std::string folder = point ? point : disc.folder;
    std::free(point);
    const bool below = lies == folder || folder == "/" || lies.rfind(folder + "/", 0) == 0;
    if (below) return CopyOut(WindowsPathOf(folder), buffer, size);
  }
  return Fail(ERROR_FILE_NOT_FOUND, DWORD(0));
}

BOOL GetDiskFreeSpaceExA(LPCSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total, ULARGE_INTEGER* totalFree) {
  std::string linux;
  if (!ResolveExisting(folder ? folder : ".", linux)) return FALSE;
  struct statvfs info;
  if (statvfs(linux.c_str(), &info) != 0) return Fail(ErrorOfErrno(errno), FALSE);
  if (freeToCaller) freeToCaller->QuadPart = PinnedFreeSpace(linux, ULONGLONG(info.f_bavail) * info.f_frsize);
  if (total) total->QuadPart = ULONGLONG(info.f_blocks) * info.f_frsize;
  if (totalFree) totalFree->QuadPart = ULONGLONG(info.f_bfree) * info.f_frsize;
  return TRUE;
}

UINT SetErrorMode(UINT mode) { return g_ErrorMode.exchange(mode); }
