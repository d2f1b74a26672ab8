#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/FileAttributes.h"
#include "platform/win32/kernel/KernelObject.h"

#include <atomic>
#include <cstring>
#include <strings.h>

using namespace vost::kernel;

namespace {

// Handles of the two modules a program can name; they are never null, as on Windows.
int g_ProgramImage;
int g_KernelImage;

std::atomic<bool> g_FreeSpacePinned{false};
std::atomic<ULONGLONG> g_PinnedFreeSpace{0};

}  // namespace

namespace vost::kernel {

ULONGLONG PinnedFreeSpace(ULONGLONG measured) { return g_FreeSpacePinned ? g_PinnedFreeSpace.load() : measured; }

}  // namespace vost::kernel

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return reinterpret_cast<HMODULE>(&g_ProgramImage);
  if (!strcasecmp(moduleName, "kernel32.dll") || !strcasecmp(moduleName, "kernel32"))
    return reinterpret_cast<HMODULE>(&g_KernelImage);
  return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module != reinterpret_cast<HMODULE>(&g_KernelImage)) return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
  if (name && !std::strcmp(name, "GetDiskFreeSpaceExA")) return reinterpret_cast<FARPROC>(&GetDiskFreeSpaceExA);
  return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
}

void VostPinDiskFreeSpace(const ULONGLONG* freeBytes) {
  if (freeBytes) g_PinnedFreeSpace = *freeBytes;
  g_FreeSpacePinned = freeBytes != nullptr;
}
