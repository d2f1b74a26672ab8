// Fixed 32-byte blocks from one buffer of 8192 slots, each followed by an in-use byte.
#pragma once

#include "sdk/base/memory/Allocator.h"

namespace VostGameSDK4th::Base::Memory {

class CFixedSizePoolAllocator : public IAllocator {
 public:
  static constexpr size_t kBlockSize = 32;
  static constexpr size_t kBlockCount = 8192;
  // 32 data bytes and the in-use byte, padded so that every slot is 8-byte aligned.
  static constexpr size_t kSlotSize = 40;

  CFixedSizePoolAllocator();
  void Initialize() override;
  // The first free slot; the size is not examined (never more than 32 bytes).
  void* Allocate(size_t size) override;
  bool Free(void* block) override;
  // Reports every block still in use, then frees the buffer.
  ~CFixedSizePoolAllocator() override;
  static CFixedSizePoolAllocator* GetInstance();

 private:
  size_t m_BlockSize;
  size_t m_BlockCount;
  unsigned char* m_Buffer;
};

}  // namespace VostGameSDK4th::Base::Memory
