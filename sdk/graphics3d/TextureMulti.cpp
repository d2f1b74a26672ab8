/*
 * Keeps an image in a grid of textures that fit the device's limits, and makes, shares, drops and
 * remakes them. The makers work out a grid, build the tiles row by row through _MakeTiles and then
 * record the sizes in _Finish, which registers a managed picture for restoring. A file arrives
 * either as an image to convert or as texels that PrepareTiles has converted, adopted only if plan
 * and grid still match. Pictures of one file can hold the same tiles through m_Shared, and m_Tiles
 * then merely repeats the pointers. Unload and OnLostDevice release the tiles but leave a
 * description in m_Desc, from which Reload and OnResetDevice make the picture again.
 */
#include "sdk/graphics3d/TextureMulti.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/base/file/MissingFileLog.h"
#include "sdk/graphics2d/kernels/FillRectBits.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/PicturePrefetch.h"
#include "sdk/graphics3d/VisibleParts.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

// Lower limit for the first and the last tile of a side that is split. A short side taking one
// tile is not bound by it: 5 pixels get a tile of 8.
constexpr UINT kSmallestTile = 32;
// A side shorter than this takes one tile however much of it stays empty, provided the tile fits
// the cap.
constexpr UINT kAlwaysOneTile = 128;

bool IsThirtyTwoBit(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// Only for tiles the caller owns; those of a shared picture are deleted by SharedTiles.
void DeleteTiles(const std::vector<CD3DTexture*>& tiles) {
  for (CD3DTexture* tile : tiles) {
    tile->Release();
    delete tile;
  }
}

// `visit(tileWidth, tileHeight, left, top)` for each tile, left to right and top to bottom, until
// one answers false.
template <class Visit>
bool EachTile(const CTextureMulti::Grid& grid, Visit visit) {
  // Stopping at the first false lets the makers give up a grid as soon as one tile fails.
  UINT top = 0;
  for (UINT row : grid.rows) {
    UINT left = 0;
    for (UINT column : grid.columns) {
      if (!visit(column, row, int(left), int(top))) return false;
      left += column;
    }
    top += row;
  }
  return true;
}

// The part of an image of `size` that the tile at (x, y) holds.
CTextureMulti::TilePart PartOfTile(const CTextureMulti::Grid& grid, SIZE size, UINT tileWidth, UINT tileHeight, int x,
                                   int y) {
  // The last column and row may reach past the image, and the minimum cuts them to what is left.
  // In an image 300 wide with tiles 256 and 64, the second tile starts at x 256 and holds 44
  // pixels.
  return {x, y, std::min(int(tileWidth), int(size.cx) - x), std::min(int(tileHeight), int(size.cy) - y),
          int(tileWidth), int(tileHeight), !grid.squareOnly};
}

}  // namespace

// Splits one side into tile lengths that together cover it, wasting little. With a cap of 2048,
// 1000 gives one tile of 1024, because the waste of 24 is under 1024 / 16 = 64. For 300 the waste
// of 212 is too much, and the result is {256, 64}.
std::vector<UINT> TileSizes(UINT size, UINT cap) {
  UINT p = std::bit_ceil(size);
  // Small images, and images within 1/16 of a power of two, take one tile.
  if (p <= cap && (size < kAlwaysOneTile || p - size < (p >> 4))) return {p};
  p = std::max(std::min(p / 2, cap), kSmallestTile);
  std::vector<UINT> sizes;
  UINT covered = 0;
  // Both tests are strict, so at least one pixel is left for the closing tile. The length is kept
  // while it fits and halved once it would overshoot. For 300: 256 is taken, the next 256 would
  // reach 512, 128 would still reach 384, and the loop ends with 44 left.
  while (p < size && covered + p < size) {
    sizes.push_back(p);
    covered += p;
    if (covered + p > size) p /= 2;
  }
  // The remainder is rounded up to a power of two, so 44 becomes 64; the excess is the margin
  // beyond the image.
  sizes.push_back(std::max(std::bit_ceil(size - covered), kSmallestTile));
  return sizes;
}

