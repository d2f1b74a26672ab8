// CPU time of the whole process, every thread's: beside a benchmark's own thread's time, what its
// helper threads (the raster threads, the display's) spent on the same frames.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

namespace process_cpu {

inline double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts "all threads ms" a frame from its construction to its destruction.
class FrameCounter {
 public:
  explicit FrameCounter(benchmark::State& state) : m_State(state), m_Start(Seconds()) {}
  ~FrameCounter() {
    const double frames = double(m_State.iterations() ? m_State.iterations() : 1);
    m_State.counters["all threads ms"] = (Seconds() - m_Start) * 1e3 / frames;
  }
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

 private:
  benchmark::State& m_State;
  double m_Start;
};

}  // namespace process_cpu
