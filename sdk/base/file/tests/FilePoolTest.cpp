/*
 * Checks that the process shares one running file pool with a single lowest-priority thread, and
 * that clearing it while empty or releasing null or an unknown file leaves it running.
 */
#include "sdk/base/file/FilePool.h"

#include <gtest/gtest.h>

#include "sdk/base/thread/ThreadManager.h"

namespace VostGameSDK4th::Base::File {
namespace {

TEST(FilePool, OneLowPriorityThreadForTheProcess) {
  CFilePool* pool = GetFilePool();
  EXPECT_EQ(pool, CFilePool::GetInstance());
  EXPECT_TRUE(pool->IsRunning());
  EXPECT_EQ(pool->GetPriority(), THREAD_PRIORITY_LOWEST);
  EXPECT_EQ(Thread::CThreadManager::GetInstance()->CountOf(pool), 1);
  pool->ClearLoaded();  // the empty pool returns at once
  pool->ReleaseFile(nullptr);
  // Lives on the stack, so the pool must not delete it.
  CFileImpl unknown;
  pool->ReleaseFile(&unknown);
  EXPECT_TRUE(pool->IsRunning());
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
