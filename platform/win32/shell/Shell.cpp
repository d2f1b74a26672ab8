#include "platform/win32/shell/Shell.h"
#include "platform/win32/shell/ShellHook.h"

#include "platform/win32/com/ComObject.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Text.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace vost::kernel;

namespace {

// One for the process: the object keeps its first reference for good, so the callers' releases
// never take the count to zero.
class ShellAllocator : public vost::com::ComObject<vost::com::Implements<IMalloc>> {
 public:
  void* STDMETHODCALLTYPE Alloc(SIZE_T size) override { return std::malloc(size); }
  void* STDMETHODCALLTYPE Realloc(void* block, SIZE_T size) override { return std::realloc(block, size); }
  void STDMETHODCALLTYPE Free(void* block) override { std::free(block); }
  SIZE_T STDMETHODCALLTYPE GetSize(void*) override { return static_cast<SIZE_T>(-1); }
  int STDMETHODCALLTYPE DidAlloc(void*) override { return -1; }
  void STDMETHODCALLTYPE HeapMinimize() override {}
};

// Made on the heap and never freed: a global object's Release, inlined, reads to GCC as a delete
// of memory it never allocated.
ShellAllocator& Allocator() {
  static ShellAllocator& allocator = *new ShellAllocator;
  return allocator;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

std::string Home() {
  std::string home = Environment("HOME");
  return home.empty() ? "/" : home;
}

std::string DataHome() {
  std::string data = Environment("XDG_DATA_HOME");
  return data.empty() ? Home() + "/.local/share" : data;
}

// The value of one `XDG_DESKTOP_DIR=...` line of user-dirs.dirs, as the shell that reads the file
// sees it: quotes and backslashes removed, a leading $HOME replaced. Empty for any other line and
// for a value that is not a full path (the file holds no others).
std::string DesktopAssignment(const std::string& line) {
  static const std::string kName = "XDG_DESKTOP_DIR=";
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, kName.size(), kName) != 0) return {};
  std::string value;
  bool quoted = false;
  for (size_t i = start + kName.size(); i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && i + 1 < line.size()) {
      value += line[++i];
    } else if (!quoted && (c == ' ' || c == '\t' || c == '#')) {
      break;
    } else {
      value += c;
    }
  }
  for (const char* home : {"$HOME", "${HOME}"})
    if (value.compare(0, std::strlen(home), home) == 0 && (value.size() == std::strlen(home) || value[std::strlen(home)] == '/'))
      value = Home() + value.substr(std::strlen(home));
  return value.empty() || value[0] != '/' || value.find('$') != std::string::npos ? std::string() : value;
}

// The desktop folder as `xdg-user-dir DESKTOP` names it: the last XDG_DESKTOP_DIR of the user's
// user-dirs.dirs, else the variable of that name, else $HOME/Desktop.
std::string DesktopFolder() {
  const std::string configHome = Environment("XDG_CONFIG_HOME");
  std::ifstream file((configHome.empty() ? Home() + "/.config" : configHome) + "/user-dirs.dirs");
  std::string desktop, line;
  while (std::getline(file, line))
    if (std::string value = DesktopAssignment(line); !value.empty()) desktop = value;
  if (desktop.empty()) desktop = Environment("XDG_DESKTOP_DIR");
  return desktop.empty() ? Home() + "/Desktop" : desktop;
}

std::string LinuxFolder(int folder) {
  switch (folder) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return DataHome();
    case CSIDL_PROGRAMS: return DataHome() + "/applications";
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return DesktopFolder();
    default: return {};
  }
}

}  // namespace

HRESULT SHGetMalloc(LPMALLOC* allocator) {
  if (!allocator) return E_INVALIDARG;
  Allocator().AddRef();
  *allocator = &Allocator();
  return S_OK;
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  std::string linux = LinuxFolder(folder);
  if (linux.empty()) return E_INVALIDARG;
  std::string windows = WindowsPathOf(linux);
  // One item holding the path, then the empty item that ends a list.
  size_t itemSize = sizeof(USHORT) + windows.size() + 1;
  if (itemSize > USHRT_MAX) return E_FAIL;
  auto* bytes = static_cast<BYTE*>(Allocator().Alloc(itemSize + sizeof(USHORT)));
  if (!bytes) return E_OUTOFMEMORY;
  USHORT cb = static_cast<USHORT>(itemSize);
  std::memcpy(bytes, &cb, sizeof cb);
  std::memcpy(bytes + sizeof cb, windows.c_str(), windows.size() + 1);
  std::memset(bytes + itemSize, 0, sizeof(USHORT));
  *list = reinterpret_cast<LPITEMIDLIST>(bytes);
  return S_OK;
}

namespace {

// The path an item list holds, or null for an empty list.
const char* PathOfIDList(LPCITEMIDLIST list) {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  USHORT cb;
  std::memcpy(&cb, bytes, sizeof cb);
  return cb <= sizeof cb ? nullptr : reinterpret_cast<const char*>(bytes + sizeof cb);
}

}  // namespace

// A path that does not fit fails whole: a cut one would name another folder.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  const char* held = PathOfIDList(list);
  if (!held || std::strlen(held) >= MAX_PATH) return FALSE;
  std::strcpy(path, held);
  return TRUE;
}

DWORD VostGetPathFromIDListA(LPCITEMIDLIST list, LPSTR buffer, DWORD size) {
  const char* held = list ? PathOfIDList(list) : nullptr;
  if (!held) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyOut(held, buffer, size);
}

namespace {
std::atomic<VostShellExecuteHook> g_ShellExecuteHook{nullptr};
}  // namespace

void VostSetShellExecuteHook(VostShellExecuteHook hook) { g_ShellExecuteHook = hook; }

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
  auto result = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (VostShellExecuteHook hook = g_ShellExecuteHook) {
    hook(verb ? verb : "", file ? file : "");
    return result(42);
  }
  if (verb && std::strcmp(verb, "open") != 0) return result(SE_ERR_NOASSOC);
  if (!file || !*file) return result(ERROR_FILE_NOT_FOUND);
  // A path of this system is handed over as the Linux path; anything else (an address) as is.
  std::string target = file;
  ResolvedPath resolved = ResolvePath(file);
  bool isLocal = target.size() > 1 && target[1] == ':' && !resolved.error;
  std::string commandLine = "xdg-open " + QuoteArgument(isLocal ? Cp932OfDiskName(resolved.linux) : target);
  STARTUPINFOA startup{};
  PROCESS_INFORMATION information{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information))
    return result(ERROR_FILE_NOT_FOUND);
  CloseHandle(information.hProcess);
  CloseHandle(information.hThread);
  return result(42);
}
