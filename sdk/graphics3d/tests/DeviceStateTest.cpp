/*
 * Checks the state the device wrapper keeps against the state of the Direct3D device below it,
 * through creation, loss and restoration, and then the frame calls and the matrix helpers. Tests
 * change things through Device() and look at the result by reading states back through Raw() or by
 * recording the calls that arrive there. That way a wrapper whose cache and device disagree is
 * noticed. LoseDevice makes the device lost, and it stays so until RestoreDevice. The matrix test
 * uses no device and runs without the fixture.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/D3DDeviceValidityScope.h"
#include "sdk/graphics3d/D3DTexture.h"

#include <cmath>

namespace Graphics3DTesting {
namespace {

// StageState and RenderState ask the Direct3D device itself, past the wrapper's cache.
// ExpectDefaults uses both sides.
class DeviceStateTest : public GraphicsFixture {
 protected:
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    EXPECT_EQ(S_OK, Raw()->GetTextureStageState(stage, type, &value));
    return value;
  }
  DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    EXPECT_EQ(S_OK, Raw()->GetRenderState(state, &value));
    return value;
  }
  // The state that creation and restoration must both end in. Code that changes a default in the
  // wrapper has to change it here, and drawing code may count on these values after either.
  void ExpectDefaults() {
    for (DWORD stage = 0; stage < 8; ++stage) {
      EXPECT_EQ(DWORD(D3DTOP_DISABLE), StageState(stage, D3DTSS_COLOROP)) << stage;
      EXPECT_EQ(DWORD(D3DTOP_DISABLE), StageState(stage, D3DTSS_ALPHAOP)) << stage;
      EXPECT_EQ(DWORD(D3DTEXF_POINT), StageState(stage, D3DTSS_MINFILTER)) << stage;
      EXPECT_EQ(DWORD(D3DTEXF_POINT), StageState(stage, D3DTSS_MAGFILTER)) << stage;
      EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), StageState(stage, D3DTSS_ADDRESSU)) << stage;
      EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), StageState(stage, D3DTSS_ADDRESSV)) << stage;
      EXPECT_EQ(nullptr, Device()->GetTexture(stage));
    }
    EXPECT_EQ(DWORD(D3DCULL_CCW), RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(DWORD(FALSE), RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(DWORD(D3DBLEND_ONE), RenderState(D3DRS_SRCBLEND));
    EXPECT_EQ(DWORD(D3DBLEND_ZERO), RenderState(D3DRS_DESTBLEND));
    EXPECT_EQ(DWORD(D3DZB_FALSE), RenderState(D3DRS_ZENABLE));
    // The same two settings as the wrapper remembers them; a restore must reset the cache along
    // with the device.
    EXPECT_EQ(D3DCULL_CCW, Device()->GetRenderState());
    EXPECT_FALSE(Device()->IsAlphaBlend());
  }
};

TEST_F(DeviceStateTest, DefaultSetAfterCreationAndAfterReset) {
  StartFrame();
  ExpectDefaults();
  // Three settings moved off their defaults, so that the restore below has something to put back.
  Device()->EnableAlphaBlend(true);
  Device()->SetTextureFilter(3, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  Device()->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE);
  vost::d3d8::LoseDevice(Raw(), TRUE);
  // Lost: setters fail, unlogged, and leave the cache alone.
  m_Log.lines.clear();
  EXPECT_FALSE(Device()->SetTextureFilter(3, D3DTEXF_POINT, D3DTEXF_POINT));
  EXPECT_FALSE(Device()->EnableAlphaBlend(false));
  // Still true from before the loss: the refused call must not reach the cache.
  EXPECT_TRUE(Device()->IsAlphaBlend());
  EXPECT_TRUE(m_Log.lines.empty());
  ASSERT_TRUE(Device()->RestoreDevice());
  // The restore brings back the defaults, not the states set before the loss, so callers have to
  // set their own again.
  ExpectDefaults();
}

TEST_F(DeviceStateTest, SetterRulesAsTheRecorderSeesThem) {
  StartFrame();
  StartRecording();
  // Stages run from 0 to 7. Stage 8 is refused before any call reaches the device, as the
  // recording shows.
  EXPECT_FALSE(Device()->SetTexture(8, nullptr));
  EXPECT_EQ(nullptr, Device()->GetTexture(8));
  // Succeeds without a call to the device: the four recorded calls all belong to the setters
  // further down.
  EXPECT_TRUE(Device()->SetVertexShader(0));
  EXPECT_EQ(0u, Device()->GetVertexShader());
  // There is no depth buffer, so the request succeeds but is turned into its opposite: both depth
  // states are sent as off, and the getters answer false.
  EXPECT_TRUE(Device()->EnableZBuffer(true, true));
  EXPECT_FALSE(Device()->IsZBuffer());
  EXPECT_FALSE(Device()->IsZBufferWrite());
  EXPECT_TRUE(Device()->EnableAlphaBlend(true));
  // Setting the same value again isn't filtered out: the recording holds the call twice.
  EXPECT_TRUE(Device()->EnableAlphaBlend(true));
  const auto calls = Recorded();
  ASSERT_EQ(4u, calls.size());
  const std::vector<std::vector<DWORD>> expected = {
      {D3DRS_ZENABLE, D3DZB_FALSE}, {D3DRS_ZWRITEENABLE, FALSE}, {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_ALPHABLENDENABLE, TRUE}};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ("SetRenderState", calls[i].name);
    EXPECT_EQ(expected[i], calls[i].args) << i;
  }
}

// A texture's draw takes whether the device is lost once, for its setters and its primitive: a
// lost device takes none of them. A validity scope answers with what it took until it ends, and so
// does a run of draws, from its start to its end: the device lost inside it (only a test can: no
// draw loses it, and another thread needs the lock the run holds) still takes the run's draws.
TEST_F(DeviceStateTest, APrimitiveTakesTheDevicesValidityOnceForAllItsCalls) {
  StartFrame();
  G3D::CD3DTexture texture;
  ASSERT_TRUE(texture.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  StartRecording();
  ASSERT_TRUE(texture.Draw(4, 4, 0xFFFFFFFF));
  const auto drawn = Recorded();
  EXPECT_EQ(1u, QuadsOf(drawn).size());
  // One quad comes with more than seven other calls, so the empty recording after the loss shows
  // that the setters are skipped as well as the primitive.
  EXPECT_LT(8u, drawn.size());  // the stem's setters
  vost::d3d8::LoseDevice(Raw(), TRUE);
  StartRecording();
  texture.Draw(4, 4, 0xFFFFFFFF);
  EXPECT_TRUE(Recorded().empty());
  ASSERT_TRUE(Device()->RestoreDevice());

  {
    G3D::CD3DDeviceValidityScope scope(Device());
    // Lost after the scope took its answer, so IsValid and the setter still go by that answer.
    // Once the scope ends, both see the loss.
    vost::d3d8::LoseDevice(Raw(), TRUE);
    EXPECT_TRUE(Device()->IsValid());
    EXPECT_TRUE(Device()->EnableAlphaBlend(true));
  }
  EXPECT_FALSE(Device()->IsValid());
  EXPECT_FALSE(Device()->EnableAlphaBlend(false));
  ASSERT_TRUE(Device()->RestoreDevice());

  // Recording starts after the restore, so the calls the restore makes aren't among those of the
  // run.
  StartRecording();
  {
    G3D::CD3DTextureDrawRun run(G3D::DrawStem::kAlpha, G3D::kDrawVertexFvf);
    ASSERT_TRUE(texture.Draw(4, 4, 0xFFFFFFFF));
    vost::d3d8::LoseDevice(Raw(), TRUE);
    EXPECT_TRUE(Device()->IsValid());
    // This quad is drawn after the loss but within the run, and so counts as the second of the two
    // expected below.
    texture.Draw(8, 8, 0xFFFFFFFF);
  }
  EXPECT_EQ(2u, QuadsOf(Recorded()).size());
  EXPECT_FALSE(Device()->IsValid());
  ASSERT_TRUE(Device()->RestoreDevice());
}

TEST_F(DeviceStateTest, ViewportOutsideTheTargetIsLoggedWithTheErrorName) {
  StartFrame();
  m_Log.lines.clear();
  G3D::CD3DViewport viewport;
  // 74 wide on a target of 64, so the device refuses it. The read below still gives 64 x 48: a
  // refused viewport changes nothing.
  viewport.Width = kClientWidth + 10;
  viewport.Height = 10;
  EXPECT_FALSE(Device()->SetViewport(&viewport));
  EXPECT_EQ(std::vector<std::string>{"CD3DDevice::SetViewport() SetViewport()に失敗[APIReturnValue:D3DERR_INVALIDCALL]"},
            m_Log.lines);
  G3D::CD3DViewport read;
  Device()->GetViewport(&read);
  EXPECT_EQ(DWORD(kClientWidth), read.Width);
  EXPECT_EQ(DWORD(kClientHeight), read.Height);
  vost::d3d8::LoseDevice(Raw(), FALSE);
  // `read` still holds 64 x 48 from the call before, so the zero width shows that a lost device's
  // answer overwrites the caller's struct.
  Device()->GetViewport(&read);
  EXPECT_EQ(0u, read.Width);
  EXPECT_EQ(1.0f, read.MaxZ);
  EXPECT_FALSE(Device()->EndScene());
  EXPECT_FALSE(Device()->IsBeginScene());
}

TEST_F(DeviceStateTest, FrameOperationsWithoutDepthBuffer) {
  StartFrame();
  StartRecording();
  // Clear answers false although its one call reached the device, so the result alone doesn't tell
  // that nothing was cleared.
  EXPECT_FALSE(m_Frame->Clear(0xff000000));
  const auto calls = Recorded();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("Clear", calls[0].name);
  EXPECT_FALSE(Device()->ClearZBuffer(1.0f));
  EXPECT_EQ(nullptr, Device()->GetRenderZBufferSurface());
  EXPECT_EQ(nullptr, Device()->CreateStencilSurface(8, 8, D3DFMT_D16));
  EXPECT_FALSE(Device()->DrawPrimitive());
  EXPECT_TRUE(m_Frame->BeginScene());
  EXPECT_TRUE(Device()->IsBeginScene());
  EXPECT_TRUE(m_Frame->EndScene());
  EXPECT_FALSE(Device()->IsBeginScene());
  EXPECT_TRUE(m_Frame->Present());
  IDirect3DTexture8* target = Device()->CreateTexture(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true);
  ASSERT_NE(nullptr, target);
  D3DSURFACE_DESC desc;
  target->GetLevelDesc(0, &desc);
  EXPECT_EQ(D3DUSAGE_RENDERTARGET, desc.Usage);
  EXPECT_EQ(1u, target->GetLevelCount());
  // CreateTexture hands its reference to the caller, who has to release it.
  target->Release();
}

// A repaint's rectangle reaching past the picture shows the picture's part of it, and one wholly
// outside shows nothing; neither fails nor is logged.
TEST_F(DeviceStateTest, ARepaintShowsThePicturesPartOfItsRectangle) {
  StartFrame();
  constexpr int W = kClientWidth, H = kClientHeight;
  // Right and bottom are exclusive. Asking for 80 x 56 shows the full 64 x 48, and a left edge at
  // 64 starts just past the last column and shows nothing.
  const struct {
    RECT asked;
    RECT shown;  // empty: nothing
  } cases[] = {{{0, 0, W + 16, H + 8}, {0, 0, W, H}},
               {{-4, -4, 10, 10}, {0, 0, 10, 10}},
               {{10, 5, 20, 15}, {10, 5, 20, 15}},
               {{W, 0, W + 20, 10}, {}},
               {{-10, -10, 0, 0}, {}}};
  // GetFrontBuffer fills an A8R8G8B8 surface, whatever the format of the back buffer.
  IDirect3DSurface8* front = Device()->CreateSurface(W, H, D3DFMT_A8R8G8B8);
  ASSERT_NE(nullptr, front);
  for (const auto& c : cases) {
    // The whole front is painted in one colour and the back buffer then cleared to another, so
    // each pixel tells whether PresentRect copied it. Repeating this for each case wipes what the
    // last one showed.
    ASSERT_TRUE(Device()->ClearTarget(0xFF800000));
    ASSERT_TRUE(m_Frame->Present());
    ASSERT_TRUE(Device()->ClearTarget(0xFF0000FF));
    m_Log.lines.clear();
    EXPECT_TRUE(m_Frame->PresentRect(c.asked.left, c.asked.top, c.asked.right, c.asked.bottom)) << c.asked.right;
    EXPECT_TRUE(m_Log.lines.empty()) << c.asked.right;
    ASSERT_EQ(S_OK, Raw()->GetFrontBuffer(front));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, front->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const bool shown = x >= c.shown.left && x < c.shown.right && y >= c.shown.top && y < c.shown.bottom;
        // The pitch is in bytes and may exceed the 256 of a 64-texel row, so the row is found by
        // bytes before the cast. The alpha byte is masked off because the back buffer has none.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x];
        ASSERT_EQ(shown ? 0x0000FFu : 0x800000u, pixel & 0xFFFFFF) << c.asked.right << " at " << x << "," << y;
      }
    }
    front->UnlockRect();
  }
  front->Release();
}

TEST(MatrixTest, PerspectiveAndLookAt) {
  D3DMATRIX m;
  G3D::MatrixPerspective(&m, 100.0f, 1000.0f, 3.14159265f / 4, 800, 600);
  // _22 is 1 / tan(pi / 8) = 2.4142 and _11 is that times 800 / 600. _33 is 1000 / (1000 - 100) =
  // 1.1111, and _43 is -100 times _33.
  EXPECT_NEAR(3.2189f, m._11, 1e-3);
  EXPECT_NEAR(2.4142f, m._22, 1e-3);
  EXPECT_NEAR(1.1111f, m._33, 1e-3);
  EXPECT_NEAR(-111.11f, m._43, 1e-2);
  EXPECT_EQ(1.0f, m._34);
  EXPECT_EQ(0.0f, m._44);
  // An eye at the origin looking along +z with y up is already in view space, so the result is the
  // identity.
  G3D::MatrixLookAt(&m, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]) << r << c;
  // Eye and target coincide, so there is no direction to normalise. The axes must come out as
  // zeros; a division by the zero length would give NaN, which fails the comparison.
  G3D::MatrixLookAt(&m, {5, 5, 5}, {5, 5, 5}, {0, 1, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(0.0f, m.m[r][c]) << r << c;
  G3D::MatrixScalingCenter(&m, 2, 2, 1, 800, 600);
  // The centre stays, a corner moves away from it.
  EXPECT_FLOAT_EQ(-400.0f, 0 * m._11 + m._41);
  EXPECT_FLOAT_EQ(400.0f, 400 * m._11 + m._41);
  EXPECT_FLOAT_EQ(5.0f, G3D::Vector3Length(3, 4, 0));
  EXPECT_EQ(0.0f, G3D::Vector3Length(0, 0, 0));
}

}  // namespace
}  // namespace Graphics3DTesting
