/*
 * Builds one Direct3D object per window together with its capabilities and device, keeps these
 * objects in a locked process-wide list, and finds them again by window. Initialize constructs the
 * object first and lists it only when the Direct3D interface was obtained and the window has no
 * entry yet; Finalize unlists it and then deletes it. Device resources come in through
 * CD3DDeviceReference, which looks up the application's window in that list. Building and deleting
 * both run outside the manager's lock, because they take the device's lock and code holding that
 * one does lookups here.
 */
#include "sdk/graphics3d/Direct3D8.h"

#include <algorithm>

#include "platform/d3d8/D3DX8.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

std::string D3DErrorString(HRESULT result) {
  // Zeroed, and announced one byte shorter than it is, so the text ends in a zero however much is
  // written; if nothing is written the result is an empty string.
  char buffer[2048] = {};
  D3DXGetErrorStringA(result, buffer, sizeof buffer - 1);
  return buffer;
}

CDirect3D8::CDirect3D8(HWND hWnd) : m_hWnd(hWnd), m_D3D(nullptr), m_Device(nullptr), m_DeviceCaps(nullptr) {
  m_D3D = Direct3DCreate8(D3D_SDK_VERSION);
  // The capabilities first: the device reads them while it is built.
  _CreateDeviceCaps();
  _CreateDevice();
  // A missing interface does not stop the construction: Initialize looks at m_D3D afterwards and
  // deletes the object.
  if (!m_D3D) {
    DebugLog("CDirect3D8::CDirect3D8() Direct3D作成に失敗しました");
    MessageBoxA(nullptr, "CDirect3D8::CDirect3D8() Direct3D作成に失敗しました\nDirectX8に対応したデバイスドライバが必要です。",
                "error", MB_ICONERROR);
  }
}

CDirect3D8::~CDirect3D8() {
  // The reverse of the building order: the device goes while the capabilities and the interface it
  // was built on still exist.
  delete m_Device;
  m_Device = nullptr;
  delete m_DeviceCaps;
  m_DeviceCaps = nullptr;
  if (m_D3D) m_D3D->Release();
  m_D3D = nullptr;
}

IDirect3DDevice8* CDirect3D8::CreateDevice(D3DPRESENT_PARAMETERS* parameters, D3DDEVTYPE type, DWORD behaviorFlags) {
  if (!m_D3D) return nullptr;
  IDirect3DDevice8* device = nullptr;
  HRESULT result = m_D3D->CreateDevice(0, type, m_hWnd, behaviorFlags, parameters, &device);
  if (FAILED(result)) {
    DebugLog("CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
    return nullptr;
  }
  return device;
}

// The mode is zeroed before the query and again on failure, so a failed query leaves no partial
// values. Without a Direct3D interface it is left untouched.
bool CDirect3D8::GetAdapterDisplayMode(D3DDISPLAYMODE* mode) {
  if (!m_D3D) return false;
  *mode = D3DDISPLAYMODE{};
  HRESULT result = m_D3D->GetAdapterDisplayMode(0, mode);
  if (FAILED(result)) {
    DebugLog("CDirect3D8::GetAdapterDisplayMode() GetAdapterDisplayMode()に失敗[APIReturnValue:%s]",
             D3DErrorString(result).c_str());
    *mode = D3DDISPLAYMODE{};
    return false;
  }
  return true;
}

// Only the size is compared: a 640x480 mode matches whatever its refresh rate or pixel format.
// Modes that cannot be enumerated are passed over.
bool CDirect3D8::IsDisplayMode(UINT width, UINT height) {
  if (!m_D3D) return false;
  const UINT count = m_D3D->GetAdapterModeCount(0);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(m_D3D->EnumAdapterModes(0, i, &mode)) && mode.Width == width && mode.Height == height) return true;
  }
  return false;
}

void CDirect3D8::_CreateDeviceCaps() {
  delete m_DeviceCaps;
  m_DeviceCaps = nullptr;
  m_DeviceCaps = new CD3DDeviceCaps(this);
}

