#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/KernelObject.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/kernel/VersionControl.h"

#include <cpuid.h>
#include <cstdio>
#include <cstring>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/utsname.h>
#include <x86intrin.h>

using namespace vost::kernel;

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  const VostWindowsVersion version = VostGetWindowsVersion();
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = version.build;
  info->dwPlatformId = version.platformId;
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto* extended = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    extended->wProductType = 1;  // workstation
    extended->wServicePackMajor = version.servicePackMajor;
  }
  return TRUE;
}

DWORD VostSystemName(LPSTR buffer, DWORD size) {
  struct utsname system {};
  if (uname(&system) != 0) return CopyOut("Linux", buffer, size);
  return CopyOut(std::string(system.sysname) + " " + system.release + " " + system.machine, buffer, size);
}

DWORD GetVersion() {
  const VostWindowsVersion version = VostGetWindowsVersion();
  return version.major | (version.minor << 8) | (version.build << 16);
}

namespace {
struct CpuidOverrides {
  std::mutex lock;
  std::map<std::pair<DWORD, DWORD>, std::array<DWORD, 4>> leaves;  // by leaf and subleaf
};
// The AVX2 and AVX-512 answers are read once per generation of the overrides: the device asks on every draw,
// and the identification instruction is slow. The cache holds the generation it was read in
// (above bit 0) and the answer (bit 0); a reader that raced an override stores the old
// generation, so the next one reads again.
std::atomic<uint64_t> g_OverrideGeneration{1};
std::atomic<uint64_t> g_Avx2Cache{0};
std::atomic<uint64_t> g_Avx512Cache{0};
CpuidOverrides& Overrides() {
  static auto* overrides = new CpuidOverrides;
  return *overrides;
}
}  // namespace

void VostCpuid(DWORD leaf, DWORD registers[4]) { VostCpuidEx(leaf, 0, registers); }

void VostCpuidEx(DWORD leaf, DWORD subleaf, DWORD registers[4]) {
  {
    CpuidOverrides& overrides = Overrides();
    std::lock_guard<std::mutex> guard(overrides.lock);
    auto it = overrides.leaves.find({leaf, subleaf});
    if (it != overrides.leaves.end()) {
      std::copy(it->second.begin(), it->second.end(), registers);
      return;
    }
  }
  unsigned a, b, c, d;
  __cpuid_count(leaf, subleaf, a, b, c, d);
  registers[0] = a;
  registers[1] = b;
  registers[2] = c;
  registers[3] = d;
}

void VostOverrideCpuid(DWORD leaf, const DWORD registers[4]) { VostOverrideCpuidEx(leaf, 0, registers); }

void VostOverrideCpuidEx(DWORD leaf, DWORD subleaf, const DWORD registers[4]) {
  CpuidOverrides& overrides = Overrides();
  std::lock_guard<std::mutex> guard(overrides.lock);
  std::copy(registers, registers + 4, overrides.leaves[{leaf, subleaf}].begin());
  ++g_OverrideGeneration;
}

void VostClearCpuidOverrides() {
  CpuidOverrides& overrides = Overrides();
  std::lock_guard<std::mutex> guard(overrides.lock);
  overrides.leaves.clear();
  ++g_OverrideGeneration;
}

namespace {
// Whether the processor has every extension of `leaf7Bits` (leaf 7 EBX, read through VostCpuid)
// and the system saves every register state of `xcr0Bits`.
bool ReadProcessorHas(DWORD leaf7Bits, unsigned xcr0Bits) {
  DWORD highest[4], standard[4], extended[4];
  VostCpuid(0, highest);
  if (highest[0] < 7) return false;
  VostCpuid(1, standard);
  constexpr DWORD kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((standard[2] & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  unsigned xcr0, xcr0High;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  if ((xcr0 & xcr0Bits) != xcr0Bits) return false;
  VostCpuid(7, extended);
  return (extended[1] & leaf7Bits) == leaf7Bits;
}

// The answer of `read`, read again only after the overrides changed.
BOOL CachedAnswer(std::atomic<uint64_t>& cache, bool (*read)()) {
  const uint64_t generation = g_OverrideGeneration.load();
  const uint64_t cached = cache.load();
  if (cached >> 1 == generation) return BOOL(cached & 1);
  const bool answer = read();
  cache.store(generation << 1 | uint64_t(answer));
  return answer;
}
}  // namespace

BOOL VostProcessorHasAvx2() {
  // AVX2 (bit 5); the SSE and AVX states (XCR0 bits 1 and 2).
  return CachedAnswer(g_Avx2Cache, [] { return ReadProcessorHas(1u << 5, 0x6u); });
}

BOOL VostProcessorHasAvx512() {
  // AVX-512 F and BW (bits 16 and 30); also the mask and upper 512-bit states (XCR0 bits 5 to 7).
  return CachedAnswer(g_Avx512Cache, [] { return ReadProcessorHas((1u << 16) | (1u << 30), 0xE6u); });
}

ULONGLONG VostReadTimeStampCounter() {
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);  // serialise before reading
  return __rdtsc();
}

namespace {
thread_local int t_comCount = 0;
}

HRESULT CoInitialize(LPVOID) { return ++t_comCount == 1 ? S_OK : S_FALSE; }

HRESULT CoInitializeEx(LPVOID reserved, DWORD) { return CoInitialize(reserved); }

void CoUninitialize() {
  if (t_comCount > 0) --t_comCount;
}

int VostComInitializeCount() { return t_comCount; }

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  std::string line = DiskNameOfCp932OrRaw(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
