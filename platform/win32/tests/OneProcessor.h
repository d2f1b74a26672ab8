// Keeps the calling thread, and every thread it starts meanwhile, on one processor: a thread woken
// by another then runs while the waking thread is still in its last steps, the interleaving in
// which a thread's end meets its waiter.
#pragma once

#include <sched.h>

namespace vost::test {

class OneProcessor {
 public:
  OneProcessor() {
    sched_getaffinity(0, sizeof m_Allowed, &m_Allowed);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &m_Allowed)) continue;
      CPU_SET(cpu, &one);
      break;
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof m_Allowed, &m_Allowed); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t m_Allowed;
};

}  // namespace vost::test
