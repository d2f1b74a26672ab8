#include "sdk/base/system/CPUID.h"

#include "sdk/base/thread/StaticInstance.h"

#include <cstring>

namespace VostGameSDK4th::Base::Auxiliary {
namespace {

struct Registers {
  DWORD eax, ebx, ecx, edx;
};

Registers Identify(DWORD leaf) {
  DWORD values[4];
  VostCpuid(leaf, values);
  return {values[0], values[1], values[2], values[3]};
}

DWORD Bit(DWORD value, int bit, DWORD feature) { return (value >> bit) & 1 ? feature : 0; }

std::string Text(const DWORD* words, int count) {
  char bytes[48 + 1] = {};
  std::memcpy(bytes, words, count * sizeof(DWORD));
  return bytes;  // up to the first zero byte
}

}  // namespace

// Every x86-64 processor has the identification instruction, so the flags test of 32-bit
// processors is not needed here.
CCPUID::CCPUID() : m_Feature(0) {
  Registers standard = Identify(1);
  m_Feature |= Bit(standard.edx, 23, kMMX) | Bit(standard.edx, 25, kSSE) | Bit(standard.edx, 26, kSSE2);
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
  ULONGLONG before = VostReadTimeStampCounter();
  Sleep(100);
  ULONGLONG cycles = VostReadTimeStampCounter() - before;
  return static_cast<LONGLONG>(cycles * 1000 / 100 / 1000 / 1000);
}

}  // namespace VostGameSDK4th::Base::Auxiliary
