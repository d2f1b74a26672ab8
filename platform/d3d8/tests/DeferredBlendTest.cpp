// A frame whose last draw fades a picture over the whole back buffer is shown with the fade done on
// the rows' way to the front buffer; the back buffer gets it only when something needs it there.
// Each script (a fade frame at some alpha, then one use of the back buffer or of the fade's
// picture) runs on a device that defers the fade and on one that draws it at once, with SSE2 and
// with AVX2, on one raster thread and on three; every picture read must be equal, bit for bit.
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/tests/DeviceFixture.h"
#include "platform/win32/kernel/SystemApi.h"

namespace {

using vost::d3d8::FrameShortcutCounts;

// Odd sizes: every row ends in the kernels' pixel-by-pixel tail; rows enough for two bands.
constexpr UINT kTargetWidth = 37, kTargetHeight = 35;

class DeferredBlendTest : public DeviceFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // What a frame draws.
  struct Frame {
    bool clears = true;
    float spriteLeft = 3;
    int layers = 0;  // faint layers over the whole target before the fade: many start the raster threads early
    DWORD fadeColor = 0;  // the fade's diffuse; its alpha 0: no fade
  };
  // What the fade draws: the capture texture (a render target), or a managed picture with alpha
  // bytes that hold anything (X8R8G8B8) or with opaque ones (A8R8G8B8).
  enum Fade { kCapture, kPicture, kOpaquePicture };
  // A use of the device after the fade frame; it reads pictures with Read.
  struct Case {
    const char* name;
    std::function<void(DeferredBlendTest&)> use;
    Fade fade = kCapture;
    // With the fade at half alpha: times it is drawn into the back buffer; fades deferred in all.
    int resolves = 0;
    int deferrals = 1;
  };
  struct Run {
    std::vector<std::vector<uint32_t>> pictures;
    int deferredByTheFadeFrame = 0;
    vost::d3d8::FrameShortcutCount counts;
  };