// The tiles of a picture made by CreateSharedFromFile with what its holders copy; deleted with
// their last holder (under its device lock), which also drops the entry for them.
struct CTextureMulti::SharedTiles {
  using Key = std::tuple<HWND, std::string, D3DFORMAT, D3DPOOL, bool>;
  // The window is part of the key, so pictures of different windows do not share tiles even for
  // the same file.
  Key key;
  std::vector<CD3DTexture*> tiles;
  Grid grid;
  SIZE tileNum{0, 0}, size{0, 0}, textureSize{0, 0};
  std::string fileName;

  SharedTiles() = default;
  SharedTiles(const SharedTiles&) = delete;
  SharedTiles& operator=(const SharedTiles&) = delete;
  ~SharedTiles();
  static std::mutex& EntriesLock() {
    // A local static is built at first use, so the lock and the map are ready whatever order the
    // program initialises its globals in.
    static std::mutex lock;
    return lock;
  }
  // The tiles held now, by what they were made from.
  static std::map<Key, std::weak_ptr<SharedTiles>>& Entries() {
    // Weak pointers, so the map alone keeps no tiles alive; an entry may be expired until its
    // owner's destructor removes it.
    static std::map<Key, std::weak_ptr<SharedTiles>> entries;
    return entries;
  }
  // Null for an entry that is absent or expired. Otherwise the caller gets a holding reference,
  // and the tiles cannot go away while it is kept.
  static std::shared_ptr<SharedTiles> Find(const Key& key) {
    std::lock_guard<std::mutex> lock(EntriesLock());
    const auto entry = Entries().find(key);
    return entry == Entries().end() ? nullptr : entry->second.lock();
  }
};

// The count is already zero when this runs, so the object's own entry tests as expired and is
// erased, while an entry taken by a newer live object stays. The lock is not recursive: nobody may
// drop a last reference while holding it.
CTextureMulti::SharedTiles::~SharedTiles() {
  DeleteTiles(tiles);
  std::lock_guard<std::mutex> lock(EntriesLock());
  // A picture made again from the same file may have taken the entry already.
  if (const auto entry = Entries().find(key); entry != Entries().end() && entry->second.expired())
    Entries().erase(entry);
}

CTextureMulti::~CTextureMulti() { Release(); }

// Resets everything, m_Desc included, so a caller that needs the description must copy it first
// and put it back afterwards.
void CTextureMulti::Release() {
  CD3DDeviceScopedLock deviceLock;
  CRestore3DResourceManager::GetInstance()->Unregister(this);
  // Shared tiles belong to SharedTiles: giving up the reference deletes them only if this was the
  // last holder. Deleting through m_Tiles as well would free them twice.
  if (m_Shared) m_Shared.reset();
  else DeleteTiles(m_Tiles);
  m_Tiles.clear();
  m_IsColorKey = false;
  m_FileName.clear();
  m_Desc = TEXTURE_DESC{};
  m_Grid = Grid{};
  m_TileNum = m_Size = m_TextureSize = SIZE{0, 0};
}

// Asks the first tile, so after a fallback this is the format in use and not the one requested.
D3DFORMAT CTextureMulti::GetFormat() { return m_Tiles.empty() ? D3DFMT_UNKNOWN : D3DFORMAT(m_Tiles[0]->GetFormat()); }
D3DPOOL CTextureMulti::GetPool() { return m_Tiles.empty() ? D3DPOOL(0) : m_Tiles[0]->GetPool(); }

// GetTexture doubles as the range check, so the indices below are within the grid.
SIZE CTextureMulti::GetTileSize(int x, int y) {
  if (!GetTexture(x, y)) return SIZE{0, 0};
  return SIZE{LONG(m_Grid.columns[size_t(x)]), LONG(m_Grid.rows[size_t(y)])};
}

SIZE CTextureMulti::GetTileTextureSize(int x, int y) {
  CD3DTexture* tile = GetTexture(x, y);
  return tile ? tile->GetTextureSize() : SIZE{0, 0};
}

