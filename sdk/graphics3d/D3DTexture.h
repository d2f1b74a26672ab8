// The interface of a Direct3D texture as a surface: one texture level that the software kernels
// can lock, that the device can draw from and render into, and that rebuilds itself after a
// device loss.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/base/file/MissingFileLog.h"
#include "sdk/base/thread/CriticalSection.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceValidityScope.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/DrawTypes.h"
#include "sdk/graphics3d/Restore3DResource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

class ID3DTexture : public Graphics2D::ISurface {
 public:
  // A texture's alpha lives in its pixel format: it has no colour key, no separate alpha plane
  // and no GDI side.
  bool IsColorKey() override { return false; }
  bool HasAlphaPlane() override { return false; }
  HBITMAP GetBitmap() override { return nullptr; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  BYTE* GetAlphaBits() override { return nullptr; }
  LONG GetAlphaPitch() override { return 0; }
  ~ID3DTexture() override = default;

  // Level 0 as allocated (powers of two).
  virtual SIZE GetTextureSize() = 0;
  virtual D3DPOOL GetPool() = 0;
  virtual bool IsRenderTarget() = 0;
  // No reference is added.
  virtual IDirect3DTexture8* GetD3DTexture() = 0;
  virtual bool IsLocked() = 0;
  virtual bool BeginSurface() = 0;
  virtual bool EndSurface() = 0;
  virtual bool IsBeginSurface() = 0;
  // The level-0 surface; it holds the level only between BeginSurface and EndSurface.
  virtual CD3DSurface* GetD3DSurface() = 0;
  virtual void OnLostDevice() = 0;
  virtual void OnResetDevice() = 0;
  virtual void OnDestroyDevice() = 0;
  virtual void Unload() = 0;
  virtual void Reload() = 0;
  virtual bool CopyFromD3DSurface(CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) = 0;
  virtual bool CopyFromD3DTexture(ID3DTexture* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) = 0;
};

class CD3DDevice;

// The blend stems of the quad draws: how the quad meets the picture under it.
enum class DrawStem { kAlpha, kAdd, kSub, kCopy };

// The fourteen forms of one stem, each defined once: its name, its parameters and the shared
// form it runs with the stem. The order is the slot order of the draw operations.
#define VOST_D3DTEXTURE_DRAW_FORMS(Stem, kind)                                                                \
  virtual bool Stem##TransformRectCenter(const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,          \
                                         D3DCOLOR color, float centerX, float centerY) {                        \
    return _TransformRectCenter(kind, matrix, dst, src, color, centerX, centerY);                               \
  }                                                                                                             \
  virtual bool Stem##TransformRectClip(const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,            \
                                       const RECT& clip, D3DCOLOR color) {                                      \
    return _TransformRectClip(kind, matrix, dst, src, clip, color);                                             \
  }                                                                                                             \
  virtual bool Stem##TransformRect(const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src, D3DCOLOR color) { \
    return _TransformRect(kind, matrix, dst, src, color);                                                       \
  }                                                                                                             \
  virtual bool Stem##TransformSrcCenter(const D3DMATRIX* matrix, float x, float y, const RECTF& src,           \
                                        D3DCOLOR color, float centerX, float centerY) {                         \
    return _TransformSrcCenter(kind, matrix, x, y, src, color, centerX, centerY);                               \
  }                                                                                                             \
  virtual bool Stem##TransformSrcClip(const D3DMATRIX* matrix, float x, float y, const RECTF& src,             \
                                      const RECT& clip, D3DCOLOR color) {                                       \
    return _TransformSrcClip(kind, matrix, x, y, src, clip, color);                                             \
  }                                                                                                             \
  virtual bool Stem##TransformClip(const D3DMATRIX* matrix, float x, float y, const RECT& clip, D3DCOLOR color) { \
    return _TransformSrcClip(kind, matrix, x, y, _ImageRect(), clip, color);                                    \
  }                                                                                                             \
  virtual bool Stem##TransformSrc(const D3DMATRIX* matrix, float x, float y, const RECTF& src, D3DCOLOR color) { \
    return _TransformSrc(kind, matrix, x, y, src, color);                                                       \
  }                                                                                                             \
  virtual bool Stem##Transform(const D3DMATRIX* matrix, float x, float y, D3DCOLOR color) {                    \
    return _TransformSrc(kind, matrix, x, y, _ImageRect(), color);                                              \
  }                                                                                                             \
  virtual bool Stem##RectClip(const RECTF& dst, const RECTF& src, const RECT& clip, D3DCOLOR color) {          \
    return _RectClip(kind, dst, src, clip, color);                                                              \
  }                                                                                                             \
  virtual bool Stem##Rect(const RECTF& dst, const RECTF& src, D3DCOLOR color) { return _Rect(kind, dst, src, color); } \
  virtual bool Stem##SrcClip(float x, float y, const RECTF& src, const RECT& clip, D3DCOLOR color) {           \
    return _SrcClip(kind, x, y, src, clip, color);                                                              \
  }                                                                                                             \
  virtual bool Stem##Clip(float x, float y, const RECT& clip, D3DCOLOR color) {                                \
    return _SrcClip(kind, x, y, _ImageRect(), clip, color);                                                     \
  }                                                                                                             \
  virtual bool Stem##Src(float x, float y, const RECTF& src, D3DCOLOR color) { return _Src(kind, x, y, src, color); } \
  virtual bool Stem(float x, float y, D3DCOLOR color) { return _Src(kind, x, y, _ImageRect(), color); }        \
  virtual bool Stem##Primitive(const void* vertices, UINT stride, DWORD fvf, D3DPRIMITIVETYPE type, UINT count) { \
    return _Primitive(kind, vertices, stride, fvf, type, count);                                                \
  }

