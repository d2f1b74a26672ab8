#include "platform/win32/tests/OneProcessor.h"
#include "sdk/base/thread/Thread.h"
#include "sdk/base/thread/ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace VostGameSDK4th::Base::Thread;
using namespace VostGameSDK4th::Base::Template;

namespace {

// Polls its running flag in 1 ms sleeps, as every framework routine does.
class Worker : public CThread {
 public:
  ~Worker() override {
    RequestStop();
    Stop();
  }
  void ThreadProc() override {
    registeredAtStart = CThreadManager::GetInstance()->CountOf(this);
    priorityAtStart = GetThreadPriority(GetCurrentThread());
    if (stopSelf) Stop();
    while (IsRunning()) Sleep(1);
    ++runs;
  }
  std::atomic<int> registeredAtStart{-1};
  std::atomic<int> priorityAtStart{-99};
  std::atomic<int> runs{0};
  bool stopSelf = false;
};

TEST(Thread, StartReturnsRegisteredAndAtItsPriority) {
  Worker worker;
  EXPECT_EQ(worker.GetThreadId(), 0xFFFFFFFFu);
  ASSERT_TRUE(worker.Start(THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(CThreadManager::GetInstance()->CountOf(&worker), 1);
  EXPECT_NE(worker.GetThreadId(), 0xFFFFFFFFu);
  EXPECT_TRUE(worker.IsRunning());
  worker.Stop();
  EXPECT_EQ(worker.registeredAtStart, 1);
  EXPECT_EQ(worker.priorityAtStart, THREAD_PRIORITY_HIGHEST);
  EXPECT_EQ(CThreadManager::GetInstance()->CountOf(&worker), 0);
  EXPECT_EQ(worker.GetThreadId(), 0xFFFFFFFFu);
  EXPECT_EQ(worker.GetPriority(), 0);  // no handle any more
  EXPECT_FALSE(worker.SetPriority(1));
  // One object runs again after a join.
  ASSERT_TRUE(worker.Start(0));
  worker.Stop();
  EXPECT_EQ(worker.runs, 2);
}

// Sleeps far longer than any test runs, on a clock that stands still.
class Sleeper : public CThread {
 public:
  ~Sleeper() override {
    RequestStop();
    Stop();
  }
  void ThreadProc() override {
    Sleep(100000);
    woke = true;
  }
  std::atomic<bool> woke{false};
};

// Runs the work on a thread of its own and says whether it ended within ten seconds of real time,
// so that a wait which never ends fails the test instead of hanging it.
bool EndsInTime(const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread runner([&] {
    work();
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  });
  bool inTime;
  {
    std::unique_lock<std::mutex> lock(mutex);
    inTime = ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
  }
  if (!inTime) VostAdvanceClock(200000);  // lets the stuck wait end so that the runner can be joined
  runner.join();
  return inTime;
}

TEST(Thread, SleepOnlyWaitsOnItsOwnThreadAndNotAfterAStopRequest) {
  VostDriveClock(1000);  // time moves only when the test moves it: no wait ends by itself
  Worker worker;
  EXPECT_TRUE(EndsInTime([&] { worker.Sleep(100000); })) << "waited on another thread";
  Sleeper sleeper;
  ASSERT_TRUE(sleeper.Start(0));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(sleeper.woke) << "did not wait on its own thread";
  EXPECT_TRUE(EndsInTime([&] { sleeper.Stop(); })) << "the stop request did not end the wait";
  EXPECT_TRUE(sleeper.woke);
  VostReleaseClock();
}

TEST(Thread, StopFromItsOwnRoutineOnlyRequests) {
  Worker worker;
  worker.stopSelf = true;
  ASSERT_TRUE(worker.Start(0));
  while (worker.runs == 0) ::Sleep(1);
  EXPECT_NE(worker.GetThreadId(), 0xFFFFFFFFu);  // still held
  worker.Stop();
  EXPECT_EQ(worker.GetThreadId(), 0xFFFFFFFFu);
}

// Waits on a condition variable until its stop request, as the picture workers do.
class StopWaiter : public CThread {
 public:
  explicit StopWaiter(std::atomic<int>* ends) : m_Ends(ends) {}
  ~StopWaiter() override { Stop(); }
  void ThreadProc() override {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Woken.wait(lock, [this] { return !IsRunning(); });
    ++*m_Ends;
  }
  void OnStopRequest() override {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Woken.notify_one();
  }

 private:
  std::atomic<int>* m_Ends;
  std::mutex m_Mutex;
  std::condition_variable m_Woken;
};

// On one processor the stopping thread goes on as soon as the thread is marked ended: it deletes
// the object, and lets go of the thread's handle, while the ending thread is still in its last
// steps. Under ThreadSanitizer every step of that end must be ordered before the deletion.
TEST(Thread, StoppedAndDeletedByAnyThreadWhileItEnds) {
  vost::test::OneProcessor oneProcessor;
  for (bool stoppedElsewhere : {false, true}) {
    for (int round = 0; round < 40; ++round) {
      std::atomic<int> ends{0};
      auto thread = std::make_unique<StopWaiter>(&ends);
      ASSERT_TRUE(thread->Start(0));
      int registeredAfterStop = -1;
      auto stopAndDelete = [&] {
        thread->Stop();
        registeredAfterStop = CThreadManager::GetInstance()->CountOf(thread.get());
        thread.reset();
      };
      if (stoppedElsewhere) {
        std::thread(stopAndDelete).join();
      } else {
        stopAndDelete();
      }
      const char* stopper = stoppedElsewhere ? "stopped by another thread" : "stopped by its starter";
      ASSERT_EQ(ends, 1) << stopper;
      ASSERT_EQ(registeredAfterStop, 0) << stopper;
    }
  }
}

class Counting : public function_callback {
 public:
  explicit Counting(int* deletions) : m_Deletions(deletions) {}
  ~Counting() override { ++*m_Deletions; }
  void Call() override { ++calls; }
  int calls = 0;

 private:
  int* m_Deletions;
};

TEST(Thread, BoundCallbackRunsInPlaceOfThreadProc) {
  int deletions = 0;
  Worker worker;
  auto* callback = new Counting(&deletions);
  ASSERT_TRUE(worker.StartCallback(callback, 0));
  worker.Stop();
  EXPECT_EQ(callback->calls, 1);
  EXPECT_EQ(worker.runs, 0);
  worker.SetCallback(new Counting(&deletions));
  EXPECT_EQ(deletions, 1);
}

// After its stop request, takes a while to end and calls into its own object while it does.
class SlowEnder : public CThread {
 public:
  ~SlowEnder() override { Stop(); }
  void ThreadProc() override {
    while (IsRunning()) Sleep(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    priorityWhileEnding = GetPriority();
    SetPriority(THREAD_PRIORITY_NORMAL);
    ++ends;
  }
  std::atomic<int> ends{0};
  std::atomic<int> priorityWhileEnding{-99};
};

TEST(Thread, EveryStopAndRestartWaitsForTheEndOfARoutineThatCallsIntoItsObject) {
  SlowEnder thread;
  ASSERT_TRUE(thread.Start(0));
  EXPECT_TRUE(EndsInTime([&] { ASSERT_TRUE(thread.Start(0)); })) << "the restart's join held the object's lock";
  EXPECT_EQ(thread.ends, 1);
  EXPECT_EQ(thread.priorityWhileEnding, THREAD_PRIORITY_NORMAL);
  // Two stoppers at once: neither returns before the routine has ended.
  std::atomic<int> endsSeen[2] = {-1, -1};
  std::thread stoppers[2];
  for (int i = 0; i < 2; ++i)
    stoppers[i] = std::thread([&, i] {
      thread.Stop();
      endsSeen[i] = thread.ends.load();
    });
  for (std::thread& stopper : stoppers) stopper.join();
  EXPECT_EQ(endsSeen[0], 2);
  EXPECT_EQ(endsSeen[1], 2);
}

// Counts its calls once its thread's stop was requested, after a while: a callback deleted
// while it runs shows under the address sanitizer.
class CallbackUntilStopped : public function_callback {
 public:
  explicit CallbackUntilStopped(CThread* thread) : m_Thread(thread) {}
  void Call() override {
    while (m_Thread->IsRunning()) ::Sleep(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++calls;
  }
  std::atomic<int> calls{0};

 private:
  CThread* m_Thread;
};

TEST(Thread, ARunningCallbackIsReplacedOnlyAfterItsThreadEnded) {
  Worker worker;
  ASSERT_TRUE(worker.StartCallback(new CallbackUntilStopped(&worker), 0));
  auto* second = new CallbackUntilStopped(&worker);
  ASSERT_TRUE(worker.StartCallback(second, 0));
  worker.Stop();
  EXPECT_EQ(second->calls, 1);
}

TEST(FunctionCallback, CopiesShareOneCallbackDeletedOnce) {
  int deletions = 0;
  {
    function_callback_obj<void> first(new Counting(&deletions));
    function_callback_obj<void> second(first), third;
    third = second;
    function_callback_obj<void> fourth = third;
    fourth.Call();
    EXPECT_EQ(static_cast<Counting*>(first.Get())->calls, 1);
  }
  EXPECT_EQ(deletions, 1);

  struct Target {
    void Hit() { ++hits; }
    int hits = 0;
  } a, b;
  function_callback_vm0<Target> bound(&a, &Target::Hit);
  bound.Call();
  bound.inner_bind(&b);
  bound.Call();
  EXPECT_EQ(a.hits, 1);
  EXPECT_EQ(b.hits, 1);
}

TEST(ThreadManager, RemoveTakesOneEntryAndWaitAllReturnsWhenEmpty) {
  CThreadManager manager;
  Worker fake;
  manager.WaitAll();
  manager.Add(&fake);
  manager.Add(&fake);
  manager.Remove(&fake);
  EXPECT_EQ(manager.CountOf(&fake), 1);
  manager.Remove(&fake);
  manager.WaitAll();
}

// Run in a child process: StopAll acts once per process.
void StopAllTwice() {
  CThreadManager* manager = CThreadManager::GetInstance();
  Worker first;
  Worker second;
  first.Start(0);
  second.Start(0);
  bool acted = manager->StopAll();
  bool stopped = !first.IsRunning() && !second.IsRunning();
  first.Stop();
  second.Stop();
  bool actedAgain = manager->StopAll();
  std::exit(acted && stopped && !actedAgain ? 0 : 1);
}

TEST(ThreadManagerDeathTest, StopAllStopsOthersOnceAndLetsTheLastCallerRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StopAllTwice(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
