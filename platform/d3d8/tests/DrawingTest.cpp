/*
 * Draws small quads, mostly over a 16 x 16 target, and compares the pixels read back with stated
 * colours. The usual path is to set the state, draw between BeginScene and EndScene, then call
 * ReadTarget, which hands back the pixels that At indexes. Queued drawing is finished by that
 * read, so a test that ends a scene without it leaves work pending, and one test here depends on
 * this. Blending and bilinear sampling run as parameterised suites, while clearing, assembly,
 * viewports, render targets and refused calls have tests of their own.
 */
#include "platform/d3d8/tests/DeviceFixture.h"

#include <cstdlib>

namespace {

using Drawing = DeviceFixture;

// Row-major lookup with the target's width fixed at 16. There is no range check: x = 16 would
// quietly read the first pixel of the next row, so callers keep both coordinates within 0 to 15.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 16 + size_t(x)]; }

TEST_F(Drawing, ClearFillsTheViewportWithAnOpaqueColour) {
  ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0));
  const D3DVIEWPORT8 viewport{4, 4, 2, 2, 0, 1};
  ASSERT_EQ(S_OK, m_Device->SetViewport(&viewport));
  // With no rectangles given, Clear is bounded by the viewport set just before. It covers columns
  // and rows 4 and 5, so (5, 5) is the last green pixel and (6, 5) still shows the first clear.
  ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
  const auto pixels = ReadTarget();
  EXPECT_EQ(0xFF123456u, At(pixels, 0, 0));  // X8R8G8B8 reads back opaque
  EXPECT_EQ(0xFF00FF00u, At(pixels, 4, 4));
  EXPECT_EQ(0xFF00FF00u, At(pixels, 5, 5));
  EXPECT_EQ(0xFF123456u, At(pixels, 6, 5));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
}

TEST_F(Drawing, DrawingOutsideASceneIsRefused) {
  const ColorVertex quad[4] = {};
  // The vertex format is set first, so that the missing BeginScene is what the refusal is about
  // and not an unset format.
  m_Device->SetVertexShader(kColorFvf);
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)));
}

TEST_F(Drawing, HalfTransparentQuadOverBlackCoversExactlyItsPixels) {
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  m_Device->BeginScene();
  ModulateStage0();
  // Alpha 0x80 is 128, so white over black gives 255 * 128 / 255 + 0 = 128, or 0x80 in each colour
  // channel.
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  DrawColorQuad(2, 3, 6, 5, 0x80FFFFFF);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The right and bottom edges are exclusive: columns 2 to 5 and rows 3 to 4, eight pixels in
      // all. Checking the other pixels too catches a quad that spills by one.
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      EXPECT_EQ(inside ? 0xFF808080u : 0xFF000000u, At(pixels, x, y)) << x << "," << y;
    }
}

// A program may leave its device to a static destructor: exit() destroys the thread's own objects
// first, and then the device draws what is still queued, without the thread's quad scratch.
TEST_F(Drawing, QueuedDrawsRunWhenTheDeviceOutlivesTheThreadsOwnObjects) {
  // The threadsafe style starts the test program afresh for the child instead of carrying on from
  // a bare fork, which would copy only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto drawAndLeaveTheDeviceToExit = [this] {
    DeviceProfile profile = DefaultProfile();
    profile.rasterThreads = 1;
    CreateWith(profile);
    m_Device->BeginScene();
    DrawColorQuad(2, 3, 6, 5, 0xFF808080);
    m_Device->EndScene();
    ReadTarget();  // drawn on this thread, which now keeps its scratch
    // This second scene is not read back, so its quad is still queued when the process begins to
    // exit.
    m_Device->BeginScene();
    DrawColorQuad(1, 1, 9, 9, 0xFF404040);
    m_Device->EndScene();
    struct ReleasedAtExit {
      IDirect3DDevice8* device;
      IDirect3D8* d3d;
      ~ReleasedAtExit() {
        device->Release();
        d3d->Release();
      }
    };
    // The static takes over the fixture's two references without adding any. Objects with thread
    // storage on the exiting thread are destroyed before statics, so this destructor runs when the
    // thread's scratch is already gone. The device is released before the IDirect3D8 object.
    static ReleasedAtExit atExit{m_Device, m_D3d};
    // std::exit does not unwind the stack, so the fixture is not torn down in the child and the
    // references are not released a second time.
    std::exit(0);
  };
  // Drawing during exit that crashes would end the child with something other than code 0, which
  // is how a failure shows here.
  EXPECT_EXIT(drawAndLeaveTheDeviceToExit(), ::testing::ExitedWithCode(0), "");
}

