#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/D3DMatrix.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/VisibleParts.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Graphics3DTesting {
namespace {

using G3D::CTextureMulti;
using G3D::RECTF;

// Alpha planes drawn as rectangles of one alpha over clear.
struct AlphaRect {
  RECT rect;
  BYTE alpha;
};

std::vector<uint32_t> Texels(int width, int height, const std::vector<AlphaRect>& rects) {
  std::vector<uint32_t> texels(size_t(width) * height, 0x00102030u);
  for (const AlphaRect& r : rects)
    for (LONG y = r.rect.top; y < r.rect.bottom; ++y)
      for (LONG x = r.rect.left; x < r.rect.right; ++x)
        texels[size_t(y) * width + x] = uint32_t(r.alpha) << 24 | uint32_t(x * 3 & 0xFF) << 16 | uint32_t(y) << 8 | 0x40;
  return texels;
}

// A frame two texels wide round the picture.
std::vector<AlphaRect> Outline(int width, int height, BYTE alpha) {
  return {{{0, 0, width, 2}, alpha}, {{0, height - 2, width, height}, alpha}, {{0, 0, 2, height}, alpha},
          {{width - 2, 0, width, height}, alpha}};
}

std::string Describe(const std::vector<RECT>& parts) {
  std::ostringstream text;
  for (const RECT& r : parts) text << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
  return text.str();
}

struct PartsCase {
  const char* name;
  int width, height;
  std::vector<AlphaRect> rects;
  std::vector<RECT> expected;
};

// The parts of pictures: bands of rows with the same runs, gaps under 64 texels drawn through,
// any alpha but 0 visible, and one bounding rectangle where parts are many or spare too little.
TEST(VisiblePartsTest, BandsOfVisibleRunsOrTheirBounds) {
  std::vector<AlphaRect> dots;  // 40 dots 70 texels apart: 40 parts, more than worth drawing alone
  for (int i = 0; i < 40; ++i) dots.push_back({{i % 10 * 70, i / 10 * 3, i % 10 * 70 + 1, i / 10 * 3 + 1}, 255});
  const std::vector<PartsCase> cases = {
      {"all clear", 40, 10, {}, {}},
      {"all opaque", 40, 10, {{{0, 0, 40, 10}, 255}}, {{0, 0, 40, 10}}},
      {"outline", 600, 300, Outline(600, 300, 255),
       {{0, 0, 600, 2}, {0, 2, 2, 298}, {598, 2, 600, 298}, {0, 298, 600, 300}}},
      {"faint outline", 600, 300, Outline(600, 300, 1),
       {{0, 0, 600, 2}, {0, 2, 2, 298}, {598, 2, 600, 298}, {0, 298, 600, 300}}},
      {"a gap of 63 joined", 300, 300, {{{10, 5, 20, 8}, 255}, {{83, 5, 90, 8}, 128}}, {{10, 5, 90, 8}}},
      {"a gap of 64 kept", 300, 300, {{{10, 5, 20, 8}, 255}, {{84, 5, 90, 8}, 128}}, {{10, 5, 20, 8}, {84, 5, 90, 8}}},
      {"the last column", 100, 4, {{{99, 1, 100, 3}, 9}}, {{99, 1, 100, 3}}},
      {"many dots", 700, 12, dots, {{0, 0, 631, 10}}},
      {"an outline too small to split", 200, 100, Outline(200, 100, 255), {{0, 0, 200, 100}}},
      {"a hole worth leaving out", 600, 600,
       {{{0, 0, 600, 100}, 255}, {{0, 100, 100, 500}, 255}, {{500, 100, 600, 500}, 255}, {{0, 500, 600, 600}, 255}},
       {{0, 0, 600, 100}, {0, 100, 100, 500}, {500, 100, 600, 500}, {0, 500, 600, 600}}},
      {"a hole sparing too little", 600, 600,
       {{{0, 0, 600, 100}, 255}, {{0, 100, 100, 150}, 255}, {{500, 100, 600, 150}, 255}, {{0, 150, 600, 600}, 255}},
       {{0, 0, 600, 600}}},
  };

  for (const PartsCase& c : cases) {
    const std::vector<uint32_t> texels = Texels(c.width, c.height, c.rects);
    const std::vector<RECT> parts =
        G3D::FindVisibleParts(reinterpret_cast<const BYTE*>(texels.data()), c.width * 4, c.width, c.height);
    EXPECT_EQ(Describe(c.expected), Describe(parts)) << c.name;
  }
}

class VisiblePartsDrawTest : public GraphicsFixture {
 protected:
  // A picture over two rows and columns of tiles (512 and 88 texels): a gradient with an alpha plane
  // of `rects`, written once; each call makes a picture of it.
  void MakePicture(CTextureMulti& picture, const std::vector<AlphaRect>& rects) {
    if (m_File.empty()) {
      std::vector<std::vector<bmpfixture::Pixel>> rows(kSide, std::vector<bmpfixture::Pixel>(kSide));
      std::vector<BYTE> alpha(size_t(kSide) * kSide, 0);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) rows[y][x] = bmpfixture::Pixel{BYTE(y * 2), BYTE(x), BYTE(255 - x), 0};
      for (const AlphaRect& r : rects)
        for (LONG y = r.rect.top; y < r.rect.bottom; ++y)
          for (LONG x = r.rect.left; x < r.rect.right; ++x) alpha[size_t(y) * kSide + x] = r.alpha;
      m_File = m_Folder.Write("framed.bmp", bmpfixture::MakeBmp(rows, 24));
      m_Folder.Write("framed.alp", alpha);
    }
    ASSERT_TRUE(picture.CreateFromFile(m_File, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
    ASSERT_EQ(2, picture.GetTileNum().cx);
    ASSERT_EQ(2, picture.GetTileNum().cy);
  }
  // A frame begun, and a picture of a frame two texels wide alone.
  void StartWithOutline(CTextureMulti& picture) {
    StartFrame();
    ASSERT_TRUE(m_Frame->BeginScene());
    MakePicture(picture, Outline(kSide, kSide, 255));
  }
  // Every tile locked and unlocked: the same texels under a new content stamp, whose parts nobody
  // has found, so that draws take each tile whole.
  static void ForgetParts(CTextureMulti& picture) {
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 2; ++tx) {
        G3D::CD3DTexture* tile = picture.GetTexture(tx, ty);
        ASSERT_TRUE(tile->Lock());
        tile->Unlock();
        ASSERT_EQ(nullptr, tile->GetVisibleParts());
      }
  }
  // The target after a draw over a pattern of opaque bars, and the draw's quads.
  std::vector<uint32_t> DrawOverPattern(const std::function<bool()>& draw, size_t* quads) {
    Device()->ClearTarget(0xFF204060);
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(G3D::DrawFillRect(Device(), 0xFF000000u | uint32_t(i * 0x2A1F13),
                                    RECTF{float(i * 11), 0, float(i * 11 + 6), float(kClientHeight)}));
    StartRecording();
    EXPECT_TRUE(draw());
    *quads = DrawnQuads().size();
    return ReadTarget();
  }