  void SetUp() override {
    if (GetParam() && !VostProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
    if (!GetParam()) {
      // Leaf 7 without AVX2: the device and its draws take the SSE2 loops.
      DWORD extended[4];
      VostCpuid(7, extended);
      extended[1] &= ~(1u << 5);
      VostOverrideCpuid(7, extended);
    }
  }

  void TearDown() override {
    ReleaseTextures();
    DeviceFixture::TearDown();
    VostClearCpuidOverrides();
  }

  void ReleaseTextures() {
    for (IDirect3DTexture8** texture : {&m_Picture, &m_Opaque, &m_Capture, &m_Sprite}) {
      if (*texture) (*texture)->Release();
      *texture = nullptr;
    }
  }

  // A device that defers the fade or not, and its textures.
  void Start(BOOL defers, UINT threads, Fade fade) {
    DeviceProfile profile = DefaultProfile();
    profile.rasterThreads = m_RasterThreads = threads;
    profile.defersLastBlend = defers;
    ReleaseTextures();
    CreateWith(profile, kTargetWidth, kTargetHeight);
    std::mt19937 random(11);
    std::vector<uint32_t> texels(size_t(kTargetWidth) * kTargetHeight);
    // The alpha bytes of a format without alpha hold anything: nothing may read them.
    for (uint32_t& texel : texels) texel = uint32_t(random());
    m_Picture = MakeTexture(kTargetWidth, kTargetHeight, texels, D3DFMT_X8R8G8B8);
    for (uint32_t& texel : texels) texel |= 0xFF000000u;
    m_Opaque = MakeTexture(kTargetWidth, kTargetHeight, texels);
    for (uint32_t& texel : texels) texel = uint32_t(random());
    m_Sprite = MakeTexture(8, 8, texels);
    ASSERT_EQ(S_OK, m_Device->CreateTexture(kTargetWidth, kTargetHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                            D3DPOOL_DEFAULT, &m_Capture));
    Capture(0xFF306090u, 5);
    m_Fade = fade == kCapture ? m_Capture : fade == kPicture ? m_Picture : m_Opaque;
  }

  // The old scene drawn into the capture texture, as a transition takes it: a clear and a band of
  // the picture from row `top` on.
  void Capture(D3DCOLOR clearColor, float top) {
    IDirect3DSurface8 *capture = nullptr, *back = nullptr;
    ASSERT_EQ(S_OK, m_Capture->GetSurfaceLevel(0, &capture));
    ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(capture, nullptr));
    ASSERT_EQ(S_OK, m_Device->BeginScene());
    ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 0, 0));
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_Device->SetTexture(0, m_Picture);
    DrawTexturedQuad(0, top, kTargetWidth, top + 6, 0xFFFFFFFFu);
    ASSERT_EQ(S_OK, m_Device->EndScene());
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(back, nullptr));
    capture->Release();
    back->Release();
  }

  // The new scene, then the fade of m_Fade over the whole back buffer and, as the game's layers
  // do, a clear sprite after it (it only makes pixels opaque).
  void Draw(const Frame& frame) {
    ASSERT_EQ(S_OK, m_Device->BeginScene());
    if (frame.clears) {
      ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 0, 0));
    }
    ModulateStage0();
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    m_Device->SetTexture(0, m_Sprite);
    DrawTexturedQuad(frame.spriteLeft, 4, frame.spriteLeft + 8, 12, 0xFFFFFFFFu);
    for (int i = 0; i < frame.layers; ++i) DrawTexturedQuad(0, 0, kTargetWidth, kTargetHeight, 0x10FFFFFFu);
    DrawColorQuad(20, 10, 33, 27, 0x80F0A020u);
    if (frame.fadeColor >> 24) {
      m_Device->SetTexture(0, m_Fade);
      DrawTexturedQuad(0, 0, kTargetWidth, kTargetHeight, frame.fadeColor);
      m_Device->SetTexture(0, m_Sprite);
      DrawTexturedQuad(2, 2, 6, 6, 0x00FFFFFFu);
    }
    m_Device->SetTexture(0, nullptr);
    ASSERT_EQ(S_OK, m_Device->EndScene());
  }

  void Show(const Frame& frame, const RECT* area = nullptr) {
    Draw(frame);
    ASSERT_EQ(S_OK, m_Device->Present(area, nullptr, nullptr, nullptr));
    Read();
  }

  // The front buffer's picture, and the back buffer's where asked.
  void Read(bool back = false) {
    m_Pictures.push_back(ReadFront(kTargetWidth, kTargetHeight));
    if (!back) return;
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface));
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    m_Pictures.push_back(ReadSurface(surface, desc));
    surface->Release();
  }

  Run RunScript(BOOL defers, UINT threads, const Frame& fadeFrame, const Case& after) {
    m_Pictures.clear();
    Start(defers, threads, after.fade);
    Show({.fadeColor = 0});
    Show(fadeFrame);
    const int deferred = FrameShortcutCounts(m_Device).deferredBlends;
    after.use(*this);
    return {m_Pictures, deferred, FrameShortcutCounts(m_Device)};
  }

  // After the fade frame, each use of the back buffer or of the fade's picture, in turn.
  static const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"a frame cleared whole", [](DeferredBlendTest& t) { t.Show({}); }},
        {"the same fade at another alpha", [](DeferredBlendTest& t) { t.Show({.fadeColor = 0x40FFFFFFu}); }, kCapture, 0,
         2},
        {"the back buffer read", [](DeferredBlendTest& t) { t.Read(true); }, kCapture, 1},
        {"a rectangle copied into the back buffer",
         [](DeferredBlendTest& t) {
           IDirect3DSurface8 *image = nullptr, *back = nullptr;
           ASSERT_EQ(S_OK, t.m_Device->CreateImageSurface(9, 5, D3DFMT_X8R8G8B8, &image));
           ASSERT_EQ(S_OK, t.m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
           const RECT from{0, 0, 9, 5};
           const POINT to{11, 7};
           ASSERT_EQ(S_OK, t.m_Device->CopyRects(image, &from, 1, back, &to));
           ASSERT_EQ(S_OK, t.m_Device->Present(nullptr, nullptr, nullptr, nullptr));
           image->Release();
           back->Release();
           t.Read(true);
         },
         kCapture, 1},
        // The scene under the fade is kept: a frame that differs from it in some rows draws only
        // those, and its fade is deferred in turn.
        {"a frame that draws some rows anew",
         [](DeferredBlendTest& t) {
           Frame moved = t.m_FadeFrame;
           moved.spriteLeft += 1;
           t.Show(moved);
           t.Read(true);
         },
         kCapture, 1, 2},
        {"the captured picture drawn anew in some rows, then the fade at another alpha over the same scene",
         [](DeferredBlendTest& t) {
           t.Capture(0xFF306090u, 9);
           Frame again = t.m_FadeFrame;
           again.fadeColor = 0x40FFFFFFu;
           t.Show(again);
           t.Read(true);
         },
         kCapture, 2, 2},
        {"the captured picture drawn anew in some rows, then the same scene without the fade",
         [](DeferredBlendTest& t) {
           t.Capture(0xFF306090u, 9);
           t.Show({});
           t.Read(true);
         },
         kCapture, 1},
        {"the kept frame repeated",
         [](DeferredBlendTest& t) {
           t.Show(t.m_FadeFrame);
           t.Read(true);
         },
         kCapture, 1},
        {"a frame drawn over the kept one",
         [](DeferredBlendTest& t) {
           t.Show({.clears = false});
           t.Read(true);
         },
         kCapture, 1},
        {"a part of the back buffer presented",
         [](DeferredBlendTest& t) {
           const RECT part{5, 3, 30, 17};
           ASSERT_EQ(S_OK, t.m_Device->Present(&part, nullptr, nullptr, nullptr));
           t.Read(true);
         },
         kCapture, 1},
        {"the captured picture drawn anew in some rows, then a frame over the kept one",
         [](DeferredBlendTest& t) {
           t.Capture(0xFF306090u, 9);
           t.Show({.clears = false});
           t.Read(true);
         },
         kCapture, 2},
        {"the captured picture drawn anew whole, then a frame over the kept one",
         [](DeferredBlendTest& t) {
           t.Capture(0xFF102030u, 5);
           t.Show({.clears = false});
         },
         kCapture, 1},
        {"the faded picture released, then the back buffer read",
         [](DeferredBlendTest& t) {
           t.m_Capture->Release();
           t.m_Capture = nullptr;
           t.Read(true);
         },
         kCapture, 1},
        {"the render target released and the device reset",
         [](DeferredBlendTest& t) {
           t.m_Capture->Release();
           t.m_Capture = nullptr;
           D3DPRESENT_PARAMETERS pp = Parameters();
           ASSERT_EQ(S_OK, t.m_Device->Reset(&pp));
           ASSERT_EQ(S_OK, t.m_Device->Present(nullptr, nullptr, nullptr, nullptr));
           t.Read(true);
         },
         kPicture, 1},
        {"the front buffer read into the faded picture, then a frame over the kept one",
         [](DeferredBlendTest& t) {
           IDirect3DSurface8* level = nullptr;
           ASSERT_EQ(S_OK, t.m_Opaque->GetSurfaceLevel(0, &level));
           ASSERT_EQ(S_OK, t.m_Device->GetFrontBuffer(level));
           level->Release();
           t.Show({.clears = false});
         },
         kOpaquePicture, 1},
        {"the faded picture locked and written, then a frame over the kept one",
         [](DeferredBlendTest& t) {
           D3DLOCKED_RECT locked;
           ASSERT_EQ(S_OK, t.m_Picture->LockRect(0, &locked, nullptr, 0));
           std::memset(locked.pBits, 0x5A, size_t(locked.Pitch) * 3);
           ASSERT_EQ(S_OK, t.m_Picture->UnlockRect(0));
           t.Show({.clears = false});
           t.Read(true);
         },
         kPicture, 1},
        // The raster threads take the recorded draws a few at a time once they started (each frame
        // differs from the last from its second draw on): over the frames, the fade comes at every
        // place of that rhythm. The first follows the fade frame, which drew no row anew (its
        // scene is the frame's before it): the threads wait for the whole of it.
        {"frames of many draws, the raster threads started before the fade, then the back buffer read",
         [](DeferredBlendTest& t) {
           for (int layers = 64; layers < 80; ++layers)
             t.Show({.spriteLeft = float(layers % 2), .layers = layers, .fadeColor = 0x70FFFFFFu});
           EXPECT_LE(t.m_RasterThreads > 1 ? 15 : 0, vost::d3d8::EarlyRasterStarts(t.m_Device));
           t.Read(true);
         },
         kCapture, 1, 17},
    };
    return cases;
  }

  Frame m_FadeFrame;
  IDirect3DTexture8* m_Picture = nullptr;  // managed, of the back buffer's size
  IDirect3DTexture8* m_Opaque = nullptr;
  IDirect3DTexture8* m_Capture = nullptr;  // a render target
  IDirect3DTexture8* m_Sprite = nullptr;
  IDirect3DTexture8* m_Fade = nullptr;
  UINT m_RasterThreads = 1;
  std::vector<std::vector<uint32_t>> m_Pictures;
};


