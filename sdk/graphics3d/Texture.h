// The picture every scene draws: one image on the device, possibly split over a grid of
// Direct3D textures. Implementers answer only the storage questions (the tile grid, each
// tile's size and texture); clearing, filling, the draw forms, the copies, the colour key and
// the managed flag are defaults here that work through those questions alone.
#pragma once

#include "platform/d3d8/D3D8.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics2d/image/ImageFile.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/DrawTypes.h"
#include "sdk/graphics3d/Restore3DResource.h"

#include <cstdint>
#include <functional>
#include <string>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The two forms about a caller's centre, which DrawCopy does not have.
#define VOST_TEXTURE_CENTER_FORMS(Stem, kind)                                                                    \
  virtual bool Stem##TransformRectClipCenter(const D3DMATRIX* matrix, RECTF dst, RECTF src, RECT clip,            \
                                             D3DCOLOR color, float centerX, float centerY) {                       \
    return _InClip(clip, [&] { return _TileWalk(kind, matrix, dst, src, color, centerX, centerY); });              \
  }                                                                                                                \
  virtual bool Stem##TransformRectCenter(const D3DMATRIX* matrix, RECTF dst, RECTF src, D3DCOLOR color,         \
                                         float centerX, float centerY) {                                           \
    return _TileWalk(kind, matrix, dst, src, color, centerX, centerY);                                             \
  }

// The twelve forms every stem has, each defined once, in slot order.
#define VOST_TEXTURE_COMMON_FORMS(Stem, kind)                                                                    \
  virtual bool Stem##TransformRectClip(const D3DMATRIX* matrix, RECTF dst, RECTF src, RECT clip, D3DCOLOR color) { \
    return _InClip(clip, [&] { return _TransformRect(kind, matrix, dst, src, color); });                          \
  }                                                                                                                \
  virtual bool Stem##TransformRect(const D3DMATRIX* matrix, RECTF dst, RECTF src, D3DCOLOR color) {             \
    return _TransformRect(kind, matrix, dst, src, color);                                                          \
  }                                                                                                                \
  virtual bool Stem##TransformSrcClip(const D3DMATRIX* matrix, float x, float y, RECTF src, RECT clip,          \
                                      D3DCOLOR color) {                                                            \
    return _InClip(clip, [&] { return _TransformRect(kind, matrix, _At(x, y, src), src, color); });              \
  }                                                                                                                \
  virtual bool Stem##TransformClip(const D3DMATRIX* matrix, float x, float y, RECT clip, D3DCOLOR color) {      \
    return _InClip(clip, [&] { return _TransformRect(kind, matrix, _At(x, y, _Whole()), _Whole(), color); });    \
  }                                                                                                                \
  virtual bool Stem##TransformSrc(const D3DMATRIX* matrix, float x, float y, RECTF src, D3DCOLOR color) {       \
    return _Created() && _TransformRect(kind, matrix, _At(x, y, src), src, color);                                \
  }                                                                                                                \
  virtual bool Stem##Transform(const D3DMATRIX* matrix, float x, float y, D3DCOLOR color) {                     \
    return _Created() && _TransformRect(kind, matrix, _At(x, y, _Whole()), _Whole(), color);                      \
  }                                                                                                                \
  virtual bool Stem##RectClip(RECTF dst, RECTF src, RECT clip, D3DCOLOR color) {                                \
    return _InClip(clip, [&] { return _TileWalk(kind, nullptr, dst, src, color, 0, 0); });                         \
  }                                                                                                                \
  virtual bool Stem##Rect(RECTF dst, RECTF src, D3DCOLOR color) { return _TileWalk(kind, nullptr, dst, src, color, 0, 0); } \
  virtual bool Stem##SrcClip(float x, float y, RECTF src, RECT clip, D3DCOLOR color) {                          \
    return _InClip(clip, [&] { return _TileWalk(kind, nullptr, _At(x, y, src), src, color, 0, 0); });             \
  }                                                                                                                \
  virtual bool Stem##Clip(float x, float y, RECT clip, D3DCOLOR color) {                                        \
    return _InClip(clip, [&] { return _TileWalk(kind, nullptr, _At(x, y, _Whole()), _Whole(), color, 0, 0); });   \
  }                                                                                                                \
  virtual bool Stem##Src(float x, float y, RECTF src, D3DCOLOR color) {                                         \
    return _Created() && _TileWalk(kind, nullptr, _At(x, y, src), src, color, 0, 0);                              \
  }                                                                                                                \
  virtual bool Stem(float x, float y, D3DCOLOR color) {                                                          \
    return _Created() && _TileWalk(kind, nullptr, _At(x, y, _Whole()), _Whole(), color, 0, 0);                    \
  }

class ITexture : public CD3DDeviceReference, public IRestore3DResource {
 public:
  ITexture() = default;
  ~ITexture() override = default;
  ITexture(const ITexture&) = delete;
  ITexture& operator=(const ITexture&) = delete;

