#include "sdk/base/timer/FPSTimer.h"
#include "sdk/base/timer/IntervalTimer.h"
#include "sdk/base/timer/TimerInitializer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace VostGameSDK4th::Base::Timer;
using namespace VostGameSDK4th::Base::Template;

namespace {

// Every test here runs on the driven clock: time moves only when the test (or Sleep) moves it.
class DrivenClock : public ::testing::Test {
 protected:
  void SetUp() override { VostDriveClock(10000); }
  void TearDown() override { VostReleaseClock(); }
};

using Stopwatch = DrivenClock;

TEST_F(Stopwatch, AccumulatesRunningTimeAcrossPauses) {
  CTimer timer;
  EXPECT_TRUE(CTimerInitializer::GetInstance()->IsResolutionRaised());
  timer.Start();
  VostAdvanceClock(50);
  EXPECT_EQ(timer.GetTime(), 50u);
  timer.Pause();
  VostAdvanceClock(30);
  timer.Resume();
  VostAdvanceClock(20);
  EXPECT_EQ(timer.GetTime(), 70u);
  timer.SetTime(5);
  VostAdvanceClock(1);
  EXPECT_EQ(timer.GetTime(), 6u);
  timer.Clear();
  timer.Start();
  EXPECT_EQ(timer.GetTime(), 0u);
  CTickTimer ticks;
  ticks.Start();
  VostAdvanceClock(7);
  EXPECT_EQ(ticks.GetTime(), 7u);
}

using FrameTimer = DrivenClock;

// Runs instant frames and returns by how much each Wait moved the clock.
std::vector<DWORD> FrameSteps(CFPSTimer& timer, int frames) {
  std::vector<DWORD> steps;
  for (int i = 0; i < frames; ++i) {
    DWORD before = timeGetTime();
    timer.BeginFrame();
    timer.CheckFrame();
    timer.Wait();
    steps.push_back(timeGetTime() - before);
  }
  return steps;
}

TEST_F(FrameTimer, PacesSixtyAndFiftyFramesPerSecond) {
  CFPSTimer timer;
  EXPECT_EQ(timer.GetFPS(), 60u);
  EXPECT_EQ(FrameSteps(timer, 9), (std::vector<DWORD>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
  EXPECT_EQ(FrameSteps(timer, 60 * 3 - 9).size(), 171u);
  EXPECT_EQ(timeGetTime(), 10000u + 2999u);  // 180 frames of 16.6666 ms (the period is truncated)
  timer.SetFPS(50);
  EXPECT_EQ(FrameSteps(timer, 5), std::vector<DWORD>(5, 20));
  EXPECT_FALSE(timer.IsSkipDraw());
}

TEST_F(FrameTimer, LateFrameSkipsDrawingAndCatchesUpOnTheGrid) {
  CFPSTimer timer;
  FrameSteps(timer, 3);  // 16 + 17 + 16: the grid is at 10049
  VostAdvanceClock(100);
  timer.Wait();  // step 17: 83 ms late
  EXPECT_TRUE(timer.IsSkipDraw());
  EXPECT_EQ(FrameSteps(timer, 4), (std::vector<DWORD>{0, 0, 0, 0}));  // catching up: 17+16+17+17 = 67
  EXPECT_FALSE(timer.IsSkipDraw());  // 83 - 67 = 16 late, below three steps
  EXPECT_EQ(FrameSteps(timer, 2), (std::vector<DWORD>{0, 17}));  // on the grid again, then a full step
  EXPECT_EQ(timeGetTime(), 10000u + 16 + 17 + 16 + 100 + 17);
}

TEST_F(FrameTimer, VeryLateFrameResynchronisesWithoutSkipping) {
  CFPSTimer timer;
  FrameSteps(timer, 2);
  VostAdvanceClock(300);
  timer.Wait();
  EXPECT_FALSE(timer.IsSkipDraw());
  EXPECT_EQ(FrameSteps(timer, 2), (std::vector<DWORD>{17, 17}));  // a fresh grid from now
}

TEST_F(FrameTimer, LongUpdateResetsTheTimeline) {
  CFPSTimer timer;
  FrameSteps(timer, 1);
  timer.BeginFrame();
  VostAdvanceClock(32);
  timer.CheckFrame();  // 32 >= 2 x 16: reset, the next frame is a full period from now
  DWORD start = timeGetTime();
  timer.Wait();
  EXPECT_EQ(timeGetTime() - start, 16u);
  timer.BeginFrame();
  VostAdvanceClock(31);
  timer.CheckFrame();  // below two periods: kept, so this frame is late
  timer.Wait();
  EXPECT_EQ(timeGetTime() - start, 16u + 31u);
}

TEST_F(FrameTimer, SetFpsIgnoresTheSameRateAndZeroKeepsThePeriod) {
  CFPSTimer timer;
  FrameSteps(timer, 1);
  timer.SetFPS(60);
  EXPECT_EQ(FrameSteps(timer, 1), std::vector<DWORD>{17});  // the sequence went on
  timer.SetFPS(0);
  EXPECT_EQ(timer.GetFPS(), 0u);
  EXPECT_EQ(FrameSteps(timer, 1), std::vector<DWORD>{16});
  timer.SetFPS(2000);  // half a millisecond a frame: steps of 0 and 1 (waits only)
  DWORD start = timeGetTime();
  for (int i = 0; i < 8; ++i) timer.Wait();
  EXPECT_EQ(timeGetTime() - start, 4u);
}

class CountCalls : public function_callback {
 public:
  CountCalls(std::atomic<int>* calls, std::vector<DWORD>* times) : m_Calls(calls), m_Times(times) {}
  void Call() override {
    ++*m_Calls;
    if (m_Times) m_Times->push_back(timeGetTime());
  }

 private:
  std::atomic<int>* m_Calls;
  std::vector<DWORD>* m_Times;
};

using IntervalTimer = DrivenClock;

// Waits until the timer's thread has handled everything due and sleeps again.
void Settle(CIntervalTimer& timer) { ASSERT_TRUE(VostWaitForClockSleeper(timer.GetThreadId(), 10000)); }

// Advances the driven clock a millisecond at a time, letting the timer thread settle each time.
void RunFor(CIntervalTimer& timer, DWORD milliseconds) {
  for (DWORD i = 0; i < milliseconds; ++i) {
    VostAdvanceClock(1);
    Settle(timer);
  }
}

TEST_F(IntervalTimer, FirstDelayIntervalAndCallLimit) {
  CIntervalTimer timer;
  std::atomic<int> calls{0};
  std::vector<DWORD> times;
  EXPECT_EQ(timer.Add(nullptr, 0, 10, 0), 0u);
  DWORD id = timer.Add(new CountCalls(&calls, &times), 100, 50, 3);
  EXPECT_EQ(id, 2u);  // ids start at 2
  Settle(timer);
  RunFor(timer, 99);
  EXPECT_EQ(calls, 0);
  RunFor(timer, 1);
  EXPECT_EQ(calls, 1);
  RunFor(timer, 200);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(times, (std::vector<DWORD>{10100, 10150, 10200}));
  timer.WaitRemoved(id);  // the limit removed it
  timer.WaitRemoved(12345);  // never existed
}

TEST_F(IntervalTimer, PauseShiftsLaterCallsAndRemoveStopsThem) {
  CIntervalTimer timer;
  std::atomic<int> calls{0};
  std::vector<DWORD> times;
  DWORD id = timer.Add(new CountCalls(&calls, &times), 0, 20, 0);
  Settle(timer);
  EXPECT_EQ(calls, 1);  // first delay 0: called in the first pass
  RunFor(timer, 10);
  timer.Pause(id);
  timer.Pause(id);  // already paused: no change
  RunFor(timer, 200);
  EXPECT_EQ(calls, 1);
  timer.Resume(id);
  timer.Resume(id);  // not paused: no change
  RunFor(timer, 10);
  EXPECT_EQ(times, (std::vector<DWORD>{10000, 10220}));
  timer.Remove(id);
  timer.Remove(999);
  RunFor(timer, 100);
  EXPECT_EQ(calls, 2);
  timer.WaitRemoved(id);
}

// Removes its own entry from inside its call.
class RemoveSelf : public function_callback {
 public:
  RemoveSelf(CIntervalTimer* timer, std::atomic<int>* calls) : m_Timer(timer), m_Calls(calls) {}
  void Call() override {
    ++*m_Calls;
    m_Timer->Remove(id);
  }
  DWORD id = 0;

 private:
  CIntervalTimer* m_Timer;
  std::atomic<int>* m_Calls;
};

TEST_F(IntervalTimer, CallbackRemovingItselfIsNotCalledAgain) {
  CIntervalTimer timer;
  std::atomic<int> calls{0};
  auto* callback = new RemoveSelf(&timer, &calls);
  timer.Pause(0);
  const DWORD id = timer.Add(callback, 5, 5, 0);
  callback->id = id;  // the clock stands still until RunFor: no call before this
  RunFor(timer, 50);
  EXPECT_EQ(calls, 1);
  timer.WaitRemoved(id);  // the entry and its callback are gone
}

}  // namespace
