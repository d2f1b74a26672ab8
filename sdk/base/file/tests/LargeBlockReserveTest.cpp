#include "sdk/base/file/LargeBlockReserve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sdk/base/file/IFile.h"

namespace {

using VostGameSDK4th::Base::File::ByteBuffer;
using VostGameSDK4th::Base::File::CLargeBlockReserve;

// One step of a reserve's life: take a block of `bytes` into slot `slot` (expecting the kept block
// that slot `sameAs` gave back, or any when -1: the kept counts tell a new one), give the slot's block back, or hold or
// release the reserve; then the kept blocks and bytes expected.
enum class Step { kTake, kGive, kHold, kRelease };
struct Action {
  Step step;
  int slot;
  size_t bytes;
  int sameAs;
  size_t keptBlocks, keptBytes;
};

struct Case {
  const char* name;
  size_t blockLimit, byteBudget;
  std::vector<Action> actions;
};

const Case kCases[] = {
    {"a freed block serves the next read of its size",
     3, 1000,
     {{Step::kHold, 0, 0, -1, 0, 0}, {Step::kTake, 0, 300, -1, 0, 0}, {Step::kGive, 0, 0, -1, 1, 300},
      {Step::kTake, 1, 300, 0, 0, 0}, {Step::kGive, 1, 0, -1, 1, 300}}},
    {"a block serves reads down to half its size, the smallest that fits first",
     3, 1000,
     {{Step::kHold, 0, 0, -1, 0, 0}, {Step::kTake, 0, 400, -1, 0, 0}, {Step::kTake, 1, 200, -1, 0, 0},
      {Step::kGive, 0, 0, -1, 1, 400}, {Step::kTake, 2, 199, -1, 1, 400}, {Step::kTake, 3, 200, 0, 0, 0},
      {Step::kGive, 1, 0, -1, 1, 200}, {Step::kGive, 3, 0, -1, 2, 600}, {Step::kTake, 4, 200, 1, 1, 400},
      {Step::kTake, 5, 201, 3, 0, 0}, {Step::kTake, 6, 401, -1, 0, 0}}},
    {"nothing is kept while nobody holds the reserve",
     3, 1000,
     {{Step::kTake, 0, 300, -1, 0, 0}, {Step::kGive, 0, 0, -1, 0, 0}, {Step::kTake, 1, 300, -1, 0, 0},
      {Step::kHold, 0, 0, -1, 0, 0}, {Step::kGive, 1, 0, -1, 1, 300}}},
    {"past the block limit the oldest kept goes",
     2, 1000,
     {{Step::kHold, 0, 0, -1, 0, 0}, {Step::kTake, 0, 100, -1, 0, 0}, {Step::kTake, 1, 200, -1, 0, 0},
      {Step::kTake, 2, 300, -1, 0, 0}, {Step::kGive, 0, 0, -1, 1, 100}, {Step::kGive, 1, 0, -1, 2, 300},
      {Step::kGive, 2, 0, -1, 2, 500}, {Step::kTake, 3, 100, 1, 1, 300}}},
    {"past the byte budget the oldest kept go, and a block over it is never kept",
     3, 500,
     {{Step::kHold, 0, 0, -1, 0, 0}, {Step::kTake, 0, 200, -1, 0, 0}, {Step::kTake, 1, 200, -1, 0, 0},
      {Step::kTake, 2, 250, -1, 0, 0}, {Step::kTake, 3, 501, -1, 0, 0}, {Step::kGive, 0, 0, -1, 1, 200},
      {Step::kGive, 1, 0, -1, 2, 400}, {Step::kGive, 2, 0, -1, 2, 450}, {Step::kGive, 3, 0, -1, 2, 450},
      {Step::kTake, 4, 250, 2, 1, 200}}},
    {"the last holder's release frees what is kept",
     3, 1000,
     {{Step::kHold, 0, 0, -1, 0, 0}, {Step::kHold, 0, 0, -1, 0, 0}, {Step::kTake, 0, 300, -1, 0, 0},
      {Step::kGive, 0, 0, -1, 1, 300}, {Step::kRelease, 0, 0, -1, 1, 300}, {Step::kRelease, 0, 0, -1, 0, 0},
      {Step::kTake, 1, 300, -1, 0, 0}, {Step::kGive, 1, 0, -1, 0, 0}}},
};

TEST(LargeBlockReserve, KeepsTheLastFreedBlocksWithinItsBoundsWhileHeld) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CLargeBlockReserve reserve(c.blockLimit, c.byteBudget);
    std::vector<void*> slots(8, nullptr), given(8, nullptr);
    for (size_t i = 0; i < c.actions.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Action& a = c.actions[i];
      switch (a.step) {
        case Step::kTake:
          slots[a.slot] = reserve.Take(a.bytes);
          // The whole size is usable: the sanitizers see a write past a block too small.
          std::memset(slots[a.slot], 0x5a, a.bytes);
          // A new block may reuse the address of one freed before: only a kept one is compared.
          if (a.sameAs >= 0) {
            EXPECT_EQ(given[a.sameAs], slots[a.slot]);
          }
          break;
        case Step::kGive:
          reserve.Give(slots[a.slot]);
          given[a.slot] = slots[a.slot];
          slots[a.slot] = nullptr;
          break;
        case Step::kHold: reserve.Hold(); break;
        case Step::kRelease: reserve.Release(); break;
      }
      EXPECT_EQ(a.keptBlocks, reserve.KeptBlocks());
      EXPECT_EQ(a.keptBytes, reserve.KeptBytes());
    }
    for (void* block : slots) reserve.Give(block);
  }
}

