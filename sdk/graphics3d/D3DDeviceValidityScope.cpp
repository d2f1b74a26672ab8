/*
 * Links the open scopes of a thread through m_Outer, so that a nested scope on the same device
 * takes over the answer already held. Scopes must close in the reverse of their opening order,
 * since closing one puts back the scope it found.
 */
#include "sdk/graphics3d/D3DDeviceValidityScope.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

namespace {
// The innermost validity scope open on this thread.
thread_local const CD3DDeviceValidityScope* t_innermostScope = nullptr;
}  // namespace

CD3DDeviceValidityScope::CD3DDeviceValidityScope(CD3DDevice* device) : m_Device(device), m_Outer(t_innermostScope) {
  m_Device->GetCriticalSection()->Enter();
  // Searched before this scope joins the chain, or it would find its own unset m_Valid.
  const bool* outer = ScopedValidity(device);
  m_Valid = outer ? *outer : !m_Device->IsDeviceLost();
  t_innermostScope = this;
}

CD3DDeviceValidityScope::~CD3DDeviceValidityScope() {
  t_innermostScope = m_Outer;
  m_Device->GetCriticalSection()->Leave();
}

const bool* CD3DDeviceValidityScope::ScopedValidity(const CD3DDevice* device) {
  for (const CD3DDeviceValidityScope* scope = t_innermostScope; scope; scope = scope->m_Outer)
    if (scope->m_Device == device) return &scope->m_Valid;
  return nullptr;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
