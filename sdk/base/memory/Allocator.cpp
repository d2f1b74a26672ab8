/*
 * Routes allocations through one manager, created by the first MemoryAllocate and destroyed by the
 * MemoryFree that finds no module keeping it alive. Until it exists, and while it is being built
 * or torn down, requests go straight to the C runtime heap.
 */
#include "sdk/base/memory/Allocator.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/memory/FixedAllocator.h"
#include "sdk/base/memory/FixedSizePoolAllocator.h"

#include <cstdlib>
#include <new>

namespace VostGameSDK4th::Base::Memory {
namespace {

CAllocatorManager* g_Manager = nullptr;
int g_KeepAlive = 0;
bool g_Creating = false;
bool g_Destroying = false;

// Each module that uses the allocator holds the manager alive from its static initialisation to
// its static clean-up; the last one out destroys it.
struct ModuleKeepAlive {
  ModuleKeepAlive() { ++g_KeepAlive; }
  ~ModuleKeepAlive() {
    --g_KeepAlive;
    // Freeing null releases no block but reaches the check that destroys the manager when the
    // count is 0.
    MemoryFree(nullptr);
  }
} g_ModuleKeepAlive;

}  // namespace

void CAllocator::Initialize() {
  CFixedSizePoolAllocator::GetInstance()->Initialize();
  CFixedAllocator::GetInstance()->Initialize();
}

void* CAllocator::Allocate(size_t size) { return std::malloc(size); }

bool CAllocator::Free(void* block) {
  std::free(block);
  return true;
}

void* CAllocatorManager::_Allocate(size_t size) {
  Thread::CCriticalLock lock(&m_Lock);
  if (!m_Initialized) {
    // Set before the call, so that an allocation made inside Initialize would not start it again.
    m_Initialized = true;
    m_Allocator.Initialize();
  }
  return m_Replacement ? m_Replacement->Allocate(size) : m_Allocator.Allocate(size);
}

void CAllocatorManager::_Free(void* block) {
  Thread::CCriticalLock lock(&m_Lock);
  if (!m_Replacement) {
    m_Allocator.Free(block);
    return;
  }
  // A block the replacement does not own goes to the heap, such as one allocated before
  // SetReplacement.
  if (!m_Replacement->Free(block) && !m_Allocator.Free(block)) DebugLog("CAllocatorManager::_Free() 所在不明のメモリ");
}

void CAllocatorManager::SetReplacement(IAllocator* allocator) {
  Thread::CCriticalLock lock(&m_Lock);
  m_Replacement = allocator;
}

CAllocatorManager* CAllocatorManager::GetCurrent() { return g_Manager; }

void ReportLeak(const char* caption, const char* text) { MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_SYSTEMMODAL); }

}  // namespace VostGameSDK4th::Base::Memory

using VostGameSDK4th::Base::Memory::CAllocatorManager;
using namespace VostGameSDK4th::Base::Memory;

void* MemoryAllocate(size_t size) {
  // g_Manager is still null during the construction, so without the flag a nested request would
  // start a second manager.
  if (g_Creating) return std::malloc(size);  // serves the manager's own construction
  if (!g_Manager) {
    g_Creating = true;
    void* place = std::malloc(sizeof(CAllocatorManager));
    g_Manager = place ? new (place) CAllocatorManager : nullptr;
    g_Creating = false;
    if (!g_Manager) return nullptr;
  }
  return g_Manager->_Allocate(size);
}

void MemoryFree(void* block) {
  // While the manager is being destroyed g_Manager is still set, so the flag keeps frees from its
  // destructor out of it.
  if (g_Destroying || !g_Manager) {
    std::free(block);
    return;
  }
  g_Manager->_Free(block);
  // _Free has released the manager's lock by now, so the lock can be destroyed with it.
  if (g_KeepAlive != 0) return;
  g_Destroying = true;
  // Placement new on malloc memory needs this explicit destructor call and a plain free.
  g_Manager->~CAllocatorManager();
  std::free(g_Manager);
  g_Manager = nullptr;
  g_Destroying = false;
}
