#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "sdk/graphics2d/PixelFormat.h"
#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics3d/transition/Trans3DBit.h"
#include "sdk/graphics3d/transition/Trans3DZyamiZyami.h"
#include "sdk/graphics3d/transition/tests/TransEffectFixture.h"

namespace Graphics3DTesting {
namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class DissolveNoiseTest : public TransEffectFixture {
 protected:
  Picture m_Red;

  int Count(const std::vector<uint32_t>& pixels, D3DCOLOR color) {
    int count = 0;
    for (uint32_t p : pixels) count += (p & 0xFFFFFF) == (color & 0xFFFFFF);
    return count;
  }
  // One 64x48 frame of a dissolve of an all-red old picture over a green scene.
  std::vector<uint32_t> OverGreen(G3D::ITrans3DBase& effect, int level) {
    if (!m_Red.IsCreated()) {
      StartScreen(64, 48);
      MakePicture(m_Red, 64, 48, kRed);
    }
    EXPECT_TRUE(Device()->ClearTarget(kGreen));
    EXPECT_TRUE(effect.DrawOld(Device(), &m_Red, level));
    return ReadTarget();
  }
  // The column of the old picture a pixel shows, or -1 for a colour of no column.
  int ColumnOf(uint32_t pixel, int width) {
    for (int x = 0; x < width; ++x)
      if ((ColumnColor(x) & 0xFFFFFF) == (pixel & 0xFFFFFF)) return x;
    return -1;
  }
};

TEST_F(DissolveNoiseTest, DissolveEnds) {
  StartScreen(64, 48);
  Picture old;
  MakePicture(old, 64, 48, kRed);
  G3D::CTrans3DBit2 effect;
  for (int level : {0, -3}) {
    EXPECT_TRUE(effect.DrawOld(Device(), &old, level));
    const auto calls = old.Take();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("Draw", calls[0].form);
  }
  for (int level : {1023, 1024}) {
    StartRecording();
    EXPECT_TRUE(effect.DrawOld(Device(), &old, level));
    EXPECT_TRUE(old.Take().empty());
    EXPECT_TRUE(DrawnPrimitives().empty());
  }
  EXPECT_FALSE(effect.DrawOld(nullptr, &old, 100));
  EXPECT_FALSE(effect.DrawOld(Device(), nullptr, 100));
}

TEST_F(DissolveNoiseTest, OrderedDitherAtHalfwayLeavesHalfTheOldPicture) {
  G3D::CTrans3DBit1 effect;
  const auto pixels = OverGreen(effect, 512);
  // Thresholds 128, 256, 384 and 512 (up to 576): half the cells of every tile.
  EXPECT_EQ(64 * 48 / 2, Count(pixels, kRed));
  EXPECT_EQ(64 * 48 / 2, Count(pixels, kGreen));
  // More of the old picture early, less late.
  EXPECT_GT(Count(OverGreen(effect, 100), kRed), Count(OverGreen(effect, 900), kRed));
}

TEST_F(DissolveNoiseTest, RandomBlocksChangeEveryFrame) {
  G3D::CTrans3DBit3 effect;
  const auto first = OverGreen(effect, 512);
  EXPECT_NE(first, OverGreen(effect, 512));
  EXPECT_EQ(64 * 48, Count(first, kRed) + Count(first, kGreen));
  EXPECT_GT(Count(first, kRed), 0);
  EXPECT_GT(Count(first, kGreen), 0);
}

// The effect keeps its buffers from frame to frame: a frame after others, at other levels and of
// pictures of other sizes, shows what a fresh effect shows, none of the cells an earlier frame kept.
TEST_F(DissolveNoiseTest, AFrameAfterOthersEqualsAFreshEffectsFrame) {
  StartScreen(64, 48);
  Picture large, small, translucent, other;
  MakePicture(large, 64, 48);
  MakePicture(small, 40, 24, kRed);
  // With alpha: blended into the kept copy, which an earlier frame's picture must not show through.
  ASSERT_TRUE(translucent.Create(64, 48, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(translucent.Fill(0x80FF0000u));
  ASSERT_TRUE(translucent.FillRect(0x200000FFu, RECT{8, 8, 40, 30}));
  ASSERT_TRUE(other.Create(64, 48, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(other.Fill(0x6000FF00u));
  const struct { Picture* picture; int level; } frames[] = {
      {&large, 100}, {&large, 900}, {&small, 300}, {&small, 800}, {&large, 512}, {&translucent, 200},
      {&other, 700}, {&translucent, 400}, {&large, 1000}, {&other, 300}, {&small, 100},
  };
  const auto frameOf = [&](G3D::ITrans3DBase& effect, Picture& picture, int level) {
    EXPECT_TRUE(Device()->ClearTarget(kGreen));
    EXPECT_TRUE(effect.DrawOld(Device(), &picture, level));
    return ReadTarget();
  };
  G3D::CTrans3DBit1 ordered;
  G3D::CTrans3DBit2 spiral;
  for (G3D::ITrans3DBase* kept : std::initializer_list<G3D::ITrans3DBase*>{&ordered, &spiral}) {
    for (const auto& frame : frames) {
      SCOPED_TRACE(testing::Message() << (kept == &ordered ? "ordered" : "spiral") << " at " << frame.level
                                      << (frame.picture == &small         ? " small"
                                          : frame.picture == &translucent ? " translucent"
                                          : frame.picture == &other       ? " other"
                                                                          : " large"));
      const auto afterOthers = frameOf(*kept, *frame.picture, frame.level);
      std::unique_ptr<G3D::ITrans3DBase> fresh;
      if (kept == &ordered) fresh = std::make_unique<G3D::CTrans3DBit1>();
      else fresh = std::make_unique<G3D::CTrans3DBit2>();
      const auto first = frameOf(*fresh, *frame.picture, frame.level);
      ASSERT_EQ(first, afterOthers);
      // Beside the smaller picture the new scene shows untouched.
      if (frame.picture != &small) continue;
      for (size_t i = 0; i < first.size(); ++i) {
        if (i % 64 >= 40 || i / 64 >= 24) {
          ASSERT_EQ(kGreen & 0xFFFFFF, first[i] & 0xFFFFFF) << i;
        }
      }
    }
  }
}

TEST_F(DissolveNoiseTest, DissolveWithoutItsTemporariesDrawsNothing) {
  // Wider than the card's largest texture: the tiled picture exists, the dissolve's texture cannot.
  StartScreen(64, 48);
  TiledPicture old;
  MakePicture(old, 4096, 8, kRed);
  G3D::CTrans3DBit1 effect;
  for (int level : {1, 512, 1022}) {
    StartRecording();
    EXPECT_FALSE(effect.DrawOld(Device(), &old, level)) << level;
    EXPECT_TRUE(DrawnPrimitives().empty()) << level;
  }
  StartRecording();
  EXPECT_TRUE(effect.DrawOld(Device(), &old, 0));
  EXPECT_FALSE(DrawnPrimitives().empty());
}

TEST(NoiseLevels, AmplitudesAndKernelLevels) {
  const struct { int level, rows, columns, kernel; } cases[] = {
      {1, 0, 0, 1024},    {256, 63, 50, 896}, {511, 126, 99, 769},
      {512, 127, 100, 768}, {768, 64, 50, 896}, {1022, 1, 1, 1023},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rows, G3D::NoiseAmplitude(c.level, 127)) << c.level;
    EXPECT_EQ(c.columns, G3D::NoiseAmplitude(c.level, 100)) << c.level;
    EXPECT_EQ(c.kernel, G3D::NoiseKernelLevel(c.level)) << c.level;
  }
}

TEST(NoiseRows, RampsWithinTheAmplitude) {
  VostGameSDK4th::Base::Math::CRandom random;
  random.Seed(4321);
  std::vector<DWORD> row(700);
  G3D::WriteNoiseRow(row.data(), int(row.size()), 0, G3D::NoiseAxis::kRows, random);
  for (DWORD texel : row) ASSERT_EQ(G3D::kNeutralNoiseTexel, texel);
  const struct { G3D::NoiseAxis axis; int amplitude, largest, shift; DWORD others; } cases[] = {
      {G3D::NoiseAxis::kRows, 127, 126, 16, 0x80008080},
      {G3D::NoiseAxis::kColumns, 100, 100 - 1 - 50, 8, 0x80800080},
  };
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int pass = 0; pass < 200; ++pass) {
      std::fill(row.begin(), row.end(), 0u);
      G3D::WriteNoiseRow(row.data(), int(row.size()), c.amplitude, c.axis, random);
      bool skipped = false;  // the first ramps lose a random count of entries until one is written
      for (size_t i = 0; i < row.size(); ++i) {
        const int j = int((row[i] >> c.shift) & 0xFF) - 128;
        ASSERT_EQ(c.others, row[i] & ~(0xFFu << c.shift)) << i;
        ASSERT_LE(std::abs(j), c.largest) << i;
        seen.insert(j);
        // Inside a ramp each texel is one below the last; a new ramp starts above where one ended,
        // and a neutral texel can come anywhere.
        if (skipped) {
          const int before = int((row[i - 1] >> c.shift) & 0xFF) - 128;
          ASSERT_TRUE(j == before - 1 || j == 0 || (j > 0 && before <= 0)) << i << ": " << before << ", " << j;
        }
        skipped = skipped || j != 0;
      }
    }
    EXPECT_TRUE(seen.count(c.largest) && seen.count(-c.largest)) << c.amplitude;
  }
}

class NoiseEffectTest : public DissolveNoiseTest {
 protected:
  void Start(const Machine& machine = Machine(), D3DFORMAT format = D3DFMT_A8R8G8B8) {
    StartScreen(256, 32, machine);
    ASSERT_TRUE(m_Old.Create(256, 32, format, D3DPOOL_MANAGED, false));
    for (int x = 0; x < 256; ++x) ASSERT_TRUE(m_Old.FillRect(ColumnColor(x), RECT{x, 0, x + 1, 32}));
    ASSERT_TRUE(m_New.Create(256, 32, format, D3DPOOL_MANAGED, false));
    ASSERT_TRUE(m_New.Fill(kBlue));
  }
  // Over the whole target: how far each pixel of the old picture moved along its row, at most.
  int LargestShift(const std::vector<uint32_t>& pixels, int* foreign) {
    int largest = 0;
    *foreign = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const int column = ColumnOf(pixels[i], 256);
      if (column < 0) ++*foreign;
      else largest = std::max(largest, std::abs(column - int(i % 256)));
    }
    return largest;
  }
  // Both pictures of a smaller scene, 100 x 20 and red.
  void MakeSmallPictures(Picture& old, Picture& fresh) {
    MakePicture(old, 100, 20, kRed);
    MakePicture(fresh, 100, 20, kRed);
  }
  bool UsedPixelShader() {
    for (const auto& call : Recorded())
      if (call.name == "SetPixelShader" && call.args[0] != 0) return true;
    return false;
  }

  Picture m_Old, m_New;
};

TEST_F(NoiseEffectTest, EndsShowOnePictureWhole) {
  Start();
  G3D::CTrans3DZyamiZyami1 rows;
  G3D::CTrans3DZyamiZyami2 columns;
  ExpectBothEnds(rows, m_Old, m_New);
  ExpectBothEnds(columns, m_Old, m_New);
}

TEST_F(NoiseEffectTest, ShaderPathAtLevelOneBarelyMovesThePicture) {
  Start();
  G3D::CTrans3DZyamiZyami1 effect;
  ASSERT_TRUE(Device()->ClearTarget(kGreen));
  StartRecording();
  ASSERT_TRUE(effect.DrawBoth(Device(), &m_Old, &m_New, 1));
  EXPECT_TRUE(UsedPixelShader());
  int foreign = 0;
  EXPECT_LE(LargestShift(ReadTarget(), &foreign), 1);
  EXPECT_EQ(0, foreign);
}

// A blur before leaves linear filtering set; the noise pass reads whole texels all the same.
TEST_F(NoiseEffectTest, ShaderPathReadsWholeTexelsAfterALinearFilter) {
  Start();
  G3D::CTrans3DZyamiZyami1 rows;
  G3D::CTrans3DZyamiZyami2 columns;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&rows, &columns}) {
    for (DWORD stage : {0u, 1u}) Device()->SetTextureFilter(stage, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    ASSERT_TRUE(Device()->ClearTarget(kGreen));
    ASSERT_TRUE(effect->DrawBoth(Device(), &m_Old, &m_New, 300));
    int foreign = 0;
    LargestShift(ReadTarget(), &foreign);
    EXPECT_EQ(0, foreign) << "every pixel one of the picture's";
  }
}

