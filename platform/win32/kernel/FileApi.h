// Win32 files, folders and paths. Drive Z: is the Linux root; the optical discs mounted (ISO 9660
// and UDF file systems) are drives D: to Y:, lettered in the byte order of their mount points.
// Every component of a path is matched without regard to case, Shift-JIS names are UTF-8 on disk,
// '\' and '/' both separate.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/kernel/SyncApi.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
// Neither a file nor a folder: a pipe, a socket or a device.
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
// Opens a folder (OPEN_EXISTING or OPEN_ALWAYS) instead of refusing it; with share mode 0 no other
// open of that folder with share mode 0, by any process, succeeds until the handle is closed.
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
// Never follows a symbolic link that is the path's last name, dangling or not: the open fails with
// ERROR_STOPPED_ON_SYMLINK (Windows would open the link itself, which cannot be read or written
// here). For a writer that must not write, or create a file, where a link leads.
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define ERROR_NEGATIVE_SEEK 131u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
#define DRIVE_UNKNOWN 0u
#define DRIVE_NO_ROOT_DIR 1u
#define DRIVE_REMOVABLE 2u
#define DRIVE_FIXED 3u
#define DRIVE_REMOTE 4u
#define DRIVE_CDROM 5u
#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOOPENFILEERRORBOX 0x8000u

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// Sharing is enforced only between opens with share mode 0 (an advisory lock every such open, of
// any process, meets: ERROR_SHARING_VIOLATION); other opens are never refused for sharing, as
// Linux has no mandatory locks. A folder opens only with FILE_FLAG_BACKUP_SEMANTICS.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

// Makes everything written so far to the file systems that hold the existing files or folders
// `paths` durable, each file system once (syncfs): one flush after many writes in place of one
// per file. FALSE with the error of the first path that cannot be opened or flushed (below a
// held folder, see VostChangeOnlyThrough, a folder swapped since it was first met among them).
BOOL VostFlushFileSystems(const LPCSTR* paths, DWORD count);
// Tests put a hook in the flush's place (null restores it); it receives the same arguments.
typedef BOOL (*VostFileSystemFlushHook)(const LPCSTR* paths, DWORD count);
void VostSetFileSystemFlushHook(VostFileSystemFlushHook hook);
// Tests make the disk look full: while set, every WriteFile to a file fails with ERROR_DISK_FULL
// before a byte is written.
void VostSetDiskFull(BOOL full);

// Entries in a stable order (by name, letters without regard to case); "." and ".." in folders
// other than the root, as Windows lists them. "*.*" also matches names without a dot. A character
// of a name on disk without a Shift-JIS form that reads back as itself (an emoji, but also U+301C
// 〜 or the yen sign, which Shift-JIS spells as ～ and the backslash), and a byte that is not
// UTF-8, is "?" in cFileName; a backslash of the name comes escaped, never separating.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
// The name on disk of the entry the search last gave, for a person where cFileName lost bytes
// (shown there as "?"): in Shift-JIS, each character shown there as "?", each control character
// and each backslash as "\xNN" of its bytes. The length as VostReadablePath answers it; 0 for a
// handle that is no search.
DWORD VostFoundNameForPerson(HANDLE find, LPSTR buffer, DWORD size);