TEST_P(DeferredBlendTest, EveryPictureReadIsTheOneDrawingTheFadeAtOnceGives) {
  const DWORD fades[] = {0x01FFFFFFu, 0x80FFFFFFu, 0xFEFFFFFFu, 0x9F60C0E0u, 0xFFFFFFFFu};
  for (const UINT threads : {1u, 3u})
    for (const DWORD fade : fades)
      for (const Case& c : Cases()) {
        m_FadeFrame = {.spriteLeft = 3, .fadeColor = fade};
        const Run deferred = RunScript(TRUE, threads, m_FadeFrame, c);
        const Run drawn = RunScript(FALSE, threads, m_FadeFrame, c);
        const std::string name = std::string(c.name) + ", fade " + std::to_string(fade >> 24) + ", " +
                                 std::to_string(threads) + " threads";
        ASSERT_EQ(drawn.pictures.size(), deferred.pictures.size()) << name;
        for (size_t i = 0; i < drawn.pictures.size(); ++i) ASSERT_EQ(drawn.pictures[i], deferred.pictures[i]) << name << ", picture " << i;
        // A fade that covers what lies under it is drawn: the draws under it are left out.
        EXPECT_EQ(fade >> 24 == 255 ? 0 : 1, deferred.deferredByTheFadeFrame) << name;
        EXPECT_EQ(0, drawn.counts.deferredBlends) << name;
      }
}

