/*
 * Checks how a picture is cut into a grid of texture tiles, how those tiles are filled, drawn,
 * copied, shared and restored, and how a picture held in one texture differs. Most image tests
 * write a Gradient to a temporary BMP, load it and read texels back; since each colour encodes its
 * column and row, a wrong texel tells which image pixel landed there. Tests that need a device
 * call StartFrame before making pictures, and StartRecording before a draw whose quads DrawnQuads
 * then returns. A device loss is staged with LoseDevice followed by RestoreDevice, after which the
 * pictures are examined again.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/TextureSingle.h"

namespace Graphics3DTesting {
namespace {

using G3D::CTextureMulti;
using G3D::DRAW_VERTEX;
using G3D::RECTF;

// The pixel fields are in blue, green, red order, so blue is the row, red the low byte of the
// column and green its high byte. Column 299 of row 7 is 0x2B0107: 299 = 0x12B gives red 0x2B and
// green 1. Rows repeat after 256, columns only after 65536. Expected texels throughout the tests
// are worked out from this layout, so a change here changes them all.
std::vector<std::vector<bmpfixture::Pixel>> Gradient(int width, int height) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = bmpfixture::Pixel{BYTE(y), BYTE(x >> 8), BYTE(x), 0};
  return rows;
}

// One length of a picture, the largest tile allowed, and the tile lengths expected from first to
// last.
struct TileCase {
  UINT size, cap;
  std::vector<UINT> tiles;
};

TEST(TileSizesTest, TheTilingRule) {
  // The tiles must cover the length, and their sum may exceed it: 600 becomes 512 + 128 = 640.
  // Lengths need not fall from tile to tile: for 4081 the tiles down to 16 cover 4080, and the one
  // pixel left gets a tile of 32. A remainder of 1 after a full tile takes 32 as well, while a
  // whole picture of length 1 takes a tile of 1.
  const TileCase cases[] = {
      {100, 2048, {128}},
      {1000, 2048, {1024}},
      {800, 2048, {512, 256, 32}},
      {600, 2048, {512, 128}},
      {1025, 2048, {1024, 32}},
      {2100, 2048, {2048, 64}},
      {3000, 2048, {2048, 1024}},
      {5000, 2048, {2048, 2048, 1024}},
      {1500, 1024, {1024, 512}},
      {4081, 2048, {2048, 1024, 512, 256, 128, 64, 32, 16, 32}},
      {1, 2048, {1}},
      {130, 2048, {128, 32}},
  };
  for (const TileCase& c : cases) EXPECT_EQ(c.tiles, G3D::TileSizes(c.size, c.cap)) << c.size << " cap " << c.cap;
}

class PictureTest : public GraphicsFixture {
 protected:
  // Reads a texel of one tile, in that tile's own coordinates. The step of 4 bytes holds only for
  // 32-bit formats, and x and y are not checked, so callers must stay within the tile. The tile is
  // locked for the length of each call.
  DWORD Texel(G3D::CD3DTexture* tile, int x, int y) {
    Graphics2D::CSurfaceLocker lock(tile);
    return *reinterpret_cast<const DWORD*>(tile->GetBits() + y * tile->GetPitch() + x * 4);
  }
};

TEST_F(PictureTest, GridsOfPictures) {
  StartFrame();
  CTextureMulti picture;
  // 800 is cut into 512 + 256 + 32 and 600 into 512 + 128, so the grid is 3 x 2 and the tiles
  // together measure 800 x 640. The last tile, (2, 1), is therefore 32 x 128.
  ASSERT_TRUE(picture.Create(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(3, picture.GetTileNum().cx);
  EXPECT_EQ(2, picture.GetTileNum().cy);
  EXPECT_EQ(800, picture.GetTextureSize().cx);
  EXPECT_EQ(640, picture.GetTextureSize().cy);
  EXPECT_EQ(32, picture.GetTileSize(2, 1).cx);
  EXPECT_EQ(128, picture.GetTileSize(2, 1).cy);
  EXPECT_EQ(nullptr, picture.GetTexture(5, 0));
  // A zero width makes Create fail and also leaves the picture without its earlier tiles, unlike a
  // failed load from a file, which keeps them.
  EXPECT_FALSE(picture.Create(0, 10, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(picture.IsCreated());
  m_Frame.reset();
  Machine square;
  square.squareOnly = true;
  square.maxTextureSize = 1024;
  StartFrame(square);
  // With square tiles of at most 1024, the 1280 columns need two tiles and the 720 rows one. The
  // second tile has only 256 columns of image but still a 1024 x 1024 texture, hence a texture
  // width of 2048.
  ASSERT_TRUE(picture.Create(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(2, picture.GetTileNum().cx);
  EXPECT_EQ(1, picture.GetTileNum().cy);
  EXPECT_EQ(1024, picture.GetTileTextureSize(1, 0).cx);
  EXPECT_EQ(1024, picture.GetTileTextureSize(1, 0).cy);
  EXPECT_EQ(2048, picture.GetTextureSize().cx);
}

// What a picture says of its tiles' sizes is what each tile says of itself, nothing outside
// the grid, and rows of them as wide as the picture's texture: through creation, files, a second
// holder of shared tiles, unloading, a lost device and a release.
TEST_F(PictureTest, TileSizesAreTheTilesOwnThroughEveryChangeOfTiles) {
  StartFrame();
  bmpfixture::Folder folder;
  // Walks the grid and a ring of one position around it, where a missing tile must be reported as
  // 0 x 0. Those zeros leave the row sum untouched, so it can be compared with the texture width.
  // With a grid of 0 x 0 the loops still ask for positions -1 and 0 in each direction, so a
  // picture without tiles is checked too.
  auto tilesAsTheySay = [](CTextureMulti& picture) {
    const SIZE grid = picture.GetTileNum();
    for (int y = -1; y <= grid.cy; ++y) {
      LONG rowWidth = 0;
      for (int x = -1; x <= grid.cx; ++x) {
        G3D::CD3DTexture* tile = picture.GetTexture(x, y);
        const SIZE said = picture.GetTileSize(x, y), own = tile ? tile->GetSize() : SIZE{0, 0};
        if (said.cx != own.cx || said.cy != own.cy) return false;
        rowWidth += said.cx;
      }
      if (y >= 0 && y < grid.cy && rowWidth != picture.GetTextureSize().cx) return false;
    }
    return true;
  };
  for (const SIZE size : {SIZE{800, 600}, SIZE{300, 20}, SIZE{1280, 720}, SIZE{100, 1025}}) {
    SCOPED_TRACE(size.cx * 10000 + size.cy);
    // These live for one size only. The next round writes another image under the same file name,
    // and a shared picture still alive from this round would hand its old tiles to the new one.
    CTextureMulti made, fromFile, first, second;
    ASSERT_TRUE(made.Create(size.cx, size.cy, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    EXPECT_TRUE(tilesAsTheySay(made));
    const std::string file = folder.Write("tiles.bmp", bmpfixture::MakeBmp(Gradient(size.cx, size.cy), 24));
    ASSERT_TRUE(fromFile.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
    ASSERT_TRUE(first.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    ASSERT_TRUE(second.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    for (CTextureMulti* picture : {&fromFile, &first, &second}) EXPECT_TRUE(tilesAsTheySay(*picture));
    // Only one of the two holders lets go, so the other must still report the full grid.
    first.Unload();
    EXPECT_TRUE(tilesAsTheySay(first));
    EXPECT_TRUE(tilesAsTheySay(second));
    vost::d3d8::LoseDevice(Raw(), TRUE);
    ASSERT_TRUE(m_Frame->RestoreDevice());
    // RestoreDevice does not bring back a picture that was unloaded by call, so this one needs its
    // own Reload before the check.
    first.Reload();
    for (CTextureMulti* picture : {&made, &fromFile, &first, &second}) EXPECT_TRUE(tilesAsTheySay(*picture));
    second.Release();
    EXPECT_TRUE(tilesAsTheySay(first));
    EXPECT_TRUE(tilesAsTheySay(second));
  }
}

TEST_F(PictureTest, PiecesMeetAtTheScaledSeams) {
  StartFrame();
  CTextureMulti picture;
  ASSERT_TRUE(picture.Create(800, 100, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_EQ(3, picture.GetTileNum().cx);
  StartRecording();
  // 800 x 100 is drawn at twice its size from (10, 20). The seams after 512 and 768 columns fall
  // at 10 + 1024 = 1034 and 10 + 1536 = 1546, each less the half pixel that lines texels up with
  // pixels in Direct3D 8. Neighbouring quads must give the same x at a seam, or a gap or an
  // overlap would show.
  ASSERT_TRUE(picture.DrawRect(RECTF{10, 20, 1610, 220}, RECTF{0, 0, 800, 100}, 0xFFFFFFFF));
  auto quads = DrawnQuads();
  ASSERT_EQ(3u, quads.size());
  EXPECT_FLOAT_EQ(9.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(10 + 512 * 2 - 0.5f, quads[0][1].x);
  EXPECT_FLOAT_EQ(quads[0][1].x, quads[1][0].x);
  EXPECT_FLOAT_EQ(quads[1][1].x, quads[2][0].x);
  EXPECT_FLOAT_EQ(1609.5f, quads[2][1].x);
  EXPECT_FLOAT_EQ(219.5f, quads[2][3].y);

  // Inside the second tile: one piece with coordinates of that tile.
  StartRecording();
  // Columns 600 to 700 lie within the second tile, which starts at 512 and is 256 wide, so u runs
  // from 88/256 to 188/256. The tiles the source rectangle misses add no quad.
  ASSERT_TRUE(picture.DrawSrc(0, 0, RECTF{600, 10, 700, 60}, 0xFFFFFFFF));
  quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_FLOAT_EQ((600.0f - 512) / 256, quads[0][0].u);
  EXPECT_FLOAT_EQ((700.0f - 512) / 256, quads[0][1].u);

  // Every piece turns about the centre of the whole picture: a push of z = D halves it about (400, 50).
  D3DMATRIX push;
  // Halving about (400, 50) takes the left edge to 200, the first seam to 400 + 112 / 2 = 456, the
  // right edge to 600 and the top to 25. If each piece turned about its own centre, the seams
  // would come apart.
  G3D::MatrixTranslation(&push, 0, 0, 2800);
  StartRecording();
  ASSERT_TRUE(picture.DrawTransformRect(&push, RECTF{0, 0, 800, 100}, RECTF{0, 0, 800, 100}, 0xFFFFFFFF));
  quads = DrawnQuads();
  ASSERT_EQ(3u, quads.size());
  EXPECT_FLOAT_EQ(200 - 0.5f, quads[0][0].x);
  EXPECT_FLOAT_EQ(400 + (512 - 400) * 0.5f - 0.5f, quads[0][1].x);
  EXPECT_FLOAT_EQ(quads[0][1].x, quads[1][0].x);
  EXPECT_FLOAT_EQ(600 - 0.5f, quads[2][1].x);
  EXPECT_FLOAT_EQ(25 - 0.5f, quads[1][0].y);

  CTextureMulti empty;
  // Recording starts afresh, so an empty list proves that the refused draws sent nothing to the
  // device.
  StartRecording();
  EXPECT_FALSE(empty.DrawClip(0, 0, RECT{0, 0, 10, 10}, 0xFFFFFFFF));
  EXPECT_FALSE(empty.Draw(0, 0, 0xFFFFFFFF));
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(PictureTest, EdgeTexelsRepeatTheImageAndKeysFollowTheFormat) {
  StartFrame();
  bmpfixture::Folder folder;
  // 130 columns take tiles of 128 and 32, and 6 rows take a height of 8. The second tile thus
  // holds just two image columns, leaving room to see the repeated edge and the clear texels after
  // it.
  const std::string file = folder.Write("wide.bmp", bmpfixture::MakeBmp(Gradient(130, 6), 24));
  CTextureMulti picture;
  ASSERT_TRUE(picture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_EQ(2, picture.GetTileNum().cx);
  G3D::CD3DTexture* last = picture.GetTexture(1, 0);
  ASSERT_EQ(32, last->GetSize().cx);
  ASSERT_EQ(8, last->GetSize().cy);
  EXPECT_EQ(0xFF800000u, Texel(last, 0, 0));       // image column 128
  EXPECT_EQ(0xFF810002u, Texel(last, 1, 2));       // column 129, the last
  EXPECT_EQ(0xFF810002u, Texel(last, 2, 2));       // repeated once
  EXPECT_EQ(0u, Texel(last, 3, 2));                // then transparent black
  EXPECT_EQ(0xFF810005u, Texel(last, 1, 6));       // the row below repeats the last row
  EXPECT_EQ(0u, Texel(last, 2, 6));                // the corner stays transparent black
  EXPECT_EQ(0u, Texel(last, 1, 7));
  // These coordinates are the picture's: column 129 is texel 1 of the second tile. Column 200 is
  // past both tiles, which end at 160, and reads as 0.
  EXPECT_EQ(0xFF810002u, G3D::GetTexturePixel(&picture, 129, 2));
  EXPECT_EQ(0u, G3D::GetTexturePixel(&picture, 200, 2));

  struct KeyCase {
    D3DFORMAT format;
    D3DCOLOR key, reduced;
  };
  // A key is cut to the bits its format stores, or it would never equal a stored texel. For
  // R5G6B5, red 0x12 keeps five bits and becomes 0x10, green 0x34 keeps six and stays, and blue
  // 0x56 becomes 0x50; alpha drops to 0 because the format has none.
  for (const KeyCase& c : {KeyCase{D3DFMT_X1R5G5B5, 0xFFFF00FF, 0x00F800F8}, KeyCase{D3DFMT_R5G6B5, 0xFF123456, 0x00103450},
                           KeyCase{D3DFMT_A8R8G8B8, 0xFF123456, 0xFF123456}}) {
    CTextureMulti keyed;
    ASSERT_TRUE(keyed.Create(8, 8, c.format, D3DPOOL_MANAGED, false));
    keyed.SetColorKey(c.key);
    EXPECT_EQ(c.reduced, keyed.GetColorKey()) << c.format;
  }
  CTextureMulti empty;
  // Without tiles there is no format to cut the key to, so it is kept as given.
  empty.SetColorKey(0xFF123456);
  EXPECT_EQ(0xFF123456u, empty.GetColorKey());
  // Copying from a picture without tiles counts as success, and reading a pixel of one gives 0.
  EXPECT_TRUE(picture.CopyFromTexture(&empty, 0, 0, 0, 0, 10, 10));
  EXPECT_EQ(0u, G3D::GetTexturePixel(&empty, 0, 0));
}

// Every texel of a picture over two rows and two columns of tiles, with an alpha plane, and the
// edges past the image repeated once. The tiles are written whole without being cleared first, so
// tiles of the same shapes filled with white are released before, for their memory to come back.
TEST_F(PictureTest, TilesOverRowsAndColumnsHoldTheImageAndItsAlpha) {
  StartFrame();
  constexpr int kSide = 130;
  {
    CTextureMulti white;
    ASSERT_TRUE(white.Create(kSide, kSide, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 2; ++tx) ASSERT_TRUE(white.GetTexture(tx, ty)->Fill(0xFFFFFFFF));
  }
  bmpfixture::Folder folder;
  const std::string file = folder.Write("square.bmp", bmpfixture::MakeBmp(Gradient(kSide, kSide), 24));
  // The alpha plane is a headerless file beside the image, under the same name with .alp, one byte
  // for each pixel row by row. Its values step by 7 along a row and by 3 down a column, modulo
  // 256, so a shifted or swapped plane does not match.
  std::vector<BYTE> alpha(size_t(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) alpha[size_t(y) * kSide + x] = BYTE(x * 7 + y * 3 + 1);
  folder.Write("square.alp", alpha);
  CTextureMulti picture;
  ASSERT_TRUE(picture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_EQ(2, picture.GetTileNum().cx);
  ASSERT_EQ(2, picture.GetTileNum().cy);
  int wrong = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Alpha from the plane goes on top of the gradient's colour. Pixel (129, 2) has alpha 129 *
      // 7 + 2 * 3 + 1 = 910, which is 0x8E in a byte, so the texel is 0x8E810002.
      const D3DCOLOR expected = D3DCOLOR(alpha[size_t(y) * kSide + x]) << 24 | D3DCOLOR(x & 0xFF) << 16 |
                                D3DCOLOR(x >> 8) << 8 | D3DCOLOR(y);
      const D3DCOLOR texel = G3D::GetTexturePixel(&picture, x, y);
      // The count rises for each wrong texel, but only the first three are printed; the total is
      // checked after the loop.
      if (texel != expected && wrong++ < 3)
        ADD_FAILURE() << x << "," << y << ": " << std::hex << texel << " for " << expected;
    }
  EXPECT_EQ(0, wrong);
  G3D::CD3DTexture* corner = picture.GetTexture(1, 1);
  // Alpha is masked off here because it comes from the plane. The two comparisons below use whole
  // texels, so they show that the edges repeat alpha as well as colour.
  EXPECT_EQ(0xFF810081u & 0x00FFFFFFu, Texel(corner, 1, 1) & 0x00FFFFFFu);  // image pixel (129, 129)
  EXPECT_EQ(Texel(corner, 1, 1), Texel(corner, 2, 1));                     // the last column repeated
  EXPECT_EQ(Texel(corner, 1, 1), Texel(corner, 1, 2));                     // the last row repeated
  // Past the image and its repeated edges, every texel of each tile is clear.
  int written = 0;
  for (int ty = 0; ty < 2; ++ty)
    for (int tx = 0; tx < 2; ++tx) {
      G3D::CD3DTexture* tile = picture.GetTexture(tx, ty);
      const SIZE size = tile->GetTextureSize();
      // The part of the image in this tile: 128 in the first column or row of tiles, 130 - 128 = 2
      // in the second.
      const int partWidth = tx ? kSide - 128 : 128, partHeight = ty ? kSide - 128 : 128;
      for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
          // Allows one column right of the image part and one row below it, but not the corner
          // where they would meet. In tile (1, 1), texels (2, 0) and (0, 2) may be set while (2,
          // 2) must be clear.
          const bool imageOrEdge = (x <= partWidth && y < partHeight) || (x < partWidth && y <= partHeight);
          if (!imageOrEdge && Texel(tile, x, y) != 0 && written++ < 3)
            ADD_FAILURE() << "tile " << tx << "," << ty << " texel " << x << "," << y << ": " << std::hex << Texel(tile, x, y);
        }
    }
  EXPECT_EQ(0, written);
}

TEST_F(PictureTest, CopiesAcrossTileSeams) {
  StartFrame();
  bmpfixture::Folder folder;
  const std::string file = folder.Write("source.bmp", bmpfixture::MakeBmp(Gradient(800, 8), 24));
  CTextureMulti source, target;
  ASSERT_TRUE(source.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(target.Create(800, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  // Cleared so that the column just left of the copy can be seen to stay untouched.
  ASSERT_TRUE(target.Clear());
  // From column 500 of the source to column 505 of the target, across the 512 seam of both.
  ASSERT_TRUE(target.CopyFromTexture(&source, 505, 1, 500, 1, 40, 4));
  // Both ends of the copy, both sides of the target's seam, and a column beyond the source's seam.
  // For 520 the source column is 515, so the colour is 0x030201: red 3, green 2, blue 1 for row 1.
  for (int x : {505, 510, 511, 512, 520, 544}) {
    const int from = x - 5;
    EXPECT_EQ(DWORD(((from >> 8) << 8) | (from & 0xFF) << 16 | 1), G3D::GetTexturePixel(&target, x, 1) & 0xFFFFFF) << x;
  }
  EXPECT_EQ(0u, G3D::GetTexturePixel(&target, 504, 1) & 0xFFFFFF);
  Graphics2D::CSurface surface;
  ASSERT_TRUE(surface.Create(64, 8, false, false, D3DFMT_X8R8G8B8, 0));
  // Source columns 490 to 553 go to the surface, so the seam at 512 falls at surface column 22.
  // Pixel (40, 3) lies beyond it and comes from source column 530, which gives 0x120203.
  ASSERT_TRUE(G3D::CopyTextureToSurface(&surface, &source, 0, 0, 490, 0, 64, 8));
  ASSERT_TRUE(surface.Lock());
  EXPECT_EQ(DWORD(490 & 0xFF) << 16 | 1u << 8, surface.GetPixel(0, 0) & 0xFFFFFF);
  EXPECT_EQ(DWORD(530 & 0xFF) << 16 | 2u << 8 | 3, surface.GetPixel(40, 3) & 0xFFFFFF);
  surface.Unlock();
}

TEST_F(PictureTest, RestorationAndFailedLoads) {
  StartFrame();
  bmpfixture::Folder folder;
  const std::string file = folder.Write("picture.bmp", bmpfixture::MakeBmp(Gradient(300, 20), 24));
  CTextureMulti fromFile, target, unloaded;
  ASSERT_TRUE(fromFile.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  // Painted over so that the gradient seen after the loss can only have come from reading the file
  // again; what was drawn into the tiles is not brought back.
  ASSERT_TRUE(fromFile.Fill(0xFF000000));
  ASSERT_TRUE(target.Create(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(target.GetTexture(0, 0)->IsRenderTarget());
  ASSERT_TRUE(unloaded.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  unloaded.Unload();
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  EXPECT_EQ(DWORD(299 & 0xFF) << 16 | 1u << 8 | 7, G3D::GetTexturePixel(&fromFile, 299, 7) & 0xFFFFFF);
  ASSERT_TRUE(target.IsCreated());
  // A picture made by Create has no file to return from. It comes back with tiles in the same
  // pool, but as plain textures and no longer as render targets.
  EXPECT_FALSE(target.GetTexture(0, 0)->IsRenderTarget());
  EXPECT_EQ(D3DPOOL_DEFAULT, target.GetPool());
  // Restoring the device leaves an unloaded picture unloaded until Reload is called.
  EXPECT_FALSE(unloaded.IsCreated());
  unloaded.Reload();
  EXPECT_TRUE(unloaded.IsCreated());
  // The failed load must leave the earlier tiles in place and fit to draw.
  EXPECT_FALSE(fromFile.CreateFromFile(folder.Path("missing.bmp"), D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_TRUE(fromFile.IsCreated());
  EXPECT_TRUE(fromFile.Draw(0, 0, 0xFFFFFFFF));
}

// Pictures made by CreateSharedFromFile hold one set of tiles while any of them lives: a second
// load of the file is not read again (a file rewritten meanwhile still shows the held picture),
// and once the last holder lets go the file is read afresh.
TEST_F(PictureTest, SharedPicturesHoldOneSetOfTilesWhileAnyLives) {
  StartFrame();
  bmpfixture::Folder folder;
  // Rewrites the same path each time, adding the shift to blue. Row 7 then reads 7 or 107, which
  // tells which version of the file a picture was read from.
  auto write = [&](int shift) {
    std::vector<std::vector<bmpfixture::Pixel>> rows = Gradient(300, 20);
    for (auto& row : rows)
      for (bmpfixture::Pixel& pixel : row) pixel.b = BYTE(pixel.b + shift);
    return folder.Write("shared.bmp", bmpfixture::MakeBmp(rows, 24));
  };
  const std::string file = write(0);
  auto blue = [](CTextureMulti& picture) { return G3D::GetTexturePixel(&picture, 299, 7) & 0xFF; };
  const DWORD first = 7, second = 7 + 100;
  // Compares the tile pointers, not their texels. Two missing tiles would compare equal as well,
  // which is why the checks below also read a pixel.
  auto sameTiles = [](CTextureMulti& a, CTextureMulti& b) {
    return a.GetTileNum().cx == b.GetTileNum().cx && a.GetTexture(0, 0) == b.GetTexture(0, 0) &&
           a.GetTexture(1, 0) == b.GetTexture(1, 0);
  };
  CTextureMulti a, b;
  ASSERT_TRUE(a.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // A sole holder does not count as shared; that begins with the second picture.
  EXPECT_FALSE(a.IsShared());
  ASSERT_EQ(2, a.GetTileNum().cx);
  // The file changes while its first version is still held. A second load that read it again would
  // show 107 instead of 7.
  write(100);
  ASSERT_TRUE(b.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_TRUE(sameTiles(a, b));
  EXPECT_TRUE(a.IsShared() && b.IsShared());
  EXPECT_EQ(first, blue(b));
  EXPECT_EQ(300, b.GetSize().cx);
  EXPECT_EQ(a.GetTextureSize().cx, b.GetTextureSize().cx);

  // Another format, key or pool, or a picture not asking to share, makes tiles of its own.
  struct Other {
    D3DFORMAT format;
    D3DPOOL pool;
    bool colorKey, shared;
  };
  // Each row differs from the held picture in one respect: format, colour key, pool, or not asking
  // to share. Any of these is enough to have the file read again, so the readable ones show 107.
  const Other others[] = {{D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, true},
                          {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true, true},
                          {D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false, true},
                          {D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false}};
  for (const Other& o : others) {
    SCOPED_TRACE(int(o.format) * 100 + int(o.pool) * 10 + int(o.colorKey) * 2 + int(o.shared));
    CTextureMulti other;
    ASSERT_TRUE(o.shared ? other.CreateSharedFromFile(file, o.format, o.pool, o.colorKey)
                         : other.CreateFromFile(file, o.format, o.pool, o.colorKey));
    EXPECT_NE(a.GetTexture(0, 0), other.GetTexture(0, 0));
    if (o.pool == D3DPOOL_MANAGED) {  // default-pool tiles cannot be read
      EXPECT_EQ(second, blue(other));
    }
  }

  // Each holder's unload, a lost device and a reload share again; one holder's release leaves
  // the other whole.
  a.Unload();
  EXPECT_FALSE(a.IsCreated());
  EXPECT_EQ(first, blue(b));
  // The other picture kept the tiles alive, so the reload joins them and still shows 7, although
  // the file now holds 107.
  a.Reload();
  EXPECT_TRUE(sameTiles(a, b));
  EXPECT_EQ(first, blue(a));
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  EXPECT_TRUE(sameTiles(a, b));
  EXPECT_EQ(second, blue(a));  // both let go at the loss: read again
  a.Release();
  EXPECT_FALSE(b.IsShared());
  EXPECT_EQ(second, blue(b));
  StartRecording();
  EXPECT_TRUE(b.Draw(0, 0, 0xFFFFFFFF));
  EXPECT_EQ(2u, DrawnQuads().size());

  // A file that cannot be read leaves the picture as it was.
  EXPECT_FALSE(b.CreateSharedFromFile(folder.Path("missing.bmp"), D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(second, blue(b));
  b.Release();
  // Neither picture holds the tiles any longer, so the next shared load has to read this version.
  write(0);
  ASSERT_TRUE(a.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(first, blue(a));
}

TEST_F(PictureTest, SingleTexturesAndWrappers) {
  StartFrame();
  G3D::CTextureSingle single;
  // A single texture is not cut up: 300 x 200 is rounded up to one texture of 512 x 256. The drawn
  // image therefore ends at u = 300/512 rather than 1.
  ASSERT_TRUE(single.Create(300, 200, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(1, single.GetTileNum().cx);
  EXPECT_EQ(1, single.GetTileNum().cy);
  EXPECT_EQ(300, single.GetSize().cx);
  EXPECT_EQ(512, single.GetTextureSize().cx);
  EXPECT_EQ(256, single.GetTextureSize().cy);
  // Any tile position gives the one texture here, where a tiled picture returns null outside its
  // grid.
  EXPECT_EQ(single.GetTexture(0, 0), single.GetTexture(7, 3));
  StartRecording();
  ASSERT_TRUE(single.Draw(10, 10, 0xFFFFFFFF));
  auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  EXPECT_FLOAT_EQ(300.0f / 512, quads[0][1].u);

  // Made from a file in the default pool, it is registered and so comes back after a reset.
  bmpfixture::Folder folder;
  const std::string file = folder.Write("single.bmp", bmpfixture::MakeBmp(Gradient(16, 16), 24));
  G3D::CTextureSingle loaded;
  ASSERT_TRUE(loaded.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, false));
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  EXPECT_TRUE(loaded.IsCreated());
  EXPECT_TRUE(single.IsCreated());

  // A wrapper around no texture behaves as a picture that was never created: it refuses to draw
  // and has no tile to give.
  G3D::CTextureSingleInD3DWrapperNonOwner none(nullptr);
  EXPECT_FALSE(none.IsCreated());
  EXPECT_FALSE(none.Draw(0, 0, 0xFFFFFFFF));
  EXPECT_EQ(nullptr, none.GetTexture(0, 0));
  G3D::CD3DTexture owned;
  ASSERT_TRUE(owned.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(owned.Fill(0xFFFFFFFF));
  {
    // The wrapper fills the texture it was given directly and does not own it. After the wrapper
    // has gone, the texture must still exist and show the black written through it.
    G3D::CTextureSingleInD3DWrapperNonOwner wrapper(&owned);
    ASSERT_TRUE(wrapper.Fill(0xFF000000));
  }
  ASSERT_TRUE(owned.IsCreated());
  Graphics2D::CSurfaceLocker lock(&owned);
  EXPECT_EQ(0xFF000000u, *reinterpret_cast<DWORD*>(owned.GetBits()));
}

}  // namespace
}  // namespace Graphics3DTesting