// A run of one stem's draws of textures that sets the device's states once: inside the scope,
// on the thread that opened it, each draw of that stem and vertex format sets only its texture
// before drawing, and the states every draw puts back (culling, vertex shader, texture) are put
// back when the scope ends or before a draw of another stem or format, or an untextured fill. The
// draws are those of the same calls outside a scope. Nothing but draws of textures and fills may
// draw or set the states those draws set inside the scope.
// Holds the device's lock, and asks once whether the device is valid: a run's draws neither lose
// nor restore it, and another thread does so only under the lock. For layers drawing many small
// quads a frame.
class CD3DTextureDrawRun {
 public:
  CD3DTextureDrawRun(DrawStem stem, DWORD fvf);
  ~CD3DTextureDrawRun();
  CD3DTextureDrawRun(const CD3DTextureDrawRun&) = delete;
  CD3DTextureDrawRun& operator=(const CD3DTextureDrawRun&) = delete;

  // Before a draw other than the run's own: the states the run's draws hold are put back as
  // each draw puts them back, and the run's next draw sets them again.
  static void BeforeOtherDraw();

 private:
  friend class CD3DTexture;
  // The run open on this thread for a draw of the stem and format on the device, else null.
  static CD3DTextureDrawRun* _For(CD3DDevice* device, DrawStem stem, DWORD fvf);
  void _Draw(ID3DTexture* texture, D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride);

  CD3DDeviceScopedLock m_Lock;
  CD3DDevice* m_Device;
  std::optional<CD3DDeviceValidityScope> m_Valid;
  DrawStem m_Stem;
  DWORD m_Fvf;
  bool m_StatesSet = false;
  ID3DTexture* m_Texture = nullptr;
  CD3DTextureDrawRun* m_Outer;
};

// The memory of a texture's level filled before the texture is made, on any thread, then taken
// whole by CD3DTexture::CreateAdopting, neither cleared nor copied: a picture converted where its
// memory is first touched, off the device's thread. Empty for a size of 0 or a format the device
// does not know; its pixels are uninitialised until written.
class CTexelMemory {
 public:
  CTexelMemory() = default;
  CTexelMemory(D3DFORMAT format, int width, int height);
  bool IsEmpty() const { return !m_Texels; }
  BYTE* GetBits() { return VostD3D8TexelBits(m_Texels.get()); }
  LONG GetPitch() const { return VostD3D8TexelPitch(m_Texels.get()); }
  // Every texel written: the device looks them over now, on this thread, not at their first draw.
  void Filled() { VostD3D8TexelsFilled(m_Texels.get()); }
  D3DFORMAT GetFormat() const { return m_Format; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }

 private:
  friend class CD3DTexture;
  struct Deleter {
    void operator()(VostD3D8Texels* texels) const { VostD3D8DeleteTexels(texels); }
  };
  std::unique_ptr<VostD3D8Texels, Deleter> m_Texels;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  int m_Width = 0, m_Height = 0;
};