// One quad (2,3)-(6,5) as each primitive type assembles it: the same pixels. Each draw follows
// a larger one in the same scene, so a draw that kept vertices of the one before shows.
TEST_F(Drawing, ListStripAndFanAssembleTheSameQuad) {
  // Direct3D 8 puts pixel centres on whole coordinates, so corners move by half a pixel to fall
  // between them. The edges 2 and 6 become 1.5 and 5.5, which take in the centres 2 to 5.
  const auto corner = [](float x, float y) { return ColorVertex{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFFu}; };
  const ColorVertex lt = corner(2, 3), rt = corner(6, 3), lb = corner(2, 5), rb = corner(6, 5);
  const ColorVertex large[4] = {corner(0, 0), corner(16, 0), corner(0, 16), corner(16, 16)};
  struct Case {
    D3DPRIMITIVETYPE type;
    std::vector<ColorVertex> vertices;
  };
  // The list spells out six corners and the strip shares the rt-lb edge. The fan goes round the
  // outline instead, so its triangles meet along lt-rb: the split differs, but the pixels must
  // not.
  const Case cases[] = {
      {D3DPT_TRIANGLELIST, {lt, rt, lb, lb, rt, rb}},
      {D3DPT_TRIANGLESTRIP, {lt, rt, lb, rb}},
      {D3DPT_TRIANGLEFAN, {lt, rt, rb, lb}},
  };
  m_Device->SetVertexShader(kColorFvf);
  // With culling off, the winding in which a primitive type assembles its triangles cannot affect
  // the result.
  m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    m_Device->BeginScene();
    ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, large, sizeof(ColorVertex)));
    // Wipes the large quad inside the same scene, so white outside the small quad can only come
    // from vertices left over from the earlier draw.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Two primitives consume six vertices as a list but four as a strip or fan, matching the size
    // of each case's vector.
    ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(c.type, 2, c.vertices.data(), sizeof(ColorVertex)));
    m_Device->EndScene();
    const auto pixels = ReadTarget();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
        EXPECT_EQ(inside ? 0xFFFFFFFFu : 0xFF000000u, At(pixels, x, y)) << x << "," << y;
      }
  }
  // No primitives draw nothing and succeed; line types are refused.
  m_Device->BeginScene();
  EXPECT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, large, sizeof(ColorVertex)));
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, large, sizeof(ColorVertex)));
  m_Device->EndScene();
}

// One blend equation with its inputs and result. The expected colour has alpha 0xFF even where the
// background has 0, because the target reads back opaque.
struct BlendCase {
  const char* name;
  DWORD source, destination, op;
  D3DCOLOR background, color, expected;
};

class BlendModes : public DeviceFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendModes, GiveDirect3DsResult) {
  const BlendCase& c = GetParam();
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
  m_Device->BeginScene();
  // No texture is bound by this test, so the stage multiplies the diffuse colour by white and the
  // blender receives the case's colour unchanged.
  ModulateStage0();
  Blend(c.source, c.destination, c.op);
  DrawColorQuad(0, 0, 16, 16, c.color);
  m_Device->EndScene();
  EXPECT_EQ(c.expected, At(ReadTarget(), 7, 7));
}

