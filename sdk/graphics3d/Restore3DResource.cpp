#include "sdk/graphics3d/Restore3DResource.h"

#include "sdk/base/app/AppManager.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

IRestore3DResource::~IRestore3DResource() { CRestore3DResourceManager::GetInstance()->Withdraw(this); }

CRestore3DResourceManager* CRestore3DResourceManager::GetInstance() {
  return Thread::StaticInstance<CRestore3DResourceManager>::Get();
}

bool CRestore3DResourceManager::_Contains(const std::vector<Entry>& list, IRestore3DResource* resource, HWND hWnd) {
  return std::any_of(list.begin(), list.end(), [&](const Entry& entry) {
    return entry.resource == resource && entry.hWnd == hWnd && entry.active;
  });
}

void CRestore3DResourceManager::Register(IRestore3DResource* resource, HWND hWnd) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  if (m_IsBroadcasting && resource == m_CurrentResource) return;
  if (_Contains(m_ResourceList, resource, hWnd)) return;
  if (m_IsBroadcasting) {
    if (!_Contains(m_PendingList, resource, hWnd)) m_PendingList.push_back(Entry{resource, hWnd, true});
    return;
  }
  m_ResourceList.push_back(Entry{resource, hWnd, true});
}

void CRestore3DResourceManager::RegisterCurrent(IRestore3DResource* resource) {
  GetInstance()->Register(resource, AppFrame::GetCurrentAppHWnd());
}

void CRestore3DResourceManager::Unregister(IRestore3DResource* resource) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  if (m_IsBroadcasting && resource == m_CurrentResource) return;
  auto entry = std::find_if(m_ResourceList.begin(), m_ResourceList.end(),
                            [&](const Entry& e) { return e.resource == resource && (!m_IsBroadcasting || e.active); });
  if (entry == m_ResourceList.end()) return;
  if (m_IsBroadcasting)
    entry->active = false;
  else
    m_ResourceList.erase(entry);
}

void CRestore3DResourceManager::Withdraw(IRestore3DResource* resource) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  auto isResource = [&](const Entry& e) { return e.resource == resource; };
  m_PendingList.erase(std::remove_if(m_PendingList.begin(), m_PendingList.end(), isResource), m_PendingList.end());
  if (m_IsBroadcasting) {
    for (Entry& entry : m_ResourceList)
      if (entry.resource == resource) entry.active = false;
  } else {
    m_ResourceList.erase(std::remove_if(m_ResourceList.begin(), m_ResourceList.end(), isResource),
                         m_ResourceList.end());
  }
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
  IRestore3DResource* const enclosing = m_CurrentResource;
  m_IsBroadcasting = true;
  // Callbacks only append to the pending list, so the main list keeps its places.
  for (size_t i = 0; i < m_ResourceList.size(); ++i) {
    Entry& entry = m_ResourceList[i];
    if (entry.hWnd != hWnd || !entry.active) continue;
    m_CurrentResource = entry.resource;
    (entry.resource->*event)();
    m_CurrentResource = nullptr;
  }
  m_CurrentResource = enclosing;
  if (!outer) return;
  m_IsBroadcasting = false;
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
