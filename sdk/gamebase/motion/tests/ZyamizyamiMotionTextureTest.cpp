#include "testsupport/OwnProcessTest.h"
#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/gamebase/motion/ZyamizyamiMotionTexture.h"

#include <algorithm>
#include <cmath>

namespace GameBaseTesting {
namespace {

using namespace VostGameSDK4th::GameBase;
using VostGameSDK4th::Base::Math::CRandom;

constexpr DWORD kNeutral = 0x80808080;

// The noise rows as the rule reads, written out step by step.
std::vector<DWORD> ExpectedNoise(int width, int rows, int k, bool columns, CRandom& random) {
  std::vector<DWORD> texels;
  for (int y = 0; y < rows; ++y) {
    int skip = k > 0 ? int(random.GetRandomRange(DWORD(k))) : 0;
    int written = 0;
    while (written < width) {
      const int r = k > 0 ? int(random.GetRandom() % DWORD(k)) : 0;
      if (r == 0) {
        texels.push_back(kNeutral);
        ++written;
        continue;
      }
      for (int j = r; j >= -r && written < width; --j) {
        if (skip > 0) {
          --skip;
          continue;
        }
        const DWORD value = DWORD(128 + j);
        texels.push_back(columns ? 0x80800080u | value << 8 : 0x80008080u | value << 16);
        ++written;
      }
    }
  }
  return texels;
}

TEST(TearNoiseTest, RowsFollowTheRampRule) {
  EXPECT_EQ(126, TearAmplitude(1, false));
  EXPECT_EQ(63, TearAmplitude(1, true));
  EXPECT_EQ(0, TearAmplitude(254, false));
  for (bool columns : {false, true}) {
    const int k = TearAmplitude(1, columns), width = 300, rows = 256;
    CRandom random, independent;
    random.Seed(20261212);
    independent.Seed(20261212);
    std::vector<DWORD> texels(size_t(width) * rows);
    FillTearNoise(texels.data(), width, width, rows, k, columns, random);
    EXPECT_EQ(ExpectedNoise(width, rows, k, columns, independent), texels) << columns;
    EXPECT_EQ(independent.GetRandom(), random.GetRandom()) << "as many numbers drawn";
  }
}

// Turned, noise row y runs down texel column y: rows in bands, and a last band cut short.
TEST(TearNoiseTest, TurnedColumnNoiseHoldsTheRowsDownItsColumns) {
  for (const int rows : {256, 21}) {
    const int k = TearAmplitude(1, true), width = 300, pitch = rows + 3;
    CRandom random, independent;
    random.Seed(20261213);
    independent.Seed(20261213);
    std::vector<DWORD> texels(size_t(width) * pitch, 0x12345678u), scratch;
    FillTurnedTearNoise(texels.data(), pitch, width, rows, k, random, scratch);
    const std::vector<DWORD> expected = ExpectedNoise(width, rows, k, true, independent);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(expected[size_t(y) * width + x], texels[size_t(x) * pitch + y]) << rows << " rows, at " << x << "," << y;
    for (int x = 0; x < width; ++x) EXPECT_EQ(0x12345678u, texels[size_t(x) * pitch + rows]) << "past the rows";
    EXPECT_EQ(independent.GetRandom(), random.GetRandom()) << "as many numbers drawn";
  }
}

TEST(TearNoiseTest, AmplitudeZeroIsNeutralAndDrawsNothing) {
  CRandom random, fresh;
  random.Seed(7);
  fresh.Seed(7);
  std::vector<DWORD> texels(64 * 4, 0);
  FillTearNoise(texels.data(), 64, 64, 4, 0, false, random);
  for (DWORD texel : texels) EXPECT_EQ(kNeutral, texel);
  EXPECT_EQ(fresh.GetRandom(), random.GetRandom());
}

class ZyamizyamiTest : public GameBaseFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame(Graphics3DTesting::Machine{});
  }
  std::unique_ptr<CMotionTextureBase> Make(int kind, int frame) {
    // Square, so the shift of neutral noise stays below half a texel along both axes.
    m_Texture = MakeTexture(16, 16, [](int x, int y) { return 0xFF000000u | D3DCOLOR(x * 16) << 16 | D3DCOLOR(y * 16); });
    std::unique_ptr<CMotionTextureBase> motion(m_Factory.Create(kind));
    motion->SetTexture(m_Texture.get());
    motion->SetFrame(frame);
    motion->SetPosition(4, 6);
    motion->SetAlpha(200);
    motion->StartIn();
    return motion;
  }
  int Count(const std::vector<vost::d3d8::RecordedCall>& calls, const std::string& name, bool nonZero = false) {
    int count = 0;
    for (const auto& call : calls)
      if (call.name == name && (!nonZero || (!call.args.empty() && call.args[0] != 0))) ++count;
    return count;
  }
  // The pixels of the picture's `size` x `size` texels not in place in the target.
  int WrongPixels(int size) {
    const auto pixels = ReadTarget();
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        wrong += (G3D::GetTexturePixel(m_Texture.get(), x, y) & 0xFFFFFF) !=
                 (pixels[(y + 6) * kClientWidth + x + 4] & 0xFFFFFF);
    return wrong;
  }
  CMotionTextureFactory m_Factory;
  std::unique_ptr<G3D::CTextureSingle> m_Texture;
};

