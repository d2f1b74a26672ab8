// Vertex buffers: plain memory that draws read when they are recorded.
#pragma once

#include <vector>

#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/d3d8/D3D8.h"
#include "platform/d3d8/ResourceOwner.h"

namespace vost::d3d8 {

class VertexBuffer final : public com::ComObject<com::Implements<IDirect3DVertexBuffer8>> {
 public:
  VertexBuffer(ResourceOwner* owner, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  // The bytes themselves, not a copy: what was written through Lock's pointer shows here at once.
  const std::vector<BYTE>& Bytes() const { return m_Bytes; }

 private:
  ~VertexBuffer() override;
  // Not owned, yet the destructor's body still counts through it; the device reference below is
  // released only after that body has run.
  ResourceOwner* m_Owner;
  com::ComPtr<IDirect3DDevice8> m_DeviceReference;  // the device outlives its buffers
  // Sized in the constructor and not resized by the methods, so Lock's pointer stays put.
  std::vector<BYTE> m_Bytes;
  D3DVERTEXBUFFER_DESC m_Desc;
  bool m_Locked = false;
};

}  // namespace vost::d3d8