CD3DTexture* CTextureMulti::GetTexture(int x, int y) {
  if (m_Tiles.empty() || x < 0 || y < 0 || x >= m_TileNum.cx || y >= m_TileNum.cy) return nullptr;
  // Row by row, the order in which _MakeTiles appends: with three columns, tile (1, 2) is element
  // 7.
  return m_Tiles[size_t(x) + size_t(y) * size_t(m_TileNum.cx)];
}

namespace {

// The device of the calling thread's window: what it allows a tile.
bool CurrentTileCaps(CTextureMulti::TileCaps* tileCaps) {
  // Without a Direct3D object or caps for the thread's window there are no limits to plan with,
  // and the callers make nothing.
  if (!CDirect3D8Manager::GetDirect3D8(AppFrame::GetCurrentAppHWnd())) return false;
  CD3DDeviceCaps* caps = CD3DDeviceReference::GetDeviceCaps();
  if (!caps) return false;
  // The device's limit is also held to kLargestTextureSide, whichever is smaller.
  tileCaps->width = std::min<UINT>(caps->m_Caps.MaxTextureWidth, kLargestTextureSide);
  tileCaps->height = std::min<UINT>(caps->m_Caps.MaxTextureHeight, kLargestTextureSide);
  tileCaps->squareOnly = (caps->m_Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  return true;
}

// Depends only on its arguments, so PrepareTiles can use limits noted earlier, and an equal grid
// later shows that its tiles still fit.
CTextureMulti::Grid GridFor(int width, int height, const CTextureMulti::TileCaps& caps) {
  CTextureMulti::Grid grid;
  grid.squareOnly = caps.squareOnly;
  if (!grid.squareOnly) {
    grid.columns = TileSizes(UINT(width), caps.width);
    grid.rows = TileSizes(UINT(height), caps.height);
    return grid;
  }
  // On square-only devices every tile has one common side. For 300x200 with limits of 256, the
  // side is 512 cut to 256, giving two columns and one row.
  const UINT side = std::min(std::min(std::bit_ceil(UINT(std::max(width, height))), caps.width), caps.height);
  grid.columns.assign((UINT(width) + side - 1) / side, side);
  grid.rows.assign((UINT(height) + side - 1) / side, side);
  return grid;
}

}  // namespace

bool CTextureMulti::_GridFor(int width, int height, Grid* grid) {
  TileCaps caps;
  if (!CurrentTileCaps(&caps)) return false;
  *grid = GridFor(width, height, caps);
  return true;
}

// Appends to m_Tiles, so the old tiles must have been released before. If `make` fails, the
// unique_ptr deletes the tile in hand and Release drops those already stored, leaving the picture
// empty rather than half made.
template <class MakeTile>
bool CTextureMulti::_MakeTiles(const Grid& grid, MakeTile make) {
  return EachTile(grid, [&](UINT tileWidth, UINT tileHeight, int left, int top) {
    auto tile = std::make_unique<CD3DTexture>();
    // The picture restores its tiles; they never register themselves.
    tile->SetManaged(false);
    if (!make(tile.get(), tileWidth, tileHeight, left, top)) {
      Release();
      return false;
    }
    m_Tiles.push_back(tile.release());
    return true;
  });
}

// To be called only after all tiles are made. The texture size adds up the tiles and can exceed
// the image: 300 wide in tiles of 256 and 64 gives 320.
void CTextureMulti::_Finish(const Grid& grid, int width, int height) {
  m_Grid = grid;
  m_TileNum = SIZE{LONG(grid.columns.size()), LONG(grid.rows.size())};
  m_Size = SIZE{width, height};
  UINT textureWidth = 0, textureHeight = 0;
  for (UINT column : grid.columns) textureWidth += column;
  for (UINT row : grid.rows) textureHeight += row;
  m_TextureSize = SIZE{LONG(textureWidth), LONG(textureHeight)};
  if (IsManaged()) _RegisterRestore();
}

bool CTextureMulti::Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) {
  CD3DDeviceScopedLock deviceLock;
  // Comes before the size check, so a refused Create still leaves the picture empty.
  Release();
  Grid grid;
  if (width < 1 || height < 1 || !_GridFor(width, height, &grid)) return false;
  const bool made = _MakeTiles(grid, [&](CD3DTexture* tile, UINT tileWidth, UINT tileHeight, int, int) {
    return tile->Create(int(tileWidth), int(tileHeight), format, pool, renderTarget);
  });
  // A 32-bit format that fails is tried again with 16 bits. A4R4G4B4 is not a 32-bit format, so
  // the recursion stops after one step.
  if (!made) return IsThirtyTwoBit(format) && Create(width, height, D3DFMT_A4R4G4B4, pool, renderTarget);
  _Finish(grid, width, height);
  return true;
}

