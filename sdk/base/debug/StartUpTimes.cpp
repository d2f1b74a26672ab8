/*
 * Gathers named moments under one lock until the first Log call closes the list and writes it out.
 */
#include "sdk/base/debug/StartUpTimes.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th::Base::Auxiliary {

CStartUpTimes* CStartUpTimes::GetInstance() { return Thread::StaticInstance<CStartUpTimes>::Get(); }

void CStartUpTimes::Mark(const char* moment) {
  // Read before the lock is taken, so waiting for it adds nothing to the age.
  const double age = double(VostProcessAgeMicroseconds()) / 1e6;
  Thread::CCriticalLock lock(&m_Lock);
  if (!m_Logged) m_Moments.emplace_back(moment, age);
}

void CStartUpTimes::Log() {
  std::vector<std::pair<std::string, double>> moments;
  {
    Thread::CCriticalLock lock(&m_Lock);
    if (m_Logged) return;
    m_Logged = true;
    // Copied so that DebugLog runs with the lock released; m_Logged, set under it, lets one caller
    // through.
    moments = m_Moments;
  }
  for (const auto& [moment, age] : moments) DebugLog("CStartUpTimes::Log() 起動から%.3f秒: %s", age, moment.c_str());
}

std::vector<std::pair<std::string, double>> CStartUpTimes::GetMoments() {
  Thread::CCriticalLock lock(&m_Lock);
  return m_Moments;
}

}  // namespace VostGameSDK4th::Base::Auxiliary
