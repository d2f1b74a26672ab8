// What the system knows of the graphics card: the hardware device's capabilities, the card's
// texture memory (the system's one measure of how capable the machine is) and the running
// count of texture bytes the program has made. Building it writes the system report.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/base/thread/CriticalSection.h"

#include <thread>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class CDirect3D8;

// Texture-memory thresholds (bytes) the other parts compare m_TextureVideoMemory with.
inline constexpr DWORD kTextureMemory40MiB = 0x2800000;
inline constexpr DWORD kTextureMemory65MiB = 0x4100000;
inline constexpr DWORD kTextureMemory80MiB = 0x5000000;

// The longest texture side the system makes, whatever the card allows.
inline constexpr UINT kLargestTextureSide = 2048;

class CD3DDeviceCaps {
 public:
  explicit CD3DDeviceCaps(CDirect3D8* owner);
  // Waits for its system report to be written.
  virtual ~CD3DDeviceCaps();
  CD3DDeviceCaps(const CD3DDeviceCaps&) = delete;
  CD3DDeviceCaps& operator=(const CD3DDeviceCaps&) = delete;

  // Whether the hardware device makes textures of `format` for that use on the display format.
  bool IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil);
  // Pixel shaders 1.x (or later) whose minor version is at least `minor`.
  bool IsPixelShaderVersion(unsigned minor);
  // Four bytes per texel of the allocated size, whatever the format.
  void AddTextureMemory(int width, int height);
  void SubTextureMemory(int width, int height);
  int GetTextureMemory();

  UINT m_Adapter;
  D3DDEVTYPE m_DeviceType;
  CDirect3D8* m_Direct3D8;
  D3DCAPS8 m_Caps;
  DWORD m_TextureVideoMemory;
  DWORD m_FreeTextureVideoMemory;
  int m_TextureMemoryUsed;
  Thread::CCriticalSection m_CriticalSection;

 private:
  bool _CheckDeviceFormat(bool renderTarget, bool depthStencil, D3DFORMAT displayFormat, D3DFORMAT format);
  // The system report "info.txt" in the user data folder (D3DDeviceCapsReport.cpp).
  void _WriteSystemInfo();

  // Writes the report once the processor's clock is measured, when that was not yet so.
  std::thread m_ReportWriter;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