TEST_F(NoiseEffectTest, ShaderPathTearsTheOldPictureThenTheNew) {
  Start();
  G3D::CTrans3DZyamiZyami1 rows;
  G3D::CTrans3DZyamiZyami2 columns;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&rows, &columns}) {
    ASSERT_TRUE(Device()->ClearTarget(kGreen));
    ASSERT_TRUE(effect->DrawBoth(Device(), &m_Old, &m_New, 511));
    int foreign = 0;
    const int largest = LargestShift(ReadTarget(), &foreign);
    // The rows tear sideways; the columns tear along the columns, which this picture does not show.
    if (effect == &rows) {
      EXPECT_GT(largest, 8);
    }
    EXPECT_EQ(0, foreign);  // every pixel a pixel of the old picture
    ASSERT_TRUE(Device()->ClearTarget(kGreen));
    ASSERT_TRUE(effect->DrawBoth(Device(), &m_Old, &m_New, 512));
    EXPECT_EQ(256 * 32, Count(ReadTarget(), kBlue));
  }
}

TEST_F(NoiseEffectTest, WithoutPixelShadersTheRowKernelTearsACopyOfTheOldPicture) {
  Machine machine;
  machine.pixelShader = 0;
  Start(machine);
  G3D::CTrans3DZyamiZyami1 effect;
  ASSERT_TRUE(Device()->ClearTarget(kGreen));
  StartRecording();
  ASSERT_TRUE(effect.DrawBoth(Device(), &m_Old, &m_New, 256));
  EXPECT_FALSE(UsedPixelShader());
  int foreign = 0;
  // Kernel level 896: runs shorter than 128 pixels, each taking the pixel at its middle.
  const int largest = LargestShift(ReadTarget(), &foreign);
  EXPECT_LT(largest, 64);
  EXPECT_GT(largest, 32);
  // The old picture is the one torn, and the captured picture itself is left as it was.
  EXPECT_EQ(0, Count(ReadTarget(), kBlue));
  EXPECT_EQ(ColumnColor(200), G3D::GetTexturePixel(&m_Old, 200, 5));
}

