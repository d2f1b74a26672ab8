// The process-wide multimedia timer resolution: raised to the finest period below 8 ms for as
// long as the process runs.
#pragma once

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Base::Timer {

class CTimerInitializer {
 public:
  static CTimerInitializer* GetInstance();
  bool IsResolutionRaised() const { return m_Raised; }

  CTimerInitializer();
  virtual ~CTimerInitializer();

 private:
  bool m_Raised;
  TIMECAPS m_Caps;
};

}  // namespace VostGameSDK4th::Base::Timer