// The one wrapper of a Direct3D texture with a single level: made blank, from an image or the
// alpha of an image, sized up to powers of two, counted in the caps, rebuilt after a device loss
// or an Unload, lockable as a surface and drawn as a quad.
class CD3DTexture : public CD3DDeviceReference, public IRestore3DResource, public ID3DTexture {
 public:
  CD3DTexture();
  ~CD3DTexture() override;

  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget);
  // Create at the texels' size and format (powers of two the device takes), the level being the
  // texels' memory: they are the texture's once it is made, and stay the caller's when it is not.
  // No fallback to another format: the texels hold this one.
  bool CreateAdopting(CTexelMemory& texels, D3DPOOL pool);
  virtual bool CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey);
  virtual bool CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                              const File::FileAsker& asker = File::FileAsker::Here());
  virtual bool CreateAlphaFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool);
  virtual bool CreateAlphaFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool);
  virtual bool CopyFromSurface(Graphics2D::ISurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                               int height);

  VOST_D3DTEXTURE_DRAW_FORMS(Draw, DrawStem::kAlpha)
  VOST_D3DTEXTURE_DRAW_FORMS(DrawAdd, DrawStem::kAdd)
  VOST_D3DTEXTURE_DRAW_FORMS(DrawSub, DrawStem::kSub)
  VOST_D3DTEXTURE_DRAW_FORMS(DrawCopy, DrawStem::kCopy)

  // ISurface.
  void Release() override;
  bool IsCreated() override;
  SIZE GetSize() override;
  Graphics2D::SurfaceFormat GetFormat() override;
  int GetSurfaceKind() override { return Graphics2D::SurfaceKind_CD3DTexture; }
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override;
  LONG GetPitch() override;
  bool Restore() override;
  bool Clear() override;
  bool Fill(DWORD color) override;
  bool FillRect(DWORD color, const RECT& rect) override;
  // Lock for a caller that writes every texel of the level before anything reads it: the
  // level's earlier contents are not kept (a fresh level is not cleared first).
  bool LockToOverwrite();

  // ID3DTexture and IRestore3DResource.
  SIZE GetTextureSize() override;
  D3DPOOL GetPool() override;
  bool IsRenderTarget() override;
  IDirect3DTexture8* GetD3DTexture() override;
  bool IsLocked() override;
  bool BeginSurface() override;
  bool EndSurface() override;
  bool IsBeginSurface() override;
  CD3DSurface* GetD3DSurface() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;
  void Unload() override;
  void Reload() override;
  bool CopyFromD3DSurface(CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                          int height) override;
  bool CopyFromD3DTexture(ID3DTexture* source, int dstX, int dstY, int srcX, int srcY, int width,
                          int height) override;

  // A number that changes whenever the pixels may have changed: on every creation and release and
  // at both ends of each lock and of each lending of the level as a surface (copies, a render
  // target's set-up). Numbers are never reused, so no texture repeats one that any texture had.
  // Draws into a render target after its set-up do not change it.
  uint64_t GetContentStamp();
  // The parts of the picture that are not wholly clear (FindVisibleParts), as whoever filled the
  // texels found them; kept for the current content stamp only.
  void KeepVisibleParts(std::vector<RECT> parts);
  // The kept parts while the pixels are those they were found in, else null. On the thread that
  // draws and fills the texture.
  const std::vector<RECT>* GetVisibleParts();
  D3DSURFACE_DESC* GetDesc(D3DSURFACE_DESC* out);
  // Level 0 with a reference for the caller, or null.
  IDirect3DSurface8* GetSurface();
  // The texture's own lock: a thread that fills or reads the pixels of a texture another thread
  // uses holds it (after the device's, see CD3DTextureLock) from Lock to Unlock.
  Thread::CCriticalSection* GetCriticalSection() { return &m_CriticalSection; }

  // How to make the texture again after a device loss or an Unload.
  struct TEXTURE_DESC {
    bool restore = false;
    bool unloaded = false;
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool renderTarget = false;
    bool colorKey = false;
    std::string fileName;
    bool alphaImage = false;
  };

 private:
  bool _Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget, CTexelMemory* texels);
  bool _CreateFromImageWith(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                            bool alphaImage);
  bool _FillFromImageThroughSurface(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                    bool alphaImage);
  bool _FillFromImageInPlace(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                             bool alphaImage);
  bool _CreateFromFileWith(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                           bool alphaImage, const File::FileAsker& asker);
  TEXTURE_DESC _Describe(bool restore, bool unloaded);
  // A new content stamp: the pixels may change or have changed.
  void _Touch();
  void _ForgetPicture();
  void _Remake(const TEXTURE_DESC& desc);
  bool _FillThroughSurface(DWORD color, const RECT& rect);
  bool _LockLevel(DWORD flags);

  // The shared forms of the four stems (D3DTextureDraw.cpp).
  RECTF _ImageRect();
  bool _TransformRectCenter(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
                            D3DCOLOR color, float centerX, float centerY);
  bool _TransformRectClip(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
                          const RECT& clip, D3DCOLOR color);
  bool _TransformRect(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src, D3DCOLOR color);
  bool _TransformSrcCenter(DrawStem stem, const D3DMATRIX* matrix, float x, float y, const RECTF& src,
                           D3DCOLOR color, float centerX, float centerY);
  bool _TransformSrcClip(DrawStem stem, const D3DMATRIX* matrix, float x, float y, const RECTF& src,
                         const RECT& clip, D3DCOLOR color);
  bool _TransformSrc(DrawStem stem, const D3DMATRIX* matrix, float x, float y, const RECTF& src, D3DCOLOR color);
  bool _RectClip(DrawStem stem, const RECTF& dst, const RECTF& src, const RECT& clip, D3DCOLOR color);
  bool _Rect(DrawStem stem, const RECTF& dst, const RECTF& src, D3DCOLOR color);
  bool _SrcClip(DrawStem stem, float x, float y, const RECTF& src, const RECT& clip, D3DCOLOR color);
  bool _Src(DrawStem stem, float x, float y, const RECTF& src, D3DCOLOR color);
  bool _Primitive(DrawStem stem, const void* vertices, UINT stride, DWORD fvf, D3DPRIMITIVETYPE type, UINT count);
  // The stem's own primitive (a virtual operation), so a subclass's primitive is the one drawn.
  bool _StemPrimitive(DrawStem stem, const DRAW_VERTEX* vertices);
  template <class Drawing>
  bool _InClipViewport(const RECT& clip, Drawing draw);

  IDirect3DTexture8* m_D3DTexture;
  std::string m_FileName;
  bool m_IsAlphaImage;
  int m_ImageWidth, m_ImageHeight;
  UINT m_TextureWidth, m_TextureHeight;
  D3DFORMAT m_Format;
  D3DPOOL m_Pool;
  bool m_IsRenderTarget;
  bool m_IsLocked;
  D3DLOCKED_RECT m_LockedRect;
  bool m_IsColorKey;
  bool m_IsBeginSurface;
  CD3DSurface m_LevelSurface;
  bool m_IsDisplayFormat;
  TEXTURE_DESC m_Desc;
  uint64_t m_ContentStamp;
  std::vector<RECT> m_VisibleParts;
  uint64_t m_VisiblePartsStamp = 0;  // the content stamp they were found at; stamps start at 1
  // Set by the first creation or lending of the Direct3D texture (the device binds only what it
  // was lent): until then a release has no lock state, registration or binding to undo, so it
  // skips the device's lock and lookup, which every empty texture member would pay at its end.
  std::atomic<bool> m_EverHeld{false};
  Thread::CCriticalSection m_CriticalSection;
};

