#include "sdk/base/file/LargeBlockReserve.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace VostGameSDK4th::Base::File {
namespace {

// Each block starts with its usable size, so a block kept for a larger buffer can serve a smaller
// one and still be known whole when it comes back; the bytes given out keep the allocator's
// alignment.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

size_t& UsableBytes(void* block) {
  return *static_cast<size_t*>(static_cast<void*>(static_cast<char*>(block) - kBlockHeader));
}

void FreeBlock(void* block) { std::free(static_cast<char*>(block) - kBlockHeader); }

}  // namespace

CLargeBlockReserve::CLargeBlockReserve(size_t blockLimit, size_t byteBudget)
    : m_BlockLimit(blockLimit), m_ByteBudget(byteBudget) {
  m_Kept.reserve(blockLimit + 1);
}

CLargeBlockReserve::~CLargeBlockReserve() {
  for (const Kept& kept : m_Kept) FreeBlock(kept.block);
}

// A picture's file and its alpha companion are read together: two blocks, a full-screen picture's
// 3.7 MB; a third for a small read meanwhile. The budget bounds what a run of reads adds to the
// resident memory (blocks kept that the next reads do not fit). Never destroyed: buffers of
// objects that outlive it at exit still come back.
CLargeBlockReserve& CLargeBlockReserve::Files() {
  static CLargeBlockReserve* const reserve = new CLargeBlockReserve(3, 4 * 1024 * 1024);
  return *reserve;
}

void* CLargeBlockReserve::Take(size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    auto best = m_Kept.end();
    for (auto kept = m_Kept.begin(); kept != m_Kept.end(); ++kept)
      if (kept->bytes >= bytes && kept->bytes / 2 <= bytes && (best == m_Kept.end() || kept->bytes < best->bytes))
        best = kept;
    if (best != m_Kept.end()) {
      void* block = best->block;
      m_KeptBytes -= best->bytes;
      m_Kept.erase(best);
      return block;
    }
  }
  if (bytes > SIZE_MAX - kBlockHeader) throw std::bad_alloc();
  char* start = static_cast<char*>(std::malloc(bytes + kBlockHeader));
  if (!start) throw std::bad_alloc();
  void* block = start + kBlockHeader;
  UsableBytes(block) = bytes;
  return block;
}

void CLargeBlockReserve::Give(void* block) {
  if (!block) return;
  const size_t bytes = UsableBytes(block);
  if (bytes > m_ByteBudget) {
    FreeBlock(block);
    return;
  }
  std::lock_guard<std::mutex> lock(m_Lock);
  m_Kept.push_back({block, bytes});
  m_KeptBytes += bytes;
  _Trim();
}

void CLargeBlockReserve::_Trim() {
  size_t freed = 0;
  const size_t blockLimit = m_Holders > 0 ? m_BlockLimit : 0;
  for (; m_Kept.size() - freed > blockLimit || m_KeptBytes > m_ByteBudget; ++freed) {
    FreeBlock(m_Kept[freed].block);
    m_KeptBytes -= m_Kept[freed].bytes;
  }
  m_Kept.erase(m_Kept.begin(), m_Kept.begin() + std::ptrdiff_t(freed));
}

void CLargeBlockReserve::Hold() {
  std::lock_guard<std::mutex> lock(m_Lock);
  ++m_Holders;
}

void CLargeBlockReserve::Release() {
  std::lock_guard<std::mutex> lock(m_Lock);
  --m_Holders;
  _Trim();
}

size_t CLargeBlockReserve::KeptBlocks() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_Kept.size();
}

size_t CLargeBlockReserve::KeptBytes() {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_KeptBytes;
}

}  // namespace VostGameSDK4th::Base::File
