// Large blocks of file bytes kept after their buffer is freed, for the next buffer of about their
// size. A picture read is its whole file decoded into a block of several megabytes, used once and
// freed; the allocator gives such blocks pages of their own and returns them at the free, so each
// read paid a first-touch fault for every page of its block. While someone holds the reserve (a
// run of reads, such as a scene's pictures read ahead), it keeps the last few blocks freed (a
// bounded number and total), so the reads one after another write into pages already there; when
// the last holder lets go, the kept blocks are freed, so nothing stays resident between runs.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace VostGameSDK4th::Base::File {

class CLargeBlockReserve {
 public:
  // Below this the allocator serves from its heap, where freed memory is reused anyway.
  static constexpr size_t kSmallestBlock = 256 * 1024;

  // Keeps at most `blockLimit` blocks and `byteBudget` bytes of them; a block larger than the
  // budget is never kept.
  CLargeBlockReserve(size_t blockLimit, size_t byteBudget);
  ~CLargeBlockReserve();
  CLargeBlockReserve(const CLargeBlockReserve&) = delete;
  CLargeBlockReserve& operator=(const CLargeBlockReserve&) = delete;

  // The one the file buffers use.
  static CLargeBlockReserve& Files();

  // A block of at least `bytes` (aligned as the allocator aligns): the smallest kept one that is
  // not more than twice as large, else a new one. Throws std::bad_alloc when there is no memory.
  void* Take(size_t bytes);
  // A block Take gave, back into the reserve while it is held (the oldest kept ones are freed to
  // stay in bounds), else freed.
  void Give(void* block);

  // Blocks are kept from the first Hold until as many Releases.
  void Hold();
  void Release();

  size_t KeptBlocks();
  size_t KeptBytes();

 private:
  struct Kept {
    void* block;
    size_t bytes;
  };
  // Frees the oldest kept blocks until the reserve is in bounds (none kept when it is not held);
  // under the lock.
  void _Trim();

  const size_t m_BlockLimit;
  const size_t m_ByteBudget;
  std::mutex m_Lock;
  std::vector<Kept> m_Kept;  // oldest first; room for one over the limit, so a Give never allocates
  size_t m_KeptBytes = 0;
  int m_Holders = 0;
};

}  // namespace VostGameSDK4th::Base::File
