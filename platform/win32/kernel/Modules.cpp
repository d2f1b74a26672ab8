/*
 * Answers module and entry point lookups by comparing names and addresses, loading nothing: a
 * handle is the address of a static int, which GetProcAddress compares and never reads through.
 * Apart from that it holds one process-wide free space pin, which VostPinDiskFreeSpace replaces
 * and PinnedFreeSpace consults, both under the same lock.
 */
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/FileAttributes.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"

#include <mutex>
#include <string>
#include <cstring>
#include <strings.h>

using namespace vost::kernel;

namespace {

// Handles of the two modules a program can name; they are never null, as on Windows.
int g_ProgramImage;
int g_KernelImage;

struct FreeSpacePin {
  bool pinned = false;
  std::string folder;  // Linux path; empty for every folder
  ULONGLONG freeBytes = 0;
};
std::mutex g_FreeSpacePinLock;
FreeSpacePin g_FreeSpacePin;

// The separator check keeps siblings out: "/a/b" covers "/a/b/c" but not "/a/bc".
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
  return folder.empty() || path == folder || (path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

}  // namespace

namespace vost::kernel {

// The pin's folder is compared byte for byte, so `linux` must be spelled as ResolvePath gives it.
ULONGLONG PinnedFreeSpace(const std::string& linux, ULONGLONG measured) {
  std::lock_guard<std::mutex> guard(g_FreeSpacePinLock);
  return g_FreeSpacePin.pinned && IsAtOrBelow(linux, g_FreeSpacePin.folder) ? g_FreeSpacePin.freeBytes : measured;
}

}  // namespace vost::kernel

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return reinterpret_cast<HMODULE>(&g_ProgramImage);
  if (!strcasecmp(moduleName, "kernel32.dll") || !strcasecmp(moduleName, "kernel32"))
    return reinterpret_cast<HMODULE>(&g_KernelImage);
  return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  // The program's own handle fails here too.
  if (module != reinterpret_cast<HMODULE>(&g_KernelImage)) return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
  if (name && !std::strcmp(name, "GetDiskFreeSpaceExA")) return reinterpret_cast<FARPROC>(&GetDiskFreeSpaceExA);
  return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
}

void VostPinDiskFreeSpace(LPCSTR folder, const ULONGLONG* freeBytes) {
  FreeSpacePin pin{freeBytes != nullptr, folder ? ResolvePath(folder).linux : std::string(), freeBytes ? *freeBytes : 0};
  // The path is resolved before the lock is taken, so no disk lookup runs under it.
  std::lock_guard<std::mutex> guard(g_FreeSpacePinLock);
  g_FreeSpacePin = pin;
}