bool CTextureMulti::CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey) {
  CD3DDeviceScopedLock deviceLock;
  Release();
  if (!image) return false;
  const SIZE size = image->GetSize();
  Grid grid;
  if (!_GridFor(size.cx, size.cy, &grid)) return false;
  // Lockable tiles take their parts of the image straight; others are filled from a staging
  // surface of the whole image, made once, which a lockable tile would hold the same.
  std::unique_ptr<CD3DSurface> staging;
  // Makes the surface at the first call and hands out the same one afterwards; null when the image
  // cannot be converted.
  auto stagingSurface = [&]() -> CD3DSurface* {
    if (staging) return staging.get();
    staging = std::make_unique<CD3DSurface>();
    staging->SetColorKey(GetColorKey());
    if (!staging->CreateFromImage(image, format, colorKey)) staging.reset();
    return staging.get();
  };
  // These cases need the staging surface for every tile, so a failure shows up before any tile is
  // made.
  if ((pool == D3DPOOL_DEFAULT || !CanConvertImagePart(image)) && !stagingSurface()) return false;
  const bool made = _MakeTiles(grid, [&](CD3DTexture* tile, UINT tileWidth, UINT tileHeight, int x, int y) {
    if (!tile->Create(int(tileWidth), int(tileHeight), format, pool, false)) return false;
    const TilePart part = PartOfTile(grid, size, tileWidth, tileHeight, x, y);
    // Direct conversion needs a lockable tile in exactly the requested format. Once a staging
    // surface exists, the remaining tiles are filled from it too.
    if (!staging && tile->GetPool() != D3DPOOL_DEFAULT && D3DFORMAT(tile->GetFormat()) == format)
      return _FillTileFromImage(tile, image, part, colorKey);
    CD3DSurface* source = stagingSurface();
    return source && _FillTileFromSurface(tile, source, part);
  });
  if (!made) return IsThirtyTwoBit(format) && CreateFromImage(image, D3DFMT_A4R4G4B4, pool, colorKey);
  _Finish(grid, size.cx, size.cy);
  // Set last because Release clears both on the way here. The file name decides whether _Remake
  // can read the pixels again.
  m_IsColorKey = colorKey;
  m_FileName = image->GetFileName();
  return true;
}

namespace {

// The tile's part of the image at the tile's origin, then the texel right of and below it
// repeating its edge, so filtered drawing at the image's edge does not blend with the transparent
// margin (on cards that take any tile size). `copy(dstX, dstY, imageRect)` moves the pixels; the
// part's copy decides the result.
template <class Copy>
bool CopyPartAndEdges(const CTextureMulti::TilePart& p, Copy copy) {
  // For a part 44 wide at image x 256 in a tile of 64, image column 299 is copied once more to
  // texel column 44. The texel diagonal to the part's corner is covered by neither extra copy and
  // stays clear.
  if (!copy(0, 0, RECT{p.x, p.y, p.x + p.width, p.y + p.height})) return false;
  if (p.repeatEdges && p.width < p.tileWidth)
    copy(p.width, 0, RECT{p.x + p.width - 1, p.y, p.x + p.width, p.y + p.height});
  if (p.repeatEdges && p.height < p.tileHeight)
    copy(0, p.height, RECT{p.x, p.y + p.height - 1, p.x + p.width, p.y + p.height});
  return true;
}

}  // namespace