void CDirect3D8::_CreateDevice() {
  // Deleted and nulled before the new one is built, so code that runs during the building finds
  // null and not a deleted device.
  delete m_Device;
  m_Device = nullptr;
  m_Device = new CD3DDevice(this);
}

CDirect3D8Manager* CDirect3D8Manager::GetInstance() { return Thread::StaticInstance<CDirect3D8Manager>::Get(); }

CDirect3D8Manager::~CDirect3D8Manager() {
  if (!m_Direct3DList.empty()) DebugLog("CDirect3D8Manager::~CDirect3D8Manager() Direct3Dが解放されずにいるものがあります");
  for (CDirect3D8* direct3D : m_Direct3DList) delete direct3D;
  m_Direct3DList.clear();
}

namespace {
void LogSecondDirect3D() { DebugLog("CDirect3D8Manager::Initialize() hWndにDirect3Dが複数作成されようとしました"); }
}  // namespace

bool CDirect3D8Manager::Initialize(HWND hWnd) {
  // Saves building a whole device for a window that has one. The answer can be outdated by the
  // time the object is built, so _Add checks again.
  if (GetDirect3D8(hWnd)) {
    LogSecondDirect3D();
    return false;
  }
  // Built outside the manager's lock: building takes the device's lock, and texture code holding
  // the device's lock looks the device up here.
  auto* direct3D = new CDirect3D8(hWnd);
  if (!direct3D->m_D3D) {
    delete direct3D;
    return false;
  }
  if (!_Add(direct3D)) {  // another thread made one for this window meanwhile
    LogSecondDirect3D();
    delete direct3D;
    return false;
  }
  return true;
}

bool CDirect3D8Manager::_Add(CDirect3D8* direct3D) {
  CDirect3D8Manager* self = GetInstance();
  Thread::CCriticalLock lock(&self->m_CriticalSection);
  // The search and the insertion share one hold of the lock, so two threads cannot both list an
  // object for the same window.
  for (CDirect3D8* known : self->m_Direct3DList)
    if (known->m_hWnd == direct3D->m_hWnd) return false;
  self->m_Direct3DList.push_back(direct3D);
  return true;
}

void CDirect3D8Manager::Finalize(HWND hWnd) {
  CDirect3D8* found = nullptr;
  {
    CDirect3D8Manager* self = GetInstance();
    Thread::CCriticalLock lock(&self->m_CriticalSection);
    auto entry = std::find_if(self->m_Direct3DList.begin(), self->m_Direct3DList.end(),
                              [hWnd](CDirect3D8* direct3D) { return direct3D->m_hWnd == hWnd; });
    if (entry == self->m_Direct3DList.end()) return;
    found = *entry;
    self->m_Direct3DList.erase(entry);
  }
  delete found;  // takes the device's lock: never under the manager's
}

// The list keeps ownership: the pointer is good until Finalize is called for the window.
CDirect3D8* CDirect3D8Manager::GetDirect3D8(HWND hWnd) {
  CDirect3D8Manager* self = GetInstance();
  Thread::CCriticalLock lock(&self->m_CriticalSection);
  for (CDirect3D8* direct3D : self->m_Direct3DList)
    if (direct3D->m_hWnd == hWnd) return direct3D;
  return nullptr;
}

namespace {
CDirect3D8* CurrentDirect3D8() {
  HWND hWnd = AppFrame::CAppManager::GetInstance()->GetHWnd();
  return hWnd ? CDirect3D8Manager::GetDirect3D8(hWnd) : nullptr;
}
}  // namespace

CD3DDevice* CD3DDeviceReference::GetDevice() {
  // A thread inside the device's lock gets the device it holds, without the window lookup or the
  // manager's lock.
  if (CD3DDevice* held = CD3DDeviceScopedLock::HeldByThisThread()) return held;
  CDirect3D8* direct3D = CurrentDirect3D8();
  return direct3D ? direct3D->m_Device : nullptr;
}

CD3DDeviceCaps* CD3DDeviceReference::GetDeviceCaps() {
  CDirect3D8* direct3D = CurrentDirect3D8();
  return direct3D ? direct3D->m_DeviceCaps : nullptr;
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
