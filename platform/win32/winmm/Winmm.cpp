/*
 * Answers the multimedia timer period calls with a range check and a shared atomic count, without
 * changing any timer resolution.
 */
#include "platform/win32/winmm/Winmm.h"

#include <atomic>

namespace {
constexpr UINT kMinimumPeriod = 1;
constexpr UINT kMaximumPeriod = 1000000;
std::atomic<int> g_PeriodsActive{0};

bool IsValidPeriod(UINT period) { return period >= kMinimumPeriod && period <= kMaximumPeriod; }
}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  // A buffer smaller than the structure is refused before anything is written.
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = kMinimumPeriod;
  caps->wPeriodMax = kMaximumPeriod;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
  if (!IsValidPeriod(period)) return TIMERR_NOCANDO;
  ++g_PeriodsActive;
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  // After one begin and one end the count is 0, so a second end gets TIMERR_NOCANDO.
  if (!IsValidPeriod(period) || g_PeriodsActive <= 0) return TIMERR_NOCANDO;
  --g_PeriodsActive;
  return TIMERR_NOERROR;
}

int VostTimerPeriodsActive() { return g_PeriodsActive; }
