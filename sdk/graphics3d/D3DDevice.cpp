/*
 * Owns the life of one window's Direct3D device: creation through a chain of fallbacks, reset,
 * loss, restore and release, all under one device lock. Creating or resetting builds fresh present
 * parameters from the current display mode and, on success, records the screen size and
 * initialises the render state again. A restore tells the registered resources to let go, drops
 * the default surfaces, resets, then fetches the surfaces and tells the resources to come back. A
 * failed restore leaves a flag that makes the device count as lost until a later one succeeds.
 */
#include "sdk/graphics3d/D3DDevice.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DDeviceValidityScope.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Restore3DResource.h"

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

constexpr DWORD kHardwareVertex = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr DWORD kSoftwareVertex = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;
constexpr int kVistaCode = 11;
constexpr UINT kVSyncRefreshRate = 60;

struct CreationAttempt {
  D3DDEVTYPE type;
  DWORD flags;
  const char* failure;
};

// Tried in this order; the first success ends the chain.
constexpr CreationAttempt kCreationChain[] = {
    {D3DDEVTYPE_HAL, kHardwareVertex, "CD3DDevice::CreateDevice() D3D_HAL/HardwareVertex での作成に失敗"},
    {D3DDEVTYPE_HAL, kSoftwareVertex, "CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗"},
    {D3DDEVTYPE_SW, kSoftwareVertex, "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗"},
    {D3DDEVTYPE_REF, kSoftwareVertex, "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗"},
};

HWND CurrentWindow() { return AppFrame::GetCurrentAppHWnd(); }

}  // namespace

CD3DDevice::CD3DDevice(CDirect3D8* owner)
    : m_Direct3D8(owner), m_D3DDevice(nullptr), m_ScreenWidth(0), m_ScreenHeight(0),
      m_BackBufferFormat(D3DFMT_UNKNOWN), m_BitsPerPixel(0), m_IsBeginScene(false), m_IsVSync(false),
      m_DefaultRenderTarget(nullptr), m_DefaultZBuffer(nullptr), m_UseZBuffer(false), m_IsResetFailed(false) {
  // The state cache is not in the initialiser list, so this precedes CreateDevice, which already
  // reaches _InitializeRenderState.
  _ClearStateCache();
  CreateDevice();
  _InitializeRenderState();
  ResourceManagerDiscardBytes();
  // The device holds these two references for its whole life except during a restore, which has to
  // give them up before the reset.
  m_DefaultRenderTarget = GetRenderTargetSurface();
  m_DefaultZBuffer = GetRenderZBufferSurface();
  GetViewport(&m_DefaultViewport);
  CD3DDeviceCaps* caps = owner ? owner->m_DeviceCaps : nullptr;
  m_TexturePool.m_PoolSizeLimit = TexturePoolBudget(caps ? caps->m_TextureVideoMemory : 0);
}

CD3DDevice::~CD3DDevice() {
  // The device lock comes before the registry's, as in a restore.
  Thread::CCriticalLock lock(&m_CriticalSection);
  // Every resource of the window gives its Direct3D objects up while the device still exists.
  CRestore3DResourceManager::GetInstance()->OnDestroyDevice(CurrentWindow());
  if (m_DefaultRenderTarget) m_DefaultRenderTarget->Release();
  if (m_DefaultZBuffer) m_DefaultZBuffer->Release();
  m_DefaultRenderTarget = nullptr;
  m_DefaultZBuffer = nullptr;
  _InitializeRenderState();
  ResourceManagerDiscardBytes();
  _ReleaseDevice();
}

void CD3DDevice::_ReleaseDevice() {
  // CreateDevice and the destructor call this with the lock already held, so the section must let
  // its owner enter again.
  Thread::CCriticalLock lock(&m_CriticalSection);
  if (m_D3DDevice) m_D3DDevice->Release();
  m_D3DDevice = nullptr;
  m_BitsPerPixel = 0;
  m_ScreenWidth = 0;
  m_ScreenHeight = 0;
  m_IsBeginScene = false;
}

