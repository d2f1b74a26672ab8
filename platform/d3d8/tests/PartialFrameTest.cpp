// A frame that draws what the kept frame drew except in some rows draws only those rows: the back
// buffer holds the rest; so does a drawing into a texture's render target that begins by clearing
// where it draws. Scripts of frames, each changed a little from the one before, run on a device
// with the frame shortcut (one to three raster threads) and on one that draws every frame whole;
// their frames must be equal, bit for bit.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/TestHooks.h"
#include "platform/d3d8/tests/DeviceFixture.h"

namespace {

using vost::d3d8::FrameShortcut;
using vost::d3d8::FrameShortcutCounts;

constexpr UINT kFrameWidth = 40, kFrameHeight = 64;  // bands of 8 rows
// A capture texture larger than what is drawn into it, as a screen's in a power-of-two texture:
// the drawings clear and draw its top rows only (the viewport); the rest keeps what it held.
constexpr UINT kCaptureSide = 64, kCaptureRows = 48;

// One draw of a frame.
struct Item {
  float left, top, right, bottom;
  D3DCOLOR color;
  int texture;  // -1: colour only
  int blend;    // 0 none, 1 source over, 2 additive
};

// What a frame draws: its clear (the whole target, or a corner only) and its items in order.
struct Frame {
  bool clearsWholeTarget = true;
  D3DCOLOR clearColor = 0xFF000000u;
  std::vector<Item> items;
};

class PartialFrameTest : public DeviceFixture {
 protected:
  static constexpr int kTextures = 3;

  void SetUp() override {}

  void TearDown() override {
    ReleaseTextures();
    DeviceFixture::TearDown();
  }

  void Start(FrameShortcut shortcut, UINT threads) {
    ReleaseTextures();
    DeviceProfile profile = DefaultProfile();
    profile.frameShortcut = shortcut;
    profile.rasterThreads = threads;
    CreateWith(profile, kFrameWidth, kFrameHeight);
    std::mt19937 random(7);
    for (IDirect3DTexture8*& texture : m_Textures) {
      std::vector<uint32_t> texels(8 * 8);
      for (uint32_t& texel : texels) texel = uint32_t(random()) | (random() % 2 ? 0xFF000000u : 0);
      texture = MakeTexture(8, 8, texels);
    }
    ModulateStage0();
  }

  void ReleaseTextures() {
    for (IDirect3DTexture8*& texture : m_Textures) {
      if (texture) texture->Release();
      texture = nullptr;
    }
    if (m_Capture) m_Capture->Release();
    m_Capture = nullptr;
  }

  IDirect3DSurface8* CaptureSurface() {
    if (!m_Capture) {
      EXPECT_EQ(S_OK, m_Device->CreateTexture(kCaptureSide, kCaptureSide, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                              D3DPOOL_DEFAULT, &m_Capture));
    }
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(S_OK, m_Capture->GetSurfaceLevel(0, &surface));
    return surface;
  }

