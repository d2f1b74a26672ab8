/*
 * Fills, draws and copies a picture that may be split over a grid of textures by walking its tiles
 * and giving each one its own share of the request. Draws end in _TileWalk, which cuts the source
 * rectangle along the tile borders and lets DrawTile choose the operation. Fills and copies
 * intersect a whole-pixel rectangle with each tile and shift the overlap into that tile's
 * coordinates. A tile that fails turns the answer to false but does not stop the walk, so false
 * can mean that part of the work was done.
 */
#include "sdk/graphics3d/Texture.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/graphics3d/D3DDevice.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Edges are half-open, so rectangles that merely touch do not intersect. `out` is written even
// when the answer is false and may then be inverted; use it only after true. Example:
// {0,0,256,256} and {200,0,300,50} give {200,0,256,50}.
bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  *out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  return out->right > out->left && out->bottom > out->top;
}

// The stem's operation on one tile.
bool DrawTile(CD3DTexture* tile, DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
              D3DCOLOR color, float centerX, float centerY) {
  // A missing tile counts as a failed draw, which the caller's walk reports without stopping.
  if (!tile) return false;
  // The centre matters only to the matrix forms; without a matrix it is ignored, which is why such
  // callers pass 0, 0.
  if (matrix) {
    switch (stem) {
      case DrawStem::kAlpha: return tile->DrawTransformRectCenter(matrix, dst, src, color, centerX, centerY);
      case DrawStem::kAdd: return tile->DrawAddTransformRectCenter(matrix, dst, src, color, centerX, centerY);
      case DrawStem::kSub: return tile->DrawSubTransformRectCenter(matrix, dst, src, color, centerX, centerY);
      case DrawStem::kCopy: return tile->DrawCopyTransformRectCenter(matrix, dst, src, color, centerX, centerY);
    }
    return false;
  }
  switch (stem) {
    case DrawStem::kAlpha: return tile->DrawRect(dst, src, color);
    case DrawStem::kAdd: return tile->DrawAddRect(dst, src, color);
    case DrawStem::kSub: return tile->DrawSubRect(dst, src, color);
    case DrawStem::kCopy: return tile->DrawCopyRect(dst, src, color);
  }
  return false;
}

// Whether a matrix only moves the picture by whole pixels (corners lie at depth 0, so the third
// row does not matter).
bool MovesByWholePixels(const D3DMATRIX* m) {
  if (!m) return true;
  // Taking 1 off the diagonal makes each entry of an identity matrix 0, so a single test for zero
  // covers them all. The offsets _41 and _42 are left out because they may be anything whole: a
  // move by (12, -3) passes, one by (12.5, 0) does not.
  const float linear[] = {m->_11 - 1, m->_12, m->_13, m->_14, m->_21, m->_22 - 1, m->_23, m->_24, m->_43, m->_44 - 1};
  return std::all_of(std::begin(linear), std::end(linear), [](float v) { return v == 0; }) &&
         std::floor(m->_41) == m->_41 && std::floor(m->_42) == m->_42;
}

// A fractional edge would put pixel centres between texels, where filtering blends neighbours and
// a part's border could differ from the same place in the whole tile.
bool IsWhole(const RECTF& r) {
  return std::floor(r.left) == r.left && std::floor(r.top) == r.top && std::floor(r.right) == r.right &&
         std::floor(r.bottom) == r.bottom;
}

// Whether the device draws a clear texel of an alpha-blended picture as nothing: no pixel shader
// or second stage that could give it colour, no depth or stencil that it would write.
bool ClearTexelsDrawNothing(CD3DDevice* device) {
  // Without a device the answer is false, which sends _TileWalk back to drawing whole tiles.
  if (!device || device->GetPixelShader() != 0) return false;
  const CD3DDevice::PixelStates states = device->GetPixelStates();
  // Depth is written only with both flags on, so a picture drawn with the depth test alone still
  // qualifies.
  return states.stages[1].m_ColorOp == D3DTOP_DISABLE && !(states.zEnable && states.zWriteEnable) &&
         !states.stencilEnable;
}

}  // namespace