SIZE CD3DDevice::_ClientSize() {
  RECT client{};
  // Without an owner the zeroed rectangle stands and the size is 0 x 0.
  if (m_Direct3D8) GetClientRect(m_Direct3D8->m_hWnd, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

void CD3DDevice::_ClientSizeIfZero(int* width, int* height) {
  // One zero alone is kept: 0 x 480 passes unchanged, while 0 x 0 becomes the client size.
  if (*width != 0 || *height != 0) return;
  const SIZE client = _ClientSize();
  *width = client.cx;
  *height = client.cy;
}

void CD3DDevice::_BuildPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
  D3DDISPLAYMODE mode{};
  // Callers check m_Direct3D8 first. The back buffer's width and height stay 0, which in windowed
  // mode makes Direct3D take them from the client area.
  m_Direct3D8->GetAdapterDisplayMode(&mode);
  *parameters = D3DPRESENT_PARAMETERS{};
  parameters->BackBufferFormat = mode.Format;
  parameters->BackBufferCount = 1;
  parameters->MultiSampleType = D3DMULTISAMPLE_NONE;
  // Copying needs the single back buffer and the absence of multisampling set above, and it allows
  // a part of the buffer to be presented.
  parameters->SwapEffect = D3DSWAPEFFECT_COPY;
  parameters->Windowed = TRUE;
  parameters->EnableAutoDepthStencil = m_UseZBuffer;
  parameters->AutoDepthStencilFormat = D3DFMT_D16;
  // The main loop reads this flag without the lock, so it may see false for a moment while the
  // parameters are rebuilt.
  m_IsVSync = false;
  CD3DDeviceCaps* caps = m_Direct3D8->m_DeviceCaps;
  int servicePack = 0;
  // Synchronised copying needs all four conditions: a 60 Hz mode with 128 MiB of texture memory
  // passes on a new enough system, 75 Hz does not. Null caps or an unknown memory size of 0 keep
  // the plain copy.
  if (mode.RefreshRate == kVSyncRefreshRate && caps && caps->m_TextureVideoMemory >= kTextureMemory80MiB &&
      GetOSVersionCode(servicePack) >= kVistaCode) {
    parameters->SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    m_IsVSync = true;
  }
  m_BackBufferFormat = parameters->BackBufferFormat;
}

// Overwrites m_D3DDevice without releasing it, so callers release the old device first. When every
// attempt fails the pointer is null and IsDeviceLost answers true.
bool CD3DDevice::_CreateWithFallbacks(D3DPRESENT_PARAMETERS* parameters) {
  for (const CreationAttempt& attempt : kCreationChain) {
    // Direct3D may write into the parameters it is given, so each attempt starts from an untouched
    // copy.
    D3DPRESENT_PARAMETERS copy = *parameters;
    m_D3DDevice = m_Direct3D8->CreateDevice(&copy, attempt.type, attempt.flags);
    if (m_D3DDevice) return true;
    DebugLog("%s", attempt.failure);
  }
  DebugLog("CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません");
  return false;
}

bool CD3DDevice::CreateDevice() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // This also zeroes the recorded size. If creation then fails, a later RestoreDevice passes 0 x
  // 0, which CreateDeviceMode turns into the client size.
  _ReleaseDevice();
  if (!m_Direct3D8) return false;
  const SIZE client = _ClientSize();
  D3DPRESENT_PARAMETERS parameters;
  _BuildPresentParameters(&parameters);
  if (!_CreateWithFallbacks(&parameters)) return false;
  m_ScreenWidth = client.cx;
  m_ScreenHeight = client.cy;
  m_BitsPerPixel = 0;
  _InitializeRenderState();
  return true;
}

bool CD3DDevice::CreateDeviceMode(int width, int height, int bitsPerPixel) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // Released here rather than through _ReleaseDevice, so the recorded size survives a failed
  // creation and the next restore asks for it again.
  if (m_D3DDevice) m_D3DDevice->Release();
  m_D3DDevice = nullptr;
  m_IsBeginScene = false;
  if (!m_Direct3D8) return false;
  _ClientSizeIfZero(&width, &height);
  D3DPRESENT_PARAMETERS parameters;
  _BuildPresentParameters(&parameters);
  if (!_CreateWithFallbacks(&parameters)) return false;
  m_ScreenWidth = width;
  m_ScreenHeight = height;
  m_BitsPerPixel = bitsPerPixel;
  _InitializeRenderState();
  return true;
}

bool CD3DDevice::ResetDevice(int width, int height, int bitsPerPixel) {
  Thread::CCriticalLock lock(&m_CriticalSection);
  AppFrame::IAppBase* app = AppFrame::GetCurrentAppBase();
  AppFrame::IWindow* window = app ? app->GetWindow() : nullptr;
  // Refuses before anything is touched when the window is missing, inactive or minimised, or while
  // the device is still lost.
  if (!window || !window->IsActive() || IsIconic(window->GetHWnd()) || IsNotResettable()) return false;
  if (!m_Direct3D8) return false;
  if (!m_D3DDevice) return CreateDeviceMode(width, height, bitsPerPixel);
  _ClientSizeIfZero(&width, &height);
  D3DPRESENT_PARAMETERS parameters;
  _BuildPresentParameters(&parameters);
  // Reset fails while default-pool resources are still referenced; RestoreDevice has them released
  // before it comes here.
  HRESULT result = m_D3DDevice->Reset(&parameters);
  if (FAILED(result)) {
    DebugLog("CD3DDevice::ResetDevice() Reset()に失敗[APIReturnValue:%s]", D3DErrorString(result).c_str());
    // A new device replaces the one that would not reset.
    return CreateDeviceMode(width, height, bitsPerPixel);
  }
  m_ScreenWidth = width;
  m_ScreenHeight = height;
  m_BitsPerPixel = bitsPerPixel;
  m_IsBeginScene = false;
  _InitializeRenderState();
  return true;
}

