#include "sdk/base/memory/Allocator.h"
#include "sdk/base/memory/CopyMemory.h"
#include "sdk/base/memory/FixedAllocator.h"
#include "sdk/base/memory/FixedSizePoolAllocator.h"
#include "sdk/base/system/CPUID.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace VostGameSDK4th::Base::Memory;
using VostGameSDK4th::Base::Auxiliary::CCPUID;
using VostGameSDK4th::Base::File::CopyMemoryFast;
using VostGameSDK4th::Base::File::CopyMemoryMMX;

namespace {

using VostGameSDK4th::Base::File::CopyMemoryPaths;
using VostGameSDK4th::Base::File::DetectCopyMemoryPaths;

// Copies `size` bytes between every pair of alignments modulo 8 and compares with memcpy,
// also checking that nothing around the destination was touched.
template <class Copy>
void ExpectCopiesLikeMemcpy(size_t size, Copy copy) {
  std::vector<unsigned char> source(size + 16), target(size + 32), expected(size + 32);
  std::mt19937 random(static_cast<unsigned>(size));
  for (auto& byte : source) byte = static_cast<unsigned char>(random());
  for (size_t from = 0; from < 8; ++from) {
    for (size_t to = 0; to < 8; ++to) {
      std::fill(target.begin(), target.end(), 0xEE);
      std::fill(expected.begin(), expected.end(), 0xEE);
      std::memcpy(expected.data() + 8 + to, source.data() + from, size);
      EXPECT_EQ(copy(target.data() + 8 + to, source.data() + from, size), target.data() + 8 + to);
      ASSERT_EQ(target, expected) << "size " << size << " from +" << from << " to +" << to;
    }
  }
}

// Every path of the block copy: SSE2 and AVX2 vectors, streaming from 64 KiB (the least) or
// from a size between the thresholds (the size this processor streams from depends on its
// caches, so each is forced here).
class CopyMemoryPath : public testing::TestWithParam<CopyMemoryPaths> {
 protected:
  void SetUp() override {
    if (GetParam().avx2 && !DetectCopyMemoryPaths().avx2) GTEST_SKIP() << "no AVX2 on this processor";
  }
  void ExpectCopiesLikeMemcpy(size_t size) {
    ::ExpectCopiesLikeMemcpy(size, [paths = GetParam()](void* to, const void* from, size_t n) {
      return CopyMemoryMMX(to, from, n, paths);
    });
  }
};

TEST_P(CopyMemoryPath, EqualsMemcpyAroundEachThreshold) {
  const size_t streamingFrom = std::max<size_t>(GetParam().streamingFrom, 65536);
  for (size_t edge : {size_t(32768), size_t(65536), size_t(3152 * 64), size_t(3280 * 64), streamingFrom})
    for (size_t size : {edge - 65, edge - 1, edge, edge + 1, edge + 63, edge + 64})
      ExpectCopiesLikeMemcpy(size);
}

INSTANTIATE_TEST_SUITE_P(Paths, CopyMemoryPath,
                         testing::Values(CopyMemoryPaths{false, 0}, CopyMemoryPaths{true, 0},
                                         CopyMemoryPaths{false, 150000}, CopyMemoryPaths{true, 150000}),
                         [](const testing::TestParamInfo<CopyMemoryPaths>& info) {
                           return std::string(info.param.avx2 ? "Avx2" : "Sse2") +
                                  (info.param.streamingFrom == 0 ? "StreamingFrom64KiB" : "StreamingFrom150000");
                         });

TEST(CopyMemory, EqualsMemcpyAtEveryAlignmentForSmallSizes) {
  for (size_t size = 0; size <= 300; ++size)
    ExpectCopiesLikeMemcpy(size, [](void* to, const void* from, size_t n) { return CopyMemoryMMX(to, from, n); });
}

TEST(CopyMemory, EqualsMemcpyOnThisProcessorsPaths) {
  const CopyMemoryPaths paths = DetectCopyMemoryPaths();
  ExpectCopiesLikeMemcpy(std::clamp<size_t>(paths.streamingFrom, 65536, 4u << 20) + 100,
                         [](void* to, const void* from, size_t n) { return CopyMemoryMMX(to, from, n); });
}

TEST(CopyMemory, FastCopyEqualsMemcpy) {
  std::vector<unsigned char> source(300000), target(300000);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7);
  CopyMemoryFast(target.data() + 3, source.data() + 1, 299990);
  EXPECT_EQ(std::memcmp(target.data() + 3, source.data() + 1, 299990), 0);
}

