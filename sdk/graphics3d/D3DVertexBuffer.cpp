/*
 * Owns one Direct3D vertex buffer and carries it over a device reset. Create makes the buffer and
 * records its description, and a caller then fills it between Lock and Unlock. OnLostDevice frees
 * the buffer but saves the description, from which OnResetDevice creates a new one. Release
 * returns the object to its empty state and is the common step of all these paths.
 */
#include "sdk/graphics3d/D3DVertexBuffer.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDevice.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

CD3DVertexBuffer::CD3DVertexBuffer()
    : m_D3DVertexBuffer(nullptr), m_VertexSize(0), m_VertexCount(0), m_FVF(0), m_Usage(0), m_Pool(D3DPOOL_DEFAULT),
      m_Managed(true), m_LockedData(nullptr), m_IsRestorePending(false) {}

CD3DVertexBuffer::~CD3DVertexBuffer() { Release(); }

bool CD3DVertexBuffer::Create(D3DPOOL pool, UINT vertexSize, DWORD fvf, UINT vertexCount, bool dynamic,
                              bool writeOnly) {
  Release();
  // Dynamic wins: when both flags are given, write-only is dropped.
  const DWORD usage = dynamic ? D3DUSAGE_DYNAMIC : writeOnly ? D3DUSAGE_WRITEONLY : 0;
  CD3DDevice* device = GetDevice();
  if (!device) return false;
  m_D3DVertexBuffer = device->CreateVertexBuffer(vertexSize * vertexCount, usage, fvf, pool);
  if (!m_D3DVertexBuffer) return false;
  m_VertexSize = vertexSize;
  m_VertexCount = vertexCount;
  m_FVF = fvf;
  m_Usage = usage;
  m_Pool = pool;
  if (IsManaged()) CRestore3DResourceManager::GetInstance()->Register(this, AppFrame::GetCurrentAppHWnd());
  return true;
}

bool CD3DVertexBuffer::Lock() {
  if (!m_D3DVertexBuffer || m_LockedData) return false;
  // Discard is valid just for dynamic buffers. It drops the old vertices, so the caller must write
  // all those it will draw.
  const DWORD flags = (m_Usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0;
  HRESULT result = m_D3DVertexBuffer->Lock(0, 0, &m_LockedData, flags);
  if (FAILED(result)) {
    DebugLog("CD3DVertexBuffer::Lock() Lock()に失敗[APIReturnValue：%d]", int(result));
    m_LockedData = nullptr;
    return false;
  }
  return true;
}

void CD3DVertexBuffer::Unlock() {
  if (!m_D3DVertexBuffer || !m_LockedData) return;
  HRESULT result = m_D3DVertexBuffer->Unlock();
  if (FAILED(result)) DebugLog("CD3DVertexBuffer::Unlock() Unlock()に失敗[APIReturnValue：%d]", int(result));
  m_LockedData = nullptr;
}

void CD3DVertexBuffer::Release() {
  // Comes first, while the buffer pointer it needs is still set.
  Unlock();
  CRestore3DResourceManager::GetInstance()->Unregister(this);
  if (CD3DDevice* device = GetDevice()) {
    Thread::CCriticalLock lock(device->GetCriticalSection());
    // The device must not go on naming a buffer that is about to be freed; its lock covers both
    // the test and the change.
    if (device->GetVertexBuffer() == this) device->SetVertexBuffer(nullptr);
  }
  if (m_D3DVertexBuffer) m_D3DVertexBuffer->Release();
  m_D3DVertexBuffer = nullptr;
  m_VertexSize = m_VertexCount = 0;
  m_FVF = m_Usage = 0;
  m_Pool = D3DPOOL_DEFAULT;
  m_IsRestorePending = false;
  m_Restore = Description{};
}

void CD3DVertexBuffer::OnLostDevice() {
  if (!m_D3DVertexBuffer) return;
  // Copied before Release, which zeroes these fields and m_Restore too; hence m_Restore is set
  // after it.
  const Description saved{m_VertexSize, m_VertexCount, m_FVF, m_Usage, m_Pool};
  Release();
  m_Restore = saved;
  m_IsRestorePending = true;
}

void CD3DVertexBuffer::OnResetDevice() {
  if (!m_IsRestorePending) return;
  // A local copy for the same reason: Release here, and again inside Create, wipes m_Restore.
  const Description saved = m_Restore;
  Release();
  Create(saved.pool, saved.vertexSize, saved.fvf, saved.vertexCount, (saved.usage & D3DUSAGE_DYNAMIC) != 0,
         (saved.usage & D3DUSAGE_WRITEONLY) != 0);
}

void CD3DVertexBuffer::OnDestroyDevice() { Release(); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