// Without pixel shaders the torn picture reads past its ends as the shader does, at its edge:
// every pixel of every row and column is one of the picture's, none left black.
TEST_F(NoiseEffectTest, TheSoftwareWayTearsUpToThePicturesEdgesWithoutGaps) {
  Machine machine;
  machine.pixelShader = 0;
  Start(machine);
  G3D::CTrans3DZyamiZyami1 rows;
  G3D::CTrans3DZyamiZyami2 columns;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&rows, &columns}) {
    for (int level : {2, 256, 500, 600, 768, 1000}) {
      SCOPED_TRACE(testing::Message() << (effect == &rows ? "rows" : "columns") << " at " << level);
      for (int frame = 0; frame < 2; ++frame) {  // the runs differ from frame to frame
        ASSERT_TRUE(Device()->ClearTarget(kGreen));
        StartRecording();
        ASSERT_TRUE(effect->DrawBoth(Device(), &m_Old, &m_New, level));
        EXPECT_FALSE(UsedPixelShader());
        const auto pixels = ReadTarget();
        int foreign = 0;
        if (level < 512) LargestShift(pixels, &foreign);
        else foreign = int(pixels.size()) - Count(pixels, kBlue);
        ASSERT_EQ(0, foreign);
      }
    }
  }
}

// The software way keeps its copy and its torn texture from frame to frame: a smaller picture
// torn after a larger one shows only its own pixels, and beside it the scene untouched.
TEST_F(NoiseEffectTest, TheSoftwareWayShowsNothingOfAnEarlierLargerPicture) {
  Machine machine;
  machine.pixelShader = 0;
  Start(machine);
  Picture smallOld, smallNew;
  MakeSmallPictures(smallOld, smallNew);
  G3D::CTrans3DZyamiZyami1 rows;
  G3D::CTrans3DZyamiZyami2 columns;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&rows, &columns}) {
    for (int level : {2, 500, 600, 1000}) {
      SCOPED_TRACE(testing::Message() << (effect == &rows ? "rows" : "columns") << " at " << level);
      ASSERT_TRUE(effect->DrawBoth(Device(), &m_Old, &m_New, level));
      ASSERT_TRUE(Device()->ClearTarget(kGreen));
      ASSERT_TRUE(effect->DrawBoth(Device(), &smallOld, &smallNew, level));
      const auto pixels = ReadTarget();
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 256; ++x) {
          const D3DCOLOR expected = x < 100 && y < 20 ? kRed : kGreen;
          ASSERT_EQ(expected & 0xFFFFFF, pixels[size_t(y) * 256 + x] & 0xFFFFFF) << x << ", " << y;
        }
      }
    }
  }
}

