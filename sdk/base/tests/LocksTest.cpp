#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/Event.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace VostGameSDK4th::Base::Thread;

TEST(CriticalLock, NestedScopesCountAndLeaveWhatTheyHold) {
  CCriticalSection section;
  {
    CCriticalLock outer(&section);
    EXPECT_EQ(section.GetEntryCount(), 1);
    {
      CCriticalLock inner(&section);
      EXPECT_EQ(section.GetEntryCount(), 2);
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
    lock.Leave();
    lock.Leave();
  }
  CCriticalSection section;
  section.Leave();
  auto* leaked = new CCriticalSection;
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

TEST(Event, SignalledFlagOutlivesAnAutoResetWait) {
  CEvent event;
  EXPECT_FALSE(event.IsSignaled());
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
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
  DebugLog("%s", "");
  DebugLog("two\n\n");
  std::string longText(3000, 'x');
  DebugLog("%s", longText.c_str());
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], "value 50%");
  EXPECT_EQ(log.lines[1], "");
  EXPECT_EQ(log.lines[2], "two\n");
  EXPECT_EQ(log.lines[3], std::string(1023, 'x'));  // cut at 1,024 bytes with its zero
  DebugTrace("trace %d", 1);
  EXPECT_EQ(log.lines.back(), "trace 1");
}
