// The start-up's moments for the run log, in seconds since the program started: each noted as it
// passes (before the log file is open as well) and all written at the first picture, one line
// each, so a slow start shows where its time went.
#pragma once

#include "sdk/base/thread/CriticalSection.h"

#include <string>
#include <utility>
#include <vector>

namespace VostGameSDK4th::Base::Auxiliary {

class CStartUpTimes {
 public:
  static CStartUpTimes* GetInstance();

  // Notes `moment` with the process's age now; nothing once the times are logged (a later
  // window change passes the same places).
  void Mark(const char* moment);
  // Writes each noted moment as a log line, the first time only.
  void Log();
  // The moments noted so far, with their ages in seconds.
  std::vector<std::pair<std::string, double>> GetMoments();

 private:
  Thread::CCriticalSection m_Lock;
  std::vector<std::pair<std::string, double>> m_Moments;
  bool m_Logged = false;
};

}  // namespace VostGameSDK4th::Base::Auxiliary