  // The frame drawn into the capture texture's viewport; then the texture's top-left corner of the
  // back buffer's size, the rows outside the viewport with it, drawn on the back buffer and shown.
  void ShowCaptured(const Frame& frame, const std::function<void()>& last = {}) {
    IDirect3DSurface8 *capture = CaptureSurface(), *back = nullptr;
    ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(capture, nullptr));
    const D3DVIEWPORT8 viewport{0, 0, kFrameWidth, kCaptureRows, 0.0f, 1.0f};
    ASSERT_EQ(S_OK, m_Device->SetViewport(&viewport));
    Draw(frame, last);
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(back, nullptr));
    capture->Release();
    back->Release();
    ASSERT_EQ(S_OK, m_Device->BeginScene());
    ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 0, 0));
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_Device->SetTexture(0, m_Capture);
    DrawTexturedQuad(0, 0, kFrameWidth, kFrameHeight, 0xFFFFFFFFu, 0, 0, float(kFrameWidth) / kCaptureSide,
                     float(kFrameHeight) / kCaptureSide);
    m_Device->SetTexture(0, nullptr);
    ASSERT_EQ(S_OK, m_Device->EndScene());
    ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    m_Shown.push_back(ReadFront(kFrameWidth, kFrameHeight));
  }

  // `last` draws after the items.
  void Draw(const Frame& frame, const std::function<void()>& last = {}) {
    ASSERT_EQ(S_OK, m_Device->BeginScene());
    if (frame.clearsWholeTarget) {
      ASSERT_EQ(S_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, frame.clearColor, 0, 0));
    } else {
      const RECT corner{0, 0, 4, 4};
      ASSERT_EQ(S_OK, m_Device->Clear(1, &corner, D3DCLEAR_TARGET, frame.clearColor, 0, 0));
    }
    for (const Item& item : frame.items) {
      if (item.blend == 0) {
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      } else {
        Blend(D3DBLEND_SRCALPHA, item.blend == 1 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
      }
      if (item.texture >= 0) {
        m_Device->SetTexture(0, m_Textures[item.texture]);
        DrawTexturedQuad(item.left, item.top, item.right, item.bottom, item.color);
        m_Device->SetTexture(0, nullptr);
      } else {
        DrawColorQuad(item.left, item.top, item.right, item.bottom, item.color);
      }
    }
    if (last) last();
    ASSERT_EQ(S_OK, m_Device->EndScene());
  }

  void Show(const Frame& frame) {
    Draw(frame);
    ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    m_Shown.push_back(ReadFront(kFrameWidth, kFrameHeight));
  }


  void WriteTexel(int texture, uint32_t texel) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, m_Textures[texture]->LockRect(0, &locked, nullptr, 0));
    static_cast<uint32_t*>(locked.pBits)[9] = texel;
    ASSERT_EQ(S_OK, m_Textures[texture]->UnlockRect(0));
  }

  // The frames a script shows: `step` is given the device's fixture and the frame number, and
  // shows frames (changing what it likes between them).
  struct Run {
    std::vector<std::vector<uint32_t>> frames;
    vost::d3d8::FrameShortcutCount counts;
  };
  Run RunScript(FrameShortcut shortcut, UINT threads, const std::function<void(int)>& step, int frames) {
    m_Shown.clear();
    Start(shortcut, threads);
    for (int i = 0; i < frames; ++i) step(i);
    return {m_Shown, FrameShortcutCounts(m_Device)};
  }

  // The script on the shortcut device with 1-3 threads against the device that draws every frame;
  // the shortcut device's counts with one thread.
  vost::d3d8::FrameShortcutCount ExpectSameFramesCounting(const std::function<void(int)>& step, int frames) {
    const Run whole = RunScript(FrameShortcut::kOff, 1, step, frames);
    EXPECT_EQ(0, whole.counts.partial + whole.counts.partialTargets + whole.counts.keptTargets);
    vost::d3d8::FrameShortcutCount counts;
    for (UINT threads = 1; threads <= 3; ++threads) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      const Run shortcut = RunScript(FrameShortcut::kOn, threads, step, frames);
      EXPECT_EQ(whole.frames.size(), shortcut.frames.size());
      for (size_t i = 0; i < std::min(whole.frames.size(), shortcut.frames.size()); ++i)
        EXPECT_EQ(whole.frames[i], shortcut.frames[i]) << "frame " << i;
      if (threads == 1) counts = shortcut.counts;
    }
    return counts;
  }

  // The frames the shortcut device drew only in part.
  int ExpectSameFrames(const std::function<void(int)>& step, int frames) {
    return ExpectSameFramesCounting(step, frames).partial;
  }

  IDirect3DTexture8* m_Textures[kTextures] = {};
  IDirect3DTexture8* m_Capture = nullptr;
  std::vector<std::vector<uint32_t>> m_Shown;
};

// A frame of a few wide layers, two small moving pieces far apart and two translucent pieces over
// each other, as a menu screen with its scrolling strips at the top and the bottom.
Frame MenuLikeFrame(int moved) {
  Frame frame;
  frame.items = {{0, 0, 40, 64, 0xFFFFFFFFu, 0, 0},
                 {4, 8, 36, 60, 0x80FFFFFFu, 1, 1},
                 {float(2 + moved % 20), 42, float(12 + moved % 20), 47.5f, 0xFFFFFFFFu, 2, 1},
                 {6, 20, 30, 30, 0x60FF8040u, -1, 1},
                 {8, 40, 20, 46, 0x80FF0000u, -1, 1},
                 {14, 43, 30, 50, 0x8000FF00u, -1, 1},
                 {float(20 - moved % 20), 2, float(30 - moved % 20), 6.5f, 0xFFFFFFFFu, 1, 1}};
  return frame;
}

// A menu-like frame that clears only a corner, without its background: lighter each time it is
// drawn.
Frame CornerOnlyFrame() {
  Frame corner = MenuLikeFrame(3);
  corner.clearsWholeTarget = false;
  corner.items.erase(corner.items.begin());
  corner.items.push_back({0, 0, 40, 64, 0x30FFFFFFu, -1, 2});
  return corner;
}

TEST_F(PartialFrameTest, AFrameThatMovesOnePieceDrawsOnlyItsRowsAndEqualsAWholeDraw) {
  const int partial = ExpectSameFrames([&](int i) { Show(MenuLikeFrame(i)); }, 6);
  // Frames 2-5. Frame 1 draws whole: the blend states of its first layer (blending off) are those
  // frame 0 left behind, not the defaults frame 0 drew it with.
  EXPECT_EQ(4, partial);
}

