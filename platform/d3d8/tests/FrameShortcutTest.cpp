// A frame that draws what the frame before drew is shown again without drawing; every change of
// what it draws with (a state, a texture's pixels by each way they change, a vertex, a render
// target's content) draws it again. Each script runs on a device with the shortcut and on one
// that draws every frame; their frames must be equal, bit for bit.
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/tests/DeviceFixture.h"

namespace {

using vost::d3d8::FrameShortcut;
using vost::d3d8::FrameShortcutCounts;

class FrameShortcutTest : public DeviceFixture {
 protected:
  void SetUp() override {}

  void TearDown() override {
    ReleaseResources();
    DeviceFixture::TearDown();
  }

  void Start(FrameShortcut shortcut) {
    ReleaseResources();
    DeviceProfile profile = DefaultProfile();
    profile.frameShortcut = shortcut;
    CreateWith(profile);
    m_Texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    ASSERT_EQ(S_OK, m_Device->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                            &m_Rendered));
    RenderInto(m_Rendered, 0xFF208040u);
    m_QuadColor = 0xFFFFFFFFu;
    m_ClearsWholeTarget = true;
  }

  void ReleaseResources() {
    for (IDirect3DTexture8** texture : {&m_Texture, &m_Rendered}) {
      if (*texture) (*texture)->Release();
      *texture = nullptr;
    }
  }

  // Clears a render-target texture through the device, as a picture drawn into it.
  void RenderInto(IDirect3DTexture8* texture, D3DCOLOR color) {
    IDirect3DSurface8 *level = nullptr, *back = nullptr;
    ASSERT_EQ(S_OK, texture->GetSurfaceLevel(0, &level));
    ASSERT_EQ(S_OK, m_Device->GetRenderTarget(&back));
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(level, nullptr));
    ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 0, 0));
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(back, nullptr));
    level->Release();
    back->Release();
  }

  // One frame as the game draws it: the target cleared, a quad of each texture, presented.
  void DrawFrame() {
    ASSERT_EQ(S_OK, m_Device->BeginScene());
    if (m_ClearsWholeTarget) {
      ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0));
    } else {
      const RECT corner{0, 0, 2, 2};
      ASSERT_EQ(S_OK, m_Device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000000u, 0, 0));
    }
    m_Device->SetTexture(0, m_Texture);
    DrawTexturedQuad(2, 2, 8, 14, m_QuadColor);
    m_Device->SetTexture(0, m_Rendered);
    if (m_Rendered) DrawTexturedQuad(8, 2, 14, 14, m_QuadColor);
    m_Device->SetTexture(0, nullptr);
    ASSERT_EQ(S_OK, m_Device->EndScene());
    ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    m_Frames.push_back(ReadFront());
  }

  void WriteTexel(IDirect3DSurface8* level, uint32_t texel) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, level->LockRect(&locked, nullptr, 0));
    *static_cast<uint32_t*>(locked.pBits) = texel;
    ASSERT_EQ(S_OK, level->UnlockRect());
  }

  // The frames of: two equal frames, the change, a third frame; and the repeated frames counted.
  struct Run {
    std::vector<std::vector<uint32_t>> frames;
    int repeated = 0;
  };
  Run RunScript(FrameShortcut shortcut, const std::function<void()>& change) {
    m_Frames.clear();
    Start(shortcut);
    DrawFrame();
    DrawFrame();
    change();
    DrawFrame();
    return {m_Frames, FrameShortcutCounts(m_Device).repeated};
  }

  IDirect3DTexture8* m_Texture = nullptr;
  IDirect3DTexture8* m_Rendered = nullptr;
  D3DCOLOR m_QuadColor = 0xFFFFFFFFu;
  bool m_ClearsWholeTarget = true;
  std::vector<std::vector<uint32_t>> m_Frames;
};

TEST_F(FrameShortcutTest, AFrameEqualToTheLastIsShownAgainWithoutDrawing) {
  const Run kept = RunScript(FrameShortcut::kOn, [] {});
  const Run drawn = RunScript(FrameShortcut::kOff, [] {});
  EXPECT_EQ(2, kept.repeated);  // the second and the third frame
  EXPECT_EQ(0, drawn.repeated);
  EXPECT_EQ(drawn.frames, kept.frames);
  EXPECT_NE(0xFF000000u, kept.frames[2][5 * kWidth + 4]);  // the quads are there
  const Run verified = RunScript(FrameShortcut::kVerify, [] {});
  EXPECT_EQ(2, verified.repeated);
  EXPECT_EQ(0, FrameShortcutCounts(m_Device).differing);
}