TEST_F(ZyamizyamiTest, TheEndsDrawNothingOrThePlainPicture) {
  for (int kind : {42, 43}) {
    auto motion = Make(kind, 256);
    StartRecording();
    motion->Draw();
    auto calls = Recorded();
    EXPECT_EQ(0, Count(calls, "DrawPrimitive") + Count(calls, "DrawPrimitiveUP")) << "nothing at v = 0";
    for (int i = 0; i < 255; ++i) motion->Update();
    StartRecording();
    motion->Draw();
    const auto quads = DrawnQuads();
    ASSERT_EQ(1u, quads.size());
    EXPECT_EQ(D3DCOLOR(200 * 255 / 256) << 24 | 0xFFFFFF, quads[0][0].diffuse);
    EXPECT_FLOAT_EQ(4 - 0.5f, quads[0][0].x);
  }
}

TEST_F(ZyamizyamiTest, TheShaderPathWithNeutralNoiseDrawsThePictureInPlace) {
  for (int kind : {42, 43}) {
    auto motion = Make(kind, 256);
    for (int i = 0; i < 254; ++i) motion->Update();
    Device()->BeginScene();
    Device()->ClearTarget(0xFF000000);
    StartRecording();
    motion->Draw();
    const auto calls = Recorded();
    Device()->EndScene();
    EXPECT_EQ(1, Count(calls, "SetPixelShader", true)) << kind;
    EXPECT_EQ(1, Count(calls, "DrawPrimitive")) << kind;
    EXPECT_EQ(0u, Device()->GetPixelShader());
    EXPECT_EQ(nullptr, Device()->GetTexture(0));
    EXPECT_EQ(nullptr, Device()->GetTexture(1));
    const auto pixels = ReadTarget();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(G3D::GetTexturePixel(m_Texture.get(), x, y) & 0xFFFFFF, pixels[(y + 6) * kClientWidth + x + 4] & 0xFFFFFF)
            << kind << " at " << x << "," << y;
  }
}

// The shader path keeps its picture copy and noise from frame to frame: each frame shows the picture
// as it is then, after frames of other pixels and other sizes (square ones, as above).
TEST_F(ZyamizyamiTest, TheShaderPathShowsEachFramesPictureAfterOthers) {
  static const struct {
    int size;
    D3DCOLOR tint;
  } kPictures[] = {{16, 0}, {16, 0x00FF00}, {8, 0}, {32, 0x008000}, {16, 0x0000FF}};
  for (int kind : {42, 43}) {
    auto motion = Make(kind, 256);
    for (const auto& picture : kPictures) {
      m_Texture = MakeTexture(picture.size, picture.size, [&](int x, int y) {
        return 0xFF000000u | D3DCOLOR(x * 256 / picture.size) << 16 | D3DCOLOR(y * 256 / picture.size) | picture.tint;
      });
      // A new picture hides the motion: it starts again.
      motion->SetTexture(m_Texture.get());
      motion->StartIn();
      for (int i = 0; i < 254; ++i) motion->Update();
      Device()->BeginScene();
      Device()->ClearTarget(0xFF000000);
      motion->Draw();
      Device()->EndScene();
      EXPECT_EQ(0, WrongPixels(picture.size)) << kind << ", " << picture.size << " texels, tint " << picture.tint;
    }
  }
}

