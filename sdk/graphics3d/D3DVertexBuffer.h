// A vertex buffer that an effect fills with a few vertices per draw; it comes back empty, with
// the same description, after a device reset.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Restore3DResource.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class ID3DVertexBuffer {
 public:
  virtual void Release() = 0;
  virtual ~ID3DVertexBuffer() = default;
};

class CD3DVertexBuffer : public ID3DVertexBuffer, public CD3DDeviceReference, public IRestore3DResource {
 public:
  CD3DVertexBuffer();
  ~CD3DVertexBuffer() override;
  void Release() override;
  virtual void SetManaged(bool managed) { m_Managed = managed; }
  virtual bool IsManaged() { return m_Managed; }
  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;

  bool Create(D3DPOOL pool, UINT vertexSize, DWORD fvf, UINT vertexCount, bool dynamic, bool writeOnly);
  // On success m_LockedData points at the whole buffer.
  bool Lock();
  void Unlock();

  IDirect3DVertexBuffer8* m_D3DVertexBuffer;
  UINT m_VertexSize;
  UINT m_VertexCount;
  DWORD m_FVF;
  DWORD m_Usage;
  D3DPOOL m_Pool;
  bool m_Managed;
  BYTE* m_LockedData;

 private:
  struct Description {
    UINT vertexSize = 0, vertexCount = 0;
    DWORD fvf = 0, usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
  };
  bool m_IsRestorePending;
  Description m_Restore;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