// The files' buffers: large ones go through the reserve, small ones never.
TEST(LargeBlockReserve, FileBuffersOfAReadRunReuseTheBlocksOfTheOnesBefore) {
  CLargeBlockReserve& files = CLargeBlockReserve::Files();
  files.Hold();
  const uint8_t* first;
  {
    ByteBuffer picture(CLargeBlockReserve::kSmallestBlock + 1000);
    first = picture.data();
  }
  EXPECT_EQ(1u, files.KeptBlocks());
  {
    ByteBuffer small(CLargeBlockReserve::kSmallestBlock - 1);
    ByteBuffer smaller(1000);
    EXPECT_EQ(1u, files.KeptBlocks());
  }
  EXPECT_EQ(1u, files.KeptBlocks());
  {
    ByteBuffer next;
    next.reserve(CLargeBlockReserve::kSmallestBlock + 10);
    next.resize(CLargeBlockReserve::kSmallestBlock + 10);
    EXPECT_EQ(first, next.data());
    EXPECT_EQ(0u, files.KeptBlocks());
  }
  files.Release();
  EXPECT_EQ(0u, files.KeptBlocks());
  ByteBuffer alone(CLargeBlockReserve::kSmallestBlock);
  alone = ByteBuffer();
  EXPECT_EQ(0u, files.KeptBlocks());
}

// Readers on several threads at once, holding and letting go: every block is whole and its own.
TEST(LargeBlockReserve, ThreadsTakingAndGivingEachGetWholeBlocksOfTheirOwn) {
  CLargeBlockReserve reserve(3, 64 * 1024);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&reserve, t] {
      for (int i = 0; i < 300; ++i) {
        if (i % 50 == 0) reserve.Hold();
        const size_t bytes = 4096 + size_t((i * 7 + t * 13) % 5) * 1024;
        auto* block = static_cast<uint8_t*>(reserve.Take(bytes));
        std::memset(block, t, bytes);
        for (size_t b = 0; b < bytes; b += 512) ASSERT_EQ(t, block[b]);
        reserve.Give(block);
        if (i % 50 == 49) reserve.Release();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0u, reserve.KeptBlocks());
}

}  // namespace
