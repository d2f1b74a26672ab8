/*
 * Keeps a vertex buffer's contents in one byte vector. Lock hands out a pointer into it and
 * refuses another Lock until Unlock, while the constructor and destructor keep the owner's count
 * for the pool in balance.
 */
#include "platform/d3d8/VertexBuffer.h"

namespace vost::d3d8 {

VertexBuffer::VertexBuffer(ResourceOwner* owner, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_Owner(owner),
      m_DeviceReference(owner->Direct3DDevice()),
      m_Bytes(length),
      m_Desc{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf} {
  m_Owner->CountResource(pool, +1);
}

VertexBuffer::~VertexBuffer() {
  m_Owner->CountResource(m_Desc.Pool, -1);
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** device) {
  if (!device) return D3DERR_INVALIDCALL;
  *device = com::ComPtr<IDirect3DDevice8>(m_Owner->Direct3DDevice()).Detach();
  return S_OK;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  if (!data || m_Locked || offset > m_Bytes.size()) return D3DERR_INVALIDCALL;
  // The subtraction cannot wrap, since offset is at most the size here: of 48 bytes, offset 40
  // leaves 8, so size 16 fails.
  if (size != 0 && size > m_Bytes.size() - offset) return D3DERR_INVALIDCALL;
  *data = m_Bytes.data() + offset;
  m_Locked = true;
  return S_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (!m_Locked) return D3DERR_INVALIDCALL;
  m_Locked = false;
  return S_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = m_Desc;
  return S_OK;
}

}  // namespace vost::d3d8
