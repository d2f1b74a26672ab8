/*
 * Hands out blocks of varying length from one buffer by keeping a doubly linked list of its free
 * areas in address order, between two sentinel nodes. Allocate picks an area, has _Carve cut the
 * block out of it and stores the block's length in the word before the pointer it returns. Free
 * reads that length back, finds the block's place in the list and joins it to the areas it
 * touches. The nodes live outside the arena, in the small allocator, which therefore has to
 * outlive this object. The methods take no lock, so calls on one instance must not overlap.
 */
#include "sdk/base/memory/FixedAllocator.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/memory/FixedSizePoolAllocator.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/base/util/StringUtil.h"

#include <cstdlib>
#include <cstring>

namespace VostGameSDK4th::Base::Memory {
namespace {
// Works because the word size is a power of two: with 8-byte words 13 becomes 20 and is masked to
// 16, while 16 stays 16.
size_t RoundUpToWord(size_t length) { return (length + sizeof(size_t) - 1) & ~(sizeof(size_t) - 1); }
}  // namespace

CFixedAllocator::CFixedAllocator(IAllocator* smallAllocator)
    : m_SmallAllocator(smallAllocator ? smallAllocator : CFixedSizePoolAllocator::GetInstance()),
      m_ArenaSize(kArenaSize),
      m_LargeRequest(kLargeRequest),
      m_Arena(static_cast<unsigned char*>(std::calloc(kArenaSize + 1, 1))),
      m_Head{nullptr, &m_Tail, nullptr, 0},
      m_Tail{&m_Head, nullptr, nullptr, 0} {
  if (!m_Arena) return;
  // The arena's one extra byte keeps this address within what was allocated, or just past its end.
  m_Tail.m_Start = m_Arena + m_ArenaSize + 1;  // never adjacent to a real area
  Node* whole = _NewNode(m_Arena, m_ArenaSize);
  // The sentinels still point at each other here, so Allocate finds no area and returns null.
  if (!whole) return;
  whole->m_Previous = &m_Head;
  whole->m_Next = &m_Tail;
  m_Head.m_Next = whole;
  m_Tail.m_Previous = whole;
}

void CFixedAllocator::Initialize() {}

CFixedAllocator::Node* CFixedAllocator::_NewNode(unsigned char* start, size_t size) {
  // The pool does not look at the requested size, so a node has to fit its block: four 8-byte
  // members fill the 32 bytes exactly.
  static_assert(sizeof(Node) <= CFixedSizePoolAllocator::kBlockSize);
  void* place = m_SmallAllocator->Allocate(sizeof(Node));
  return place ? new (place) Node{nullptr, nullptr, start, size} : nullptr;
}

void CFixedAllocator::_DeleteNode(Node* node) { m_SmallAllocator->Free(node); }

// Needs no end checks because the sentinels give each real node two neighbours; `node` is gone
// afterwards.
void CFixedAllocator::_Unlink(Node* node) {
  node->m_Previous->m_Next = node->m_Next;
  node->m_Next->m_Previous = node->m_Previous;
  _DeleteNode(node);
}

// Takes `length` bytes at `block` out of the area that holds them.
bool CFixedAllocator::_Carve(Node* area, unsigned char* block, size_t length) {
  if (block == area->m_Start) {
    area->m_Start += length;
    area->m_Size -= length;
  } else if (block + length == area->m_Start + area->m_Size) {
    area->m_Size -= length;
  } else {
    unsigned char* after = block + length;
    Node* rest = _NewNode(after, static_cast<size_t>(area->m_Start + area->m_Size - after));
    if (!rest) {
      DebugLog("CFixedAllocator::PutArea() pSmallAllocatorに失敗");
      return false;
    }
    rest->m_Previous = area;
    rest->m_Next = area->m_Next;
    area->m_Next->m_Previous = rest;
    area->m_Next = rest;
    area->m_Size = static_cast<size_t>(block - area->m_Start);
  }
  // An exact fit leaves an empty area, whose node goes back to the small allocator.
  if (area->m_Size == 0) _Unlink(area);
  return true;
}

void* CFixedAllocator::Allocate(size_t size) {
  if (!m_Arena) return nullptr;
  // The length includes the header, and so does the comparison with the threshold: with 8-byte
  // words a request of 0 takes 16 bytes, one of 100 takes 112, and those from 409585 bytes up
  // count as large.
  const size_t length = RoundUpToWord((size == 0 ? 1 : size) + kHeaderSize);
  Node* area = nullptr;
  unsigned char* block = nullptr;
  if (length < m_LargeRequest) {
    for (Node* node = m_Head.m_Next; node != &m_Tail && !area; node = node->m_Next)
      if (node->m_Size >= length) area = node, block = node->m_Start;
  } else {
    // Cutting from an area's end keeps large blocks at high addresses: in a fresh arena a length
    // of 409600 starts at offset 16367616.
    for (Node* node = m_Tail.m_Previous; node != &m_Head && !area; node = node->m_Previous)
      if (node->m_Size >= length) area = node, block = node->m_Start + node->m_Size - length;
  }
  if (!area || !_Carve(area, block, length)) return nullptr;
  // Free depends on this word to know how much to give back. The rest of the block is not cleared,
  // so reused memory keeps its old bytes.
  std::memcpy(block, &length, kHeaderSize);
  return block + kHeaderSize;
}

// Merges `node` into the area before it, which ends where it starts.
void CFixedAllocator::_FoldIntoPrevious(Node* node) {
  node->m_Previous->m_Size += node->m_Size;
  _Unlink(node);
}

bool CFixedAllocator::Free(void* pointer) {
  if (!m_Arena) return false;
  if (!pointer) return true;
  auto* bytes = static_cast<unsigned char*>(pointer);
  if (bytes < m_Arena || bytes >= m_Arena + m_ArenaSize) return false;
  unsigned char* block = bytes - kHeaderSize;
  size_t length;
  std::memcpy(&length, block, kHeaderSize);
  // Stops at the first area not below the block, so `previous` and `next` enclose it and the
  // address order survives the insertion.
  Node* next = m_Head.m_Next;
  while (next != &m_Tail && next->m_Start < block) next = next->m_Next;
  Node* previous = next->m_Previous;
  // With free areas at offsets 0 (64 bytes) and 96, freeing 32 bytes at 64 grows the first to 96
  // bytes; it then meets the second, which is folded in.
  if (previous != &m_Head && previous->m_Start + previous->m_Size == block) {
    previous->m_Size += length;
    if (next != &m_Tail && previous->m_Start + previous->m_Size == next->m_Start) _FoldIntoPrevious(next);
  } else if (next != &m_Tail && block + length == next->m_Start) {
    // Moving the start down needs no new node and cannot pass `previous`, which ends below the
    // block.
    next->m_Start = block;
    next->m_Size += length;
  } else if (Node* node = _NewNode(block, length)) {
    node->m_Previous = previous;
    node->m_Next = next;
    previous->m_Next = node;
    next->m_Previous = node;
  }
  return true;
}

size_t CFixedAllocator::GetFreeSize() const {
  size_t total = 0;
  for (const Node* node = m_Head.m_Next; node && node != &m_Tail; node = node->m_Next) total += node->m_Size;
  return total;
}

int CFixedAllocator::GetFreeAreaCount() const {
  int count = 0;
  for (const Node* node = m_Head.m_Next; node && node != &m_Tail; node = node->m_Next) ++count;
  return count;
}

CFixedAllocator::~CFixedAllocator() {
  if (!m_Arena) return;
  const size_t free = GetFreeSize();
  // The difference counts headers and rounding too, so one forgotten 100-byte request is reported
  // as 112.
  if (free != m_ArenaSize)
    ReportLeak("CFixedAllocator", FormatString("MemoryLeak!  :  [Size] %d byte", static_cast<int>(m_ArenaSize - free)).c_str());
  for (Node* node = m_Head.m_Next; node != &m_Tail;) {
    Node* next = node->m_Next;
    _DeleteNode(node);
    node = next;
  }
  std::free(m_Arena);
}

CFixedAllocator* CFixedAllocator::GetInstance() { return Thread::StaticInstance<CFixedAllocator>::Get(); }

}  // namespace VostGameSDK4th::Base::Memory