// The quad's vertex buffer is kept from frame to frame as well: frames after a device reset still
// show the picture in place.
TEST_F(ZyamizyamiTest, TheShaderPathDrawsInPlaceAfterADeviceReset) {
  for (int kind : {42, 43}) {
    auto motion = Make(kind, 256);
    for (int i = 0; i < 254; ++i) motion->Update();
    for (int frame = 0; frame < 4; ++frame) {
      if (frame == 2) {
        vost::d3d8::LoseDevice(Raw(), TRUE);
        ASSERT_TRUE(m_Frame->RestoreDevice());
      }
      Device()->BeginScene();
      Device()->ClearTarget(0xFF000000);
      motion->Draw();
      Device()->EndScene();
      EXPECT_EQ(0, WrongPixels(16)) << kind << ", frame " << frame;
    }
  }
}

// The copy of the picture is made again only when the picture or the copy has changed: frames of
// an unchanged picture leave the picture alone (a copy reads it, which moves its content stamp), a
// picture changed in place is copied and shown changed.
TEST_F(ZyamizyamiTest, TheShaderPathCopiesThePictureAgainOnlyWhenItChanged) {
  for (int kind : {42, 43}) {
    auto motion = Make(kind, 256);
    for (int i = 0; i < 254; ++i) motion->Update();
    const auto frameCopies = [&] {
      const uint64_t before = G3D::ContentStamp(m_Texture.get());
      Device()->BeginScene();
      Device()->ClearTarget(0xFF000000);
      motion->Draw();
      Device()->EndScene();
      return G3D::ContentStamp(m_Texture.get()) != before;
    };
    EXPECT_TRUE(frameCopies()) << kind;
    EXPECT_FALSE(frameCopies()) << kind;
    EXPECT_FALSE(frameCopies()) << kind;
    EXPECT_EQ(0, WrongPixels(16)) << kind;
    m_Texture->FillRect(0xFF00FF00, RECT{2, 3, 9, 7});
    EXPECT_TRUE(frameCopies()) << kind;
    EXPECT_FALSE(frameCopies()) << kind;
    EXPECT_EQ(0, WrongPixels(16)) << kind << ": the picture changed in place";
  }
}