TEST_P(DeferredBlendTest, AFadeIsDrawnIntoTheBackBufferOnlyWhereSomethingNeedsIt) {
  for (const Case& c : Cases()) {
    m_FadeFrame = {.fadeColor = 0x80FFFFFFu};
    const Run run = RunScript(TRUE, 3, m_FadeFrame, c);
    EXPECT_EQ(1, run.deferredByTheFadeFrame) << c.name;
    EXPECT_EQ(c.resolves, run.counts.resolvedBlends) << c.name;
    EXPECT_EQ(c.deferrals, run.counts.deferredBlends) << c.name;
  }
}

// A transition's frames: the old scene's capture changes in some rows and the new scene in others
// while the fade over them runs; each frame draws only the new scene's rows that changed and those
// the capture's change put the fade into, and shows what drawing it whole at once does.
TEST_P(DeferredBlendTest, AFadeOverAMostlyStillSceneDrawsOnlyItsRowsThatChange) {
  auto transition = [this](BOOL defers) {
    m_Pictures.clear();
    Start(defers, 1, kCapture);
    Show({});
    for (int frame = 0; frame < 8; ++frame) {
      if (frame % 3 == 2) Capture(0xFF306090u, float(5 + frame));
      Show({.spriteLeft = float(3 + frame % 2), .fadeColor = DWORD(0x20 + 0x18 * frame) << 24 | 0xFFFFFFu});
    }
    Show({});
    return Run{m_Pictures, 0, FrameShortcutCounts(m_Device)};
  };
  const Run deferred = transition(TRUE), drawn = transition(FALSE);
  ASSERT_EQ(drawn.pictures.size(), deferred.pictures.size());
  for (size_t i = 0; i < drawn.pictures.size(); ++i) EXPECT_EQ(drawn.pictures[i], deferred.pictures[i]) << "picture " << i;
  EXPECT_EQ(8, deferred.counts.deferredBlends);
  // Every frame after the first draws only some rows, the first fade's none.
  EXPECT_EQ(9, deferred.counts.partial);
}

INSTANTIATE_TEST_SUITE_P(Vectors, DeferredBlendTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });

}  // namespace