// Measured by the image size, so the tile margin beyond the image stays out of the draws that use
// it.
RECTF ITexture::_Whole() {
  const SIZE size = GetSize();
  return RECTF{0.0f, 0.0f, float(size.cx), float(size.cy)};
}

// The checks come before the viewport is touched: a picture that is not created answers false and
// `draw` is not run.
bool ITexture::_InClipViewport(const RECT& clip, const std::function<bool()>& draw) {
  CD3DDevice* device = GetDevice();
  if (!IsCreated() || !device) return false;
  return DrawInClipViewport(device, clip, draw);
}

// The centre is that of the whole image even when `src` is a small piece of it: a 300x200 picture
// turns about (150, 100).
bool ITexture::_TransformRect(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src,
                              D3DCOLOR color) {
  const SIZE size = GetSize();
  return _TileWalk(stem, matrix, dst, src, color, size.cx * 0.5f, size.cy * 0.5f);
}

// `src` is in image pixels and each piece is rebased to its tile's origin for the draw. Example:
// tiles 256 and 64 wide, src 200..300 onto dst 0..200, so sx is 2. The first tile draws its texels
// 200..256 to 0..112, the second its texels 0..44 to 112..200, and the pieces meet at 112.
bool ITexture::_TileWalk(DrawStem stem, const D3DMATRIX* matrix, const RECTF& dst, const RECTF& src, D3DCOLOR color,
                         float centerX, float centerY) {
  // Once for the whole picture: each tile's draw then finds the device held instead of looking
  // it up, and no other thread releases the tiles half-way.
  CD3DDeviceScopedLock deviceLock;
  if (!IsCreated()) return false;
  bool result = true;
  // A mirrored `dst` gives a negative scale and the pieces swap places accordingly. An empty `src`
  // makes the division meaningless, but no tile then passes the overlap test below, so nothing is
  // drawn.
  const float sx = (dst.right - dst.left) / (src.right - src.left);
  const float sy = (dst.bottom - dst.top) / (src.bottom - src.top);
  // Unscaled at a whole-pixel offset each pixel takes one texel, whatever the filter: a tile's
  // visible parts then draw their pixels as the whole tile would, and the clear rest, which would
  // leave the target as it was, is spared (on a target without alpha the device would still set
  // the unused byte there, which every clear and opaque draw of the target has set already).
  const bool partsDrawAlike = stem == DrawStem::kAlpha && sx == 1 && sy == 1 && IsWhole(dst) && IsWhole(src) &&
                              MovesByWholePixels(matrix);
  std::optional<bool> clearDrawsNothing;  // asked of the device at the first tile with parts
  ForEachTile(this, &ITexture::GetTileSize, [&](int x, int y, const RECT& tile) {
    const float cl = std::max(float(tile.left), src.left), ct = std::max(float(tile.top), src.top);
    const float cr = std::min(float(tile.right), src.right), cb = std::min(float(tile.bottom), src.bottom);
    // Tiles outside `src` are skipped and do not affect the answer.
    if (!(cr > cl && cb > ct)) return;
    const float left = dst.left + (cl - src.left) * sx, top = dst.top + (ct - src.top) * sy;
    const RECTF pieceDst{left, top, left + (cr - cl) * sx, top + (cb - ct) * sy};
    const RECTF pieceSrc{cl - tile.left, ct - tile.top, cr - tile.left, cb - tile.top};
    CD3DTexture* texture = GetTexture(x, y);
    // Null means the tile is drawn whole; an empty list means the loop below draws nothing for it.
    const std::vector<RECT>* parts = partsDrawAlike && texture ? texture->GetVisibleParts() : nullptr;
    if (parts && !clearDrawsNothing) clearDrawsNothing = ClearTexelsDrawNothing(GetDevice());
    // The optional is read only when there are parts, and the line above has filled it by then.
    if (!parts || !*clearDrawsNothing) {
      if (!DrawTile(texture, stem, matrix, pieceDst, pieceSrc, color, centerX, centerY)) result = false;
      return;
    }
    for (const RECT& part : *parts) {
      // Parts are in the tile's own texels, as pieceSrc is, so the two can be cut against each
      // other directly.
      const RECTF partSrc{std::max(pieceSrc.left, float(part.left)), std::max(pieceSrc.top, float(part.top)),
                          std::min(pieceSrc.right, float(part.right)), std::min(pieceSrc.bottom, float(part.bottom))};
      if (!(partSrc.right > partSrc.left && partSrc.bottom > partSrc.top)) continue;
      // No scale is applied because parts are used only when sx and sy are 1. A piece with source
      // 10..60 drawn at 100 puts its part 30..50 at 120..140.
      const float partLeft = pieceDst.left + (partSrc.left - pieceSrc.left);
      const float partTop = pieceDst.top + (partSrc.top - pieceSrc.top);
      const RECTF partDst{partLeft, partTop, partLeft + (partSrc.right - partSrc.left),
                          partTop + (partSrc.bottom - partSrc.top)};
      if (!DrawTile(texture, stem, matrix, partDst, partSrc, color, centerX, centerY)) result = false;
    }
  });
  return result;
}

