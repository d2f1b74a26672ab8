// The entry into Direct3D: one Direct3D object with its device and capabilities per window,
// the process-wide list of them, and the base through which every device resource finds the
// device of the calling thread's window.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/StaticInstance.h"

#include <list>
#include <string>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CD3DDevice;
class CD3DDeviceCaps;

// The Direct3D name of a result code, for the "[APIReturnValue:%s]" of every failure line.
std::string D3DErrorString(HRESULT result);

class CDirect3D8 {
 public:
  explicit CDirect3D8(HWND hWnd);
  virtual ~CDirect3D8();
  CDirect3D8(const CDirect3D8&) = delete;
  CDirect3D8& operator=(const CDirect3D8&) = delete;

  IDirect3DDevice8* CreateDevice(D3DPRESENT_PARAMETERS* parameters, D3DDEVTYPE type, DWORD behaviorFlags);
  bool GetAdapterDisplayMode(D3DDISPLAYMODE* mode);
  bool IsDisplayMode(UINT width, UINT height);

  // Read directly by the device, the capabilities and the manager.
  HWND m_hWnd;
  IDirect3D8* m_D3D;
  CD3DDevice* m_Device;
  CD3DDeviceCaps* m_DeviceCaps;

 private:
  void _CreateDeviceCaps();
  void _CreateDevice();
};

class CDirect3D8Manager {
 public:
  static CDirect3D8Manager* GetInstance();
  static bool Initialize(HWND hWnd);
  static void Finalize(HWND hWnd);
  static CDirect3D8* GetDirect3D8(HWND hWnd);
  virtual ~CDirect3D8Manager();

 private:
  friend class Thread::StaticInstance<CDirect3D8Manager>;
  CDirect3D8Manager() = default;
  // Adds a made object unless the window has one already.
  static bool _Add(CDirect3D8* direct3D);

  std::list<CDirect3D8*> m_Direct3DList;
  Thread::CCriticalSection m_CriticalSection;
};

class CD3DDeviceReference {
 public:
  virtual ~CD3DDeviceReference() = default;
  // The device and capabilities of the calling thread's window; null without either.
  static CD3DDevice* GetDevice();
  static CD3DDeviceCaps* GetDeviceCaps();
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
