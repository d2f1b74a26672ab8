// The registry of device-dependent objects: each gives its Direct3D objects up before a device
// reset and builds them again afterwards. The device broadcasts the three events for its window;
// every registered object of that window is called in registration order.
#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/StaticInstance.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class IRestore3DResource {
 public:
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
  virtual void OnDestroyDevice() = 0;
  IRestore3DResource() = default;
  // A copy is a new object: it has no entries of its own.
  IRestore3DResource(const IRestore3DResource&) {}
  IRestore3DResource& operator=(const IRestore3DResource&) { return *this; }
  // Withdraws every entry of the object, so the registry never calls it after its destruction.
  virtual ~IRestore3DResource();

 private:
  friend class CRestore3DResourceManager;
  // Active entries of this object in the registry, changed under the registry's lock. Read
  // without it, so the many objects that never register (empty textures above all) are
  // released and destroyed without the lock or a walk of the lists.
  std::atomic<size_t> m_ActiveEntries{0};
};

class CRestore3DResourceManager {
 public:
  static CRestore3DResourceManager* GetInstance();
  virtual ~CRestore3DResourceManager() = default;

  void Register(IRestore3DResource* resource, HWND hWnd);
  // Registers for the calling thread's window.
  static void RegisterCurrent(IRestore3DResource* resource);
  void Unregister(IRestore3DResource* resource);
  // Unregister for an object that has active entries; nothing at all for one that has none.
  static void UnregisterListed(IRestore3DResource* resource);
  void OnLostDevice(HWND hWnd);
  void OnResetDevice(HWND hWnd);
  void OnDestroyDevice(HWND hWnd);

  // Every entry of a destroyed object, pending ones too, even inside its own callback.
  void Withdraw(IRestore3DResource* resource);
  // Entries of the main list (registered and active) for `hWnd`, in order; for tests.
  std::vector<IRestore3DResource*> GetResources(HWND hWnd);

 private:
  friend class IRestore3DResource;
  friend class Thread::StaticInstance<CRestore3DResourceManager>;
  CRestore3DResourceManager() = default;

  struct Entry {
    IRestore3DResource* resource;
    HWND hWnd;
    bool active;
  };
  void _Broadcast(HWND hWnd, void (IRestore3DResource::*event)());
  static bool _Contains(const std::vector<Entry>& list, IRestore3DResource* resource, HWND hWnd);
  static void _Add(std::vector<Entry>& list, IRestore3DResource* resource, HWND hWnd);
  static void _Deactivated(IRestore3DResource* resource, size_t entries);

  std::vector<Entry> m_ResourceList;
  std::vector<Entry> m_PendingList;
  IRestore3DResource* m_CurrentResource = nullptr;
  bool m_IsBroadcasting = false;
  // Broadcasts running in any registry: while one runs, a destroyed object may be the current one.
  static inline std::atomic<int> s_Broadcasts{0};
  Thread::CCriticalSection m_CriticalSection;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