TEST(CPUID, FeatureBitsVendorAndBrandFromTheIdentificationLeaves) {
  const DWORD standard[4] = {0, 0, 0, (1u << 23) | (1u << 26)};
  const DWORD extended[4] = {0, 0, 0, 1u << 31};
  const DWORD vendor[4] = {1, 0x64696F56, 0x55504354, 0x72655473};  // "Void" "sTer" "TCPU"
  const DWORD highest[4] = {0x80000000, 0, 0, 0};
  VostOverrideCpuid(1, standard);
  VostOverrideCpuid(0x80000001, extended);
  VostOverrideCpuid(0, vendor);
  VostOverrideCpuid(0x80000000, highest);
  CCPUID forced;
  EXPECT_EQ(forced.m_Feature, DWORD(CCPUID::kMMX | CCPUID::kSSE2 | CCPUID::k3DNow));
  EXPECT_EQ(forced.GetVendor(), "VoidsTerTCPU");
  EXPECT_EQ(forced.GetName(), "");  // no brand leaves
  const DWORD more[4] = {0x80000004, 0, 0, 0};
  const DWORD brand[4] = {0x74736554, 0x55504320, 0, 0};  // "Test CPU", then zeros
  VostOverrideCpuid(0x80000000, more);
  VostOverrideCpuid(0x80000002, brand);
  CCPUID branded;
  EXPECT_EQ(branded.GetName(), "Test CPU");
  VostClearCpuidOverrides();
  CCPUID real;
  EXPECT_TRUE(real.m_Feature & CCPUID::kSSE2);  // every x86-64 processor
  EXPECT_EQ(real.GetVendor().size(), 12u);
}

// The clock is the counter's rate since the program loaded: against the test's own measure of it
// on the real clock; without a wait once 100 ms have passed (a driven clock a second ahead of the
// real one stays where it is); with the rest of the window slept when the clock reads earlier (a
// driven clock started at zero moves on by 100 ms).
TEST(CPUID, ClockIsTheCounterRateSinceTheProgramLoaded) {
  const auto started = std::chrono::steady_clock::now();
  const ULONGLONG startCycles = VostReadTimeStampCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const ULONGLONG cycles = VostReadTimeStampCounter() - startCycles;
  const double microseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
  const double expected = double(cycles) / microseconds;
  EXPECT_NEAR(double(CCPUID().GetClock()), expected, expected * 0.05 + 2);

  const ULONGLONG now = GetTickCount64();
  if (now < 0xFFFFFFFFull - 10000) {  // a driven clock starts from a 32-bit count of milliseconds
    VostDriveClock(DWORD(now + 1000));
    CCPUID().GetClock();
    EXPECT_EQ(GetTickCount64(), now + 1000);
    VostReleaseClock();
  }
  VostDriveClock(0);
  CCPUID().GetClock();
  EXPECT_EQ(GetTickCount64(), 100u);
  VostReleaseClock();
}

// What GetClock would wait is the rest of the 100 ms since the window's start, and the clock so
// far is had without waiting (a driven clock started where the real one is stays put).
TEST(CPUID, TheClocksWaitIsTheRestOfItsWindowAndTheClockSoFarNeverWaits) {
  const ULONGLONG now = GetTickCount64();
  if (now >= 0xFFFFFFFFull - 10000) GTEST_SKIP() << "a driven clock starts from a 32-bit count of milliseconds";
  VostDriveClock(DWORD(now));
  CCPUID::RestartClockWindow();
  EXPECT_EQ(CCPUID().GetClockWait(), 100000);
  VostAdvanceClock(30);
  EXPECT_EQ(CCPUID().GetClockWait(), 70000);
  CCPUID().GetClockSoFar();
  EXPECT_EQ(GetTickCount64(), now + 30);
  VostAdvanceClock(70);
  EXPECT_EQ(CCPUID().GetClockWait(), 0);
  CCPUID().GetClock();
  EXPECT_EQ(GetTickCount64(), now + 100);
  VostReleaseClock();
}