  static constexpr int kSide = 600;
  bmpfixture::Folder m_Folder;
  std::string m_File;
};

struct DrawCase {
  const char* name;
  std::function<bool(CTextureMulti&, float x, float y, D3DCOLOR color)> draw;
  bool takesParts;  // unscaled at a whole-pixel offset
};

// The same pixels, bit for bit, whether the picture draws its visible parts alone or its tiles
// whole: every form at offsets showing each tile's corner and seams, in both filters and two
// colours; the parts really drawn where the form allows them, and the tiles whole elsewhere.
TEST_F(VisiblePartsDrawTest, VisiblePartsDrawTheWholePicturesPixels) {
  StartFrame();
  ASSERT_TRUE(m_Frame->BeginScene());
  CTextureMulti picture;
  std::vector<AlphaRect> rects = Outline(kSide, kSide, 255);
  rects.push_back({{20, 20, 31, 29}, 0x60});    // translucent
  rects.push_back({{100, 10, 101, 11}, 1});     // one faint texel
  rects.push_back({{0, 60, kSide, 62}, 200});   // a band across the seam
  rects.push_back({{505, 30, 520, 40}, 255});   // across the seam
  rects.push_back({{580, 580, 590, 590}, 255}); // in the corner tile
  MakePicture(picture, rects);
  D3DMATRIX moved, movedByHalf;
  G3D::MatrixTranslation(&moved, 3, -2, 0);
  G3D::MatrixTranslation(&movedByHalf, 2.5f, 0, 0);
  const std::vector<DrawCase> forms = {
      {"Draw", [](CTextureMulti& p, float x, float y, D3DCOLOR c) { return p.Draw(x, y, c); }, true},
      {"DrawTransform", [&moved](CTextureMulti& p, float x, float y, D3DCOLOR c) { return p.DrawTransform(&moved, x, y, c); }, true},
      {"DrawSrc", [](CTextureMulti& p, float x, float y, D3DCOLOR c) { return p.DrawSrc(x, y, RECTF{1, 15, 560, 100}, c); }, true},
      {"DrawRect scaled", [](CTextureMulti& p, float x, float y, D3DCOLOR c) {
         return p.DrawRect(RECTF{x, y, x + 900, y + 900}, RECTF{0, 0, kSide, kSide}, c); }, false},
      {"Draw at half a pixel", [](CTextureMulti& p, float x, float y, D3DCOLOR c) { return p.Draw(x + 0.5f, y, c); }, false},
      {"DrawTransform by half a pixel", [&movedByHalf](CTextureMulti& p, float x, float y, D3DCOLOR c) {
         return p.DrawTransform(&movedByHalf, x, y, c); }, false},
      {"DrawAdd", [](CTextureMulti& p, float x, float y, D3DCOLOR c) { return p.DrawAdd(x, y, c); }, false},
  };
  const POINT offsets[] = {{0, 0}, {-480, -20}, {-560, -560}, {-490, -500}, {5, -40}};
  for (const D3DTEXTUREFILTERTYPE filter : {D3DTEXF_POINT, D3DTEXF_LINEAR})
    for (const D3DCOLOR color : {0xFFFFFFFFu, 0x80FF8040u})
      for (const DrawCase& form : forms)
        for (const POINT& at : offsets) {
          std::ostringstream name;
          name << form.name << " at " << at.x << ',' << at.y << (filter == D3DTEXF_LINEAR ? " linear " : " point ")
               << std::hex << color;
          ASSERT_TRUE(Device()->SetTextureFilter(0, filter, filter));
          CTextureMulti withParts;
          MakePicture(withParts, rects);
          auto draw = [&](CTextureMulti& p) { return [&] { return form.draw(p, float(at.x), float(at.y), color); }; };
          size_t partQuads = 0, wholeQuads = 0;
          const std::vector<uint32_t> parted = DrawOverPattern(draw(withParts), &partQuads);
          ForgetParts(withParts);
          const std::vector<uint32_t> whole = DrawOverPattern(draw(withParts), &wholeQuads);
          EXPECT_EQ(whole, parted) << name.str();
          if (form.takesParts) {
            EXPECT_GT(partQuads, wholeQuads) << name.str();
          } else {
            EXPECT_EQ(partQuads, wholeQuads) << name.str();
          }
        }
  m_Frame->EndScene();
}

// A second stage that could colour clear texels keeps the tiles whole.
TEST_F(VisiblePartsDrawTest, StatesThatDrawClearTexelsKeepTilesWhole) {
  CTextureMulti picture;
  StartWithOutline(picture);
  auto quadsOfADraw = [&] {
    StartRecording();
    EXPECT_TRUE(picture.Draw(-40, -40, 0xFFFFFFFF));
    return DrawnQuads().size();
  };
  const size_t parted = quadsOfADraw();
  EXPECT_GT(parted, 4u);
  ASSERT_TRUE(Device()->SetTextureColorBlendMode(1, D3DTOP_ADD, D3DTA_TFACTOR));
  EXPECT_EQ(4u, quadsOfADraw());
  ASSERT_TRUE(Device()->SetTextureColorBlendMode(1, D3DTOP_DISABLE, D3DTA_CURRENT));
  EXPECT_EQ(parted, quadsOfADraw());
  m_Frame->EndScene();
}

// Texels written into a tile after the picture was made show where its parts were clear: the
// parts found then are not the new pixels' parts.
TEST_F(VisiblePartsDrawTest, TexelsWrittenLaterAreDrawn) {
  CTextureMulti picture;
  StartWithOutline(picture);
  G3D::CD3DTexture* tile = picture.GetTexture(0, 0);
  ASSERT_NE(nullptr, tile->GetVisibleParts());
  ASSERT_TRUE(picture.FillRect(0xFF00FF00, RECT{20, 20, 30, 30}));
  Device()->ClearTarget(0xFF000000);
  ASSERT_TRUE(picture.Draw(0, 0, 0xFFFFFFFF));
  const std::vector<uint32_t> pixels = ReadTarget();
  EXPECT_EQ(0x00FF00u, pixels[25 * kClientWidth + 25] & 0xFFFFFFu);
  m_Frame->EndScene();
}

}  // namespace
}  // namespace Graphics3DTesting