// The shader path keeps its noise texture and quad from frame to frame, the texture made again
// when the picture's length along the noise changes: each frame's quad reads the noise over the
// picture's own length, and the smaller picture's frame shows its pixels.
TEST_F(NoiseEffectTest, TheShaderPathsKeptNoiseFollowsThePicturesLength) {
  Start();
  Picture smallOld, smallNew;
  MakeSmallPictures(smallOld, smallNew);
  G3D::CTrans3DZyamiZyami1 rows;
  G3D::CTrans3DZyamiZyami2 columns;
  for (G3D::ITrans3DBase* effect : std::initializer_list<G3D::ITrans3DBase*>{&rows, &columns}) {
    const bool alongRows = effect == &rows;
    const struct { Picture *old, *fresh; int length, textureLength; } frames[] = {
        {&m_Old, &m_New, alongRows ? 256 : 32, alongRows ? 256 : 32},
        {&smallOld, &smallNew, alongRows ? 100 : 20, alongRows ? 128 : 32},
        {&smallOld, &smallNew, alongRows ? 100 : 20, alongRows ? 128 : 32},
        {&m_Old, &m_New, alongRows ? 256 : 32, alongRows ? 256 : 32}};
    for (const auto& frame : frames) {
      SCOPED_TRACE(testing::Message() << (alongRows ? "rows" : "columns") << " over " << frame.length);
      ASSERT_TRUE(Device()->ClearTarget(kGreen));
      StartRecording();
      ASSERT_TRUE(effect->DrawBoth(Device(), frame.old, frame.fresh, 300));
      const auto calls = Recorded();
      const auto draw = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.name == "DrawPrimitive"; });
      ASSERT_NE(calls.end(), draw);
      ASSERT_EQ(4 * 7 * sizeof(float), draw->vertices.size());
      float quad[4][7];
      std::memcpy(quad, draw->vertices.data(), sizeof quad);
      // The noise's right end: the third corner's first coordinate (rows), the first corner's (columns).
      EXPECT_FLOAT_EQ(float(frame.length) / float(frame.textureLength), quad[alongRows ? 2 : 0][5]);
      // The quad covers the screen with the picture, read within the picture only (the shift of
      // one texel leaves one line of the scene).
      if (frame.old == &smallOld) {
        EXPECT_GE(Count(ReadTarget(), kRed), 256 * 31);
      }
    }
  }
}

