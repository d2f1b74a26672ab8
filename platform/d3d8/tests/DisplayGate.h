// Holding the window layer's display thread at a point of its queue, to see what presenting does
// while the window is busy.
#pragma once

#include <atomic>
#include <thread>

#include "platform/win32/user/UserControl.h"

// Holds the display thread where it is queued until opened (at most 10 seconds, so a present that
// waits for the display thread fails the test instead of hanging it).
class DisplayGate {
 public:
  void Queue() {
    m_Queued = true;
    VostQueueDisplayTask([this] {
      m_Reached = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!m_Open && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      m_TimedOut = !m_Open;
      m_Passed = true;  // the task's last use of the gate
    });
  }
  void Open() { m_Open = true; }
  bool Queued() const { return m_Queued; }
  void WaitUntilReached() const {
    while (!m_Reached) std::this_thread::yield();
  }
  void WaitUntilPassed() const {
    while (!m_Passed) std::this_thread::yield();
  }
  bool Passed() const { return m_Passed; }
  bool TimedOut() const { return m_TimedOut; }

 private:
  bool m_Queued = false;
  std::atomic<bool> m_Reached{false}, m_Open{false}, m_TimedOut{false}, m_Passed{false};
};

// Returns once the display thread has done everything queued before.
inline void WaitForTheDisplayThread() {
  DisplayGate drained;
  drained.Queue();
  drained.Open();
  drained.WaitUntilPassed();
}
