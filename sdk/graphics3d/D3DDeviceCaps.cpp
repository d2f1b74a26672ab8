/*
 * Gathers the card's capabilities and texture memory once, at construction, then answers questions
 * about formats and shader versions from them or from Direct3D. The constructor needs the owner's
 * Direct3D object to exist already; without it only the memory sizes are filled in. The count of
 * texture bytes is separate from this and has its own lock, since it changes while the program
 * runs.
 */
#include "sdk/graphics3d/D3DDeviceCaps.h"

#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics2d/ddraw/DirectDraw.h"
#include "sdk/graphics3d/Direct3D8.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

CD3DDeviceCaps::CD3DDeviceCaps(CDirect3D8* owner)
    : m_Adapter(0), m_DeviceType(D3DDEVTYPE_HAL), m_Direct3D8(owner), m_Caps{}, m_TextureVideoMemory(0),
      m_FreeTextureVideoMemory(0), m_TextureMemoryUsed(0) {
  // An unknown size becomes 0, which lies below every memory threshold.
  if (!Graphics2D::GetTextureMemorySize(&m_TextureVideoMemory, &m_FreeTextureVideoMemory)) {
    m_TextureVideoMemory = 0;
    m_FreeTextureVideoMemory = 0;
  }
  if (!owner || !owner->m_D3D) return;
  HRESULT result = owner->m_D3D->GetDeviceCaps(m_Adapter, m_DeviceType, &m_Caps);
  if (FAILED(result)) {
    DebugLog("CD3DDeviceCaps::CD3DDeviceCaps() GetDeviceCaps()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
    // Zeroed capabilities make IsPixelShaderVersion answer false for every minor version.
    m_Caps = D3DCAPS8{};
    return;
  }
  _WriteSystemInfo();
  // A card without pixel shaders counts as having 32 bytes: below every threshold.
  if (((m_Caps.PixelShaderVersion >> 8) & 0xFF) == 0) {
    if (m_TextureVideoMemory >= 32) m_TextureVideoMemory = 32;
    if (m_FreeTextureVideoMemory >= 32) m_FreeTextureVideoMemory = 32;
  }
}

bool CD3DDeviceCaps::IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil) {
  if (!m_Direct3D8 || !m_Direct3D8->m_D3D) return false;
  D3DDISPLAYMODE mode{};
  // Support depends on the display format, so the current mode is read on each call.
  HRESULT result = m_Direct3D8->m_D3D->GetAdapterDisplayMode(m_Adapter, &mode);
  if (FAILED(result)) {
    DebugLog("CD3DDeviceCaps::IsTextureFormat() GetAdapterDisplayMode()に失敗[APIReturnValue:%s]",
             D3DErrorString(result).c_str());
    return false;
  }
  return _CheckDeviceFormat(renderTarget, depthStencil, mode.Format, format);
}

bool CD3DDeviceCaps::_CheckDeviceFormat(bool renderTarget, bool depthStencil, D3DFORMAT displayFormat,
                                        D3DFORMAT format) {
  // With both flags set, the render target use is the one asked about.
  const DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : depthStencil ? D3DUSAGE_DEPTHSTENCIL : 0;
  HRESULT result =
      m_Direct3D8->m_D3D->CheckDeviceFormat(m_Adapter, m_DeviceType, displayFormat, usage, D3DRTYPE_TEXTURE, format);
  if (FAILED(result)) {
    DebugLog("CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:%s]",
             D3DErrorString(result).c_str());
    return false;
  }
  return true;
}

bool CD3DDeviceCaps::IsPixelShaderVersion(unsigned minor) {
  // The version keeps the major number in bits 8 to 15 and the minor in bits 0 to 7: 0xFFFF0104 is
  // 1.4.
  const unsigned major = (m_Caps.PixelShaderVersion >> 8) & 0xFF;
  return major >= 1 && (m_Caps.PixelShaderVersion & 0xFF) >= minor;
}

void CD3DDeviceCaps::AddTextureMemory(int width, int height) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // Unsigned arithmetic makes an overflow wrap instead of being undefined, and a matching
  // subtraction undoes it exactly. A 256 x 256 texture adds 262144.
  m_TextureMemoryUsed = int(unsigned(m_TextureMemoryUsed) + unsigned(width) * unsigned(height) * 4u);
}

void CD3DDeviceCaps::SubTextureMemory(int width, int height) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  m_TextureMemoryUsed = int(unsigned(m_TextureMemoryUsed) - unsigned(width) * unsigned(height) * 4u);
}

int CD3DDeviceCaps::GetTextureMemory() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_TextureMemoryUsed;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
