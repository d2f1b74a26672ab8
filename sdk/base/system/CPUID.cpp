#include "sdk/base/system/CPUID.h"

#include "sdk/base/thread/StaticInstance.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

struct Registers {
  DWORD eax, ebx, ecx, edx;
};

Registers Identify(DWORD leaf, DWORD subleaf = 0) {
  DWORD values[4];
  VostCpuidEx(leaf, subleaf, values);
  return {values[0], values[1], values[2], values[3]};
}

DWORD Bit(DWORD value, int bit, DWORD feature) { return (value >> bit) & 1 ? feature : 0; }

// The cache descriptions of leaf 4 (or 0x8000001D of the same layout) list the levels in
// ascending order; the last is shared by the logical processors its EAX counts.
size_t LastLevelCachePerThread() {
  for (DWORD leaf : {4u, 0x8000001Du}) {
    const DWORD highest = Identify(leaf & 0x80000000u).eax;
    if (highest < leaf) continue;
    size_t perThread = 0;
    for (DWORD index = 0; index < 16; ++index) {
      const Registers level = Identify(leaf, index);
      if ((level.eax & 0x1F) == 0) break;
      const size_t size = size_t((level.ebx >> 22) + 1) * (((level.ebx >> 12) & 0x3FF) + 1) *
                          ((level.ebx & 0xFFF) + 1) * (size_t(level.ecx) + 1);
      perThread = size / (((level.eax >> 14) & 0xFFF) + 1);
    }
    if (perThread != 0) return perThread;
  }
  // Otherwise the summary leaf: level 3 in 512 KiB units in EDX[31:18] (level 2 in KiB in
  // ECX[31:16] without one), shared by the logical processors that leaf 0x80000008 counts.
  const DWORD highestExtended = Identify(0x80000000).eax;
  if (highestExtended < 0x80000006) return 0;
  const Registers summary = Identify(0x80000006);
  const size_t lastLevel =
      (summary.edx >> 18) != 0 ? size_t(summary.edx >> 18) * 512 * 1024 : size_t(summary.ecx >> 16) * 1024;
  const DWORD threads = highestExtended >= 0x80000008 ? (Identify(0x80000008).ecx & 0xFF) + 1 : 1;
  return lastLevel / threads;
}

// The time-stamp counter and the performance counter (in microseconds) read together.
struct CounterReading {
  ULONGLONG cycles;
  LONGLONG microseconds;
};

CounterReading ReadCounters() {
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const LONGLONG perSecond = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  const LONGLONG microseconds =
      count.QuadPart / perSecond * 1000000 + count.QuadPart % perSecond * 1000000 / perSecond;
  return {VostReadTimeStampCounter(), microseconds};
}

// The clock is the counter's rate across at least 100 ms, from this first reading taken as the
// program loads: the system report, written with the first device, waits for the rest of the
// window beside the start-up instead of in a sleep before the first picture.
constexpr LONGLONG kClockWindowMicroseconds = 100000;
const CounterReading kLoadReading = ReadCounters();
// Read beside the report's writer; a test may take the reading anew.
std::atomic<ULONGLONG> g_LoadCycles{kLoadReading.cycles};
std::atomic<LONGLONG> g_LoadMicroseconds{kLoadReading.microseconds};

// The reading the window starts from: the load reading, or `now` when the clock reads earlier
// (a test's driven clock).
CounterReading WindowStart(const CounterReading& now) {
  const CounterReading load{g_LoadCycles, g_LoadMicroseconds};
  return now.microseconds < load.microseconds ? now : load;
}

LONGLONG WindowRest(const CounterReading& from, const CounterReading& to) {
  return std::max<LONGLONG>(0, kClockWindowMicroseconds - (to.microseconds - from.microseconds));
}

LONGLONG Rate(const CounterReading& from, const CounterReading& to) {
  const LONGLONG elapsed = to.microseconds - from.microseconds;
  return elapsed > 0 ? LONGLONG((to.cycles - from.cycles) / ULONGLONG(elapsed)) : 0;
}

std::string Text(const DWORD* words, int count) {
  char bytes[48 + 1] = {};
  std::memcpy(bytes, words, count * sizeof(DWORD));
  return bytes;  // up to the first zero byte
}

}  // namespace

// Every x86-64 processor has the identification instruction, so the flags test of 32-bit
// processors is not needed here.
CCPUID::CCPUID() : m_Feature(0), m_LastLevelCachePerThread(LastLevelCachePerThread()) {
  Registers standard = Identify(1);
  m_Feature |= Bit(standard.edx, 23, kMMX) | Bit(standard.edx, 25, kSSE) | Bit(standard.edx, 26, kSSE2);
  if (VostProcessorHasAvx2()) m_Feature |= kAVX2;
  if (VostProcessorHasAvx512()) m_Feature |= kAVX512;
  Registers extended = Identify(0x80000001);
  m_Feature |= Bit(extended.edx, 31, k3DNow) | Bit(extended.edx, 30, kE3DNow);
  Registers vendor = Identify(0);
  const DWORD vendorWords[3] = {vendor.ebx, vendor.edx, vendor.ecx};
  m_Vendor = Text(vendorWords, 3);
  if (Identify(0x80000000).eax <= 0x80000000) return;
  DWORD brand[12];
  for (DWORD leaf = 0; leaf < 3; ++leaf) {
    Registers part = Identify(0x80000002 + leaf);
    brand[leaf * 4 + 0] = part.eax;
    brand[leaf * 4 + 1] = part.ebx;
    brand[leaf * 4 + 2] = part.ecx;
    brand[leaf * 4 + 3] = part.edx;
  }
  m_Name = Text(brand, 12);
}

CCPUID* CCPUID::GetInstance() { return Thread::StaticInstance<CCPUID>::Get(); }

LONGLONG CCPUID::GetClock() const {
  CounterReading to = ReadCounters();
  const CounterReading from = WindowStart(to);
  const LONGLONG shortBy = WindowRest(from, to);
  if (shortBy > 0) {
    Sleep(DWORD((shortBy + 999) / 1000));
    to = ReadCounters();
  }
  return Rate(from, to);
}

LONGLONG CCPUID::GetClockWait() const {
  const CounterReading now = ReadCounters();
  return WindowRest(WindowStart(now), now);
}

LONGLONG CCPUID::GetClockSoFar() const {
  const CounterReading now = ReadCounters();
  return Rate(WindowStart(now), now);
}

void CCPUID::RestartClockWindow() {
  const CounterReading now = ReadCounters();
  g_LoadCycles = now.cycles;
  g_LoadMicroseconds = now.microseconds;
}

}  // namespace VostGameSDK4th::Base::Auxiliary
