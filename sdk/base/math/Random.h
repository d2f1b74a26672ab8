// The Mersenne Twister generator (MT19937), seeded as its 1998 reference code seeds.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::Math {

class CRandom {
 public:
  // Seeded from the clock.
  CRandom();
  virtual ~CRandom() = default;
  void Seed(DWORD seed);
  DWORD GetRandom();
  // 0..n-1; 0 for n = 0 (without drawing a number).
  DWORD GetRandomRange(DWORD n);

 private:
  static constexpr int kStateSize = 624;
  void _Regenerate();

  DWORD m_State[kStateSize];
  int m_Index;
};

}  // namespace VostGameSDK4th::Base::Math