// The clip procedure of the draw forms: the viewport becomes the clip rectangle (depth range
// kept, not intersected with the current one) around the draw, then the kept one again.
bool DrawInClipViewport(CD3DDevice* device, const RECT& clip, const std::function<bool()>& draw);
// An alpha-blended untextured rectangle; false for a null device.
bool DrawFillRect(CD3DDevice* device, D3DCOLOR color, RECTF rect);
// Every pixel of the rectangle becomes 1 - d.
bool _InvertRect(CD3DDevice* device, RECTF rect);
// The point transformed by the matrix (with the divide by w), written back and into out.
D3DVECTOR* Vector3TransformPoint(const D3DMATRIX* matrix, D3DVECTOR* point, D3DVECTOR* out);

// A rectangle of a texture blended into any software or Direct3D surface, through `staging` where
// it is given, in the texture's format and at least the rectangle's size (a caller that copies
// every frame keeps one), otherwise through a surface made for the call. A texture without alpha
// goes straight into a Direct3D surface of its format that holds the rectangle: the same colours,
// the unused bits the texture's.
bool CopyD3DTextureToSurface(CD3DTexture* source, Graphics2D::ISurface* destination, int dstX, int dstY, int srcX,
                             int srcY, int width, int height, CD3DSurface* staging = nullptr);

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