  // The storage questions every implementer answers.
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual D3DFORMAT GetFormat() = 0;
  virtual D3DPOOL GetPool() = 0;
  virtual SIZE GetTileNum() = 0;
  virtual SIZE GetTileSize(int x, int y) = 0;
  virtual SIZE GetSize() = 0;
  virtual SIZE GetTileTextureSize(int x, int y) = 0;
  virtual SIZE GetTextureSize() = 0;
  virtual CD3DTexture* GetTexture(int x, int y) = 0;
  virtual void Unload() = 0;
  virtual void Reload() = 0;

  // Fills of the image (the tile margin beyond it is not touched).
  virtual bool Clear();
  virtual bool Fill(D3DCOLOR color);
  virtual bool FillRect(D3DCOLOR color, RECT rect);

  VOST_TEXTURE_CENTER_FORMS(Draw, DrawStem::kAlpha)
  VOST_TEXTURE_COMMON_FORMS(Draw, DrawStem::kAlpha)
  VOST_TEXTURE_CENTER_FORMS(DrawAdd, DrawStem::kAdd)
  VOST_TEXTURE_COMMON_FORMS(DrawAdd, DrawStem::kAdd)
  VOST_TEXTURE_CENTER_FORMS(DrawSub, DrawStem::kSub)
  VOST_TEXTURE_COMMON_FORMS(DrawSub, DrawStem::kSub)
  VOST_TEXTURE_COMMON_FORMS(DrawCopy, DrawStem::kCopy)

  virtual bool CopyFromD3DSurface(CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width, int height);
  virtual bool CopyFromD3DTexture(CD3DTexture* source, int dstX, int dstY, int srcX, int srcY, int width, int height);
  virtual bool CopyFromTexture(ITexture* source, int dstX, int dstY, int srcX, int srcY, int width, int height);
  virtual bool CopyFromSurface(Graphics2D::ISurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                               int height);
  virtual void SetColorKey(D3DCOLOR key) { m_ColorKey = key; }
  // The key reduced to the precision of the picture's format, so it matches converted pixels.
  virtual D3DCOLOR GetColorKey();
  virtual void SetManaged(bool managed) { m_Managed = managed; }
  virtual bool IsManaged() { return m_Managed; }

 protected:
  // Registers the picture for the calling thread's window when it is managed.
  void _RegisterRestore();

  bool m_Managed = true;
  D3DCOLOR m_ColorKey = 0xFF00FF00;

 private:
  RECTF _Whole();
  static RECTF _At(float x, float y, const RECTF& src) {
    return RECTF{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  }
  bool _Created() { return IsCreated(); }
  bool _TransformRect(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src, D3DCOLOR color);
  // Every tile piece inside the source rectangle, mapped onto the destination; with a matrix,
  // each piece is transformed about the one centre.
  bool _TileWalk(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src, D3DCOLOR color,
                 float centerX, float centerY);
  // The clip procedure: the viewport set to the clip rectangle around the draw, then restored.
  bool _InClipViewport(const RECT& clip, const std::function<bool()>& draw);
  template <class Drawing>
  bool _InClip(const RECT& clip, Drawing draw) {
    return _InClipViewport(clip, draw);
  }
};

class IImageTexture : public ITexture {
 public:
  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) = 0;
  virtual bool CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey) = 0;
  // A file that is not there is logged (once a run) with `asker`, the function that asked.
  virtual bool CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                              const File::FileAsker& asker = File::FileAsker::Here()) = 0;
};

// Whether the picture lies in one texture, so that a shader pass can read it whole.
inline bool IsOneTile(ITexture* picture) {
  const SIZE tiles = picture->GetTileNum();
  return tiles.cx == 1 && tiles.cy == 1;
}
// The A8R8G8B8 colour of an image pixel; 0 outside every tile or when not created.
D3DCOLOR GetTexturePixel(ITexture* texture, int x, int y);
// A number that changes whenever any pixel of the picture may have changed: the largest content
// stamp of its tiles. 0 when that cannot be told: not created, a tile missing, or a tile that is
// a render target (draws into it change no stamp).
uint64_t ContentStamp(ITexture* texture);
// Each tile's part as CopyD3DTextureToSurface copies it, through `staging` where it fits.
bool CopyTextureToSurface(Graphics2D::ISurface* destination, ITexture* source, int dstX, int dstY, int srcX, int srcY,
                          int width, int height, CD3DSurface* staging = nullptr);
bool CopyTextureToD3DTexture(ID3DTexture* destination, ITexture* source, int dstX, int dstY, int srcX, int srcY,
                             int width, int height);

// The tiles of a picture with their image-pixel rectangles, row by row: the one walk every
// default shares. `extent` picks each tile's extent (its image size or its texture size).
template <class Visit>
void ForEachTile(ITexture* texture, SIZE (ITexture::*extent)(int, int), Visit visit) {
  const SIZE grid = texture->GetTileNum();
  LONG top = 0;
  for (int y = 0; y < grid.cy; ++y) {
    LONG left = 0, rowHeight = 0;
    for (int x = 0; x < grid.cx; ++x) {
      const SIZE size = (texture->*extent)(x, y);
      visit(x, y, RECT{left, top, left + size.cx, top + size.cy});
      left += size.cx;
      if (x == 0) rowHeight = size.cy;  // a row is as high as its first tile
    }
    top += rowHeight;
  }
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
