/*
 * Checks the locks, events, named mutexes, one-time instances and debug log through results a
 * caller can see: entry counts, wait codes, return values and captured lines. Where threads must
 * exclude each other, real threads are started and a shared value shows whether they met. Plain
 * values written by those threads are compared after join, which makes their writes visible. Where
 * messages matter, a LogCapture is made first, so that it is the sink before the first line is
 * logged.
 */
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace VostGameSDK4th::Base::Thread;

TEST(CriticalLock, NestedScopesCountAndLeaveWhatTheyHold) {
  CCriticalSection section;
  {
    CCriticalLock outer(&section);
    EXPECT_EQ(section.GetEntryCount(), 1);
    {
      CCriticalLock inner(&section);
      EXPECT_EQ(section.GetEntryCount(), 2);
      // The lock object tracks its own hold: the count goes from 2 to 1 and back to 2, and the end
      // of the scope then leaves once, giving 1. A destructor that left without regard to earlier
      // calls would upset the outer lock's count.
      inner.Leave();
      inner.Enter();
      EXPECT_EQ(section.GetEntryCount(), 2);
    }
    EXPECT_EQ(section.GetEntryCount(), 1);
  }
  EXPECT_EQ(section.GetEntryCount(), 0);
}

TEST(CriticalLock, MisuseIsLoggedWithItsMessageAndOtherwiseIgnored) {
  LogCapture log;
  {
    CCriticalLock lock(nullptr);
    // Two calls to Leave on a lock without a section give a single line in the expected list, and
    // the destructor adds none.
    lock.Leave();
    lock.Leave();
  }
  CCriticalSection section;
  section.Leave();
  auto* leaked = new CCriticalSection;
  // Three entries are left open, yet the destructor reports once per section, not once per entry.
  for (int i = 0; i < 3; ++i) leaked->Enter();
  delete leaked;
  std::vector<std::string> expected = {
      "CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。",
      "CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。",
      "CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。",
      "CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。",
  };
  EXPECT_EQ(log.lines, expected);
}

// A section entered again by its holder stays the holder's until left as often: another thread
// waits for the last Leave, and cannot leave it for the holder (logged, nothing left).
TEST(CriticalSection, OnlyItsHolderEntersAgainAndLeavesIt) {
  LogCapture log;
  CCriticalSection section;
  section.Enter();
  section.Enter();
  std::atomic<int> step{0};
  std::thread other([&] {
    // The main thread holds the section twice here. This call must log and leave the count at 2,
    // or the main thread's first Leave below would already free the section.
    section.Leave();
    step = 1;
    section.Enter();
    step = 2;
    section.Leave();
  });
  while (step.load() < 1) std::this_thread::yield();
  section.Leave();
  // Gives the other thread time to get in wrongly after one of two leaves. A slow machine cannot
  // make the check fail, since step stays 1 as long as the section is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(1, step.load());
  EXPECT_EQ(1, section.GetEntryCount());
  section.Leave();
  other.join();
  EXPECT_EQ(2, step.load());
  EXPECT_EQ(0, section.GetEntryCount());
  // Left whole, it is entered afresh by its next holder.
  section.Enter();
  EXPECT_EQ(1, section.GetEntryCount());
  section.Leave();
  const std::vector<std::string> expected = {"CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。"};
  EXPECT_EQ(log.lines, expected);
}

// Threads entering a section twice, and once, around a count it alone guards never meet inside.
TEST(CriticalSection, NestedAndSingleEntriesOfSeveralThreadsExcludeEachOther) {
  CCriticalSection section;
  // Deliberately not atomic: if two threads were ever inside together, increments could be lost
  // and the total would fall short of 4 x 20000 = 80000.
  int count = 0;
  constexpr int kRounds = 20000;
  auto nested = [&] {
    for (int i = 0; i < kRounds; ++i) {
      CCriticalLock outer(&section);
      CCriticalLock inner(&section);
      ++count;
    }
  };
  auto single = [&] {
    for (int i = 0; i < kRounds; ++i) {
      CCriticalLock lock(&section);
      ++count;
    }
  };
  std::thread a(nested), b(single), c(nested);
  // The main thread is the fourth contender, so two nested and two single loops compete.
  single();
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(4 * kRounds, count);
  EXPECT_EQ(0, section.GetEntryCount());
}