bool CD3DDevice::IsDeviceLost() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // Both "lost" and "ready to be reset" are failure codes, so either one counts as lost here.
  return !m_D3DDevice || m_IsResetFailed || FAILED(m_D3DDevice->TestCooperativeLevel());
}

bool CD3DDevice::IsNotResettable() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // True just for the state in which a reset cannot succeed yet. A missing device gives false,
  // which lets ResetDevice go on to create one.
  return m_D3DDevice && m_D3DDevice->TestCooperativeLevel() == D3DERR_DEVICELOST;
}

bool CD3DDevice::IsValid() {
  // An answer held by a validity scope is used as it is, without the lock or another query to the
  // device.
  if (const bool* scoped = CD3DDeviceValidityScope::ScopedValidity(this)) return *scoped;
  return !IsDeviceLost();
}

CD3DDevice::UsableLock CD3DDevice::_LockUsable() {
  // Aggregate members are initialised in order: the lock is held before the device is asked.
  return UsableLock{Thread::CCriticalLock(&m_CriticalSection), IsValid()};
}

bool CD3DDevice::RestoreDevice() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  const HWND hWnd = CurrentWindow();
  // After a failed reset the resources are released already.
  if (!m_IsResetFailed) CRestore3DResourceManager::GetInstance()->OnLostDevice(hWnd);
  if (m_DefaultRenderTarget) m_DefaultRenderTarget->Release();
  if (m_DefaultZBuffer) m_DefaultZBuffer->Release();
  m_DefaultRenderTarget = nullptr;
  m_DefaultZBuffer = nullptr;
  // A mere refusal, such as an inactive window, also sets the flag: the resources are released by
  // now, so the device must stay unusable until a retry succeeds.
  if (!ResetDevice(m_ScreenWidth, m_ScreenHeight, m_BitsPerPixel)) {
    m_IsResetFailed = true;
    return false;
  }
  // Cleared before the surfaces are fetched, because device operations fail while IsDeviceLost is
  // true.
  m_IsResetFailed = false;
  m_DefaultRenderTarget = GetRenderTargetSurface();
  m_DefaultZBuffer = GetRenderZBufferSurface();
  CRestore3DResourceManager::GetInstance()->OnResetDevice(hWnd);
  return true;
}

CDirect3D8* CD3DDevice::GetDirect3D8() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_Direct3D8;
}

CD3DDeviceCaps* CD3DDevice::GetDeviceCaps() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_Direct3D8 ? m_Direct3D8->m_DeviceCaps : nullptr;
}

IDirect3DDevice8* CD3DDevice::GetDirect3DDevice() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_D3DDevice;
}

bool CD3DDevice::IsUseZBuffer() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return m_UseZBuffer;
}

SIZE CD3DDevice::GetScreenSize() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  return SIZE{m_ScreenWidth, m_ScreenHeight};
}

D3DFORMAT CD3DDevice::GetBackBufferFormat() {
  Thread::CCriticalLock lock(&m_CriticalSection);
  // Declared after the lock, so the surface wrapper is destroyed while the lock is still held.
  CD3DSurface backBuffer;
  if (!backBuffer.Attach(GetBackBuffer())) return D3DFMT_UNKNOWN;
  D3DSURFACE_DESC desc;
  return backBuffer.GetDesc(&desc)->Format;
}

namespace {
thread_local CD3DDevice* t_heldDevice = nullptr;
}  // namespace

// Without a device nothing is entered, and the thread's record stays as an outer scope left it.
CD3DDeviceScopedLock::CD3DDeviceScopedLock() : m_Section(nullptr), m_OuterHeld(t_heldDevice) {
  if (CD3DDevice* device = CD3DDeviceReference::GetDevice()) {
    m_Section = device->GetCriticalSection();
    m_Section->Enter();
    t_heldDevice = device;
  }
}

CD3DDeviceScopedLock::~CD3DDeviceScopedLock() {
  // Scopes nest: with A held outside and B inside, leaving B puts A back. The record changes
  // before the lock is left, so it does not name a device this scope has already unlocked.
  t_heldDevice = m_OuterHeld;
  if (m_Section) m_Section->Leave();
}

CD3DDevice* CD3DDeviceScopedLock::HeldByThisThread() { return t_heldDevice; }

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
