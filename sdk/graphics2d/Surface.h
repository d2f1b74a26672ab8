// The two-dimensional surface every pixel plane of the framework implements: memory, GDI,
// DirectDraw and Direct3D surfaces, textures and text surfaces.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/StaticInstance.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

// Pixel formats are named by their D3DFORMAT numbers; colours are A8R8G8B8 values.
typedef DWORD SurfaceFormat;

enum SurfaceKind {
  SurfaceKind_CDIB = 0,
  SurfaceKind_CDIBSection = 1,
  SurfaceKind_CDDSurface = 2,
  SurfaceKind_CSurface = 3,
  SurfaceKind_CD3DSurface = 5,
  SurfaceKind_CD3DTexture = 6,
  SurfaceKind_CTextSurface = 7,
};

class ISurface {
 public:
  ISurface();
  ISurface(const ISurface&) = delete;
  ISurface& operator=(const ISurface&) = delete;

  // Storage, implemented by each surface class.
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual bool IsColorKey() = 0;
  virtual bool HasAlphaPlane() = 0;
  virtual SIZE GetSize() = 0;
  virtual SurfaceFormat GetFormat() = 0;
  virtual HBITMAP GetBitmap() = 0;
  virtual int GetSurfaceKind() = 0;
  virtual HDC GetDC() = 0;
  virtual void ReleaseDC() = 0;
  // True when this call locked the surface and an Unlock is owed.
  virtual bool Lock() = 0;
  virtual void Unlock() = 0;
  virtual BYTE* GetBits() = 0;
  virtual BYTE* GetAlphaBits() = 0;
  virtual LONG GetPitch() = 0;
  virtual LONG GetAlphaPitch() = 0;
  virtual bool Restore() = 0;

  // Operations every surface shares.
  virtual void SetPixel(int x, int y, DWORD color);
  virtual DWORD GetPixel(int x, int y);
  virtual void SetAlpha(int x, int y, BYTE alpha);
  virtual BYTE GetAlpha(int x, int y);
  virtual bool Clear();
  virtual bool Fill(DWORD color);
  virtual bool FillRect(DWORD color, const RECT& rect);
  virtual bool FillRGB(DWORD color);
  virtual bool FillRGBRect(DWORD color, const RECT& rect);
  virtual bool Erase(DWORD value);
  virtual bool EraseRect(DWORD value, const RECT& rect);
  virtual bool StretchBlt(ISurface* source, const RECT& destRect, const RECT& srcRect);
  virtual void SetColorKey(DWORD color);
  virtual DWORD GetColorKey();
  virtual void SetHWnd(HWND hWnd);
  virtual HWND GetHWnd();
  virtual void SetManaged(bool managed);
  virtual bool IsManaged();
  virtual void OnStretchBlt(ISurface* source, const RECT& destRect, const RECT& srcRect,
                            const RECT& clipRect, int opacity, DWORD value, const RECT& written);
  virtual void OnBlt(ISurface* source, int x, int y, const RECT& srcRect, const RECT& clipRect,
                     int opacity, DWORD value, const RECT& written);
  virtual void OnBlt2(ISurface* source, const RECT& destRect, const RECT& srcRect,
                      const RECT& clipRect, int opacity, DWORD value, const RECT& written);
  virtual ~ISurface();

  // Writes the surface as a 24-bit bottom-up BMP file (save-slot thumbnails), through a
  // temporary file renamed over the target: false, with any earlier file kept, on any failure.
  static bool SaveBmp(ISurface* surface, const std::string& fileName);

 private:
  HWND m_hWnd;
  bool m_Managed;
  DWORD m_ColorKey;
};

class ISurfaceImage : public ISurface {
 public:
  // `extra` belongs to the implementation (the DIB-section flag of CSurface).
  virtual bool Create(int width, int height, bool alphaPlane, bool colorKey, SurfaceFormat format,
                      DWORD extra) = 0;
  virtual bool Load(const std::string& fileName, bool colorKey, SurfaceFormat format,
                    DWORD extra) = 0;
};

// Holds a surface locked for the lifetime of a scope; a null surface is not locked.
class CSurfaceLocker {
 public:
  explicit CSurfaceLocker(ISurface* surface);
  CSurfaceLocker(const CSurfaceLocker&) = delete;
  CSurfaceLocker& operator=(const CSurfaceLocker&) = delete;
  virtual ~CSurfaceLocker();
  bool IsLocked() const { return m_Locked; }

 private:
  ISurface* m_Surface;
  bool m_Locked;
};

// Process-wide list of the managed surfaces that hold storage.
class CSurfaceManager {
 public:
  static CSurfaceManager& GetInstance();
  void Register(HWND hWnd, ISurface* surface);
  void Unregister(ISurface* surface);
  size_t CountOf(const ISurface* surface);
  virtual ~CSurfaceManager();

 private:
  struct Entry {
    ISurface* surface;
    HWND hWnd;
  };
  CSurfaceManager() = default;
  friend class Thread::StaticInstance<CSurfaceManager>;
  std::vector<Entry> m_Entries;
  Thread::CCriticalSection m_Lock;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