// Clearing must come first, as it covers the whole tile: the margin needs it, and afterwards it
// would wipe out the copied part.
bool CTextureMulti::_FillTileFromSurface(CD3DTexture* tile, CD3DSurface* source, const TilePart& part) {
  return tile->Fill(0) && CopyPartAndEdges(part, [&](int dstX, int dstY, const RECT& from) {
           return tile->CopyFromD3DSurface(source, dstX, dstY, from.left, from.top, from.right - from.left,
                                           from.bottom - from.top);
         });
}

namespace {

// The tile's texels without the staging copy: the margin cleared and the image converted into
// them. Together they write every texel, so a fresh tile's own clearing can be spared. Texels with
// alpha give their visible parts too.
bool ConvertTileInto(BYTE* bits, LONG pitch, D3DFORMAT format, Graphics2D::IImageFile* image,
                     const CTextureMulti::TilePart& part, bool colorKey, DWORD key,
                     std::optional<std::vector<RECT>>& visible) {
  const int texelBytes = GetD3DFormatBitCount(format) / 8;
  const SIZE level{part.tileWidth, part.tileHeight};
  const DWORD clear = 0;
  auto clearMargin = [&](const RECT& margin) {
    return Graphics2D::FillRectBits(format, bits, pitch, nullptr, 0, &clear, POINT{margin.left, margin.top}, margin,
                                    margin, level, level);
  };
  // Two strips that do not overlap: right of the part at the part's height, then below it at full
  // tile width. For a part of 44x200 in a 64x256 tile these are x 44..64, y 0..200 and x 0..64, y
  // 200..256. The repeated edges are written afterwards, over the first texels of the strips.
  const bool cleared =
      (part.width == part.tileWidth || clearMargin(RECT{part.width, 0, part.tileWidth, part.height})) &&
      (part.height == part.tileHeight || clearMargin(RECT{0, part.height, part.tileWidth, part.tileHeight}));
  if (cleared)
    CopyPartAndEdges(part, [&](int dstX, int dstY, const RECT& from) {
      // The offsets are widened before multiplying, so row times pitch is not computed in a
      // narrower type.
      ConvertImagePartInto(bits + ptrdiff_t(dstY) * pitch + ptrdiff_t(dstX) * texelBytes, pitch, format, image, from,
                           colorKey, key, false);
      return true;
    });
  // Found while the texels are at hand; whoever holds them keeps them with the tile.
  if (cleared && format == D3DFMT_A8R8G8B8) visible = FindVisibleParts(bits, pitch, part.width, part.height);
  return cleared;
}

}  // namespace

// The tile locked to be overwritten: the conversion writes every texel.
bool CTextureMulti::_FillTileFromImage(CD3DTexture* tile, Graphics2D::IImageFile* image, const TilePart& part,
                                       bool colorKey) {
  // A failed lock counts as a failed tile, upon which _MakeTiles abandons the whole picture.
  if (!tile->LockToOverwrite()) return false;
  const DWORD key = GetColorKey();
  std::optional<std::vector<RECT>> visible;
  const bool converted = ConvertTileInto(tile->GetBits(), tile->GetPitch(), D3DFORMAT(tile->GetFormat()), image,
                                         part, colorKey, key, visible);
  // Runs whether or not the conversion worked; the bits and pitch taken above are for use only
  // while locked.
  tile->Unlock();
  // Kept once unlocked, for the texels the unlock leaves.
  if (visible) tile->KeepVisibleParts(std::move(*visible));
  return converted;
}

// Notes the device's limits together with the format and pool, so that PrepareTiles takes them
// from the plan. Nothing is answered for the default pool, or for a format the device does not
// offer for textures.
std::optional<CTextureMulti::TilePlan> CTextureMulti::PlanTiles(D3DFORMAT format, D3DPOOL pool) {
  TilePlan plan;
  CD3DDeviceCaps* caps = GetDeviceCaps();
  if (pool == D3DPOOL_DEFAULT || !CurrentTileCaps(&plan.caps) || !caps || !caps->IsTextureFormat(format, false, false))
    return std::nullopt;
  plan.format = format;
  plan.pool = pool;
  return plan;
}

