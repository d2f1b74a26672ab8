/*
 * Checks the texture pool's sharing and counting, then the cell arithmetic of the divided texture.
 * The pool tests write small bitmaps to a folder and often delete the file again, so that a later
 * successful request can only have come from a kept entry. The grid tests use textures whose
 * colours encode their own coordinates, so an expected colour names the pixel that was read.
 */
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/texture/TexturePool.h"

#include <filesystem>

namespace GameBaseTesting {
namespace {

using VostGameSDK4th::GameBase::CDivideTexture;
using VostGameSDK4th::GameBase::CTexturePool;

// A 24-bit picture: green (the colour key) at (0, 0), elsewhere red = x, blue = y.
std::vector<std::vector<bmpfixture::Pixel>> KeyedPicture(int width, int height) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = bmpfixture::Pixel{BYTE(y), 0, BYTE(x), 0};
  // Pixel fields run blue, green, red, so this is pure green.
  rows[0][0] = bmpfixture::Pixel{0, 255, 0, 0};
  return rows;
}

class TexturePoolTest : public GameBaseFixture {
 protected:
  std::string WritePicture(const std::string& name, int width = 8, int height = 4) {
    return m_Folder.Write(name, bmpfixture::MakeBmp(KeyedPicture(width, height), 24));
  }
  bmpfixture::Folder m_Folder;
};

TEST_F(TexturePoolTest, EntriesAreKeyedByNameAndColourKeyFlag) {
  const std::string file = WritePicture("a.bmp");
  CTexturePool pool;
  auto* plain = pool.GetTexture(file, false);
  auto* keyed = pool.GetTexture(file, true);
  ASSERT_NE(nullptr, plain);
  ASSERT_NE(nullptr, keyed);
  EXPECT_NE(plain, keyed);
  // A repeated request gives the same address, which shows that the entry was shared and not
  // loaded again.
  EXPECT_EQ(keyed, pool.GetTexture(file, true));
  EXPECT_EQ(plain, pool.GetTexture(file, false));
  // The colour key makes the green pixel transparent in the keyed texture only.
  EXPECT_EQ(0u, G3D::GetTexturePixel(keyed, 0, 0) >> 24);
  EXPECT_EQ(0xFFu, G3D::GetTexturePixel(plain, 0, 0) >> 24);
  // Pixel (3, 2) has red 3 and blue 2, hence 030002 under an opaque alpha.
  EXPECT_EQ(0xFF030002u, G3D::GetTexturePixel(plain, 3, 2));

  // Another spelling of the same file is another key: loaded twice.
  const std::string upper = file.substr(0, file.size() - 5) + "A.bmp";
  auto* other = pool.GetTexture(upper, false);
  ASSERT_NE(nullptr, other);
  EXPECT_NE(plain, other);
}

TEST_F(TexturePoolTest, TheLastReleaseFreesTheEntry) {
  const std::string file = WritePicture("b.bmp");
  CTexturePool pool;
  auto* texture = pool.GetTexture(file, false);
  ASSERT_NE(nullptr, texture);
  EXPECT_EQ(texture, pool.GetTexture(file, false));
  EXPECT_EQ(texture, pool.GetTexture(file, false));
  // From here on the picture exists only in the pool, so a request succeeds only through the
  // entry. The count stands at 3.
  std::filesystem::remove(file);
  pool.ReleaseTexture(texture);
  pool.ReleaseTexture(texture);
  // Two users left go, one holds it: the entry is still there without the file.
  EXPECT_TRUE(texture->IsCreated());
  // The two releases left a count of 1; this request raises it to 2, and the next two releases
  // bring it to 0.
  EXPECT_EQ(texture, pool.GetTexture(file, false));
  pool.ReleaseTexture(texture);
  pool.ReleaseTexture(texture);
  // Gone: a new request has to load the (now missing) file.
  EXPECT_EQ(nullptr, pool.GetTexture(file, false));
}

TEST_F(TexturePoolTest, ForeignAndNullPointersAreIgnored) {
  const std::string file = WritePicture("c.bmp");
  CTexturePool pool, other;
  auto* texture = pool.GetTexture(file, false);
  auto* foreign = other.GetTexture(file, false);
  ASSERT_NE(nullptr, texture);
  // The foreign texture has the same file name and flag but another address. Were it matched by
  // name, this release would drop the pool's only reference and free the texture.
  pool.ReleaseTexture(foreign);
  pool.ReleaseTexture(nullptr);
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_TRUE(foreign->IsCreated());
  std::filesystem::remove(file);
  // With the file gone, this proves that the entry survived both releases.
  EXPECT_EQ(texture, pool.GetTexture(file, false));
}

TEST_F(TexturePoolTest, ALoadFailureTracesEachAttemptAndKeepsNoEntry) {
  CTexturePool pool;
  const std::string missing = m_Folder.Path("missing.bmp");
  // Drops earlier trace lines, so that the count below covers only the two failed requests.
  m_Log.lines.clear();
  EXPECT_EQ(nullptr, pool.GetTexture(missing, false));
  EXPECT_EQ(nullptr, pool.GetTexture(missing, false));
  int traced = 0;
  for (const std::string& line : m_Log.lines)
    if (line.find("TexturePool内部のテクスチャ作成に失敗:" + missing) != std::string::npos) ++traced;
  // A failure is not remembered: the second request tries the file again and logs again.
  EXPECT_EQ(2, traced);
  // Once the file exists the next request loads it.
  WritePicture("missing.bmp");
  EXPECT_NE(nullptr, pool.GetTexture(missing, false));
}

TEST_F(TexturePoolTest, UnloadAllKeepsTheEntriesAndReloadAllRemakesThem) {
  const std::string file = WritePicture("d.bmp");
  CTexturePool pool;
  auto* texture = pool.GetTexture(file, true);
  ASSERT_NE(nullptr, texture);
  pool.UnloadAll();
  EXPECT_FALSE(texture->IsCreated());
  // The entry is found by its key whether or not its texture is loaded, so the pointer stays the
  // same.
  EXPECT_EQ(texture, pool.GetTexture(file, true));
  EXPECT_FALSE(texture->IsCreated()) << "a request does not load an unloaded entry";
  pool.ReloadAll();
  ASSERT_TRUE(texture->IsCreated());
  EXPECT_EQ(0u, G3D::GetTexturePixel(texture, 0, 0) >> 24) << "reloaded with its colour-key flag";
}

class DivideTextureTest : public GameBaseFixture {};

TEST_F(DivideTextureTest, CellIndicesAreClampedToTheGrid) {
  // 4 x 2 cells of 4 x 4 pixels; each cell's colour encodes (col, row).
  auto texture = MakeTexture(16, 8, [](int x, int y) { return 0xFF000000u | (x / 4) << 8 | (y / 4); });
  CDivideTexture cells(texture.get(), 4, 2);
  // Column 7 clamps to 3 and row -3 to 0. The cell's origin is (12, 0), so the pixel read is (13,
  // 1), which encodes column 3, row 0.
  EXPECT_EQ(0xFF000300u, cells.GetCellPixel(7, -3, 1, 1));
  // Clamps to column 0, row 1: pixel (0, 4).
  EXPECT_EQ(0xFF000001u, cells.GetCellPixel(-1, 5, 0, 0));
  EXPECT_EQ(0xFF000201u, cells.GetCellPixel(2, 1, 3, 3));
  // Offsets are not limited to the cell.
  EXPECT_EQ(0xFF000101u, cells.GetCellPixel(0, 0, 4, 4));
  // The last cell starts at x = 12, and 12 + 4 = 16 is one past the 16-pixel width.
  EXPECT_EQ(0u, cells.GetCellPixel(3, 1, 4, 0)) << "outside the image";
}

TEST_F(DivideTextureTest, DrawsTheExactCellButCopiesTheIntegerCell) {
  auto texture = MakeTexture(100, 2, [](int x, int) { return 0xFF000000u | D3DCOLOR(x); });
  // Three columns over 100 pixels give an exact width of 33.33 and an integer width of 33, which
  // separates the two kinds of cell.
  CDivideTexture cells(texture.get(), 3, 1);
  int size[2];
  cells.GetCellSize(size);
  EXPECT_EQ(33, size[0]);
  EXPECT_EQ(2, size[1]);

  StartRecording();
  ASSERT_TRUE(cells.Draw(10, 20, 0xFFFFFFFF, 1, 0));
  const auto quads = DrawnQuads();
  ASSERT_EQ(1u, quads.size());
  const float left = 100.0f / 3.0f, right = 200.0f / 3.0f;
  // The texture coordinates are fractions of 128, the next power of two above the 100-pixel image.
  EXPECT_FLOAT_EQ(left / 128.0f, quads[0][0].u);
  EXPECT_FLOAT_EQ(right / 128.0f, quads[0][1].u);
  // Half a pixel is taken off the position, the usual Direct3D shift that lines texels up with
  // pixels.
  EXPECT_FLOAT_EQ(10.0f + (right - left) - 0.5f, quads[0][1].x);

  auto copy = MakeSolid(40, 2, 0);
  ASSERT_TRUE(cells.CopyCell(copy.get(), 1, 0));
  // Cell 1 starts at the integer part of 33.33, pixel 33, which is 0x21. The last copied column is
  // 33 + 32 = 65, or 0x41.
  EXPECT_EQ(0xFF000021u, G3D::GetTexturePixel(copy.get(), 0, 0));
  EXPECT_EQ(0xFF000041u, G3D::GetTexturePixel(copy.get(), 32, 1));
  // Columns 0 to 32 were written; column 33 keeps the destination's initial 0.
  EXPECT_EQ(0u, G3D::GetTexturePixel(copy.get(), 33, 0)) << "33 pixels copied";
  EXPECT_EQ(0xFF000021u, cells.GetCellPixel(1, 0, 0, 0));
}

TEST_F(DivideTextureTest, AGridBelowOneCellActsAsOneCell) {
  auto texture = MakeSolid(30, 10);
  CDivideTexture cells(texture.get(), 0, -2);
  int size[2];
  cells.GetCellSize(size);
  EXPECT_EQ(30, size[0]);
  EXPECT_EQ(10, size[1]);
  StartRecording();
  // With a single cell, column 2 and row 2 both clamp to 0, so the whole image is drawn.
  EXPECT_TRUE(cells.Draw(0, 0, 0xFFFFFFFF, 2, 2));
  ASSERT_EQ(1u, DrawnQuads().size());
  // (29, 9) is the last pixel of the 30 x 10 image, reachable from the cell's origin only if the
  // origin is (0, 0).
  EXPECT_EQ(0xFFFFFFFFu, cells.GetCellPixel(5, 5, 29, 9));
}

TEST_F(DivideTextureTest, AGridFinerThanThePixelsKeepsItsCellsInsideTheImage) {
  // A layout file may ask for far more cells than the picture has pixels.
  auto texture = MakeTexture(16, 8, [](int x, int y) { return 0xFF000000u | D3DCOLOR(x) << 8 | D3DCOLOR(y); });
  CDivideTexture cells(texture.get(), 100000000, 300000000);
  // 99999999 * 16 / 100000000 is 15.99, so x is 15, and y is likewise 7. A float would round
  // 99999999 up to 100000000 and put the origin at 16, outside the image.
  EXPECT_EQ(0xFF000F07u, cells.GetCellPixel(99999999, 299999999, 0, 0));
  // The middle cell falls exactly on pixel (8, 4).
  EXPECT_EQ(0xFF000804u, cells.GetCellPixel(50000000, 150000000, 0, 0));
  EXPECT_EQ(0xFF000000u, cells.GetCellPixel(0, 0, 0, 0));
}

TEST_F(DivideTextureTest, PixelsReadTheAlphaOfTheCell) {
  // Alpha is 0, 1 and 255 from left to right. The first pixel is white, so a result that ignored
  // alpha would show up.
  auto texture = MakeTexture(4, 2, [](int x, int) { return x == 0 ? 0x00FFFFFFu : x == 1 ? 0x01000000u : 0xFF000000u; });
  CDivideTexture cells(texture.get(), 1, 1);
  EXPECT_EQ(0u, cells.GetCellPixel(0, 0, 0, 0) >> 24);
  // Anything above 0x00FFFFFF has an alpha of at least 1.
  EXPECT_GT(cells.GetCellPixel(0, 0, 1, 0), 0x00FFFFFFu);
}

TEST_F(DivideTextureTest, WithoutATextureNothingIsDrawnOrRead) {
  CDivideTexture cells;
  // The grid is valid, so the failures below come from the absent texture alone.
  cells.cols = cells.rows = 2;
  // Values other than 0 show that GetCellSize writes the size even without a texture.
  int size[2] = {5, 5};
  cells.GetCellSize(size);
  EXPECT_EQ(0, size[0]);
  EXPECT_EQ(0, size[1]);
  D3DMATRIX identity;
  G3D::MatrixIdentity(&identity);
  EXPECT_FALSE(cells.Draw(0, 0, 0xFFFFFFFF, 0, 0));
  EXPECT_FALSE(cells.DrawTransform(identity, 0, 0, 0xFFFFFFFF, 0, 0));
  EXPECT_FALSE(cells.DrawTransform2(identity, 0, 0, 0xFFFFFFFF, 0, 0));
  EXPECT_FALSE(cells.DrawTransform3(identity, 0, 0, 0xFFFFFFFF, 0, 0));
  auto destination = MakeSolid(2, 2);
  EXPECT_FALSE(cells.CopyCell(destination.get(), 0, 0));
  EXPECT_EQ(0u, cells.GetCellPixel(0, 0, 0, 0));
}

}  // namespace
}  // namespace GameBaseTesting