TEST_F(FrameShortcutTest, EveryChangeOfWhatTheFrameDrawsWithDrawsItAgain) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a render state", [&] { m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 1u); }},  // red only
      {"a texture stage state", [&] { m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD); }},
      {"a vertex's colour", [&] { m_QuadColor = 0xFF808080u; }},
      {"a texture's pixels, locked through the texture", [&] {
         D3DLOCKED_RECT locked;
         ASSERT_EQ(S_OK, m_Texture->LockRect(0, &locked, nullptr, 0));
         *static_cast<uint32_t*>(locked.pBits) = 0xFF123456u;
         ASSERT_EQ(S_OK, m_Texture->UnlockRect(0));
       }},
      {"a texture's pixels, locked through its level", [&] {
         IDirect3DSurface8* level = nullptr;
         ASSERT_EQ(S_OK, m_Texture->GetSurfaceLevel(0, &level));
         WriteTexel(level, 0xFF654321u);
         level->Release();
       }},
      {"a texture's pixels, copied into its level", [&] {
         IDirect3DSurface8 *image = nullptr, *level = nullptr;
         ASSERT_EQ(S_OK, m_Device->CreateImageSurface(2, 2, D3DFMT_A8R8G8B8, &image));
         WriteTexel(image, 0xFFABCDEFu);
         ASSERT_EQ(S_OK, m_Texture->GetSurfaceLevel(0, &level));
         ASSERT_EQ(S_OK, m_Device->CopyRects(image, nullptr, 0, level, nullptr));
         level->Release();
         image->Release();
       }},
      {"a texture's pixels, drawn into it", [&] { RenderInto(m_Rendered, 0xFFF0E000u); }},
      {"another texture of other pixels in its place", [&] {
         m_Texture->Release();
         m_Texture = MakeTexture(2, 2, {0xFF00FFFFu, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFF00FFu});
       }},
      {"the device reset", [&] {
         m_Rendered->Release();
         m_Rendered = nullptr;
         D3DPRESENT_PARAMETERS pp = Parameters();
         ASSERT_EQ(S_OK, m_Device->Reset(&pp));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run kept = RunScript(FrameShortcut::kOn, c.change);
    const Run drawn = RunScript(FrameShortcut::kOff, c.change);
    EXPECT_EQ(1, kept.repeated);  // the second frame only
    ASSERT_EQ(3u, kept.frames.size());
    EXPECT_NE(kept.frames[1], drawn.frames[2]);  // the change shows
    EXPECT_EQ(drawn.frames, kept.frames);
  }
}

TEST_F(FrameShortcutTest, AFrameThatDoesNotClearTheWholeTargetFirstIsDrawnEachTime) {
  // Blending onto what the last frame left: each frame is lighter than the one before.
  auto blendOnto = [&] {
    m_ClearsWholeTarget = false;
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    m_QuadColor = 0x20404040u;
  };
  Start(FrameShortcut::kOn);
  blendOnto();
  for (int i = 0; i < 3; ++i) DrawFrame();
  EXPECT_EQ(0, FrameShortcutCounts(m_Device).repeated);
  const std::vector<std::vector<uint32_t>> shortcut = m_Frames;
  m_Frames.clear();
  Start(FrameShortcut::kOff);
  blendOnto();
  for (int i = 0; i < 3; ++i) DrawFrame();
  EXPECT_EQ(m_Frames, shortcut);
  EXPECT_NE(shortcut[1], shortcut[2]);
}

TEST_F(FrameShortcutTest, TheSameDrawingIntoAnotherTargetIsDrawn) {
  Start(FrameShortcut::kOn);
  DrawFrame();
  // The frame's very commands, into a texture of the back buffer's size left as the target.
  IDirect3DTexture8* other = nullptr;
  ASSERT_EQ(S_OK, m_Device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                          D3DPOOL_DEFAULT, &other));
  IDirect3DSurface8 *level = nullptr, *back = nullptr;
  ASSERT_EQ(S_OK, other->GetSurfaceLevel(0, &level));
  ASSERT_EQ(S_OK, m_Device->GetRenderTarget(&back));
  ASSERT_EQ(S_OK, m_Device->SetRenderTarget(level, nullptr));
  DrawFrame();
  ASSERT_EQ(S_OK, m_Device->SetRenderTarget(back, nullptr));
  D3DSURFACE_DESC desc;
  level->GetDesc(&desc);
  std::vector<uint32_t> drawn = ReadSurface(level, desc);
  for (uint32_t& pixel : drawn) pixel |= 0xFF000000u;  // the back buffer has no alpha
  EXPECT_EQ(m_Frames[0], drawn);
  EXPECT_EQ(0, FrameShortcutCounts(m_Device).repeated);
  level->Release();
  back->Release();
  other->Release();
}

TEST_F(FrameShortcutTest, AFrameThatDrawsNothingKeepsTheFrameShown) {
  Start(FrameShortcut::kOn);
  DrawFrame();
  ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(m_Frames[0], ReadFront());
  // Drawn into another target only: the back buffer, and so the frame, stays.
  RenderInto(m_Rendered, 0xFF0000FFu);
  ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(m_Frames[0], ReadFront());
  DrawFrame();
  EXPECT_NE(m_Frames[0], m_Frames[1]);  // the new pixels of the drawn texture show
}

}  // namespace
