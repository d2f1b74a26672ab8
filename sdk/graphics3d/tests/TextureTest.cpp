/*
 * Checks how textures are created, filled, copied, lost and restored, on simulated cards with
 * various limits. Managed textures are read directly through Texel; those in the default pool
 * cannot be locked, so their contents are first copied to a surface. Expected colours follow from
 * known pictures, such as the gradient written by WriteGradientBmp, or from a second way of making
 * the same copy. The last test lets a worker thread create and release textures while the
 * application thread restores the device, under a Watchdog that turns a deadlock into a failure.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace Graphics3DTesting {
namespace {

using G3D::CD3DTexture;

// A picture whose every pixel differs: r = 4x, g = 4y, b = 0x40.
std::string WriteGradientBmp(const bmpfixture::Folder& folder, const std::string& name, int width, int height) {
  // The channels are bytes, so 4x and 4y wrap at 256. Pixels stay distinct only while width and
  // height are at most 64.
  std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = bmpfixture::Pixel{0x40, BYTE(4 * y), BYTE(4 * x), 0};
  return folder.Write(name, bmpfixture::MakeBmp(rows, 24));
}

class TextureTest : public GraphicsFixture {
 protected:
  // Reads four bytes per texel, so it suits 32-bit formats only, in a texture that can be locked.
  // The locker holds the lock until the value has been read.
  DWORD Texel(CD3DTexture& texture, int x, int y) {
    Graphics2D::CSurfaceLocker lock(&texture);
    return *reinterpret_cast<const DWORD*>(texture.GetBits() + y * texture.GetPitch() + x * 4);
  }
};
TEST_F(TextureTest, CreationSizesFormatsAndMemory) {
  StartFrame();
  CD3DTexture texture;
  const int before = Caps()->GetTextureMemory();
  // 100x60 rounds up to 128x64, and 128 * 64 * 4 = 32768 bytes are added to the memory in use.
  ASSERT_TRUE(texture.Create(100, 60, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(100, texture.GetSize().cx);
  EXPECT_EQ(60, texture.GetSize().cy);
  EXPECT_EQ(128, texture.GetTextureSize().cx);
  EXPECT_EQ(64, texture.GetTextureSize().cy);
  EXPECT_EQ(before + 32768, Caps()->GetTextureMemory());
  // Creating again replaces the old texture: its 32768 bytes are given back and only 4 are
  // counted. 1 is a power of two already and is not rounded.
  ASSERT_TRUE(texture.Create(1, 1, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(1, texture.GetTextureSize().cx);
  EXPECT_EQ(before + 4, Caps()->GetTextureMemory());
  m_Log.lines.clear();
  // A size of zero or less fails without a log line, and the texture held before is gone as well,
  // as the memory count shows.
  EXPECT_FALSE(texture.Create(0, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(texture.Create(-5, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_TRUE(m_Log.lines.empty());
  EXPECT_EQ(before, Caps()->GetTextureMemory());
  ASSERT_TRUE(texture.Create(8, 8, D3DFORMAT(103), D3DPOOL_MANAGED, false));
  EXPECT_EQ(DWORD(D3DFMT_X8R8G8B8), texture.GetFormat());
}

// A null log means that creation must succeed with the given texture size; otherwise the log must
// hold exactly that one line.
struct LimitCase {
  DWORD maxTexture;
  bool squareOnly;
  int width, height;
  const char* log;
  LONG textureWidth, textureHeight;
};

TEST_F(TextureTest, CardLimits) {
  // The limit is the smaller of 2048 and what the card allows: a card of 4096 still refuses 2049,
  // and one of 1024 reports 1024. 2048 itself passes. On a card with square textures only, 100x60
  // grows to 128x128 instead of 128x64.
  const LimitCase cases[] = {
      {4096, false, 2049, 16, "CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:2049,16][最大サイズ:2048,2048]", 0, 0},
      {1024, false, 2049, 16, "CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:2049,16][最大サイズ:1024,1024]", 0, 0},
      {2048, true, 100, 60, nullptr, 128, 128},
      {2048, false, 2048, 2048, nullptr, 2048, 2048},
  };
  for (const LimitCase& c : cases) {
    Machine machine;
    machine.maxTextureSize = c.maxTexture;
    machine.squareOnly = c.squareOnly;
    StartFrame(machine);
    CD3DTexture texture;
    m_Log.lines.clear();
    const bool created = texture.Create(c.width, c.height, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false);
    EXPECT_EQ(c.log == nullptr, created) << c.maxTexture << " " << c.width;
    if (c.log) {
      EXPECT_EQ(std::vector<std::string>{c.log}, m_Log.lines);
    } else {
      EXPECT_EQ(c.textureWidth, texture.GetTextureSize().cx);
      EXPECT_EQ(c.textureHeight, texture.GetTextureSize().cy);
    }
    // The texture is released before its frame goes, and the next case starts a frame with its own
    // card.
    texture.Release();
    m_Frame.reset();
  }
}

TEST_F(TextureTest, RefusedFormatsFallBackOrFail) {
  Machine machine;
  // Bit n stands for format number 20 + n. X8R8G8B8 is 22 and A1R5G5B5 is 25, so bits 2 and 5 are
  // set.
  machine.refusedTextureFormats = (1u << (D3DFMT_X8R8G8B8 - 20)) | (1u << (D3DFMT_A1R5G5B5 - 20));
  StartFrame(machine);
  CD3DTexture texture;
  // A refused X8R8G8B8 is replaced by A4R4G4B4, so callers must ask GetFormat for what they really
  // got. A1R5G5B5 is not replaced here and fails, with its number 25 in the log.
  ASSERT_TRUE(texture.Create(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(DWORD(D3DFMT_A4R4G4B4), texture.GetFormat());
  m_Log.lines.clear();
  EXPECT_FALSE(texture.Create(16, 16, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, false));
  ASSERT_FALSE(m_Log.lines.empty());
  EXPECT_EQ("CD3DTexture::Create() 対応しないテクスチャフォーマット[25]", m_Log.lines.back());
}

TEST_F(TextureTest, RestorationRebuildsFromFilesBlanksAndLeavesUnloadedEmpty) {
  StartFrame();
  bmpfixture::Folder folder;
  const std::string file = WriteGradientBmp(folder, "gradient.bmp", 20, 10);
  CD3DTexture picture, blank, unloaded;
  ASSERT_TRUE(picture.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(blank.Create(30, 20, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  ASSERT_TRUE(unloaded.CreateFromFile(file, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  // At (3, 7) red is 4 * 3 = 0x0C and green 4 * 7 = 0x1C, with blue fixed at 0x40.
  EXPECT_EQ(0x0C1C40u, Texel(picture, 3, 7) & 0xFFFFFF);
  // Overwrites the picture, so that its old pixels can come back only from the file.
  ASSERT_TRUE(picture.Fill(0xFF000000));
  unloaded.Unload();
  EXPECT_FALSE(unloaded.IsCreated());
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  ASSERT_TRUE(picture.IsCreated());
  // The file's pixels again, not what was drawn into the texture before the loss.
  EXPECT_EQ(0x0C1C40u, Texel(picture, 3, 7) & 0xFFFFFF);
  EXPECT_EQ(0x4C2440u, Texel(picture, 19, 9) & 0xFFFFFF);
  // A blank texture has no file to return to, but size, format, pool and render target use must be
  // as they were.
  ASSERT_TRUE(blank.IsCreated());
  EXPECT_EQ(30, blank.GetSize().cx);
  EXPECT_EQ(DWORD(D3DFMT_A8R8G8B8), blank.GetFormat());
  EXPECT_EQ(D3DPOOL_DEFAULT, blank.GetPool());
  EXPECT_TRUE(blank.IsRenderTarget());
  EXPECT_FALSE(unloaded.IsCreated());
  // The texture still knows its file after Unload, so no name is needed to load it again.
  unloaded.Reload();
  ASSERT_TRUE(unloaded.IsCreated());
  EXPECT_EQ(20, unloaded.GetSize().cx);
}

// A picture file that is not there is logged once a run, named with the file, line and function
// that asked for it, however many pictures ask; one that is there but unreadable, and no name at all, are not
// called missing (the picture stays empty and draws nothing, as before).
TEST_F(TextureTest, AMissingPictureFileIsLoggedOnceWithTheFunctionThatAskedForIt) {
  StartFrame();
  bmpfixture::Folder folder;
  // The damaged file has the two letters of a bitmap header and little more, so it can be found
  // but not read.
  const std::string missing = folder.Path("nosuch.bmp"), damaged = folder.Write("damaged.bmp", {'B', 'M', 0, 1});
  CD3DTexture single;
  G3D::CTextureMulti tiled, shared;
  m_Log.lines.clear();
  // The call that is expected in the log must stay on the very next line, or the number no longer
  // fits.
  const int askingLine = __LINE__ + 1;
  EXPECT_FALSE(single.CreateFromFile(missing, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // These ask for the same missing name through another class and must add no second line.
  EXPECT_FALSE(tiled.CreateFromFile(missing, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(shared.CreateSharedFromFile(missing, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(tiled.CreateFromFile(damaged, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(tiled.CreateFromFile("", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_FALSE(tiled.IsCreated());
  std::vector<std::string> told;
  // Picks out only the lines about a missing file, so other messages about the damaged one do not
  // matter.
  for (const std::string& line : m_Log.lines)
    if (line.find("ファイルがない") != std::string::npos) told.push_back(line);
  // TestBody is the method into which GoogleTest puts a test's code, so it is the function that
  // asked.
  EXPECT_EQ(std::vector<std::string>{"TextureTest.cpp:" + std::to_string(askingLine) + " TestBody() ファイルがない[" +
                                     missing + "]"},
            told);
}

// Both ways an image reaches a texture (straight into a lockable level, or through a staging
// surface and a rectangle copy for the default pool) leave the same texels.
TEST_F(TextureTest, ImagesArriveAlikeInEveryPoolWithAndWithoutTheColourKey) {
  StartFrame();
  bmpfixture::Folder folder;
  // Pixel lists blue, green, red, so this one becomes 0xFF102030 in the texture.
  std::vector<std::vector<bmpfixture::Pixel>> rows(3, std::vector<bmpfixture::Pixel>(5, bmpfixture::Pixel{0x30, 0x20, 0x10, 0}));
  rows[1][2] = bmpfixture::Pixel{0x00, 0xFF, 0x00, 0};  // the default colour key, green
  const std::string file = folder.Write("keyed.bmp", bmpfixture::MakeBmp(rows, 24));
  struct Case {
    D3DPOOL pool;
    bool colorKey;
  };
  for (const Case c : {Case{D3DPOOL_MANAGED, false}, Case{D3DPOOL_MANAGED, true}, Case{D3DPOOL_DEFAULT, false},
                       Case{D3DPOOL_DEFAULT, true}}) {
    CD3DTexture texture;
    ASSERT_TRUE(texture.CreateFromFile(file, D3DFMT_A8R8G8B8, c.pool, c.colorKey));
    EXPECT_EQ(c.pool, texture.GetPool());
    G3D::CD3DSurface out;
    ASSERT_TRUE(out.Create(D3DFMT_A8R8G8B8, 8, 4));
    // Goes through a surface because the default pool's level cannot be locked. 8x4 is the whole
    // level, the 5x3 image rounded up.
    ASSERT_TRUE(G3D::CopyD3DTextureToD3DSurface(0, 0, 0, 0, 8, 4, &out, &texture));
    ASSERT_TRUE(out.Lock());
    const auto texel = [&](int x, int y) { return *reinterpret_cast<DWORD*>(out.GetBits() + y * out.GetPitch() + x * 4); };
    EXPECT_EQ(0xFF102030u, texel(0, 0)) << c.pool << c.colorKey;
    // With the key on, a matching texel loses its alpha but keeps its green; with it off, it is
    // opaque like the others.
    EXPECT_EQ(c.colorKey ? 0x0000FF00u : 0xFF00FF00u, texel(2, 1)) << c.pool << c.colorKey;
    EXPECT_EQ(0u, texel(5, 0)) << "outside the image the level stays zero";
    out.Unlock();
  }
}

TEST_F(TextureTest, ReleasingATextureEmptiesOnlyItsStages) {
  StartFrame();
  CD3DTexture a, b;
  ASSERT_TRUE(a.Create(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(b.Create(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(Device()->SetTexture(3, &a));
  ASSERT_TRUE(Device()->SetTexture(4, &b));
  // Releasing a bound texture must unbind it first, or the stage would go on pointing at it.
  a.Release();
  EXPECT_EQ(nullptr, Device()->GetTexture(3));
  EXPECT_EQ(&b, Device()->GetTexture(4));
  // Asks Direct3D itself as well, since the wrapper's own record could be empty while the device
  // still held the texture.
  IDirect3DBaseTexture8* bound = nullptr;
  Raw()->GetTexture(3, &bound);
  EXPECT_EQ(nullptr, bound);
}

TEST_F(TextureTest, PixelAccessLockFillClear) {
  StartFrame();
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(100, 60, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  // Bits and pitch exist only under a lock. The Unlock below comes without one and must not
  // disturb the Fill that follows.
  EXPECT_EQ(nullptr, texture.GetBits());
  EXPECT_EQ(0, texture.GetPitch());
  texture.Unlock();
  ASSERT_TRUE(texture.Fill(0xFF112233));
  // Fill covers the whole 128x64 level, even beyond the 100x60 picture.
  EXPECT_EQ(0x112233u, Texel(texture, 127, 63) & 0xFFFFFF);
  // Clear stops at the picture: (99, 59) is its last texel and becomes 0, while row 60 keeps the
  // fill.
  ASSERT_TRUE(texture.Clear());
  EXPECT_EQ(0u, Texel(texture, 99, 59));
  EXPECT_EQ(0x112233u, Texel(texture, 0, 60) & 0xFFFFFF);
  // The pair does not nest. A second Begin fails until End is called, and an End without a Begin
  // fails too.
  EXPECT_TRUE(texture.BeginSurface());
  EXPECT_FALSE(texture.BeginSurface());
  EXPECT_TRUE(texture.EndSurface());
  EXPECT_FALSE(texture.EndSurface());
}

TEST_F(TextureTest, DefaultPoolGoesThroughATemporarySurface) {
  StartFrame();
  CD3DTexture target;
  ASSERT_TRUE(target.Create(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, true));
  StartRecording();
  // The pixels are prepared elsewhere and reach the texture in a single CopyRects, the only device
  // call recorded.
  ASSERT_TRUE(target.FillRect(0xFF00FF00, RECT{10, 20, 30, 25}));
  auto calls = Recorded();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("CopyRects", calls[0].name);
  ASSERT_TRUE(target.Clear());
  m_Log.lines.clear();
  EXPECT_FALSE(target.Lock());
  ASSERT_EQ(1u, m_Log.lines.size());
  // rfind with position 0 tests whether the line starts with this text. The minus sign belongs to
  // the expected start, while the error number after it is left open.
  EXPECT_EQ(0u, m_Log.lines[0].rfind("CD3DTexture::Lock() LockRect()に失敗[APIReturnValue：-", 0)) << m_Log.lines[0];
  // The fill reached the texture: copy it out and look.
  G3D::CD3DSurface out;
  ASSERT_TRUE(out.Create(D3DFMT_X8R8G8B8, 64, 32));
  // Fills again because Clear wiped the first fill.
  ASSERT_TRUE(target.FillRect(0xFF00FF00, RECT{10, 20, 30, 25}));
  ASSERT_TRUE(G3D::CopyD3DTextureToD3DSurface(0, 0, 0, 0, 64, 32, &out, &target));
  ASSERT_TRUE(out.Lock());
  EXPECT_EQ(0x00FF00u, out.GetPixel(10, 20) & 0xFFFFFF);
  // The right and bottom edges are exclusive: (29, 24) is the last pixel inside, and 30 and 25 lie
  // outside.
  EXPECT_EQ(0x00FF00u, out.GetPixel(29, 24) & 0xFFFFFF);
  EXPECT_EQ(0u, out.GetPixel(30, 24) & 0xFFFFFF);
  EXPECT_EQ(0u, out.GetPixel(10, 25) & 0xFFFFFF);
  out.Unlock();
}

TEST_F(TextureTest, CopiesConvertSoftwareSurfacesAndRefuseMixedFormats) {
  StartFrame();
  Graphics2D::CSurface source;
  ASSERT_TRUE(source.Create(8, 8, false, false, D3DFMT_R8G8B8, 0));
  ASSERT_TRUE(source.Fill(0xFF804020));
  CD3DTexture texture, other;
  ASSERT_TRUE(texture.Create(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false));
  // The 24-bit source is converted to the texture's 32 bits on the way. Four pixels from 2 reach
  // 5, so (6, 6) stays zero.
  ASSERT_TRUE(texture.CopyFromSurface(&source, 2, 2, 0, 0, 4, 4));
  EXPECT_EQ(0x804020u, Texel(texture, 2, 2) & 0xFFFFFF);
  EXPECT_EQ(0x804020u, Texel(texture, 5, 5) & 0xFFFFFF);
  EXPECT_EQ(0u, Texel(texture, 6, 6) & 0xFFFFFF);
  ASSERT_TRUE(other.Create(8, 8, D3DFMT_R5G6B5, D3DPOOL_MANAGED, false));
  G3D::CD3DSurface surface;
  ASSERT_TRUE(surface.Create(D3DFMT_X8R8G8B8, 8, 8));
  // A copy between Direct3D surfaces does not convert, so the 16-bit texture refuses the 32-bit
  // surface that the matching texture accepts.
  EXPECT_FALSE(other.CopyFromD3DSurface(&surface, 0, 0, 0, 0, 8, 8));
  EXPECT_TRUE(texture.CopyFromD3DSurface(&surface, 0, 0, 0, 0, 8, 8));
  Graphics2D::CSurface empty;
  // A surface that was never created cannot take a copy.
  EXPECT_FALSE(G3D::CopyD3DTextureToSurface(&texture, &empty, 0, 0, 0, 0, 4, 4));
}

// A staging surface handed in, holding an earlier copy's pixels, changes nothing: the rectangle
// lands as through a surface made for the copy, blended over what the destination held; one of
// another format or too small is passed over.
TEST_F(TextureTest, ACopyThroughAKeptStagingSurfaceEqualsOneThroughAFreshOne) {
  StartFrame();
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // Gives each column its own alpha, from 0 to 15 * 17 = 255, and its own low bits in blue. A
  // shifted column or a wrong blend then shows in the result.
  for (int x = 0; x < 16; ++x)
    ASSERT_TRUE(texture.FillRect(DWORD(x * 17) << 24 | 0x00C08040u | DWORD(x), RECT{x, 0, x + 1, 8}));
  // Copies a 9x5 rectangle from (3, 1) to (2, 2) over a half transparent background and returns
  // the whole destination, including what should stay untouched.
  const auto copied = [&](G3D::CD3DSurface* staging) {
    G3D::CD3DSurface out;
    EXPECT_TRUE(out.Create(D3DFMT_A8R8G8B8, 16, 8));
    EXPECT_TRUE(out.Fill(0x80204060));
    EXPECT_TRUE(G3D::CopyD3DTextureToSurface(&texture, &out, 2, 2, 3, 1, 9, 5, staging));
    std::vector<DWORD> pixels;
    EXPECT_TRUE(out.Lock());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) pixels.push_back(out.GetPixel(x, y));
    out.Unlock();
    return pixels;
  };
  const auto fresh = copied(nullptr);
  // Index y * 16 + x. (6, 2) lies in the first copied row and takes source column 7; (6, 1) is
  // just above the rectangle.
  EXPECT_NE(0x80204060u, fresh[2 * 16 + 6]);
  EXPECT_EQ(0x80204060u, fresh[1 * 16 + 6]);
  // The first two fit, one with room to spare and one exactly. The third is a column too narrow
  // for 9 and the fourth has another format, so a surface made for the copy must serve instead.
  const struct { D3DFORMAT format; int width, height; } stagings[] = {
      {D3DFMT_A8R8G8B8, 32, 16}, {D3DFMT_A8R8G8B8, 9, 5}, {D3DFMT_A8R8G8B8, 8, 5}, {D3DFMT_X8R8G8B8, 32, 16}};
  for (const auto& s : stagings) {
    G3D::CD3DSurface staging;
    ASSERT_TRUE(staging.Create(s.format, s.width, s.height));
    // If a pixel of the staging surface got through, this colour would appear in the destination.
    ASSERT_TRUE(staging.Fill(0xFF123456));
    EXPECT_EQ(fresh, copied(&staging)) << s.format << " " << s.width << "x" << s.height;
  }
}

// A picture without alpha reaches a Direct3D surface of its format straight through the device:
// every pixel in the rectangle takes the colour the blend gives a software surface (black ones
// too, which the blend leaves where the destination matched), the rest keep theirs; a rectangle
// reaching past the destination is clipped as the blend clips it.
TEST_F(TextureTest, APictureWithoutAlphaCopiesAsTheBlendWouldDrawIt) {
  StartFrame();
  for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    CD3DTexture texture;
    ASSERT_TRUE(texture.Create(16, 8, format, D3DPOOL_MANAGED, false));
    // Every fifth column is black, the case in which a blend and a plain copy might part. The
    // factor keeps the others within 24 bits: 15 * 0x0B1D27 = 0xA6B549.
    for (int x = 0; x < 16; ++x)
      ASSERT_TRUE(texture.FillRect(x % 5 ? 0xFF000000u | DWORD(x * 0x0B1D27) : 0xFF000000u, RECT{x, 0, x + 1, 8}));
    // In turn: inside, the whole picture, past the right and bottom edges, past the left edge, and
    // from the far corner of the source. With -2, two columns are cut, so destination column 0
    // takes source column 6.
    const struct { int dstX, dstY, srcX, srcY, width, height; } rects[] = {
        {2, 2, 3, 1, 9, 5}, {0, 0, 0, 0, 16, 8}, {10, 5, 0, 0, 9, 5}, {-2, 1, 4, 0, 6, 6}, {1, 1, 8, 3, 8, 5}};
    for (const auto& r : rects) {
      SCOPED_TRACE(testing::Message() << format << " at " << r.dstX << ", " << r.dstY << " from " << r.srcX << ", "
                                      << r.srcY);
      G3D::CD3DSurface straight;
      Graphics2D::CSurface blended;
      ASSERT_TRUE(straight.Create(format, 16, 8));
      ASSERT_TRUE(blended.Create(16, 8, false, false, format, 0));
      // The software surface shows what the blend gives and serves as the measure for the Direct3D
      // one.
      for (Graphics2D::ISurface* out : std::initializer_list<Graphics2D::ISurface*>{&straight, &blended}) {
        ASSERT_TRUE(out->Fill(0xFF000000u));
        // The left half is coloured and the right half black, so copied black pixels can be seen
        // against the left.
        ASSERT_TRUE(out->FillRect(0xFF204060u, RECT{0, 0, 8, 8}));
        EXPECT_TRUE(G3D::CopyD3DTextureToSurface(&texture, out, r.dstX, r.dstY, r.srcX, r.srcY, r.width, r.height));
      }
      ASSERT_TRUE(straight.Lock());
      ASSERT_TRUE(blended.Lock());
      int changed = 0;
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
          const DWORD pixel = straight.GetPixel(x, y) & 0xFFFFFF;
          ASSERT_EQ(blended.GetPixel(x, y) & 0xFFFFFF, pixel) << x << ", " << y;
          // Compares with the two fills, 0x204060 left of column 8 and black from there on.
          changed += pixel != (x < 8 ? 0x204060u : 0u);
        }
      }
      EXPECT_GT(changed, 8);
      straight.Unlock();
      blended.Unlock();
    }
  }
}

// Ends the test program when a scope is not left in time: a deadlock fails, it does not hang.
class Watchdog {
 public:
  explicit Watchdog(int seconds) : m_Thread([this, seconds] {
    std::unique_lock<std::mutex> lock(m_Lock);
    // The predicate is checked before and after each wait, so a scope that ended early is noticed
    // and a spurious wake-up is not taken for the end.
    if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; })) {
      std::fprintf(stderr, "deadlock: the scope did not end within %d s\n", seconds);
      // A stuck thread can be neither joined nor unwound, so the whole process has to end.
      std::abort();
    }
  }) {}
  ~Watchdog() {
    {
      // The flag is set under the lock; otherwise the notification could fall between the thread's
      // check and its sleep, and be lost.
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Finished = true;
    }
    m_Done.notify_one();
    // The thread uses the members above, so it must have ended before they are destroyed.
    m_Thread.join();
  }

 private:
  std::mutex m_Lock;
  std::condition_variable m_Done;
  bool m_Finished = false;
  // Must remain the last member: members are built in the order of declaration, and the thread
  // uses the other three as soon as it starts.
  std::thread m_Thread;
};

TEST_F(TextureTest, WorkerCreatesAndReleasesWhileTheApplicationThreadRestores) {
  StartFrame();
  // Declared before the worker and the kept texture, so it still watches while they are destroyed.
  Watchdog watchdog(120);
  const DWORD applicationThread = GetCurrentThreadId();
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread worker([&] {
    // Ties the worker to the application thread, so that its textures find that thread's device.
    AppFrame::CAppManager::GetInstance()->AttachThread(applicationThread);
    while (!stop) {
      CD3DTexture texture;
      // Create may fail while the device is lost, so the fill depends on it. Release follows
      // either way.
      if (texture.Create(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false)) texture.Fill(0xFF808080);
      texture.Release();
      ++rounds;
    }
  });
  CD3DTexture kept;
  // A render target in the default pool does not survive a reset, so each restore has to make it
  // anew while the worker adds and removes textures of its own.
  ASSERT_TRUE(kept.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true));
  for (int loss = 0; loss < 20; ++loss) {
    vost::d3d8::LoseDevice(Raw(), TRUE);
    EXPECT_TRUE(m_Frame->RestoreDevice());
    EXPECT_TRUE(kept.IsCreated());
  }
  while (rounds < 20) std::this_thread::yield();
  // By now the worker has finished at least 20 rounds, however late it started. It must be joined
  // before the variables it refers to go out of scope.
  stop = true;
  worker.join();
  EXPECT_TRUE(kept.IsCreated());
}

}  // namespace
}  // namespace Graphics3DTesting
