/*
 * Serves each request from a table of equal slots, where the byte behind a slot's data tells
 * whether it is taken. Allocate sets the first clear mark it finds, Free clears it again, and the
 * destructor reports those still set. The zero-filled buffer makes all slots free from the start.
 */
#include "sdk/base/memory/FixedSizePoolAllocator.h"

#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/util/StringUtil.h"

#include <cstdlib>

namespace VostGameSDK4th::Base::Memory {

CFixedSizePoolAllocator::CFixedSizePoolAllocator()
    : m_BlockSize(kBlockSize),
      m_BlockCount(kBlockCount),
      m_Buffer(static_cast<unsigned char*>(std::calloc(kBlockCount, kSlotSize))) {}

void CFixedSizePoolAllocator::Initialize() {}

void* CFixedSizePoolAllocator::Allocate(size_t) {
  if (!m_Buffer) return nullptr;
  for (size_t slot = 0; slot < m_BlockCount; ++slot) {
    unsigned char* block = m_Buffer + slot * kSlotSize;
    // Slot 2 starts at byte 80, so its mark is byte 112.
    if (block[m_BlockSize] != 0) continue;
    block[m_BlockSize] = 1;
    return block;
  }
  return nullptr;
}

bool CFixedSizePoolAllocator::Free(void* block) {
  if (!m_Buffer) return false;
  if (!block) return true;
  auto* bytes = static_cast<unsigned char*>(block);
  if (bytes < m_Buffer || bytes >= m_Buffer + kSlotSize * m_BlockCount) return false;
  // The mark is found relative to the pointer, which must be exactly the one Allocate returned.
  bytes[m_BlockSize] = 0;
  return true;
}

CFixedSizePoolAllocator::~CFixedSizePoolAllocator() {
  if (!m_Buffer) return;
  for (size_t slot = 0; slot < m_BlockCount; ++slot) {
    unsigned char* block = m_Buffer + slot * kSlotSize;
    if (block[m_BlockSize] != 0)
      ReportLeak("CFixedSizePoolAllocator",
                 FormatString("MemoryLeak!  :  0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block))).c_str());
  }
  std::free(m_Buffer);
}

CFixedSizePoolAllocator* CFixedSizePoolAllocator::GetInstance() {
  return Thread::StaticInstance<CFixedSizePoolAllocator>::Get();
}

}  // namespace VostGameSDK4th::Base::Memory