// In "alpha", red is 255 * 64 / 255 + 32 * 191 / 255 = 64 + 24 = 88, or 0x58. "additive" clamps
// blue 0x40 + 0xF0 to 0xFF. "subtractive" is target minus source: 0x40 - 0x10 = 0x30, while 0x40 -
// 0x50 stops at 0. "source colour" squares 0x80 to 0x40 and adds 0x10, giving 0x50.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendModes,
    ::testing::Values(
        BlendCase{"alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x00204060, 0x40FFFFFF, 0xFF587088},
        BlendCase{"additive", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x00404040, 0xFF3030F0, 0xFF7070FF},
        BlendCase{"subtractive", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x00404040, 0xFF1050FF, 0xFF300000},
        BlendCase{"copy", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x00404040, 0x00123456, 0xFF123456},
        BlendCase{"invert", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x00102030, 0xFFFFFFFF, 0xFFEFDFCF},
        BlendCase{"source colour", D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x00101010, 0xFF808080, 0xFF505050}),
    [](const ::testing::TestParamInfo<BlendCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in parameter names, so "source
      // colour" becomes "source_colour". Names must also stay unique within the suite.
      std::string name = info.param.name;
      for (char& c : name) if (c == ' ') c = '_';
      return name;
    });

TEST_F(Drawing, SubtractionByInversionAsTheGameDrawsIt) {
  // invert, add, invert: white opaque over grey 0.5 gives black
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00808080, 1.0f, 0);
  // Inverting, adding with saturation and inverting again yields max(0, target - source). Grey 128
  // becomes 127; inside the small quad 127 + 255 clamps to 255 and inverts to 0, while elsewhere
  // 127 inverts back to 128, or 0x80.
  m_Device->BeginScene();
  Blend(D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO);
  DrawColorQuad(0, 0, 16, 16, 0xFFFFFFFF);
  Blend(D3DBLEND_ONE, D3DBLEND_ONE);
  DrawColorQuad(4, 4, 8, 8, 0xFFFFFFFF);
  Blend(D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO);
  DrawColorQuad(0, 0, 16, 16, 0xFFFFFFFF);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  EXPECT_EQ(0xFF000000u, At(pixels, 5, 5));
  EXPECT_EQ(0xFF808080u, At(pixels, 9, 9));
}

TEST_F(Drawing, OneToOneBlitCopiesTheTextureInBothFilters) {
  std::vector<uint32_t> texels(16 * 16);
  // The multiplier is odd, so the 256 products differ in their low 24 bits and a picture shifted
  // by a texel cannot pass. At i = 255 the product carries into the alpha byte, which is 0xFF
  // already.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | uint32_t(i * 0x010203u);
  IDirect3DTexture8* texture = MakeTexture(16, 16, texels);
  // At one texel a pixel the samples fall on texel centres, so linear filtering gives its whole
  // weight to a single texel and must agree with point filtering exactly.
  for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    m_Device->BeginScene();
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    m_Device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    ModulateStage0();
    DrawTexturedQuad(0, 0, 16, 16, 0xFFFFFFFF);
    m_Device->EndScene();
    const auto pixels = ReadTarget();
    for (size_t i = 0; i < texels.size(); ++i) ASSERT_EQ(texels[i], pixels[i]) << "filter " << filter << " at " << i;
  }
  // A Direct3D device holds a reference to a bound texture, so it is unbound before the test drops
  // its own.
  m_Device->SetTexture(0, nullptr);
  texture->Release();
}

// An addressing mode and the blue byte expected in each of the first four pixels of row 0.
struct SamplingCase {
  DWORD address;
  uint32_t expected[4];
};

class BilinearSampling : public DeviceFixture, public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(BilinearSampling, WeightsFollowTexelCentresAndEdges) {
  // A black and a white texel stretched over four pixels.
  IDirect3DTexture8* texture = MakeTexture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  m_Device->BeginScene();
  m_Device->SetTexture(0, texture);
  // Setting the magnification filter is enough, since two texels spread over four pixels are being
  // enlarged.
  m_Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  m_Device->SetTextureStageState(0, D3DTSS_ADDRESSU, GetParam().address);
  m_Device->SetTextureStageState(0, D3DTSS_ADDRESSV, GetParam().address);
  ModulateStage0();
  DrawTexturedQuad(0, 0, 4, 1, 0xFFFFFFFF);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetParam().expected[x], At(pixels, x, 0) & 0xFF) << x;
  m_Device->SetTexture(0, nullptr);
  texture->Release();
}

