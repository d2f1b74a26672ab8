// The registry of device-dependent objects: each gives its Direct3D objects up before a device
// reset and builds them again afterwards. The device broadcasts the three events for its window;
// every registered object of that window is called in registration order.
#pragma once

#include "platform/win32/WinTypes.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/StaticInstance.h"

#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class IRestore3DResource {
 public:
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
  virtual void OnDestroyDevice() = 0;
  // Withdraws every entry of the object, so the registry never calls it after its destruction.
  virtual ~IRestore3DResource();
};

class CRestore3DResourceManager {
 public:
  static CRestore3DResourceManager* GetInstance();
  virtual ~CRestore3DResourceManager() = default;

  void Register(IRestore3DResource* resource, HWND hWnd);
  // Registers for the calling thread's window.
  static void RegisterCurrent(IRestore3DResource* resource);
  void Unregister(IRestore3DResource* resource);
  void OnLostDevice(HWND hWnd);
  void OnResetDevice(HWND hWnd);
  void OnDestroyDevice(HWND hWnd);

  // Every entry of a destroyed object, pending ones too, even inside its own callback.
  void Withdraw(IRestore3DResource* resource);
  // Entries of the main list (registered and active) for `hWnd`, in order; for tests.
  std::vector<IRestore3DResource*> GetResources(HWND hWnd);

 private:
  friend class Thread::StaticInstance<CRestore3DResourceManager>;
  CRestore3DResourceManager() = default;

  struct Entry {
    IRestore3DResource* resource;
    HWND hWnd;
    bool active;
  };
  void _Broadcast(HWND hWnd, void (IRestore3DResource::*event)());
  static bool _Contains(const std::vector<Entry>& list, IRestore3DResource* resource, HWND hWnd);

  std::vector<Entry> m_ResourceList;
  std::vector<Entry> m_PendingList;
  IRestore3DResource* m_CurrentResource = nullptr;
  bool m_IsBroadcasting = false;
  Thread::CCriticalSection m_CriticalSection;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
