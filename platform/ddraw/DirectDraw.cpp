// The DirectDraw object, its clippers, the class registration and the display-mode target.
#include <atomic>
#include <mutex>

#include "platform/ddraw/DirectDrawSurface.h"

const CLSID CLSID_DirectDraw = {0xD7B70EE0, 0x4340, 0x11CF, {0xB0, 0x63, 0x00, 0x20, 0xAF, 0xC2, 0xCD, 0x35}};
const IID IID_IDirectDraw7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawSurface7 = {0x06675A80, 0x3B9B, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};
const IID IID_IDirectDrawClipper = {0x6C14DB85, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

namespace vost::ddraw {

namespace {

// Modes change on the display layer, as full-screen changes of the window do.
class DisplayLayerModes : public VostDisplayModeTarget {
 public:
  bool SetMode(HWND, DWORD width, DWORD height, DWORD bitsPerPixel) override {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bitsPerPixel;
    // CDS_FULLSCREEN makes the change temporary: it is not written to the registry, so RestoreMode
    // has the desktop's stored mode to go back to.
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
  }
  // A null mode with no flags asks Windows for the mode stored in the registry.
  bool RestoreMode(HWND) override { return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL; }
  int DesktopBitsPerPixel() override {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
  }
};

std::mutex g_TargetLock;
DisplayLayerModes g_DisplayLayer;
// Not null at any time, because VostSetDisplayModeTarget puts g_DisplayLayer here when given null;
// callers of Target() rely on that and do not check.
VostDisplayModeTarget* g_Target = &g_DisplayLayer;
std::atomic<int> g_FailingInitializes{0};

// The lock covers just the reading of the pointer. The call made on the target runs outside it, so
// a target must stay alive until calls already under way have ended.
VostDisplayModeTarget* Target() {
  std::lock_guard<std::mutex> guard(g_TargetLock);
  return g_Target;
}

class DirectDrawClipper : public com::ComObject<com::Implements<IDirectDrawClipper, &IID_IDirectDrawClipper>> {
 public:
  HRESULT SetHWnd(DWORD flags, HWND hWnd) override {
    if (flags) return DDERR_INVALIDPARAMS;
    m_Window = hWnd;
    return DD_OK;
  }
  HRESULT GetHWnd(HWND* hWnd) override {
    if (!hWnd) return DDERR_INVALIDPARAMS;
    *hWnd = m_Window;
    return DD_OK;
  }

 private:
  HWND m_Window = nullptr;
};

class DirectDraw : public com::ComObject<com::Implements<IDirectDraw7, &IID_IDirectDraw7>> {
 public:
  HRESULT Initialize(GUID*) override {
    if (m_Initialized) return DDERR_ALREADYINITIALIZED;
    int failing = g_FailingInitializes.load();
    // A failed exchange reloads `failing`, so the count is never taken below zero even with
    // several threads. With a count of 1, the first Initialize swaps in 0 and fails; the next
    // reads 0, skips the loop and succeeds.
    while (failing > 0 && !g_FailingInitializes.compare_exchange_weak(failing, failing - 1)) {
    }
    if (failing > 0) return DDERR_GENERIC;
    m_Initialized = true;
    return DD_OK;
  }

  HRESULT SetCooperativeLevel(HWND hWnd, DWORD flags) override {
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    const bool exclusive = flags & DDSCL_EXCLUSIVE, fullScreen = flags & DDSCL_FULLSCREEN;
    const bool normal = flags & DDSCL_NORMAL;
    // Accepts either DDSCL_NORMAL alone or DDSCL_EXCLUSIVE and DDSCL_FULLSCREEN together with a
    // window. DDSCL_FULLSCREEN alone fails the second test, and no level flag at all fails the
    // first, since both sides are false. Other bits, such as DDSCL_MULTITHREADED, are not looked
    // at.
    if (normal == (exclusive || fullScreen) || exclusive != fullScreen || (exclusive && !hWnd))
      return DDERR_INVALIDPARAMS;
    // Nothing is stored before the checks pass, so a refused call leaves the earlier level in
    // force.
    m_Window = hWnd;
    m_Exclusive = exclusive;
    m_LevelSet = true;
    return DD_OK;
  }

  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD, DWORD) override {
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    if (!m_Exclusive) return DDERR_NOEXCLUSIVEMODE;
    if (!Target()->SetMode(m_Window, width, height, bitsPerPixel)) return DDERR_INVALIDMODE;
    // Set after success alone, so a refused mode does not make RestoreDisplayMode call the target.
    m_ModeChanged = true;
    return DD_OK;
  }

  HRESULT RestoreDisplayMode() override {
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    // With no mode changed this succeeds without calling the target. The flag is cleared after a
    // successful restore, so a failed one can be tried again.
    if (m_ModeChanged && !Target()->RestoreMode(m_Window)) return DDERR_GENERIC;
    m_ModeChanged = false;
    return DD_OK;
  }

  HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override {
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC2)) return DDERR_INVALIDPARAMS;
    *desc = DDSURFACEDESC2{};
    desc->dwSize = sizeof(DDSURFACEDESC2);
    // Just the pixel format is flagged as valid: the size stays zero, and within the format the
    // masks stay zero too.
    desc->dwFlags = DDSD_PIXELFORMAT;
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc->ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc->ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(Target()->DesktopBitsPerPixel());
    return DD_OK;
  }

  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override {
    if (!clipper || flags) return DDERR_INVALIDPARAMS;
    *clipper = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    *clipper = new DirectDrawClipper();
    return DD_OK;
  }

  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, IUnknown* outer) override {
    if (!desc || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    if (!m_LevelSet) return DDERR_NOCOOPERATIVELEVELSET;
    HRESULT result = DD_OK;
    *surface = DirectDrawSurface::Create(*desc, Target()->DesktopBitsPerPixel(), &result);
    return result;
  }

  // Texture memory is the one figure of the simulated card that Direct3D reports too.
  HRESULT GetAvailableVidMem(DDSCAPS2* caps, LPDWORD total, LPDWORD free) override {
    if (!m_Initialized) return DDERR_NOTINITIALIZED;
    if (!caps) return DDERR_INVALIDPARAMS;
    // The same figure serves as total and free, since surfaces here take no video memory. The
    // contents of `caps` do not affect it, and either output may be null.
    const DWORD bytes = VostGetTextureMemoryBytes();
    if (total) *total = bytes;
    if (free) *free = bytes;
    return DD_OK;
  }

 private:
  bool m_Initialized = false;
  bool m_LevelSet = false;
  bool m_Exclusive = false;
  bool m_ModeChanged = false;
  HWND m_Window = nullptr;
};

HRESULT CreateDirectDraw(REFIID iid, void** object) { return com::QueryNewObject(new DirectDraw(), iid, object); }

// The initialiser runs for its side effect, registering the class during static initialisation;
// the value itself is not read.
const bool kDirectDrawClassRegistered = [] {
  VostRegisterComClass(CLSID_DirectDraw, &CreateDirectDraw);
  return true;
}();

}  // namespace

}  // namespace vost::ddraw

void VostSetDisplayModeTarget(VostDisplayModeTarget* target) {
  std::lock_guard<std::mutex> guard(vost::ddraw::g_TargetLock);
  // The target is borrowed, not owned, and null brings back the display layer.
  vost::ddraw::g_Target = target ? target : &vost::ddraw::g_DisplayLayer;
}

void VostFailDirectDrawInitialize(int calls) { vost::ddraw::g_FailingInitializes = calls; }