TEST(CPUID, Avx2OnlyWithTheInstructionsAndTheSystemSavingTheVectorRegisters) {
  const DWORD highest[4] = {7, 0, 0, 0};
  const DWORD avxSaved[4] = {0, 0, (1u << 28) | (1u << 27), 1u << 26};
  const DWORD avxNotSaved[4] = {0, 0, 1u << 28, 1u << 26};
  const DWORD avx2[4] = {0, 1u << 5, 0, 0};
  const DWORD noAvx2[4] = {0, 0, 0, 0};
  __builtin_cpu_init();
  const bool systemSaves = __builtin_cpu_supports("avx") != 0;  // the compiler's own check of the system
  struct Case {
    const DWORD* standard;
    const DWORD* structured;
    bool expected;
  } cases[] = {{avxSaved, avx2, systemSaves}, {avxSaved, noAvx2, false}, {avxNotSaved, avx2, false}};
  VostOverrideCpuid(0, highest);
  for (const Case& c : cases) {
    VostOverrideCpuid(1, c.standard);
    VostOverrideCpuid(7, c.structured);
    CCPUID processor;
    EXPECT_EQ((processor.m_Feature & CCPUID::kAVX2) != 0, c.expected);
  }
  VostClearCpuidOverrides();
  EXPECT_EQ((CCPUID().m_Feature & CCPUID::kAVX2) != 0, __builtin_cpu_supports("avx2") != 0);
}

TEST(CPUID, LastLevelCacheShareFromTheCacheDescriptions) {
  const DWORD highest[4] = {7, 0, 0, 0};
  const DWORD level1[4] = {1 | (1u << 5) | (1u << 14), (7u << 22) | 63, 63, 0};  // 32 KiB, 2 threads
  const DWORD level3[4] = {3 | (3u << 5) | (15u << 14), (15u << 22) | 63, 8191, 0};  // 8 MiB, 16 threads
  const DWORD end[4] = {0, 0, 0, 0};
  VostOverrideCpuid(0, highest);
  VostOverrideCpuidEx(4, 0, level1);
  VostOverrideCpuidEx(4, 1, level3);
  VostOverrideCpuidEx(4, 2, end);
  EXPECT_EQ(CCPUID().GetLastLevelCachePerThread(), 512u * 1024);
  VostOverrideCpuidEx(4, 0, end);
  const DWORD highestExtended[4] = {0x80000008, 0, 0, 0};
  const DWORD summary[4] = {0, 0, 1024u << 16, 4u << 18};  // 2 MiB level 3
  const DWORD threads[4] = {0, 0, 3, 0};
  VostOverrideCpuid(0x80000000, highestExtended);
  VostOverrideCpuid(0x8000001D, end);
  VostOverrideCpuid(0x80000006, summary);
  VostOverrideCpuid(0x80000008, threads);
  EXPECT_EQ(CCPUID().GetLastLevelCachePerThread(), 512u * 1024);
  VostClearCpuidOverrides();
}

TEST(Allocator, MemoryAllocateServesAnySizeAndFreeAcceptsNull) {
  void* empty = MemoryAllocate(0);
  EXPECT_NE(empty, nullptr);
  MemoryFree(empty);
  MemoryFree(nullptr);
  auto* bytes = static_cast<unsigned char*>(MemoryAllocate(1000));
  std::memset(bytes, 1, 1000);
  MemoryFree(bytes);
}

// Serves from a buffer of its own and counts what it is asked; refusing makes every release fall
// through to the heap.
class Recording : public IAllocator {
 public:
  explicit Recording(bool accepts) : m_Accepts(accepts) {}
  void Initialize() override {}
  void* Allocate(size_t size) override {
    ++allocations;
    return m_Accepts ? static_cast<void*>(m_Buffer) : std::malloc(size);
  }
  bool Free(void* block) override {
    freed.push_back(block);
    return m_Accepts;
  }
  void* Buffer() { return m_Buffer; }
  int allocations = 0;
  std::vector<void*> freed;

 private:
  bool m_Accepts;
  alignas(16) unsigned char m_Buffer[64];
};

TEST(Allocator, AReplacementIsAskedFirst) {
  for (bool accepts : {true, false}) {
    SCOPED_TRACE(accepts ? "accepting" : "refusing");
    Recording replacement(accepts);
    CAllocatorManager manager;
    manager.SetReplacement(&replacement);
    void* block = manager._Allocate(16);
    EXPECT_EQ(replacement.allocations, 1);
    if (accepts) {
      EXPECT_EQ(block, replacement.Buffer());
    }
    // Accepted: the heap never sees the buffer (freeing it there would crash). Refused: the heap
    // takes the block the replacement had from malloc (the leak check sees it otherwise).
    manager._Free(block);
    EXPECT_EQ(replacement.freed, std::vector<void*>{block});
    manager.SetReplacement(nullptr);
    void* ordinary = manager._Allocate(16);
    manager._Free(ordinary);
    EXPECT_EQ(replacement.allocations, 1) << "asked after it was removed";
    EXPECT_EQ(replacement.freed.size(), 1u);
  }
}