// Whatever lies outside the picture is ignored, and a rectangle wholly outside fills nothing and
// answers true. With tiles 256 and 64 wide, filling x 250..270 gives the first tile 250..256 and
// the second its own 0..14.
bool ITexture::FillRect(D3DCOLOR color, RECT rect) {
  if (!IsCreated()) return false;
  bool result = true;
  ForEachTile(this, &ITexture::GetTileSize, [&](int x, int y, const RECT& tile) {
    RECT part;
    if (!Intersect(tile, rect, &part)) return;
    CD3DTexture* texture = GetTexture(x, y);
    const RECT local{part.left - tile.left, part.top - tile.top, part.right - tile.left, part.bottom - tile.top};
    if (!texture || !texture->FillRect(color, local)) result = false;
  });
  return result;
}

// The limit is the image size, since the last tile's extent may reach past the image.
bool ITexture::Fill(D3DCOLOR color) {
  const SIZE size = GetSize();
  return FillRect(color, RECT{0, 0, size.cx, size.cy});
}

bool ITexture::Clear() { return Fill(0); }

namespace {

// The copy of a rectangle of a source into the tiles of a picture, each tile getting its part.
template <class CopyPart>
bool CopyIntoTiles(ITexture* texture, int dstX, int dstY, int width, int height, CopyPart copyPart) {
  // `copyPart` gets the overlap and the tile's rectangle, both in picture pixels: the first
  // locates the source pixels, and the difference of the two gives the texel inside the tile.
  bool result = true;
  const RECT destination{dstX, dstY, dstX + width, dstY + height};
  ForEachTile(texture, &ITexture::GetTileSize, [&](int x, int y, const RECT& tile) {
    RECT part;
    if (!Intersect(tile, destination, &part)) return;
    CD3DTexture* target = texture->GetTexture(x, y);
    if (!target || !copyPart(target, part, tile)) result = false;
  });
  return result;
}

}  // namespace

bool ITexture::CopyFromD3DSurface(CD3DSurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) {
  if (!IsCreated() || !source) return false;
  // Example: dstX 250, srcX 10, width 20 over tiles 256 and 64 wide. The first tile copies 6
  // pixels from source x 10 to its texel 250, the second 14 pixels from source x 16 to its texel
  // 0.
  return CopyIntoTiles(this, dstX, dstY, width, height, [&](CD3DTexture* tile, const RECT& part, const RECT& at) {
    return tile->CopyFromD3DSurface(source, part.left - at.left, part.top - at.top, srcX + part.left - dstX,
                                    srcY + part.top - dstY, part.right - part.left, part.bottom - part.top);
  });
}