// Run alone in its own process (see the library's CMakeLists.txt): the class's generator is seeded
// from the driven clock on this, its first shader-path draw, so the noise can be made again here.
class TearSeededTest : public ZyamizyamiTest {
 protected:
  // Columns and rows of the picture are read back from the red and blue of each pixel.
  void ExpectPredictedShifts(int kind, int v) {
    const bool columns = kind == 43;
    const int size = 16;
    const float s = 100.0f / size;
    auto motion = Make(kind, 256);
    for (int i = 0; i < v; ++i) motion->Update();
    CRandom independent;
    independent.Seed(kSeed);
    const std::vector<DWORD> noise = ExpectedNoise(size, 256, TearAmplitude(v, columns), columns, independent);
    Device()->BeginScene();
    Device()->ClearTarget(0xFF000000);
    SetFilter(D3DTEXF_POINT);
    motion->Draw();
    Device()->EndScene();
    const auto pixels = ReadTarget();
    int exact = 0, shifted = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Kind 42 reads noise row y at column x; kind 43 the noise laid sideways.
        const DWORD texel = columns ? noise[size_t(x) * size + y] : noise[size_t(y) * size + x];
        const float n[2] = {float(texel >> 16 & 0xFF) / 255.0f, float(texel >> 8 & 0xFF) / 255.0f};
        const float centre[2] = {(x + 0.5f) / size, (y + 0.5f) / size};
        float sampled[2];
        for (int axis = 0; axis < 2; ++axis) {
          float coordinate = centre[axis] + s * (2 * n[axis] - 1);
          if (coordinate > 1.0f) coordinate = 1.0f - 1.0f / size;
          if (coordinate < 0.0f) coordinate = 0.0f;
          sampled[axis] = coordinate * size;
        }
        const DWORD pixel = pixels[(y + 6) * kClientWidth + x + 4];
        const int column = int(pixel >> 16 & 0xFF) / 16, row = int(pixel & 0xFF) / 16;
        const int expectedColumn = std::min(int(sampled[0]), size - 1), expectedRow = std::min(int(sampled[1]), size - 1);
        // Within a twentieth of a texel of a texel edge the rounding may fall either way.
        const auto nearEdge = [](float t) { return std::abs(t - std::round(t)) < 0.05f; };
        EXPECT_LE(std::abs(column - expectedColumn), nearEdge(sampled[0]) ? 1 : 0) << kind << " at " << x << "," << y;
        EXPECT_LE(std::abs(row - expectedRow), nearEdge(sampled[1]) ? 1 : 0) << kind << " at " << x << "," << y;
        if (column == expectedColumn && row == expectedRow) ++exact;
        if ((columns ? row != y : column != x)) ++shifted;
      }
    }
    EXPECT_GT(exact, size * size * 9 / 10) << kind;
    EXPECT_GT(shifted, 0) << kind << ": the noise moved some pixels";
  }
  static constexpr DWORD kSeed = 4242;
};

TEST_F_IN_OWN_PROCESS(TearSeededTest, TheShaderPathShiftsAsTheFormulaPredictsAndClampsAtTheEdges) {
  VostDriveClock(kSeed);
  for (int kind : {42, 43}) ExpectPredictedShifts(kind, 240);
  VostReleaseClock();
}

// Cards that cannot take the shader path, or whose noise texture would not be 32-bit.
struct SoftwareCase {
  const char* name;
  DWORD pixelShader, blendStages, refusedFormats;
};

class ZyamizyamiSoftwareTest : public ZyamizyamiTest, public ::testing::WithParamInterface<SoftwareCase> {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Graphics3DTesting::Machine machine;
    machine.pixelShader = GetParam().pixelShader;
    machine.refusedTextureFormats = GetParam().refusedFormats;
    StartFrame(machine);
    if (GetParam().blendStages) Caps()->m_Caps.MaxTextureBlendStages = GetParam().blendStages;
  }
};

TEST_P(ZyamizyamiSoftwareTest, TearsInSoftwareAtFullOpacity) {
  for (int kind : {42, 43}) {
    auto motion = Make(kind, 256);
    for (int i = 0; i < 100; ++i) motion->Update();
    StartRecording();
    motion->Draw();
    const auto calls = Recorded();
    EXPECT_EQ(0, Count(calls, "SetPixelShader", true)) << kind;
    const vost::d3d8::RecordedCall* quad = nullptr;
    for (const auto& call : calls)
      if (call.name == "DrawPrimitiveUP" && call.vertices.size() == 4 * sizeof(DRAW_VERTEX)) quad = &call;
    ASSERT_NE(nullptr, quad) << kind;
    DRAW_VERTEX corner;
    std::memcpy(&corner, quad->vertices.data(), sizeof corner);
    EXPECT_EQ(0xFFFFFFFFu, corner.diffuse) << "the motion's alpha is not applied";
    EXPECT_FLOAT_EQ(4 - 0.5f, corner.x);
  }
}

INSTANTIATE_TEST_SUITE_P(Cards, ZyamizyamiSoftwareTest,
                         ::testing::Values(SoftwareCase{"PixelShader11", D3DPS_VERSION(1, 1), 0, 0},
                                           SoftwareCase{"OneBlendStage", D3DPS_VERSION(1, 4), 1, 0},
                                           SoftwareCase{"FourBitTextures", D3DPS_VERSION(1, 4), 0,
                                                        1u << (D3DFMT_A8R8G8B8 - 20)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace GameBaseTesting