TEST(FixedSizePoolAllocator, FirstFreeSlotUntilFullAndBoundsOnFree) {
  CFixedSizePoolAllocator pool;
  std::vector<void*> blocks;
  for (size_t i = 0; i < CFixedSizePoolAllocator::kBlockCount; ++i) blocks.push_back(pool.Allocate(32));
  EXPECT_EQ(pool.Allocate(1), nullptr);
  for (void* block : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
  auto* last = static_cast<unsigned char*>(blocks.back());
  EXPECT_FALSE(pool.Free(last + CFixedSizePoolAllocator::kSlotSize));  // just past the last slot
  EXPECT_TRUE(pool.Free(nullptr));
  EXPECT_TRUE(pool.Free(blocks[5]));
  EXPECT_EQ(pool.Allocate(8), blocks[5]);
  for (void* block : blocks) pool.Free(block);
}

TEST(FixedAllocator, SmallFromTheBottomLargeFromTheTopAndEveryOrderMergesBack) {
  CFixedSizePoolAllocator pool;
  CFixedAllocator arena(&pool);
  EXPECT_EQ(arena.GetFreeSize(), CFixedAllocator::kArenaSize);
  auto* tiny = static_cast<unsigned char*>(arena.Allocate(0));
  auto* small = static_cast<unsigned char*>(arena.Allocate(100));
  EXPECT_EQ(small - tiny, 16);  // 0 counts as 1, plus the header, rounded to a word
  auto* large = static_cast<unsigned char*>(arena.Allocate(CFixedAllocator::kLargeRequest));
  EXPECT_GT(large, small + (8u << 20));  // carved from the top
  std::mt19937 random(5);
  std::vector<void*> blocks{tiny, small, large};
  for (int i = 0; i < 200; ++i) blocks.push_back(arena.Allocate(random() % 5000));
  for (void* block : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
  EXPECT_FALSE(arena.Free(&random));  // not from the arena
  EXPECT_TRUE(arena.Free(nullptr));
  for (int order = 0; order < 3; ++order) {
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (void* block : blocks) EXPECT_TRUE(arena.Free(block));
    EXPECT_EQ(arena.GetFreeAreaCount(), 1);
    EXPECT_EQ(arena.GetFreeSize(), CFixedAllocator::kArenaSize);
    for (void*& block : blocks) block = arena.Allocate(random() % 70000);
  }
  for (void* block : blocks) arena.Free(block);
  EXPECT_EQ(arena.GetFreeAreaCount(), 1);
  EXPECT_EQ(arena.Allocate(CFixedAllocator::kArenaSize), nullptr);  // too large with its header
}

TEST(FixedAllocator, LeaksAreShownWhenTheAllocatorsGo) {
  const int before = VostGetMessageBoxCount();
  {
    CFixedSizePoolAllocator pool;
    CFixedAllocator arena(&pool);
    arena.Allocate(10);
  }
  char text[128], caption[64];
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  EXPECT_EQ(VostGetMessageBoxCount(), before + 1);
  EXPECT_STREQ(caption, "CFixedAllocator");
  EXPECT_STREQ(text, "MemoryLeak!  :  [Size] 24 byte");
  {
    CFixedSizePoolAllocator pool;
    pool.Allocate(32);
    pool.Allocate(32);
  }
  EXPECT_EQ(VostGetMessageBoxCount(), before + 3);  // one box per block
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  EXPECT_STREQ(caption, "CFixedSizePoolAllocator");
  EXPECT_EQ(std::string(text).rfind("MemoryLeak!  :  0x", 0), 0u);
}

TEST(FixedAllocator, ABlockThatNeedsANodeWhenNoneIsLeftStaysTaken) {
  CFixedSizePoolAllocator pool;
  CFixedAllocator arena(&pool);
  void* first = arena.Allocate(10);
  void* middle = arena.Allocate(10);
  void* last = arena.Allocate(10);
  std::vector<void*> taken;
  while (void* node = pool.Allocate(32)) taken.push_back(node);
  const size_t before = arena.GetFreeSize();
  EXPECT_TRUE(arena.Free(middle));  // between two taken blocks: would need a node of its own
  EXPECT_EQ(arena.GetFreeSize(), before);
  EXPECT_TRUE(arena.Free(last));  // touches the free area: merged without a node
  EXPECT_EQ(arena.GetFreeSize(), before + 24);  // 10 bytes and the header, in whole words
  for (void* node : taken) pool.Free(node);
  arena.Free(first);
}

}  // namespace