bool ITexture::CopyFromSurface(Graphics2D::ISurface* source, int dstX, int dstY, int srcX, int srcY, int width,
                               int height) {
  if (!IsCreated() || !source) return false;
  return CopyIntoTiles(this, dstX, dstY, width, height, [&](CD3DTexture* tile, const RECT& part, const RECT& at) {
    return tile->CopyFromSurface(source, part.left - at.left, part.top - at.top, srcX + part.left - dstX,
                                 srcY + part.top - dstY, part.right - part.left, part.bottom - part.top);
  });
}

bool ITexture::CopyFromD3DTexture(CD3DTexture* source, int dstX, int dstY, int srcX, int srcY, int width,
                                  int height) {
  if (!IsCreated() || !source) return false;
  if (!source->BeginSurface()) return false;
  // The surface is used only between BeginSurface and EndSurface, and the result is held so that
  // EndSurface runs after a failed copy too.
  const bool result = CopyFromD3DSurface(source->GetD3DSurface(), dstX, dstY, srcX, srcY, width, height);
  source->EndSurface();
  return result;
}

// Both pictures may be split at different places, so each source tile's share is cut again by
// every destination tile it lands on.
bool ITexture::CopyFromTexture(ITexture* source, int dstX, int dstY, int srcX, int srcY, int width, int height) {
  if (!IsCreated() || !source) return false;
  bool result = true;
  const RECT wanted{srcX, srcY, srcX + width, srcY + height};
  // A source that exists but is not created has nothing to give and counts as success, unlike a
  // null source.
  if (!source->IsCreated()) return true;
  ForEachTile(source, &ITexture::GetTileSize, [&](int sx, int sy, const RECT& sourceTile) {
    RECT q;
    if (!Intersect(sourceTile, wanted, &q)) return;
    // The source tile's share, shifted into this picture's pixels.
    const RECT moved{q.left + dstX - srcX, q.top + dstY - srcY, q.right + dstX - srcX, q.bottom + dstY - srcY};
    CD3DTexture* from = source->GetTexture(sx, sy);
    ForEachTile(this, &ITexture::GetTileSize, [&](int x, int y, const RECT& tile) {
      RECT r;
      if (!Intersect(tile, moved, &r)) return;
      CD3DTexture* to = GetTexture(x, y);
      // Start of the share in its source tile plus how far this tile's cut lies into it. Source
      // tile at 256, share from 260 moved to 500, destination tile at 512: 4 + 12 gives texel 16.
      const int fromX = q.left - sourceTile.left + r.left - moved.left;
      const int fromY = q.top - sourceTile.top + r.top - moved.top;
      if (!to || !to->CopyFromD3DTexture(from, r.left - tile.left, r.top - tile.top, fromX, fromY, r.right - r.left,
                                         r.bottom - r.top))
        result = false;
    });
  });
  return result;
}

// The default key 0xFF00FF00 becomes 0x0000FC00 for R5G6B5: green keeps its top six bits and the
// alpha byte is dropped. Formats not listed return the key unchanged, alpha included.
D3DCOLOR ITexture::GetColorKey() {
  const DWORD r = (m_ColorKey >> 16) & 0xFF, g = (m_ColorKey >> 8) & 0xFF, b = m_ColorKey & 0xFF;
  // Each mask keeps as many high bits as the format stores: 0xF8 for five, 0xFC for six, 0xF0 for
  // four, 0xE0 for three, 0xC0 for two.
  const auto reduced = [&](DWORD rMask, DWORD gMask, DWORD bMask) {
    return D3DCOLOR(((r & rMask) << 16) | ((g & gMask) << 8) | (b & bMask));
  };
  switch (GetFormat()) {
    case D3DFMT_R5G6B5: return reduced(0xF8, 0xFC, 0xF8);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return reduced(0xF8, 0xF8, 0xF8);
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return reduced(0xF0, 0xF0, 0xF0);
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2: return reduced(0xE0, 0xE0, 0xC0);
    default: return m_ColorKey;
  }
}

