// One DirectDraw surface, and the registry that lets a DirectDraw object release every surface
// made through it before it goes.
#pragma once

#include <vector>

#include "platform/ddraw/DDraw.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/base/thread/StaticInstance.h"
#include "sdk/graphics2d/Surface.h"

namespace VostGameSDK4th {
namespace Base {
namespace Graphics {
namespace Graphics2D {

class CDirectDraw;

// What blits need from a surface, whatever class holds it: Blt and BltFast take their source
// through this interface and reach the DirectDraw object by GetInterface.
class IDDrawSurface {
 public:
  virtual void Release() = 0;
  virtual SIZE GetSize() = 0;
  virtual SurfaceFormat GetFormat() = 0;
  virtual bool ReservedCheck(DWORD value) = 0;
  virtual DWORD ReservedValue() = 0;
  virtual HDC GetDC() = 0;
  virtual bool ReleaseDC() = 0;
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
  virtual BYTE* GetBits() = 0;
  virtual LONG GetPitch() = 0;
  virtual bool Blt(IDDrawSurface* source, LPRECT destRect, LPRECT srcRect, bool useSourceKey) = 0;
  virtual bool BltFast(IDDrawSurface* source, int x, int y, LPRECT srcRect, bool useSourceKey) = 0;
  virtual bool IsCreated() = 0;
  virtual bool IsLost() = 0;
  virtual bool Restore() = 0;
  virtual bool IsSystemMemory() = 0;
  // Lends the pointer without adding a reference; for CDirectDrawSurface it is null while nothing
  // is created and must not be used after Release.
  virtual IDirectDrawSurface7* GetInterface() = 0;
  virtual ~IDDrawSurface() = default;
};

// Holds at most one IDirectDrawSurface7 and can be filled again after Release. The CDirectDraw
// passed in is not owned and must still exist when Create is called.
class CDirectDrawSurface : public IDDrawSurface {
 public:
  explicit CDirectDrawSurface(CDirectDraw* owner);
  CDirectDrawSurface(const CDirectDrawSurface&) = delete;
  CDirectDrawSurface& operator=(const CDirectDrawSurface&) = delete;
  void Release() override;
  SIZE GetSize() override;
  SurfaceFormat GetFormat() override;
  bool ReservedCheck(DWORD value) override;
  DWORD ReservedValue() override;
  HDC GetDC() override;
  bool ReleaseDC() override;
  bool Lock() override;
  bool Unlock() override;
  BYTE* GetBits() override;
  LONG GetPitch() override;
  bool Blt(IDDrawSurface* source, LPRECT destRect, LPRECT srcRect, bool useSourceKey) override;
  bool BltFast(IDDrawSurface* source, int x, int y, LPRECT srcRect, bool useSourceKey) override;
  bool IsCreated() override;
  bool IsLost() override;
  bool Restore() override;
  bool IsSystemMemory() override;
  IDirectDrawSurface7* GetInterface() override;
  ~CDirectDrawSurface() override;
  virtual bool CreateOffscreen(int width, int height, SurfaceFormat format, bool systemMemory);
  virtual bool Create(int width, int height, SurfaceFormat format, bool systemMemory,
                      DWORD descFlags, DWORD caps);

 private:
  bool ClassifyDepth(const DDPIXELFORMAT& format);

  CDirectDraw* m_Owner;
  IDirectDrawSurface7* m_Surface;
  // True for a surface placed in system memory; IsLost then answers false without asking
  // DirectDraw, as such surfaces cannot be lost.
  bool m_SystemMemory;
  // Colour depth, where 15 stands for a 16-bit 5-5-5 pixel; 0 while empty.
  int m_Depth;
  int m_Width;
  int m_Height;
  DWORD m_Reserved;
  // Filled by Lock and zeroed by Unlock; its address and pitch are valid while m_Locked is true.
  DDSURFACEDESC2 m_LockDesc;
  bool m_Locked;
  HDC m_hDC;
};

// Lists surfaces by owner without owning them. ReleaseAll holds m_Lock while it calls each
// Release, and Register and Unregister allow for calls made from inside that walk.
class CDirectDrawSurfaceManager {
 public:
  static CDirectDrawSurfaceManager& GetInstance();
  void Register(CDirectDraw* owner, CDirectDrawSurface* surface);
  void Unregister(CDirectDrawSurface* surface);
  // Releases (does not destroy) every live surface of the owner.
  void ReleaseAll(CDirectDraw* owner);
  size_t CountOf(const CDirectDrawSurface* surface);
  virtual ~CDirectDrawSurfaceManager();

 private:
  friend class Thread::StaticInstance<CDirectDrawSurfaceManager>;
  struct Entry {
    CDirectDrawSurface* surface;
    CDirectDraw* owner;
    // False once the surface was unregistered during a walk; the pointer must then not be used.
    bool live;
  };
  CDirectDrawSurfaceManager() = default;
  std::vector<Entry> m_Entries;
  std::vector<Entry> m_Pending;
  // True while ReleaseAll walks; Register and Unregister then leave the order and length of
  // m_Entries alone.
  bool m_Walking = false;
  // The surface ReleaseAll is releasing at the moment; during the walk Register and Unregister
  // ignore it.
  CDirectDrawSurface* m_Releasing = nullptr;
  Thread::CCriticalSection m_Lock;
};

}  // namespace Graphics2D
}  // namespace Graphics
}  // namespace Base
}  // namespace VostGameSDK4th
