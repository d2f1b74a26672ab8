/*
 * Turns shader assembler text into Direct3D handles and rebuilds them after a device reset. The
 * base class does the assembling, the bookkeeping and the event handling, and calls the overrides
 * of the kind where pixel and vertex shaders differ. Creating a shader keeps copies of its text
 * and declaration; OnLostDevice sets those aside when it drops the handle, and OnResetDevice feeds
 * them back through _CreateShader.
 */
#include "sdk/graphics3d/D3DShader.h"

#include "platform/d3d8/D3DX8.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDevice.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

CD3DShaderBase::CD3DShaderBase(const char* className)
    : m_Shader(0), m_ClassName(className), m_Window(AppFrame::GetCurrentAppHWnd()), m_IsRestorePending(false) {
  CRestore3DResourceManager::GetInstance()->Register(this, m_Window);
}

// The kinds release in their own destructors, while their device calls still exist.
CD3DShaderBase::~CD3DShaderBase() { CRestore3DResourceManager::GetInstance()->Unregister(this); }

bool CD3DShaderBase::_CreateShader(const char* text, UINT length, const std::vector<DWORD>& declaration) {
  // This clears the stored text and declaration, restore copies included, so the arguments must
  // not refer to those members.
  Release();
  CD3DDevice* device = GetDevice();
  if (!device) return false;
  ID3DXBuffer* assembled = nullptr;
  HRESULT result = D3DXAssembleShader(text, length, 0, nullptr, &assembled, nullptr);
  if (FAILED(result)) {
    DebugLog("%s::CreateShader() D3DXAssembleShader()に失敗[APIReturnValue:%s]", m_ClassName,
             D3DErrorString(result).c_str());
    return false;
  }
  m_Shader = _CreateOnDevice(device, declaration.empty() ? nullptr : declaration.data(),
                             static_cast<const DWORD*>(assembled->GetBufferPointer()));
  assembled->Release();
  // A shader kept across windows (a function-static one) follows the device it now lives on.
  const HWND window = AppFrame::GetCurrentAppHWnd();
  // The registration and m_Window change together, and only once a shader exists on the new
  // device; after a failed creation the old window is still followed.
  if (m_Shader && window != m_Window) {
    CRestore3DResourceManager::GetInstance()->Unregister(this);
    CRestore3DResourceManager::GetInstance()->Register(this, window);
    m_Window = window;
  }
  m_Source.assign(text, text + length);
  m_Declaration = declaration;
  return m_Shader != 0;
}

void CD3DShaderBase::Release() {
  CD3DDevice* device = GetDevice();
  if (device && m_Shader) {
    // Held over the comparison, the unsetting and the deletion, so that no thread using this lock
    // can set the shader between them.
    Thread::CCriticalLock lock(device->GetCriticalSection());
    // A shader set on the device is unset before it goes.
    if (_CurrentOnDevice(device) == m_Shader) _UnsetOnDevice(device);
    _DeleteOnDevice(device, m_Shader);
  }
  // The members are cleared even without a device, so a second call finds nothing to delete.
  m_Shader = 0;
  m_Source.clear();
  m_Declaration.clear();
  m_IsRestorePending = false;
  m_RestoreSource.clear();
  m_RestoreDeclaration.clear();
}

void CD3DShaderBase::OnLostDevice() {
  if (!m_Shader) return;
  // Copied first because Release() clears the originals; the restore members and the flag are
  // filled after it for the same reason. A second loss finds no handle and returns early, leaving
  // the saved copies alone.
  std::vector<char> source = m_Source;
  std::vector<DWORD> declaration = m_Declaration;
  Release();
  m_RestoreSource = std::move(source);
  m_RestoreDeclaration = std::move(declaration);
  m_IsRestorePending = true;
}

void CD3DShaderBase::OnResetDevice() {
  if (!m_IsRestorePending) return;
  // Moved into locals because _CreateShader() begins with Release(), which empties the restore
  // members.
  const std::vector<char> source = std::move(m_RestoreSource);
  const std::vector<DWORD> declaration = std::move(m_RestoreDeclaration);
  // A failed assembly leaves the shader empty, not to be restored again.
  _CreateShader(source.data(), UINT(source.size()), declaration);
}

void CD3DShaderBase::OnDestroyDevice() { Release(); }

CD3DPixelShader::CD3DPixelShader() : CD3DShaderBase("CD3DPixelShader") {}
CD3DPixelShader::~CD3DPixelShader() { Release(); }

// The empty declaration reaches _CreateOnDevice as null, which the pixel kind ignores.
bool CD3DPixelShader::CreateShader(const char* text, UINT length) { return _CreateShader(text, length, {}); }

DWORD CD3DPixelShader::_CreateOnDevice(CD3DDevice* device, const DWORD*, const DWORD* tokens) {
  return device->CreatePixelShader(tokens);
}
DWORD CD3DPixelShader::_CurrentOnDevice(CD3DDevice* device) { return device->GetPixelShader(); }
void CD3DPixelShader::_UnsetOnDevice(CD3DDevice* device) { device->SetPixelShader(0); }
void CD3DPixelShader::_DeleteOnDevice(CD3DDevice* device, DWORD handle) { device->DeletePixelShader(handle); }

CD3DVertexShader::CD3DVertexShader() : CD3DShaderBase("CD3DVertexShader") {}
CD3DVertexShader::~CD3DVertexShader() { Release(); }

bool CD3DVertexShader::CreateShader(const char* text, UINT length, const DWORD* declaration) {
  std::vector<DWORD> copy;
  // The length is found by the end token alone, so `declaration` must be non-null and terminated.
  // Two tokens followed by 0xFFFFFFFF give a copy of three, end token included.
  for (const DWORD* token = declaration;; ++token) {
    copy.push_back(*token);
    if (*token == D3DVSD_END()) break;
  }
  return _CreateShader(text, length, copy);
}

DWORD CD3DVertexShader::_CreateOnDevice(CD3DDevice* device, const DWORD* declaration, const DWORD* tokens) {
  return device->CreateVertexShader(declaration, tokens);
}
DWORD CD3DVertexShader::_CurrentOnDevice(CD3DDevice* device) { return device->GetVertexShader(); }
void CD3DVertexShader::_UnsetOnDevice(CD3DDevice* device) { device->SetVertexShader(0); }
void CD3DVertexShader::_DeleteOnDevice(CD3DDevice* device, DWORD handle) { device->DeleteVertexShader(handle); }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