std::unique_ptr<CTextureMulti::PreparedTiles> CTextureMulti::PrepareTiles(Graphics2D::IImageFile* image,
                                                                         const TilePlan& plan) {
  if (!image || !image->IsOpen() || !CanConvertImagePart(image)) return nullptr;
  auto prepared = std::make_unique<PreparedTiles>();
  prepared->plan = plan;
  prepared->size = image->GetSize();
  prepared->grid = GridFor(prepared->size.cx, prepared->size.cy, plan.caps);
  prepared->fileName = image->GetFileName();
  const bool converted = EachTile(prepared->grid, [&](UINT tileWidth, UINT tileHeight, int x, int y) {
    CTexelMemory texels(plan.format, int(tileWidth), int(tileHeight));
    if (texels.IsEmpty()) return false;
    const TilePart part = PartOfTile(prepared->grid, prepared->size, tileWidth, tileHeight, x, y);
    std::optional<std::vector<RECT>> visible;
    // Converted without a colour key, which is why CreateFromFile takes prepared tiles only when
    // none is asked for.
    if (!ConvertTileInto(texels.GetBits(), texels.GetPitch(), plan.format, image, part, false, 0, visible))
      return false;
    texels.Filled();
    prepared->tiles.push_back(std::move(texels));
    // An entry is added even when no parts were found, because _CreateFromPrepared steps through
    // both lists together.
    prepared->visibleParts.push_back(std::move(visible));
    return true;
  });
  // If one tile fails, those already converted are dropped with `prepared`.
  return converted ? std::move(prepared) : nullptr;
}

bool CTextureMulti::_CreateFromPrepared(PreparedTiles& prepared, D3DFORMAT format, D3DPOOL pool) {
  Grid grid;
  // Compared before Release, so on a mismatch the picture is untouched and the caller can read the
  // file anew. Comparing the grids catches a device whose limits split the image differently.
  if (prepared.plan.format != format || prepared.plan.pool != pool ||
      !_GridFor(prepared.size.cx, prepared.size.cy, &grid) || grid != prepared.grid)
    return false;
  Release();
  // Both lists were filled in EachTile's order, and _MakeTiles walks an equal grid the same way,
  // so plain iterators stay matched to their tiles.
  auto texels = prepared.tiles.begin();
  auto visible = prepared.visibleParts.begin();
  const bool made = _MakeTiles(grid, [&](CD3DTexture* tile, UINT, UINT, int, int) {
    std::optional<std::vector<RECT>>& parts = *visible++;
    if (!tile->CreateAdopting(*texels++, pool)) return false;
    if (parts) tile->KeepVisibleParts(std::move(*parts));
    return true;
  });
  if (!made) return false;
  _Finish(grid, prepared.size.cx, prepared.size.cy);
  m_FileName = prepared.fileName;
  return true;
}

bool CTextureMulti::CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                   const File::FileAsker& asker) {
  CD3DDeviceScopedLock deviceLock;
  CPicturePrefetch::ReadAhead read = CPicturePrefetch::TakeOrRead(fileName);
  // Prepared tiles are tried first; if they do not suit, the image is used instead, read again if
  // only tiles had come.
  if (read.tiles && !colorKey && _CreateFromPrepared(*read.tiles, format, pool)) return true;
  // Tiles prepared for another form or device: the file is read again.
  if (!read.image && read.tiles) read.image = CPicturePrefetch::ReadPicture(fileName);
  if (read.image) return CreateFromImage(read.image.get(), format, pool, colorKey);
  // A file that cannot be opened leaves the picture as it was.
  File::LogIfMissing(fileName, asker);
  return false;
}

