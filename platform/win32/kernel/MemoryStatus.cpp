/*
 * Fills the Win32 memory record from Linux sources: /proc/meminfo for the machine, RLIMIT_AS and
 * /proc/self/statm for the process. Each call reads them afresh and keeps nothing. A source that
 * can't be read yields a fallback figure, not an error.
 */
#include "platform/win32/kernel/MemoryStatus.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vost::kernel {
namespace {

// 47 bits of user address space on x86-64.
constexpr SIZE_T kUserAddressSpace = SIZE_T(1) << 47;

struct MemInfo {
  SIZE_T total = 0, available = 0, swapTotal = 0, swapFree = 0;
};

MemInfo ReadMemInfo() {
  MemInfo info;
  FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return info;
  char name[64];
  unsigned long long kib = 0;
  // Both fields are stored before "kB" is matched, so a line without that unit still counts 2 and
  // doesn't end the loop.
  while (std::fscanf(file, "%63s %llu kB\n", name, &kib) == 2) {
    SIZE_T bytes = SIZE_T(kib) * 1024;
    if (!std::strcmp(name, "MemTotal:")) info.total = bytes;
    else if (!std::strcmp(name, "MemAvailable:")) info.available = bytes;
    else if (!std::strcmp(name, "SwapTotal:")) info.swapTotal = bytes;
    else if (!std::strcmp(name, "SwapFree:")) info.swapFree = bytes;
  }
  std::fclose(file);
  return info;
}

SIZE_T AddressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kUserAddressSpace)
    return SIZE_T(limit.rlim_cur);
  return kUserAddressSpace;
}

// The first field counts pages; 0 on failure makes the whole limit look available.
SIZE_T MappedBytes() {
  FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file) return 0;
  unsigned long long pages = 0;
  int read = std::fscanf(file, "%llu", &pages);
  std::fclose(file);
  return read == 1 ? SIZE_T(pages) * SIZE_T(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace
}  // namespace vost::kernel

void GlobalMemoryStatus(LPMEMORYSTATUS status) {
  using namespace vost::kernel;
  if (!status) return;
  const MemInfo info = ReadMemInfo();
  const SIZE_T limit = AddressSpaceLimit();
  const SIZE_T mapped = MappedBytes();
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwTotalPhys = info.total;
  status->dwAvailPhys = info.available;
  // With 16000 bytes in total and 4000 available, 100 - 25 gives a load of 75.
  status->dwMemoryLoad = info.total ? DWORD(100 - info.available * 100 / info.total) : 0;
  status->dwTotalPageFile = info.total + info.swapTotal;
  status->dwAvailPageFile = info.available + info.swapFree;
  status->dwTotalVirtual = limit;
  // The sizes are unsigned: with more mapped than a lowered limit allows, the difference would
  // wrap.
  status->dwAvailVirtual = mapped < limit ? limit - mapped : 0;
}