// A singleton asked for by several threads at once is made once, whole before any of them uses
// it, and every later call finds that one (eight singletons, each a race of its own).
template <int kTag>
struct CountedSingleton {
  // A static member of a template exists once per tag, so each race starts from its own zero.
  static inline std::atomic<int> s_Made{0};
  // The first instance gets number 1; a second construction would get 2 and also show in s_Made.
  CountedSingleton() : number(++s_Made) {}
  int number;
};

template <int kTag>
void RaceForOneSingleton() {
  using Singleton = StaticInstance<CountedSingleton<kTag>>;
  // Holds the threads back until all four have been created, so that their first calls to Get fall
  // close together.
  std::atomic<bool> go{false};
  // Each thread writes just its own slot, so the arrays need no lock and are read after the joins.
  CountedSingleton<kTag>* seen[4] = {};
  int numbers[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      seen[t] = Singleton::Get();
      // Read at once after Get: an instance handed out before its constructor had finished could
      // show something other than 1.
      numbers[t] = seen[t]->number;
    });
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(1, CountedSingleton<kTag>::s_Made.load()) << kTag;
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(Singleton::Get(), seen[t]) << kTag;
    EXPECT_EQ(1, numbers[t]) << kTag;
  }
}

// The comma fold runs the races one after another, each joined before the next begins; the
// sequence of length 8 supplies tags 0 to 7.
template <int... kTags>
void RaceForSingletons(std::integer_sequence<int, kTags...>) {
  (RaceForOneSingleton<kTags>(), ...);
}

TEST(StaticInstance, FirstUsesOnSeveralThreadsMakeOneWholeInstance) {
  RaceForSingletons(std::make_integer_sequence<int, 8>{});
}

TEST(Event, SignalledFlagOutlivesAnAutoResetWait) {
  CEvent event;
  EXPECT_FALSE(event.IsSignaled());
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  // The successful wait used up the signal, as the timeout shows, but the flag is kept apart from
  // it and stays set until Reset. IsSignaled therefore does not tell whether a wait would succeed.
  EXPECT_TRUE(event.IsSignaled());
  event.Reset();
  EXPECT_FALSE(event.IsSignaled());

  CEventManual manual;
  manual.Set();
  EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(manual.Wait(0), WAIT_OBJECT_0);
  manual.Reset();
  EXPECT_EQ(manual.Wait(0), WAIT_TIMEOUT);
}

TEST(Mutex, CreateTellsOwnerFromLaterOpener) {
  // The process id keeps test processes running at the same time from opening each other's mutex.
  const std::string name = "MutexTest." + std::to_string(GetCurrentProcessId());
  CMutex first;
  EXPECT_EQ(first.Create(name.c_str()), 1);
  CMutex second;
  EXPECT_EQ(second.Create(name.c_str()), 2);
  first.Release();
  CMutexSection section;
  EXPECT_TRUE(section.Enter(name.c_str()));  // exists (second's handle) but is free: waits, owns
  section.Leave();
}

TEST(DebugLog, LinesLoseOneTrailingLineFeedAndKeepPercentSigns) {
  LogCapture log;
  DebugLog("value %d%%\n", 50);
  // An empty message still reaches the sink as a line of its own.
  DebugLog("%s", "");
  DebugLog("two\n\n");
  std::string longText(3000, 'x');
  DebugLog("%s", longText.c_str());
  // Stops the test here if lines are missing, as the indexing below would run past the end.
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], "value 50%");
  EXPECT_EQ(log.lines[1], "");
  EXPECT_EQ(log.lines[2], "two\n");
  EXPECT_EQ(log.lines[3], std::string(1023, 'x'));  // cut at 1,024 bytes with its zero
  DebugTrace("trace %d", 1);
  EXPECT_EQ(log.lines.back(), "trace 1");
}
