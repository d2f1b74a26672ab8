#include "sdk/graphics3d/TextureMulti.h"

#include "sdk/base/app/AppManager.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"

#include <algorithm>
#include <memory>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {
namespace {

constexpr UINT kLargestSide = 2048;
constexpr UINT kSmallestTile = 32;
constexpr UINT kAlwaysOneTile = 128;

UINT PowerOfTwoAtLeast(UINT size) {
  UINT side = 1;
  while (side < size) side <<= 1;
  return side;
}

bool IsThirtyTwoBit(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

}  // namespace

std::vector<UINT> TileSizes(UINT size, UINT cap) {
  UINT p = PowerOfTwoAtLeast(size);
  // Small images, and images within 1/16 of a power of two, take one tile.
  if (p <= cap && (size < kAlwaysOneTile || p - size < (p >> 4))) return {p};
  p = std::max(std::min(p / 2, cap), kSmallestTile);
  std::vector<UINT> sizes;
  UINT covered = 0;
  while (p < size && covered + p < size) {
    sizes.push_back(p);
    covered += p;
    if (covered + p > size) p /= 2;
  }
  sizes.push_back(std::max(PowerOfTwoAtLeast(size - covered), kSmallestTile));
  return sizes;
}

CTextureMulti::~CTextureMulti() { Release(); }

void CTextureMulti::Release() {
  CD3DDeviceScopedLock deviceLock;
  CRestore3DResourceManager::GetInstance()->Unregister(this);
  for (CD3DTexture* tile : m_Tiles) {
    tile->Release();
    delete tile;
  }
  m_Tiles.clear();
  m_IsColorKey = false;
  m_FileName.clear();
  m_Desc = TEXTURE_DESC{};
  m_TileNum = m_Size = m_TextureSize = SIZE{0, 0};
}

D3DFORMAT CTextureMulti::GetFormat() { return m_Tiles.empty() ? D3DFMT_UNKNOWN : D3DFORMAT(m_Tiles[0]->GetFormat()); }
D3DPOOL CTextureMulti::GetPool() { return m_Tiles.empty() ? D3DPOOL(0) : m_Tiles[0]->GetPool(); }

SIZE CTextureMulti::GetTileSize(int x, int y) {
  CD3DTexture* tile = GetTexture(x, y);
  return tile ? tile->GetSize() : SIZE{0, 0};
}

SIZE CTextureMulti::GetTileTextureSize(int x, int y) {
  CD3DTexture* tile = GetTexture(x, y);
  return tile ? tile->GetTextureSize() : SIZE{0, 0};
}

CD3DTexture* CTextureMulti::GetTexture(int x, int y) {
  if (m_Tiles.empty() || x < 0 || y < 0 || x >= m_TileNum.cx || y >= m_TileNum.cy) return nullptr;
  return m_Tiles[size_t(x) + size_t(y) * size_t(m_TileNum.cx)];
}

bool CTextureMulti::_GridFor(int width, int height, Grid* grid) {
  if (!CDirect3D8Manager::GetDirect3D8(AppFrame::GetCurrentAppHWnd())) return false;
  CD3DDeviceCaps* caps = GetDeviceCaps();
  if (!caps) return false;
  const UINT capWidth = std::min<UINT>(caps->m_Caps.MaxTextureWidth, kLargestSide);
  const UINT capHeight = std::min<UINT>(caps->m_Caps.MaxTextureHeight, kLargestSide);
  grid->squareOnly = (caps->m_Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  if (!grid->squareOnly) {
    grid->columns = TileSizes(UINT(width), capWidth);
    grid->rows = TileSizes(UINT(height), capHeight);
    return true;
  }
  const UINT side = std::min(std::min(PowerOfTwoAtLeast(UINT(std::max(width, height))), capWidth), capHeight);
  grid->columns.assign((UINT(width) + side - 1) / side, side);
  grid->rows.assign((UINT(height) + side - 1) / side, side);
  return true;
}

template <class MakeTile>
bool CTextureMulti::_MakeTiles(const Grid& grid, MakeTile make) {
  UINT top = 0;
  for (size_t row = 0; row < grid.rows.size(); ++row) {
    UINT left = 0;
    for (size_t column = 0; column < grid.columns.size(); ++column) {
      auto tile = std::make_unique<CD3DTexture>();
      // The picture restores its tiles; they never register themselves.
      tile->SetManaged(false);
      if (!make(tile.get(), grid.columns[column], grid.rows[row], int(left), int(top))) {
        Release();
        return false;
      }
      m_Tiles.push_back(tile.release());
      left += grid.columns[column];
    }
    top += grid.rows[row];
  }
  return true;
}

void CTextureMulti::_Finish(const Grid& grid, int width, int height) {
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
  Release();
  Grid grid;
  if (width < 1 || height < 1 || !_GridFor(width, height, &grid)) return false;
  const bool made = _MakeTiles(grid, [&](CD3DTexture* tile, UINT tileWidth, UINT tileHeight, int, int) {
    return tile->Create(int(tileWidth), int(tileHeight), format, pool, renderTarget);
  });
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
  CD3DSurface staging;
  staging.SetColorKey(GetColorKey());
  if (!staging.CreateFromImage(image, format, colorKey)) return false;
  const bool made = _MakeTiles(grid, [&](CD3DTexture* tile, UINT tileWidth, UINT tileHeight, int x, int y) {
    const int copyWidth = std::min(int(tileWidth), int(size.cx) - x);
    const int copyHeight = std::min(int(tileHeight), int(size.cy) - y);
    if (!tile->Create(int(tileWidth), int(tileHeight), format, pool, false) || !tile->Fill(0) ||
        !tile->CopyFromD3DSurface(&staging, 0, 0, x, y, copyWidth, copyHeight))
      return false;
    // The texel right of and below the image repeats its edge, so filtered drawing at the
    // image's edge does not blend with the transparent margin.
    if (!grid.squareOnly && copyWidth < int(tileWidth))
      tile->CopyFromD3DSurface(&staging, copyWidth, 0, x + copyWidth - 1, y, 1, copyHeight);
    if (!grid.squareOnly && copyHeight < int(tileHeight))
      tile->CopyFromD3DSurface(&staging, 0, copyHeight, x, y + copyHeight - 1, copyWidth, 1);
    return true;
  });
  if (!made) return IsThirtyTwoBit(format) && CreateFromImage(image, D3DFMT_A4R4G4B4, pool, colorKey);
  _Finish(grid, size.cx, size.cy);
  m_IsColorKey = colorKey;
  m_FileName = image->GetFileName();
  return true;
}

bool CTextureMulti::CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey) {
  CD3DDeviceScopedLock deviceLock;
  Graphics2D::CImageFile image;
  // A file that cannot be opened leaves the picture as it was.
  if (!image.Open(fileName)) return false;
  return CreateFromImage(&image, format, pool, colorKey);
}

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
  return desc;
}

void CTextureMulti::_Remake(const TEXTURE_DESC& desc) {
  if (desc.fileName.empty())
    Create(desc.width, desc.height, desc.format, desc.pool, false);
  else
    CreateFromFile(desc.fileName, desc.format, desc.pool, desc.colorKey);
}

void CTextureMulti::Unload() {
  CD3DDeviceScopedLock deviceLock;
  if (!IsCreated()) return;
  const TEXTURE_DESC desc = _Describe(m_Desc.lost, true);
  Release();
  m_Desc = desc;
}

void CTextureMulti::Reload() {
  CD3DDeviceScopedLock deviceLock;
  if (!m_Desc.unloaded) return;
  const TEXTURE_DESC desc = m_Desc;
  Release();
  _Remake(desc);
}

void CTextureMulti::OnLostDevice() {
  if (!IsCreated() && m_Desc.unloaded) return;
  const TEXTURE_DESC desc = _Describe(true, m_Desc.unloaded);
  Release();
  m_Desc = desc;
}

void CTextureMulti::OnResetDevice() {
  if (!m_Desc.lost || m_Desc.unloaded) return;
  const TEXTURE_DESC desc = m_Desc;
  Release();
  _Remake(desc);
}

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