// The software way's copy with its margins equals the copy made column by column (row by row) the
// way the margins were always filled: the picture's edge copied into each margin pixel of a cleared
// surface, here a software one, so the blend does it. Pictures with and without alpha, black edges
// (which the blend leaves as it finds them) and margins from one pixel to the largest.
TEST_F(NoiseEffectTest, TheSoftwareWaysMarginsRepeatThePicturesEdges) {
  Start();
  const SIZE size{40, 24};
  for (const D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
    Picture picture;
    ASSERT_TRUE(picture.Create(size.cx, size.cy, format, D3DPOOL_MANAGED, false));
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x)
        ASSERT_TRUE(picture.FillRect((x + y) % 7 ? (DWORD(x * 13 + y) << 24) | DWORD(x * 0x0B1D27 + y * 0x30507) : 0,
                                     RECT{x, y, x + 1, y + 1}));
    for (const G3D::NoiseAxis axis : {G3D::NoiseAxis::kRows, G3D::NoiseAxis::kColumns}) {
      const bool rows = axis == G3D::NoiseAxis::kRows;
      for (const int margin : {1, 2, 3, 5, 100, G3D::kLargestTornMargin}) {
        SCOPED_TRACE(testing::Message() << format << (rows ? " rows" : " columns") << ", margin " << margin);
        const SIZE padded{size.cx + (rows ? 2 * margin : 0), size.cy + (rows ? 0 : 2 * margin)};
        const RECT all{0, 0, padded.cx, padded.cy};
        G3D::CTransScratch scratch;
        ASSERT_TRUE(scratch.Ready(format, padded, format, padded));
        ASSERT_TRUE(scratch.m_Copy.Fill(0xFF00FF00u));  // an earlier frame's pixels
        ASSERT_TRUE(scratch.ClearCopy(all, format));
        ASSERT_TRUE(G3D::CopyWithEdgeMargin(&picture, scratch, size, margin, axis));
        Graphics2D::CSurface expected;
        ASSERT_TRUE(expected.Create(padded.cx, padded.cy, false, false, format, 0));
        ASSERT_TRUE(expected.Fill(0));
        const auto copy = [&](int dstX, int dstY, int srcX, int srcY, int width, int height) {
          ASSERT_TRUE(G3D::CopyTextureToSurface(&expected, &picture, dstX, dstY, srcX, srcY, width, height));
        };
        copy(rows ? margin : 0, rows ? 0 : margin, 0, 0, size.cx, size.cy);
        const int length = rows ? size.cx : size.cy;
        for (int i = 0; i < margin; ++i) {
          if (rows) {
            copy(i, 0, 0, 0, 1, size.cy);
            copy(margin + length + i, 0, length - 1, 0, 1, size.cy);
          } else {
            copy(0, i, 0, 0, size.cx, 1);
            copy(0, margin + length + i, 0, length - 1, size.cx, 1);
          }
        }
        // Without alpha only the colour is the picture's: the unused byte is the device's copy's.
        const DWORD compared = Graphics2D::ColorFormatHasAlpha(format) ? 0xFFFFFFFFu : 0x00FFFFFFu;
        Graphics2D::CSurfaceLocker copyLock(&scratch.m_Copy), expectedLock(&expected);
        for (int y = 0; y < padded.cy; ++y)
          for (int x = 0; x < padded.cx; ++x)
            ASSERT_EQ(expected.GetPixel(x, y) & compared, scratch.m_Copy.GetPixel(x, y) & compared) << x << ", " << y;
      }
    }
  }
}

TEST_F(NoiseEffectTest, ACardWithoutThirtyTwoBitTexturesGoesTheSoftwareWay) {
  Machine machine;
  machine.refusedTextureFormats = 1u << (D3DFMT_A8R8G8B8 - 20);
  Start(machine, D3DFMT_X8R8G8B8);
  G3D::CTrans3DZyamiZyami2 effect;
  for (int level : {100, 700}) {
    StartRecording();
    EXPECT_TRUE(effect.DrawBoth(Device(), &m_Old, &m_New, level));
    EXPECT_FALSE(UsedPixelShader()) << level;
  }
}

}  // namespace
}  // namespace Graphics3DTesting
