// DirectDraw 7 as the framework uses it: system-memory offscreen surfaces in given RGB masks,
// locks and device contexts, blits with a source colour key, clippers, cooperative levels and
// display modes, and the video-memory figures of the simulated card. Reached through
// CoCreateInstance with CLSID_DirectDraw.
#pragma once

#include "platform/win32/Windows.h"

#define DD_OK S_OK
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_ALREADYINITIALIZED MAKE_HRESULT(1, 0x876, 5)
#define DDERR_INVALIDPIXELFORMAT MAKE_HRESULT(1, 0x876, 145)
#define DDERR_INVALIDRECT MAKE_HRESULT(1, 0x876, 150)
#define DDERR_SURFACEBUSY MAKE_HRESULT(1, 0x876, 430)
#define DDERR_NOTLOCKED MAKE_HRESULT(1, 0x876, 584)
#define DDERR_NOTINITIALIZED static_cast<HRESULT>(0x800401F0u)
#define DDERR_OUTOFVIDEOMEMORY MAKE_HRESULT(1, 0x876, 380)
#define DDERR_NOCOOPERATIVELEVELSET MAKE_HRESULT(1, 0x876, 212)
#define DDERR_NOEXCLUSIVEMODE MAKE_HRESULT(1, 0x876, 225)
#define DDERR_DCALREADYCREATED MAKE_HRESULT(1, 0x876, 620)
#define DDERR_NODC MAKE_HRESULT(1, 0x876, 586)
#define DDERR_INVALIDMODE MAKE_HRESULT(1, 0x876, 110)

// SetCooperativeLevel.
#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_MULTITHREADED 0x00000400

// Initialize.
#define DDCREATE_HARDWAREONLY 0x00000001
#define DDCREATE_EMULATIONONLY 0x00000002

// DDSURFACEDESC2 flags.
#define DDSD_CAPS 0x00000001
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_PIXELFORMAT 0x00001000
#define DDSD_LPSURFACE 0x00000800

// Capabilities.
#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_TEXTURE 0x00001000
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDSCAPS_LOCALVIDMEM 0x10000000

#define DDPF_RGB 0x00000040

#define DDLOCK_WAIT 0x00000001
#define DDBLT_KEYSRC 0x00008000
#define DDBLT_WAIT 0x01000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_WAIT 0x00000010
#define DDCKEY_SRCBLT 0x00000008

struct DDPIXELFORMAT {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwFourCC;
  DWORD dwRGBBitCount;
  DWORD dwRBitMask;
  DWORD dwGBitMask;
  DWORD dwBBitMask;
  DWORD dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue;
  DWORD dwColorSpaceHighValue;
};

// 124 bytes on 32-bit Windows; larger here by the width of the surface pointer. dwSize must be
// sizeof(DDSURFACEDESC2).
struct DDSURFACEDESC2 {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHeight;
  DWORD dwWidth;
  LONG lPitch;
  DWORD dwBackBufferCount;
  DWORD dwMipMapCount;
  DWORD dwAlphaBitDepth;
  DWORD dwReserved;
  LPVOID lpSurface;
  DDCOLORKEY ddckCKDestOverlay;
  DDCOLORKEY ddckCKDestBlt;
  DDCOLORKEY ddckCKSrcOverlay;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
  DWORD dwTextureStage;
};

struct DDBLTFX;

struct IDirectDrawClipper : IUnknown {
  virtual HRESULT SetHWnd(DWORD flags, HWND hWnd) = 0;
  virtual HRESULT GetHWnd(HWND* hWnd) = 0;
};

struct IDirectDrawSurface7 : IUnknown {
  // Null rectangles mean the whole surface. DDBLT_KEYSRC skips source pixels of the source's
  // DDCKEY_SRCBLT colour key; the blit scales when the rectangles differ in size.
  virtual HRESULT Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT srcRect, DWORD flags,
                      DDBLTFX* fx) = 0;
  virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT srcRect,
                          DWORD flags) = 0;
  virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT GetDC(HDC* hdc) = 0;
  virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT IsLost() = 0;
  virtual HRESULT Lock(LPRECT rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
  virtual HRESULT ReleaseDC(HDC hdc) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
  virtual HRESULT Unlock(LPRECT rect) = 0;
};

struct IDirectDraw7 : IUnknown {
  virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) = 0;
  virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface,
                                IUnknown* outer) = 0;
  virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
  virtual HRESULT Initialize(GUID* driver) = 0;
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD flags) = 0;
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                 DWORD flags) = 0;
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, LPDWORD total, LPDWORD free) = 0;
};

extern const CLSID CLSID_DirectDraw;
extern const IID IID_IDirectDraw7;
extern const IID IID_IDirectDrawSurface7;
extern const IID IID_IDirectDrawClipper;

// Where SetDisplayMode and RestoreDisplayMode take effect: the display layer (through
// ChangeDisplaySettingsA) by default; tests may put a recorder in its place.
struct VostDisplayModeTarget {
  virtual bool SetMode(HWND hWnd, DWORD width, DWORD height, DWORD bitsPerPixel) = 0;
  virtual bool RestoreMode(HWND hWnd) = 0;
  virtual int DesktopBitsPerPixel() = 0;
  virtual ~VostDisplayModeTarget() = default;
};
void VostSetDisplayModeTarget(VostDisplayModeTarget* target);

// Tests make the next Initialize calls fail, to reach the emulation path and its failure.
void VostFailDirectDrawInitialize(int calls);
