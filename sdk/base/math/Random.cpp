/*
 * Hands out scrambled words from a state array and renews the whole array once all of them are
 * used.
 */
#include "sdk/base/math/Random.h"

namespace VostGameSDK4th::Base::Math {
namespace {
constexpr int kMiddle = 397;
constexpr DWORD kMatrix = 0x9908B0DFu;
constexpr DWORD kUpperMask = 0x80000000u;
constexpr DWORD kLowerMask = 0x7FFFFFFFu;
}  // namespace

CRandom::CRandom() { Seed(timeGetTime()); }

void CRandom::Seed(DWORD seed) {
  DWORD x = seed;
  for (DWORD& word : m_State) {
    // Each word joins the upper halves of two successive values of x.
    word = x & 0xFFFF0000u;
    x = 69069 * x + 1;
    word |= (x & 0xFFFF0000u) >> 16;
    x = 69069 * x + 1;
  }
  // Marks the array as used up, so the first draw regenerates it.
  m_Index = kStateSize;
}

void CRandom::_Regenerate() {
  for (int i = 0; i < kStateSize; ++i) {
    DWORD y = (m_State[i] & kUpperMask) | (m_State[(i + 1) % kStateSize] & kLowerMask);
    // Works in place: from i = 227 on, the index wraps and reads words already renewed in this
    // pass.
    m_State[i] = m_State[(i + kMiddle) % kStateSize] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
  }
  m_Index = 0;
}

DWORD CRandom::GetRandom() {
  if (m_Index >= kStateSize) _Regenerate();
  DWORD y = m_State[m_Index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

DWORD CRandom::GetRandomRange(DWORD n) { return n == 0 ? 0 : GetRandom() % n; }

}  // namespace VostGameSDK4th::Base::Math