TEST_F(PartialFrameTest, EveryKindOfChangeInSomeRowsDrawsThemAgain) {
  struct Case {
    const char* what;
    std::function<void(Frame&)> change;
    bool everywhere;
  };
  // Frames 0 and 1 are the same, 2 and 3 have the change, in rows 40-58 (or everywhere).
  const Case cases[] = {
      {"a piece moved by part of a pixel", [](Frame& f) { f.items[2].left += 0.25f, f.items[2].right += 0.25f; }, false},
      {"a piece's colour", [](Frame& f) { f.items[2].color = 0xC0FF0000u; }, false},
      {"a piece's texture", [](Frame& f) { f.items[2].texture = 0; }, false},
      {"a piece's blending", [](Frame& f) { f.items[2].blend = 2; }, false},
      {"two translucent pieces in one band drawn the other way round",
       [](Frame& f) { std::swap(f.items[4], f.items[5]); }, false},
      {"a piece taken away", [](Frame& f) { f.items.erase(f.items.begin() + 2); }, false},
      {"a piece ending part way into a band", [](Frame& f) { f.items.push_back({3, 55, 9, 57, 0xFF00FFFFu, -1, 0}); },
       false},
      {"the clear's colour under a layer taken away",
       [](Frame& f) { f.clearColor = 0xFF102030u, f.items.erase(f.items.begin()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto step = [&](int i) {
      Frame frame = MenuLikeFrame(0);
      if (i >= 2) c.change(frame);
      Show(frame);
    };
    // Frames 1 and 3 repeat the frame before; frame 2 draws whole or in part.
    EXPECT_EQ(c.everywhere ? 0 : 1, ExpectSameFrames(step, 4));
  }
}

TEST_F(PartialFrameTest, ChangesBehindTheFramesBackDrawItWhole) {
  struct Case {
    const char* what;
    std::function<void()> between;  // after frame 1, before frame 2
  };
  const Case cases[] = {
      {"a texel of the background's texture", [this] { WriteTexel(0, 0xFF00FF00u); }},
      {"a picture copied into the back buffer and shown",
       [this] {
         IDirect3DSurface8 *image = nullptr, *back = nullptr;
         ASSERT_EQ(S_OK, m_Device->CreateImageSurface(kFrameWidth, kFrameHeight, D3DFMT_X8R8G8B8, &image));
         D3DLOCKED_RECT locked;
         ASSERT_EQ(S_OK, image->LockRect(&locked, nullptr, 0));
         for (UINT y = 0; y < kFrameHeight; ++y)
           std::fill_n(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch),
                       kFrameWidth, 0xFF3366CCu);
         image->UnlockRect();
         ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
         ASSERT_EQ(S_OK, m_Device->CopyRects(image, nullptr, 0, back, nullptr));
         back->Release();
         image->Release();
         ASSERT_EQ(S_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
       }},
      {"a frame drawn but not shown", [this] { Draw(MenuLikeFrame(7)); }},
      {"a frame that clears only a corner, shown",
       [this] {
         Show(CornerOnlyFrame());
         Show(CornerOnlyFrame());
       }},
      {"the part of the frame shown",
       [this] {
         Draw(MenuLikeFrame(5));
         const RECT top{0, 0, LONG(kFrameWidth), 32};
         ASSERT_EQ(S_OK, m_Device->Present(&top, nullptr, nullptr, nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto step = [&](int i) {
      if (i == 2) c.between();
      Show(MenuLikeFrame(i == 3 ? 1 : 0));
    };
    ExpectSameFrames(step, 4);
  }
}

TEST_F(PartialFrameTest, RandomScriptsOfSmallChangesGiveTheFramesOfWholeDraws) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The script, made once: every frame a copy of the one before with a change or two.
    std::mt19937 random(seed);
    auto uniform = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<Frame> frames(1);
    // Every third script has enough draws and pixels for the raster threads to start early.
    const bool many = seed % 3 == 0;
    for (int i = 0, count = many ? 70 : 6; i < count; ++i) {
      const float top = float(uniform(60)), left = float(uniform(many ? 10 : 36));
      const float height = float(1 + uniform(many ? 40 : 12)), width = float(2 + uniform(30));
      frames[0].items.push_back({left, top, left + width, top + height, uint32_t(random()),
                                 uniform(kTextures + 1) - 1, uniform(3)});
    }
    for (int f = 1; f < 10; ++f) {
      Frame next = frames.back();
      for (int changes = uniform(3); changes-- > 0;) {
        Item& item = next.items[size_t(uniform(int(next.items.size())))];
        switch (uniform(5)) {
          case 0: item.top += 0.5f, item.bottom += 0.5f; break;
          case 1: item.color = uint32_t(random()); break;
          case 2: item.blend = uniform(3); break;
          case 3: std::swap(item, next.items[size_t(uniform(int(next.items.size())))]); break;
          default: next.clearColor = 0xFF000000u | uint32_t(random()); break;
        }
      }
      frames.push_back(next);
    }
    ExpectSameFrames([&](int i) { Show(frames[size_t(i)]); }, int(frames.size()));
    SCOPED_TRACE("captured");
    ExpectSameFrames([&](int i) { ShowCaptured(frames[size_t(i)]); }, int(frames.size()));
  }
}

// The capture of a scene in a texture, as a transition takes it each frame: a capture that draws
// what the last one drew is not drawn again, one that moves a piece draws only its rows; the
// texture's rows outside the capture keep what they held. Each change made to the texture or
// what it draws from otherwise than by the capture draws it whole again.
TEST_F(PartialFrameTest, ACaptureDrawsOnlyTheRowsThatChangedAndEqualsAWholeDraw) {
  auto drawOnCaptureWithoutAClear = [this] {
    IDirect3DSurface8 *capture = CaptureSurface(), *back = nullptr;
    ASSERT_EQ(S_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(capture, nullptr));
    ASSERT_EQ(S_OK, m_Device->BeginScene());
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawColorQuad(5, 20, 9, 22, 0xFF00FF00u);
    ASSERT_EQ(S_OK, m_Device->EndScene());
    ASSERT_EQ(S_OK, m_Device->SetRenderTarget(back, nullptr));
    capture->Release();
    back->Release();
  };
  auto copyIntoCapture = [this] {
    IDirect3DSurface8 *image = nullptr, *capture = CaptureSurface();
    ASSERT_EQ(S_OK, m_Device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &image));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, image->LockRect(&locked, nullptr, 0));
    for (UINT y = 0; y < 8; ++y)
      std::fill_n(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch), 8, 0xFF3366CCu);
    image->UnlockRect();
    const POINT at{10, 30};
    ASSERT_EQ(S_OK, m_Device->CopyRects(image, nullptr, 0, capture, &at));
    capture->Release();
    image->Release();
  };
  // Drawn beyond the clear, in rows the viewport leaves out: lighter each time.
  auto drawBeyondTheClear = [this] {
    const D3DVIEWPORT8 whole{0, 0, kCaptureSide, kCaptureSide, 0.0f, 1.0f};
    ASSERT_EQ(S_OK, m_Device->SetViewport(&whole));
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    DrawColorQuad(2, 50, 30, 60, 0x30FF8000u);
  };
  auto captureCornerClearsTwice = [this] {
    ShowCaptured(CornerOnlyFrame());
    ShowCaptured(CornerOnlyFrame());
  };
  struct Case {
    const char* what;
    std::function<void()> between;  // after frame 1, before frame 2
    std::function<void()> last;  // drawn last in frames 2 and 3
    // Of the captures after the first, with one thread: frame 1 draws the viewport's rows again
    // (its first layer's blend states are those frame 0 left behind, not the defaults), in part
    // of the texture's.
    int kept, partial;
  };
  const Case cases[] = {
      {"nothing", {}, {}, 2, 1},
      {"a piece drawn on the capture without a clear", drawOnCaptureWithoutAClear, {}, 1, 1},
      {"a picture copied into the capture", copyIntoCapture, {}, 1, 1},
      {"a texel of the background's texture", [this] { WriteTexel(0, 0xFF00FF00u); }, {}, 1, 2},
      {"captures drawn beyond their clear", {}, drawBeyondTheClear, 0, 1},
      {"captures that clear a corner only", captureCornerClearsTwice, {}, 0, 2},
      {"a capture that moves a piece and back", [this] { ShowCaptured(MenuLikeFrame(5)); }, {}, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto step = [&](int i) {
      if (i == 2 && c.between) c.between();
      ShowCaptured(MenuLikeFrame(0), i >= 2 ? c.last : std::function<void()>{});
    };
    const vost::d3d8::FrameShortcutCount counts = ExpectSameFramesCounting(step, 4);
    EXPECT_EQ(c.kept, counts.keptTargets);
    EXPECT_EQ(c.partial, counts.partialTargets);
  }
}

TEST_F(PartialFrameTest, CapturesOfAMovingSceneEqualWholeDraws) {
  const vost::d3d8::FrameShortcutCount counts =
      ExpectSameFramesCounting([&](int i) { ShowCaptured(MenuLikeFrame(i)); }, 6);
  EXPECT_EQ(5, counts.partialTargets);
  EXPECT_EQ(0, counts.keptTargets);
}

}  // namespace