// The pixels sample at texel positions -0.25, 0.25, 0.75 and 1.25. Clamping repeats the edge
// texels, giving 0, 64, 191 and 255. Wrapping mixes a quarter of the opposite texel in at both
// ends, so the first pixel becomes 64 and the last 191.
INSTANTIATE_TEST_SUITE_P(Addressing, BilinearSampling,
                         ::testing::Values(SamplingCase{D3DTADDRESS_CLAMP, {0, 64, 191, 255}},
                                           SamplingCase{D3DTADDRESS_WRAP, {64, 64, 191, 191}}));

TEST_F(Drawing, AStageWithoutTextureReadsAsOpaqueWhite) {
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  m_Device->BeginScene();
  ModulateStage0();
  DrawTexturedQuad(0, 0, 2, 2, 0xFF336699);
  m_Device->EndScene();
  EXPECT_EQ(0xFF336699u, At(ReadTarget(), 1, 1));
}

TEST_F(Drawing, AlphaTestDropsPixelsBelowTheReference) {
  // The two alphas sit on either side of the reference: 0x7F fails the greater-or-equal test and
  // 0x80 passes on equality. The diffuse alpha of 0xFF leaves them as they are.
  IDirect3DTexture8* texture = MakeTexture(2, 1, {0x7FFF0000u, 0x80FF0000u});
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  m_Device->BeginScene();
  m_Device->SetTexture(0, texture);
  ModulateStage0();
  m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  m_Device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  m_Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  DrawTexturedQuad(0, 0, 2, 1, 0xFFFFFFFF);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  EXPECT_EQ(0xFF000000u, At(pixels, 0, 0));
  EXPECT_EQ(0xFFFF0000u, At(pixels, 1, 0));
  m_Device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Drawing, PerspectiveQuadAtDepthTwoIsDrawn) {
  // As the game's perspective form: z = 1 / s = 2, rhw = s = 0.5; pre-transformed vertices
  // are not clipped by depth.
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  m_Device->BeginScene();
  DrawTexturedQuad(4, 4, 8, 8, 0xFFFFFFFF, 0, 0, 1, 1, 2.0f, 0.5f);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  EXPECT_EQ(0xFFFFFFFFu, At(pixels, 4, 4));
  EXPECT_EQ(0xFFFFFFFFu, At(pixels, 7, 7));
  EXPECT_EQ(0xFF000000u, At(pixels, 8, 8));
}

TEST_F(Drawing, PerspectiveCorrectTextureCoordinates) {
  // A strip whose right edge is twice as far: the texture's midpoint lands at 1/3 of the width.
  IDirect3DTexture8* texture = MakeTexture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  m_Device->BeginScene();
  m_Device->SetTexture(0, texture);
  ModulateStage0();
  const TexturedVertex quad[4] = {{-0.5f, -0.5f, 0, 1.0f, 0xFFFFFFFF, 0, 0},
                                  {11.5f, -0.5f, 0, 0.5f, 0xFFFFFFFF, 1, 0},
                                  {-0.5f, 0.5f, 0, 1.0f, 0xFFFFFFFF, 0, 1},
                                  {11.5f, 0.5f, 0, 0.5f, 0xFFFFFFFF, 1, 1}};
  m_Device->SetVertexShader(kTexturedFvf);
  m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  m_Device->EndScene();
  // Pixel 7 has t = 0.625 and u = 0.3125 / 0.6875 = 0.45, still black; pixel 8 reaches 0.55.
  // Interpolation without perspective would already turn white at pixel 6, where t is 0.54, so
  // pixels 6 and 7 tell the two apart.
  const auto pixels = ReadTarget();
  // u = (t / 2) / (1 - t / 2) with t = (x + 0.5) / 12 reaches 0.5 at t = 2/3: black up to pixel 7.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(x <= 7 ? 0xFF000000u : 0xFFFFFFFFu, At(pixels, x, 0)) << x;
  m_Device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Drawing, ViewportClipsPreTransformedVerticesAndMustLieInsideTheTarget) {
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  const D3DVIEWPORT8 viewport{2, 3, 4, 5, 0, 1};
  ASSERT_EQ(S_OK, m_Device->SetViewport(&viewport));
  m_Device->BeginScene();
  DrawColorQuad(0, 0, 16, 16, 0xFFFFFFFF);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      EXPECT_EQ(inside ? 0xFFFFFFFFu : 0xFF000000u, At(pixels, x, y)) << x << "," << y;
    }
  // 10 + 8 = 18 runs past the 16-pixel target. The refused call must leave the earlier viewport in
  // force, hence X still being 2.
  const D3DVIEWPORT8 outside{10, 10, 8, 8, 0, 1};
  EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->SetViewport(&outside));
  D3DVIEWPORT8 kept;
  m_Device->GetViewport(&kept);
  EXPECT_EQ(2u, kept.X);
}

