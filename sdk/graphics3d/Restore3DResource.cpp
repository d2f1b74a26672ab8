/*
 * Keeps a list of device-dependent objects with their windows and calls those of one window in
 * turn when its device is lost, reset or destroyed. While a broadcast walks the main list, new
 * entries wait in a pending list and removed ones are only marked inactive; the outermost
 * broadcast merges and cleans up at its end. Each object carries a count of its active entries in
 * both lists, which lets an object without entries stay clear of the registry's lock.
 */
#include "sdk/graphics3d/Restore3DResource.h"

#include "sdk/base/app/AppManager.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

IRestore3DResource::~IRestore3DResource() {
  if (m_ActiveEntries.load(std::memory_order_acquire) || CRestore3DResourceManager::s_Broadcasts.load())
    CRestore3DResourceManager::GetInstance()->Withdraw(this);
}

CRestore3DResourceManager* CRestore3DResourceManager::GetInstance() {
  return Thread::StaticInstance<CRestore3DResourceManager>::Get();
}

// An object may have one entry for each window. Inactive entries do not count, so an object
// unregistered during a broadcast can register again before it ends.
bool CRestore3DResourceManager::_Contains(const std::vector<Entry>& list, IRestore3DResource* resource, HWND hWnd) {
  return std::any_of(list.begin(), list.end(), [&](const Entry& entry) {
    return entry.resource == resource && entry.hWnd == hWnd && entry.active;
  });
}

// The entry and the count change together; every later deactivation or removal of an active entry
// must go through _Deactivated, or the count no longer tells whether the object is listed.
void CRestore3DResourceManager::_Add(std::vector<Entry>& list, IRestore3DResource* resource, HWND hWnd) {
  list.push_back(Entry{resource, hWnd, true});
  resource->m_ActiveEntries.fetch_add(1, std::memory_order_release);
}

void CRestore3DResourceManager::_Deactivated(IRestore3DResource* resource, size_t entries) {
  if (entries) resource->m_ActiveEntries.fetch_sub(entries, std::memory_order_release);
}

void CRestore3DResourceManager::Register(IRestore3DResource* resource, HWND hWnd) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // An object that registers from its own callback, for example while rebuilding, gets no second
  // entry.
  if (m_IsBroadcasting && resource == m_CurrentResource) return;
  if (_Contains(m_ResourceList, resource, hWnd)) return;
  if (m_IsBroadcasting) {
    if (!_Contains(m_PendingList, resource, hWnd)) _Add(m_PendingList, resource, hWnd);
    return;
  }
  _Add(m_ResourceList, resource, hWnd);
}

void CRestore3DResourceManager::RegisterCurrent(IRestore3DResource* resource) {
  GetInstance()->Register(resource, AppFrame::GetCurrentAppHWnd());
}

void CRestore3DResourceManager::UnregisterListed(IRestore3DResource* resource) {
  if (resource->m_ActiveEntries.load(std::memory_order_acquire)) GetInstance()->Unregister(resource);
}

void CRestore3DResourceManager::Unregister(IRestore3DResource* resource) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // An object that releases itself in its own callback keeps its entry; otherwise one that lets go
  // in OnLostDevice would miss the OnResetDevice that follows.
  if (m_IsBroadcasting && resource == m_CurrentResource) return;
  // Takes out one entry, the first found, whatever its window. During a broadcast inactive entries
  // are passed over, so the count is not lowered twice for the same one.
  auto entry = std::find_if(m_ResourceList.begin(), m_ResourceList.end(),
                            [&](const Entry& e) { return e.resource == resource && (!m_IsBroadcasting || e.active); });
  if (entry == m_ResourceList.end()) return;
  // Erasing during a broadcast would shift the entries under the walking index, and the next
  // object would be skipped.
  if (m_IsBroadcasting)
    entry->active = false;
  else
    m_ResourceList.erase(entry);
  _Deactivated(resource, 1);
}

void CRestore3DResourceManager::Withdraw(IRestore3DResource* resource) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  auto isResource = [&](const Entry& e) { return e.resource == resource; };
  // Pending entries are always active; so is every main entry outside a broadcast.
  auto pending = std::remove_if(m_PendingList.begin(), m_PendingList.end(), isResource);
  // Counted before the erase, while the unwanted entries still form the tail: an object pending
  // for two windows gives 2.
  size_t withdrawn = size_t(m_PendingList.end() - pending);
  m_PendingList.erase(pending, m_PendingList.end());
  if (m_IsBroadcasting) {
    for (Entry& entry : m_ResourceList)
      if (entry.resource == resource && entry.active) {
        entry.active = false;
        ++withdrawn;
      }
  } else {
    auto listed = std::remove_if(m_ResourceList.begin(), m_ResourceList.end(), isResource);
    withdrawn += size_t(m_ResourceList.end() - listed);
    m_ResourceList.erase(listed, m_ResourceList.end());
  }
  _Deactivated(resource, withdrawn);
  // A new object could be given the same address, and its Register would then be ignored as coming
  // from the current one.
  if (m_CurrentResource == resource) m_CurrentResource = nullptr;
}

void CRestore3DResourceManager::OnLostDevice(HWND hWnd) { _Broadcast(hWnd, &IRestore3DResource::OnLostDevice); }
void CRestore3DResourceManager::OnResetDevice(HWND hWnd) { _Broadcast(hWnd, &IRestore3DResource::OnResetDevice); }
void CRestore3DResourceManager::OnDestroyDevice(HWND hWnd) {
  _Broadcast(hWnd, &IRestore3DResource::OnDestroyDevice);
}

void CRestore3DResourceManager::_Broadcast(HWND hWnd, void (IRestore3DResource::*event)()) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // A broadcast inside a callback (a device destroyed by a resource) runs as one walk with it.
  const bool outer = !m_IsBroadcasting;
  // The callback that led to a nested broadcast goes on running after it, so its object must be
  // known as the current one again.
  IRestore3DResource* const enclosing = m_CurrentResource;
  if (outer) ++s_Broadcasts;
  m_IsBroadcasting = true;
  // Callbacks only append to the pending list, so the main list keeps its places.
  for (size_t i = 0; i < m_ResourceList.size(); ++i) {
    Entry& entry = m_ResourceList[i];
    // Also skips an object that an earlier callback of this same walk unregistered or destroyed.
    if (entry.hWnd != hWnd || !entry.active) continue;
    m_CurrentResource = entry.resource;
    (entry.resource->*event)();
    m_CurrentResource = nullptr;
  }
  m_CurrentResource = enclosing;
  // A nested walk must leave the lists alone, since the outer one still steps through the main
  // list by index.
  if (!outer) return;
  m_IsBroadcasting = false;
  --s_Broadcasts;
  // Objects registered during the broadcast join behind the older ones and are not called for this
  // event. With A and B listed, B deactivated and C pending, the list ends as A, C. The counts
  // stay as they are, having been adjusted when each entry was added or deactivated.
  m_ResourceList.insert(m_ResourceList.end(), m_PendingList.begin(), m_PendingList.end());
  m_PendingList.clear();
  m_ResourceList.erase(std::remove_if(m_ResourceList.begin(), m_ResourceList.end(),
                                      [](const Entry& e) { return !e.active; }),
                       m_ResourceList.end());
}

std::vector<IRestore3DResource*> CRestore3DResourceManager::GetResources(HWND hWnd) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  std::vector<IRestore3DResource*> resources;
  for (const Entry& entry : m_ResourceList)
    if (entry.hWnd == hWnd && entry.active) resources.push_back(entry.resource);
  return resources;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
