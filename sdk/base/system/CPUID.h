// The processor, identified once per process: its instruction-set extensions (the block copy
// and the blitters choose their paths by them), vendor and brand texts, and clock estimate.
#pragma once

#include "platform/win32/Windows.h"

#include <string>

namespace VostGameSDK4th::Base::Auxiliary {

class CCPUID {
 public:
  // kAVX2 is set only when the system also saves the 256-bit registers across thread switches,
  // kAVX512 (its F and BW parts) only when it saves the 512-bit and mask registers.
  enum Feature : DWORD { kMMX = 1, kSSE = 2, kSSE2 = 4, k3DNow = 8, kE3DNow = 16, kAVX2 = 32, kAVX512 = 64 };

  static CCPUID* GetInstance();
  std::string GetVendor() const { return m_Vendor; }
  std::string GetName() const { return m_Name; }
  // Clock in MHz: the time-stamp counter's rate against the performance counter since the program
  // loaded, waiting first for the rest of 100 ms when asked sooner.
  LONGLONG GetClock() const;
  // Microseconds GetClock would wait if asked now: 0 once 100 ms have passed since the program
  // loaded.
  LONGLONG GetClockWait() const;
  // The rate since the program loaded, without waiting: GetClock once GetClockWait is 0.
  LONGLONG GetClockSoFar() const;
  // Starts the 100 ms from now, as if the program had just loaded (tests of early callers).
  static void RestartClockWindow();
  // This thread's share of the last-level cache in bytes; 0 when the processor does not say.
  size_t GetLastLevelCachePerThread() const { return m_LastLevelCachePerThread; }

  CCPUID();
  virtual ~CCPUID() = default;

  // Read directly by the kernels; tests may set them to take other paths.
  DWORD m_Feature;

 private:
  std::string m_Vendor;
  std::string m_Name;
  size_t m_LastLevelCachePerThread;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