// Follows links: a link to nothing reads as missing (see VostIsSymbolicLink).
DWORD GetFileAttributesA(LPCSTR path);
// Whether the last name of `path` is a symbolic link, whether or not it leads anywhere; FALSE also
// when nothing has that name.
BOOL VostIsSymbolicLink(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
// Fails with ERROR_ALREADY_EXISTS when the target exists.
BOOL MoveFileA(LPCSTR from, LPCSTR to);
// MOVEFILE_REPLACE_EXISTING replaces the target in one atomic rename.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);

DWORD GetFullPathNameA(LPCSTR path, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
// The running program as a Z:\ path; the module handle must be null.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// DRIVE_FIXED for Z:, DRIVE_CDROM for a disc's letter, DRIVE_NO_ROOT_DIR for any other; the
// current folder's drive without a root.
UINT GetDriveTypeA(LPCSTR root);
// Tests give the drives a mount table of their own (a file as /proc/self/mounts writes it); null
// returns to the system's. A missing file mounts no disc.
void VostSetMountTable(LPCSTR path);
// The mount point (a full path on drive Z) of the disc `path` lies on, its nearest existing
// folder followed through links, mounted read-only or not; the length as GetFullPathNameA answers
// it. 0 with ERROR_FILE_NOT_FOUND when it lies on no disc.
DWORD VostMountedDiscOf(LPCSTR path, LPSTR buffer, DWORD size);
BOOL GetDiskFreeSpaceExA(LPCSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total, ULARGE_INTEGER* totalFree);
UINT SetErrorMode(UINT mode);

// The Linux path a Windows path names on disk (each component matched as above); an empty
// string when a folder on the way does not exist. For the few places that hand a path to a
// Linux library (fonts, movies).
BOOL VostToLinuxPath(LPCSTR path, LPSTR buffer, DWORD size);

// Where an existing path leads once every symbolic link on the way is followed, as a full path
// on drive Z; the result's length as GetFullPathNameA answers it. A loop of links fails with
// ERROR_CANT_RESOLVE_FILENAME, a link to nothing with ERROR_FILE_NOT_FOUND.
DWORD VostGetFinalPathNameA(LPCSTR path, LPSTR buffer, DWORD size);

// Whether `path` leads, through any links on the way, to the very file or folder open as
// `file` (not merely one of the same name); FALSE with ERROR_FILE_NOT_FOUND when it leads to
// another or to nothing. For a holder that must act only on what it opened.
BOOL VostPathLeadsTo(LPCSTR path, HANDLE file);
// What the file or folder open as `file` is, whatever name or link reached it: its device and
// its number there (inode), the same for every name of the one file.
BOOL VostGetFileIdentity(HANDLE file, ULONGLONG* device, ULONGLONG* index);
// The same of the plain file `path` names, looked up by its name on disk in the folder open as
// `folder` (its own folder, so opened), not following a link: one call, for checking many files
// of one folder. FALSE with ERROR_FILE_NOT_FOUND when no such name is there, ERROR_FILE_INVALID
// when it is not a plain file.
BOOL VostGetFileIdentityIn(HANDLE folder, LPCSTR path, ULONGLONG* device, ULONGLONG* index);
// Where the file or folder open as `file` is now, as a full path on drive Z, however it was
// renamed since; the length as GetFullPathNameA answers it. 0 with ERROR_FILE_NOT_FOUND once it
// has no name left (removed), with ERROR_PATH_NOT_FOUND when its name now leads elsewhere (a
// folder mounted over it or over a folder above it hides it: no path reaches it).
DWORD VostGetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD size);
// Until `folder` (open with FILE_FLAG_BACKUP_SEMANTICS, and what `path` leads to now) is closed,
// every change of a file or folder below `path` (CreateFileA, CreateDirectoryA,
// RemoveDirectoryA, DeleteFileA, MoveFileA and MoveFileExA, SetFileAttributesA) is made
// relative to the open folder, never by the path: a symbolic link on the way fails with
// ERROR_STOPPED_ON_SYMLINK, another file system (a mount, a bind mount) with
// ERROR_NOT_SAME_DEVICE, and once the folder is renamed away the changes still land in it, never
// in what stands at `path` then. A folder below it stays the one first met (looked at with
// GetFileAttributesA or changed in) at its path: another put there since (renamed in, mounted)
// fails with ERROR_FILE_INVALID, until this process itself removes or moves that folder.
// FALSE with ERROR_FILE_NOT_FOUND when `path` leads elsewhere.
BOOL VostChangeOnlyThrough(HANDLE folder, LPCSTR path);
// The path `folder` is held by (VostChangeOnlyThrough) as a full path on drive Z, each name as the
// disk spelled it then (a name asked for in another case of letters is the disk's): steps by this
// path go through the held folder whatever stands at the path first asked for. The length as
// GetFullPathNameA answers it; 0 with ERROR_INVALID_HANDLE for a folder not held.
DWORD VostHeldFolderPath(HANDLE folder, LPSTR buffer, DWORD size);
// Tests make the changes below a held folder walk name by name (openat with O_NOFOLLOW, the mount
// compared at each step) instead of using openat2, as where a sandbox refuses openat2.
void VostWalkHeldFoldersByName(BOOL walk);

// Writes size bytes as the file relative (Shift-JIS, '\' or '/' between folders) below folder,
// making missing folders, for names that come from outside (archive entries): no symbolic link
// below folder is followed, the bytes go to a new temporary file beside the target that is then
// renamed over it, and "." or ".." components are refused (ERROR_INVALID_NAME).
BOOL VostWriteFileBelow(LPCSTR folder, LPCSTR relative, LPCVOID data, DWORD size);
