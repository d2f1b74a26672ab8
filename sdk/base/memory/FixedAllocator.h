// A 16 MiB arena with an address-ordered list of free areas: small requests first-fit from the
// low end, large ones from the high end, freed blocks merged with their neighbours.
#pragma once

#include "sdk/base/memory/Allocator.h"

namespace VostGameSDK4th::Base::Memory {

class CFixedAllocator : public IAllocator {
 public:
  static constexpr size_t kArenaSize = 16u << 20;
  static constexpr size_t kLargeRequest = 0x64000;
  // The block header holding the block's length, a whole word so that blocks stay aligned.
  static constexpr size_t kHeaderSize = sizeof(size_t);

  // List nodes come from `smallAllocator` (the pool singleton when null).
  explicit CFixedAllocator(IAllocator* smallAllocator = nullptr);
  void Initialize() override;
  void* Allocate(size_t size) override;
  bool Free(void* block) override;
  // Reports the bytes not given back, then returns the nodes and frees the arena.
  ~CFixedAllocator() override;
  static CFixedAllocator* GetInstance();

  // The free areas' total size (16 MiB when every block is back).
  size_t GetFreeSize() const;
  int GetFreeAreaCount() const;

 private:
  struct Node {
    Node* m_Previous;
    Node* m_Next;
    unsigned char* m_Start;
    size_t m_Size;
  };

  Node* _NewNode(unsigned char* start, size_t size);
  void _DeleteNode(Node* node);
  void _Unlink(Node* node);
  bool _Carve(Node* area, unsigned char* block, size_t length);
  void _FoldIntoPrevious(Node* node);

  IAllocator* m_SmallAllocator;
  size_t m_ArenaSize;
  size_t m_LargeRequest;
  unsigned char* m_Arena;
  Node m_Head;
  Node m_Tail;
};

}  // namespace VostGameSDK4th::Base::Memory
