// Win32 special folders, shortcuts, opening documents.
#pragma once

#include "platform/win32/WinTypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C

#define SE_ERR_NOASSOC 31

struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

struct IMalloc : public IUnknown {
  virtual void* STDMETHODCALLTYPE Alloc(SIZE_T size) = 0;
  virtual void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) = 0;
  virtual void STDMETHODCALLTYPE Free(void* block) = 0;
  virtual SIZE_T STDMETHODCALLTYPE GetSize(void* block) = 0;
  virtual int STDMETHODCALLTYPE DidAlloc(void* block) = 0;
  virtual void STDMETHODCALLTYPE HeapMinimize() = 0;

 protected:
  ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

// The shell's allocator, which frees item lists.
HRESULT SHGetMalloc(LPMALLOC* allocator);
// Folders: CSIDL_APPDATA and CSIDL_LOCAL_APPDATA are $XDG_DATA_HOME (else $HOME/.local/share),
// CSIDL_PROGRAMS its "applications" folder, the desktop the one `xdg-user-dir DESKTOP` names
// (XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else of the environment, else $HOME/Desktop).
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
// The folder of an item list as a Z:\ path (MAX_PATH bytes); false for a longer one.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
// The same at any length, answered as GetFullPathNameA does: the path's length, or the size a
// buffer needs when `size` is too small.
DWORD VostGetPathFromIDListA(LPCITEMIDLIST list, LPSTR buffer, DWORD size);
// The verb "open" (or none) hands the target to the desktop's opener (xdg-open) as one argument;
// the result is above 32 when that program started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);
