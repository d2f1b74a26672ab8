// The shaders a device made, by handle, with the one its draws use: vertex and pixel shaders
// alike, each kind in a table of its own.
#pragma once

#include "platform/d3d8/D3D8Types.h"

#include <map>
#include <memory>

namespace vost::d3d8 {

// A vertex shader's handle has bit 0 set, which no FVF code has: the vertex handle a device
// draws with is either.
inline constexpr DWORD kVertexShaderHandleBit = 1;
inline bool IsVertexShaderHandle(DWORD handle) { return (handle & kVertexShaderHandleBit) != 0; }

template <class Shader>
class ShaderHandleTable {
 public:
  // `tag` is or'ed into every handle of the table.
  explicit ShaderHandleTable(DWORD tag) : m_Tag(tag) {}

  // The new shader's handle, made from `number` (the device counts for all its tables, so that
  // no two handles are alike).
  DWORD Add(std::shared_ptr<Shader> shader, DWORD number) {
    const DWORD handle = number << 1 | m_Tag;
    m_Shaders[handle] = std::move(shader);
    return handle;
  }
  // The shader of a handle; null for one the table does not hold.
  std::shared_ptr<Shader> Find(DWORD handle) const {
    auto found = m_Shaders.find(handle);
    return found == m_Shaders.end() ? nullptr : found->second;
  }

  // The handle draws use from now on: one the table holds, or one that `needsNoShader` (no pixel
  // shader, a vertex format); any other is refused and the current one stays.
  HRESULT Select(DWORD handle, bool needsNoShader) {
    if (!needsNoShader && !m_Shaders.count(handle)) return D3DERR_INVALIDCALL;
    m_Current = handle;
    return S_OK;
  }
  DWORD Current() const { return m_Current; }
  HRESULT GetCurrent(DWORD* handle) const {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = m_Current;
    return S_OK;
  }
  void Deselect() { m_Current = 0; }

  // A deleted handle that draws use is deselected.
  HRESULT Delete(DWORD handle) {
    if (!m_Shaders.erase(handle)) return D3DERR_INVALIDCALL;
    if (m_Current == handle) m_Current = 0;
    return S_OK;
  }

 private:
  std::map<DWORD, std::shared_ptr<Shader>> m_Shaders;
  DWORD m_Current = 0;
  DWORD m_Tag;
};

}  // namespace vost::d3d8