bool CTextureMulti::CreateSharedFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                                         const File::FileAsker& asker) {
  CD3DDeviceScopedLock deviceLock;
  // Built from the requested format, so a later request finds the tiles even if they had to fall
  // back to another one.
  const SharedTiles::Key key{AppFrame::GetCurrentAppHWnd(), fileName, format, pool, colorKey};
  std::shared_ptr<SharedTiles> shared = SharedTiles::Find(key);
  // The picture already holds these very tiles, so there is nothing to exchange.
  if (shared && shared == m_Shared) return true;
  if (!shared) {
    if (!CreateFromFile(fileName, format, pool, colorKey, asker)) return false;
    // Made in place: a copy's destruction would delete the tiles.
    shared = std::make_shared<SharedTiles>();
    shared->key = key;
    // Ownership moves to the shared object. m_Tiles is left empty, so the Release below does not
    // delete the tiles just made.
    shared->tiles = std::exchange(m_Tiles, {});
    shared->grid = m_Grid;
    shared->tileNum = m_TileNum;
    shared->size = m_Size;
    shared->textureSize = m_TextureSize;
    shared->fileName = m_FileName;
    // The lock ends with this block, before Release. Release may destroy another SharedTiles,
    // whose destructor takes the same lock and would otherwise block for good.
    std::lock_guard<std::mutex> lock(SharedTiles::EntriesLock());
    SharedTiles::Entries()[key] = shared;
  }
  // Drops what the picture held before. The local `shared` keeps the new tiles alive meanwhile,
  // and the fields are set only afterwards because Release clears them.
  Release();
  m_Shared = shared;
  m_Tiles = shared->tiles;
  m_Grid = shared->grid;
  m_TileNum = shared->tileNum;
  m_Size = shared->size;
  m_TextureSize = shared->textureSize;
  m_FileName = shared->fileName;
  m_IsColorKey = colorKey;
  if (IsManaged()) _RegisterRestore();
  return true;
}

// The whole map is searched because the name is only one part of the key: a holder in any window,
// format or pool counts. Expired entries do not.
bool CTextureMulti::IsFileShared(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(SharedTiles::EntriesLock());
  return std::any_of(SharedTiles::Entries().begin(), SharedTiles::Entries().end(), [&](const auto& entry) {
    return std::get<1>(entry.first) == fileName && !entry.second.expired();
  });
}

// Must be called before Release, since format and pool are read from the first tile.
CTextureMulti::TEXTURE_DESC CTextureMulti::_Describe(bool lost, bool unloaded) {
  TEXTURE_DESC desc;
  desc.lost = lost;
  desc.unloaded = unloaded;
  desc.fileName = m_FileName;
  desc.width = m_Size.cx;
  desc.height = m_Size.cy;
  desc.format = GetFormat();
  desc.pool = GetPool();
  desc.colorKey = m_IsColorKey;
  desc.shared = m_Shared != nullptr;
  return desc;
}

// With no file name only an empty picture of the same size, format and pool comes back; the old
// pixels are gone. `desc` must not refer to m_Desc, which the makers clear through Release.
void CTextureMulti::_Remake(const TEXTURE_DESC& desc) {
  if (desc.fileName.empty())
    Create(desc.width, desc.height, desc.format, desc.pool, false);
  else if (desc.shared)
    CreateSharedFromFile(desc.fileName, desc.format, desc.pool, desc.colorKey);
  else
    CreateFromFile(desc.fileName, desc.format, desc.pool, desc.colorKey);
}

void CTextureMulti::Unload() {
  CD3DDeviceScopedLock deviceLock;
  if (!IsCreated()) return;
  // Keeps the lost flag as it was, so a picture can be both lost and unloaded.
  const TEXTURE_DESC desc = _Describe(m_Desc.lost, true);
  Release();
  // Assigned after Release, which would have wiped it.
  m_Desc = desc;
}

void CTextureMulti::Reload() {
  CD3DDeviceScopedLock deviceLock;
  if (!m_Desc.unloaded) return;
  // A copy, because Release on the next line clears m_Desc.
  const TEXTURE_DESC desc = m_Desc;
  Release();
  _Remake(desc);
}

void CTextureMulti::OnLostDevice() {
  // An unloaded picture already has its description; describing it again without tiles would
  // overwrite the size and file name with empty values.
  if (!IsCreated() && m_Desc.unloaded) return;
  const TEXTURE_DESC desc = _Describe(true, m_Desc.unloaded);
  Release();
  m_Desc = desc;
}

void CTextureMulti::OnResetDevice() {
  // A picture that was unloaded on purpose stays so after a reset, until Reload is called.
  if (!m_Desc.lost || m_Desc.unloaded) return;
  const TEXTURE_DESC desc = m_Desc;
  Release();
  _Remake(desc);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