TEST_F(Drawing, TransformedVerticesMapIntoTheViewport) {
  // There is no rhw here, so positions go through the transforms. The field order and the stride
  // must match the XYZ and DIFFUSE format set below.
  struct Vertex { float x, y, z; D3DCOLOR color; };
  const Vertex quad[4] = {{-1, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000},
                          {1, -1, 0.5f, 0xFFFF0000}};
  // The viewport maps x from -1..1 to 4 + (x + 1) * 4, that is 4 to 12, and y likewise with 1 at
  // the top. Pixels 4 to 11 are covered, and 12 lies on the excluded edge.
  const D3DVIEWPORT8 viewport{4, 4, 8, 8, 0, 1};
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  m_Device->SetViewport(&viewport);
  m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_Device->BeginScene();
  m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(S_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)));
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  EXPECT_EQ(0xFFFF0000u, At(pixels, 4, 4));
  EXPECT_EQ(0xFFFF0000u, At(pixels, 11, 11));
  EXPECT_EQ(0xFF000000u, At(pixels, 3, 3));
  EXPECT_EQ(0xFF000000u, At(pixels, 12, 12));
}

TEST_F(Drawing, RenderToTextureThenDrawThatTexture) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target));
  IDirect3DSurface8* back = nullptr;
  IDirect3DSurface8* level = nullptr;
  // Keeps the original target so it can be restored later. Both surfaces obtained here carry
  // references that the test releases at its end.
  m_Device->GetRenderTarget(&back);
  target->GetSurfaceLevel(0, &level);
  ASSERT_EQ(S_OK, m_Device->SetRenderTarget(level, nullptr));
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  m_Device->BeginScene();
  DrawColorQuad(0, 0, 2, 4, 0xFF00FF00);
  m_Device->EndScene();
  // The original target goes back before the texture is sampled, so the texture is never the
  // source and the destination of the same draw.
  ASSERT_EQ(S_OK, m_Device->SetRenderTarget(back, nullptr));
  m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  m_Device->BeginScene();
  m_Device->SetTexture(0, target);
  ModulateStage0();
  // Four texels on four pixels: columns 8 and 9 show the green half, 10 and 11 the blue clear
  // colour, and 12 stays black.
  DrawTexturedQuad(8, 8, 12, 12, 0xFFFFFFFF);
  m_Device->EndScene();
  const auto pixels = ReadTarget();
  EXPECT_EQ(0xFF00FF00u, At(pixels, 8, 8));
  EXPECT_EQ(0xFF00FF00u, At(pixels, 9, 11));
  EXPECT_EQ(0xFF0000FFu, At(pixels, 10, 8));
  EXPECT_EQ(0xFF000000u, At(pixels, 12, 8));
  m_Device->SetTexture(0, nullptr);
  level->Release();
  back->Release();
  target->Release();
}

TEST_F(Drawing, SixteenBitTexturesAreExpandedWhenSampled) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, 0));
  *static_cast<uint16_t*>(locked.pBits) = 0xF84C;
  texture->UnlockRect(0);
  m_Device->BeginScene();
  m_Device->SetTexture(0, texture);
  ModulateStage0();
  DrawTexturedQuad(0, 0, 1, 1, 0xFFFFFFFF);
  m_Device->EndScene();
  // The texel 0xF84C holds alpha F, red 8, green 4 and blue C. Each 4-bit value is widened by
  // repeating its digit (times 17), so 8 becomes 0x88 and F reaches a full 0xFF.
  EXPECT_EQ(0xFF8844CCu, At(ReadTarget(), 0, 0));
  m_Device->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
