/*
 * Gives a window its DirectDraw 7 object and clipper, and keeps one such object per window in a
 * registry. CDirectDrawManager::Initialize creates and registers a CDirectDraw, GetDirectDraw
 * finds it by window handle, and Finalize removes and destroys it. Pointers handed out by
 * GetDirectDraw stay owned by the manager and are dead after Finalize. Destroying an initialised
 * CDirectDraw also empties the surfaces registered for it with CDirectDrawSurfaceManager.
 */
#include "sdk/graphics2d/ddraw/DirectDraw.h"

#include <algorithm>

#include "sdk/base/app/AppManager.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/thread/ThreadLocal.h"
#include "sdk/graphics2d/ddraw/ChangeDisplayDDraw.h"
#include "sdk/graphics2d/ddraw/DirectDrawSurface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

namespace {

constexpr DWORD kNormalLevel = DDSCL_NORMAL | DDSCL_MULTITHREADED;

}  // namespace

CDirectDraw::CDirectDraw(HWND hWnd)
    : m_hWnd(hWnd), m_pDirectDraw(nullptr), m_pClipper(nullptr), m_FullScreen(false),
      m_ComInitialized(false) {}

// Builds the object in steps and undoes them itself on failure: each failing path after
// ComInitialize calls ComUninitialize and leaves m_ComInitialized false, so the destructor does
// not balance COM twice. A failed cooperative level or clipper does not fail the whole, so the
// clipper object may hold a null interface.
bool CDirectDraw::_Initialize() {
  if (!ComInitialize()) return false;
  if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                              reinterpret_cast<void**>(&m_pDirectDraw)))) {
    DebugLog("CDirectDraw::_Initialize() CoCreateInstanceに失敗しました");
    m_pDirectDraw = nullptr;
    ComUninitialize();
    return false;
  }
  // An IDirectDraw7 made by CoCreateInstance must be initialised before use. A null GUID asks for
  // the active display driver; DDCREATE_EMULATIONONLY then tries software emulation.
  if (FAILED(m_pDirectDraw->Initialize(nullptr))) {
    DebugLog("CDirectDraw::_Initialize() HALでのInitializeに失敗しました");
    if (FAILED(m_pDirectDraw->Initialize(reinterpret_cast<GUID*>(DDCREATE_EMULATIONONLY)))) {
      DebugLog("CDirectDraw::_Initialize() HELでのInitializeに失敗しました");
      // An object that never initialised is given up whole, its interface included.
      m_pDirectDraw->Release();
      m_pDirectDraw = nullptr;
      ComUninitialize();
      return false;
    }
  }
  if (SUCCEEDED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, kNormalLevel))) m_FullScreen = false;
  _CreateClipper();
  m_ComInitialized = true;
  return true;
}

bool CDirectDraw::SetCooperativeLevel(DWORD flags) {
  if (!m_pDirectDraw || FAILED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, flags))) return false;
  // Remembered so that the destructor knows to give the display mode back if the window is still
  // full screen.
  m_FullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  return true;
}

bool CDirectDraw::_CreateClipper() {
  delete m_pClipper;
  m_pClipper = new CDirectDrawClipper(this);
  return m_pClipper->m_pClipper != nullptr;
}

CDirectDraw::~CDirectDraw() {
  delete m_pClipper;
  if (m_pDirectDraw) {
    if (m_FullScreen) {
      m_pDirectDraw->RestoreDisplayMode();
      if (SUCCEEDED(m_pDirectDraw->SetCooperativeLevel(m_hWnd, kNormalLevel))) m_FullScreen = false;
    }
    // Surfaces go before the interface that made them; their CDirectDrawSurface objects live on,
    // empty, with IsCreated false.
    CDirectDrawSurfaceManager::GetInstance().ReleaseAll(this);
    m_pDirectDraw->Release();
  }
  if (m_ComInitialized) ComUninitialize();
}

CDirectDrawClipper::CDirectDrawClipper(CDirectDraw* directDraw) : m_pClipper(nullptr) {
  if (!directDraw->m_pDirectDraw ||
      FAILED(directDraw->m_pDirectDraw->CreateClipper(0, &m_pClipper, nullptr))) {
    DebugLog("CDirectDrawClipper::CDirectDrawClipper() DirectDrawClipper作成失敗");
    m_pClipper = nullptr;
    return;
  }
  if (FAILED(m_pClipper->SetHWnd(0, directDraw->m_hWnd))) {
    DebugLog("CDirectDrawClipper::CDirectDrawClipper() SetHWnd()に失敗しました");
    m_pClipper->Release();
    m_pClipper = nullptr;
  }
}

CDirectDrawClipper::~CDirectDrawClipper() {
  if (m_pClipper) m_pClipper->Release();
}

CDirectDrawManager::CDirectDrawManager() { AppFrame::InstallChangeDisplayDDraw(); }

CDirectDrawManager& CDirectDrawManager::GetInstance() {
  return *Thread::StaticInstance<CDirectDrawManager>::Get();
}

bool CDirectDrawManager::Initialize(HWND hWnd) {
  Thread::CCriticalLock lock(&m_Lock);
  // GetDirectDraw takes m_Lock a second time on this thread, so the lock has to be re-enterable. A
  // second object for the same window is refused and the first one stays.
  if (GetDirectDraw(hWnd)) {
    DebugLog("CDirectDrawManager::Initialize() hWndにDirectDrawが複数作成されようとしました");
    return false;
  }
  auto* directDraw = new CDirectDraw(hWnd);
  if (!directDraw->_Initialize()) {
    DebugLog("CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました");
    delete directDraw;
    return false;
  }
  m_List.push_back(directDraw);
  return true;
}

void CDirectDrawManager::Finalize(HWND hWnd) {
  Thread::CCriticalLock lock(&m_Lock);
  auto it = std::find_if(m_List.begin(), m_List.end(), [&](CDirectDraw* d) { return d->m_hWnd == hWnd; });
  if (it == m_List.end()) return;
  CDirectDraw* directDraw = *it;
  // Taken out of the list before deletion, so a lookup made by this thread during the teardown
  // cannot return the dying object.
  m_List.erase(it);
  delete directDraw;
}

CDirectDraw* CDirectDrawManager::GetDirectDraw(HWND hWnd) {
  Thread::CCriticalLock lock(&m_Lock);
  for (CDirectDraw* d : m_List)
    if (d->m_hWnd == hWnd) return d;
  return nullptr;
}

CDirectDrawManager::~CDirectDrawManager() {
  if (m_List.empty()) return;
  DebugLog("CDirectDrawManager::~CDirectDrawManager() DirectDrawが解放されずにいるものがあります");
  for (CDirectDraw* d : m_List) delete d;
  m_List.clear();
}

bool GetTextureMemorySize(DWORD* total, DWORD* free) {
  const HWND hWnd = AppFrame::GetCurrentAppHWnd();
  CDirectDrawManager& manager = CDirectDrawManager::GetInstance();
  CDirectDraw* directDraw = manager.GetDirectDraw(hWnd);
  // An object made here for the query is finalised again below; one that was already registered is
  // left alone.
  const bool temporary = !directDraw;
  if (temporary) {
    if (!manager.Initialize(hWnd)) return false;
    directDraw = manager.GetDirectDraw(hWnd);
  }
  DDSCAPS2 caps{DDSCAPS_TEXTURE, 0, 0, 0};
  const bool answered = SUCCEEDED(directDraw->m_pDirectDraw->GetAvailableVidMem(&caps, total, free));
  if (!answered) *total = *free = 0;
  if (temporary) manager.Finalize(hWnd);
  return answered;
}

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
