#include "platform/win32/registry/Registry.h"

#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/shell/Shell.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The one key that can be opened; its handle is the address of this marker.
int g_ShellFolders;

HKEY ShellFoldersKey() { return reinterpret_cast<HKEY>(&g_ShellFolders); }

bool DesktopPath(std::string& path) {
  LPITEMIDLIST list = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &list) != S_OK) return false;
  char buffer[MAX_PATH];
  const bool found = SHGetPathFromIDListA(list, buffer);
  LPMALLOC allocator = nullptr;
  SHGetMalloc(&allocator);
  allocator->Free(list);
  allocator->Release();
  if (found) path = buffer;
  return found;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (key != HKEY_CURRENT_USER || !subKey || strcasecmp(subKey, kShellFoldersKey) != 0) return ERROR_FILE_NOT_FOUND;
  *result = ShellFoldersKey();
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (key != ShellFoldersKey()) return ERROR_INVALID_HANDLE;
  std::string desktop;
  if (!name || strcasecmp(name, "Desktop") != 0 || !DesktopPath(desktop)) return ERROR_FILE_NOT_FOUND;
  const DWORD needed = static_cast<DWORD>(desktop.size() + 1);
  if (type) *type = REG_SZ;
  if (data && (!size || *size < needed)) {
    if (size) *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data) std::memcpy(data, desktop.c_str(), needed);
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) { return key == ShellFoldersKey() ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }
