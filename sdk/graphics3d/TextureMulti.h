// The picture class of the game: an image split over a grid of power-of-two tiles chosen to waste
// little texture memory and to stay within what the device accepts; drawn, filled and copied by
// the picture defaults, made again after a device reset or an Unload. Creations, Unload, Reload
// and Release hold the device lock throughout, so a restore never meets a half-made picture.
#pragma once

#include "sdk/graphics3d/Texture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VostGameSDK4th::Base::Graphics::Graphics3D {

// The tile sizes along one axis for an image of `size` and a device cap of `cap` (at most 2048).
std::vector<UINT> TileSizes(UINT size, UINT cap);

class CTextureMulti : public IImageTexture {
 public:
  CTextureMulti() = default;
  ~CTextureMulti() override;

  void Release() override;
  bool IsCreated() override { return !m_Tiles.empty(); }
  D3DFORMAT GetFormat() override;
  D3DPOOL GetPool() override;
  SIZE GetTileNum() override { return m_TileNum; }
  SIZE GetTileSize(int x, int y) override;
  SIZE GetSize() override { return m_Size; }
  SIZE GetTileTextureSize(int x, int y) override;
  SIZE GetTextureSize() override { return m_TextureSize; }
  CD3DTexture* GetTexture(int x, int y) override;
  void Unload() override;
  void Reload() override;

  bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget) override;
  bool CreateFromImage(Graphics2D::IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey) override;
  bool CreateFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                      const File::FileAsker& asker = File::FileAsker::Here()) override;
  // CreateFromFile for a picture that is only drawn: while another picture of the same window
  // holds the tiles made from the same file, format, pool and key, this one holds them too
  // instead of decoding the file again; the last holder's release frees them. Never write into
  // such a picture: every holder would show the change.
  bool CreateSharedFromFile(const std::string& fileName, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                            const File::FileAsker& asker = File::FileAsker::Here());
  // Whether a live picture made by CreateSharedFromFile holds tiles made from the file.
  static bool IsFileShared(const std::string& fileName);
  // Whether the tiles are held with other pictures.
  bool IsShared() const { return m_Shared && m_Shared.use_count() > 1; }

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

  // How to make the picture again (the tiled picture's own record).
  struct TEXTURE_DESC {
    bool lost = false;
    bool unloaded = false;
    std::string fileName;
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool colorKey = false;
    bool shared = false;
  };

  // A tile's share of the image: its part from (x, y), the tile's size, and whether the texel
  // past the part's right and bottom edges repeats them.
  struct TilePart {
    int x, y, width, height;
    int tileWidth, tileHeight;
    bool repeatEdges;
  };

  // The tile sizes of a picture, left to right and top to bottom.
  struct Grid {
    std::vector<UINT> columns, rows;
    bool squareOnly = false;
    bool operator==(const Grid&) const = default;
  };
  // What the device allows a tile: its largest sides, and whether tiles must be square.
  struct TileCaps {
    UINT width = 0, height = 0;
    bool squareOnly = false;
  };
  // How the current device would tile and store a picture of a format and pool, taken on the
  // device's thread so that another thread can convert pictures into their tiles ahead.
  struct TilePlan {
    TileCaps caps;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
  };
  // None where the tiles could not take converted pixels: no device, the default pool, a format
  // the device does not store as it is.
  static std::optional<TilePlan> PlanTiles(D3DFORMAT format, D3DPOOL pool);
  // A picture's tiles converted ahead, without a colour key: each what CreateFromImage would write
  // into the tile, in memory the tile takes (CreateFromFile takes them from the prefetch).
  struct PreparedTiles {
    TilePlan plan;
    Grid grid;
    std::vector<CTexelMemory> tiles;
    std::vector<std::optional<std::vector<RECT>>> visibleParts;  // of each tile, where its texels hold alpha
    std::string fileName;
    SIZE size{0, 0};
  };
  // On any thread; null for an image that cannot be cut into tiles or memory the device does not
  // give.
  static std::unique_ptr<PreparedTiles> PrepareTiles(Graphics2D::IImageFile* image, const TilePlan& plan);

 private:
  bool _GridFor(int width, int height, Grid* grid);
  // The picture's tiles made of the prepared ones; false, leaving the picture as it was, where
  // they are not the tiles this device would make of the file in this format and pool.
  bool _CreateFromPrepared(PreparedTiles& prepared, D3DFORMAT format, D3DPOOL pool);
  // Each tile made by `make` (tile, column, row, origin); a failing tile empties the picture.
  template <class MakeTile>
  bool _MakeTiles(const Grid& grid, MakeTile make);
  void _Finish(const Grid& grid, int width, int height);
  bool _FillTileFromSurface(CD3DTexture* tile, CD3DSurface* source, const TilePart& part);
  bool _FillTileFromImage(CD3DTexture* tile, Graphics2D::IImageFile* image, const TilePart& part, bool colorKey);
  TEXTURE_DESC _Describe(bool lost, bool unloaded);
  void _Remake(const TEXTURE_DESC& desc);

  struct SharedTiles;
  // The owner of m_Tiles when they are shared (CreateSharedFromFile), else null.
  std::shared_ptr<SharedTiles> m_Shared;
  std::vector<CD3DTexture*> m_Tiles;
  // The tiles' sizes, which hold as long as the tiles: a draw reads them without their locks.
  Grid m_Grid;
  SIZE m_TileNum{0, 0};
  SIZE m_Size{0, 0};
  SIZE m_TextureSize{0, 0};
  std::string m_FileName;
  bool m_IsColorKey = false;
  TEXTURE_DESC m_Desc;
};

}  // namespace VostGameSDK4th::Base::Graphics::Graphics3D