void ITexture::_RegisterRestore() {
  if (IsManaged()) CRestore3DResourceManager::GetInstance()->Register(this, AppFrame::GetCurrentAppHWnd());
}

D3DCOLOR GetTexturePixel(ITexture* texture, int x, int y) {
  if (!texture || !texture->IsCreated()) return 0;
  D3DCOLOR pixel = 0;
  bool found = false;
  ForEachTile(texture, &ITexture::GetTileSize, [&](int tx, int ty, const RECT& tile) {
    // ForEachTile cannot be stopped early, so `found` makes the remaining visits do nothing.
    if (found || x < tile.left || x >= tile.right || y < tile.top || y >= tile.bottom) return;
    found = true;
    if (CD3DTexture* t = texture->GetTexture(tx, ty)) {
      // The locker must outlive the read; it lets go at the end of this block.
      Graphics2D::CSurfaceLocker lock(t);
      pixel = t->GetPixel(x - tile.left, y - tile.top);
    }
  });
  return pixel;
}

uint64_t ContentStamp(ITexture* texture) {
  if (!texture || !texture->IsCreated()) return 0;
  const SIZE grid = texture->GetTileNum();
  uint64_t stamp = 0;
  for (int y = 0; y < grid.cy; ++y)
    for (int x = 0; x < grid.cx; ++x) {
      CD3DTexture* tile = texture->GetTexture(x, y);
      // One tile whose changes cannot be followed spoils the answer for the whole picture.
      if (!tile || tile->IsRenderTarget()) return 0;
      // Taking the maximum shows a change only if a new stamp is larger than those of the other
      // tiles.
      stamp = std::max(stamp, tile->GetContentStamp());
    }
  return stamp;
}

namespace {

// A rectangle of a picture handed out piece by piece, each tile's extent its texture size.
template <class CopyPiece>
bool CopyOutOfTiles(ITexture* source, int srcX, int srcY, int width, int height, CopyPiece copyPiece) {
  // Tiles are laid out by texture size here, so texels in the margin are within reach as well.
  bool result = true;
  const RECT wanted{srcX, srcY, srcX + width, srcY + height};
  ForEachTile(source, &ITexture::GetTileTextureSize, [&](int x, int y, const RECT& tile) {
    RECT p;
    if (!Intersect(tile, wanted, &p)) return;
    CD3DTexture* from = source->GetTexture(x, y);
    if (!from || !copyPiece(from, p, tile)) result = false;
  });
  return result;
}

}  // namespace

bool CopyTextureToSurface(Graphics2D::ISurface* destination, ITexture* source, int dstX, int dstY, int srcX, int srcY,
                          int width, int height, CD3DSurface* staging) {
  if (!destination || !source || !destination->IsCreated() || !source->IsCreated()) return false;
  return CopyOutOfTiles(source, srcX, srcY, width, height, [&](CD3DTexture* tile, const RECT& p, const RECT& at) {
    // Example: srcX 250, width 20, dstX 0 over tiles 256 and 64 wide. The first tile gives 6
    // pixels from its texel 250 to x 0, the second 14 from its texel 0 to x 6.
    return CopyD3DTextureToSurface(tile, destination, dstX + p.left - srcX, dstY + p.top - srcY, p.left - at.left,
                                   p.top - at.top, p.right - p.left, p.bottom - p.top, staging);
  });
}

bool CopyTextureToD3DTexture(ID3DTexture* destination, ITexture* source, int dstX, int dstY, int srcX, int srcY,
                             int width, int height) {
  if (!destination || !source || !destination->IsCreated() || !source->IsCreated()) return false;
  return CopyOutOfTiles(source, srcX, srcY, width, height, [&](CD3DTexture* tile, const RECT& p, const RECT& at) {
    // The same offsets as in CopyTextureToSurface, with the destination doing the copy and its
    // failure turning the answer to false.
    return destination->CopyFromD3DTexture(tile, dstX + p.left - srcX, dstY + p.top - srcY, p.left - at.left,
                                           p.top - at.top, p.right - p.left, p.bottom - p.top);
  });
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
