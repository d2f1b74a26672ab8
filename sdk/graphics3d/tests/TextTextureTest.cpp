/*
 * Checks text rendered into textures, the pool that shares such textures between equal requests,
 * and the debug overlay that draws rows of numbers. The pool tests work through Request and
 * RefCount, and pick a card of 64 or 65 MiB because the pool treats a surplus release differently
 * on the two. The overlay tests take control of clock and keyboard, call Update, and then read
 * either row values or the recorded draw calls. StartFrame has to come before the first texture,
 * pool or overlay of a test.
 */
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/graphics3d/DebugStringLayer3D.h"
#include "platform/win32/user/GuiResources.h"
#include "sdk/graphics3d/TextureText.h"

#include <algorithm>

namespace Graphics3DTesting {
namespace {

using G3D::CTextureText;
using G3D::CTextureTextPool;

class TextTextureTest : public GraphicsFixture {
 protected:
  static Graphics2D::CFont Font(int height = 24) {
    Graphics2D::CFont font;
    font.SetFaceType(0);
    font.m_Height = height;
    return font;
  }
  // Holds the other arguments fixed, so two requests made here share a texture exactly when text,
  // colour and height agree.
  static CTextureText* Request(CTextureTextPool& pool, const std::string& text, D3DCOLOR color = 0xFFFFFFFF,
                               int height = 24) {
    return pool.CreateTexture(text, Font(height), 2, 0, color, 0xFF000000, 255, 2, 2);
  }
  // Reads the count from the pool's own list. -100 means the texture has no entry, which must stay
  // distinct from 0, the count of an entry that is cached but not in use.
  static int RefCount(CTextureTextPool& pool, CTextureText* texture) {
    for (const auto* entry : pool.GetEntries())
      if (entry->texture == texture) return entry->refCount;
    return -100;
  }
};

TEST_F(TextTextureTest, TextRendersAndComesBackAfterAReset) {
  StartFrame();
  CTextureText text;
  text.m_Font = Font();
  ASSERT_TRUE(text.SetText("あいう漢字", 2, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  const SIZE size = text.GetSize();
  // Five characters at height 24 must average more than 20 pixels each, which fails if some of
  // them are dropped.
  EXPECT_GT(size.cx, 5 * 20);
  EXPECT_GE(size.cy, 24);
  EXPECT_GT(text.GetTextOrigin().x, 0);
  CTextureText unloaded;
  unloaded.m_Font = Font();
  ASSERT_TRUE(unloaded.SetText("字", 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  // Unloaded before the loss, this one must stay empty through the restore and come back only on
  // Reload, while the loaded text returns by itself.
  unloaded.Unload();
  vost::d3d8::LoseDevice(Raw(), TRUE);
  ASSERT_TRUE(m_Frame->RestoreDevice());
  ASSERT_TRUE(text.IsCreated());
  EXPECT_EQ("あいう漢字", text.GetText());
  EXPECT_EQ(size.cx, text.GetSize().cx);
  // Some ink somewhere in the picture.
  bool ink = false;
  // Scans the middle row and stops at the first texel whose alpha, the top byte, is not zero.
  for (int x = 0; x < size.cx && !ink; ++x) ink = (G3D::GetTexturePixel(&text, x, size.cy / 2) >> 24) != 0;
  EXPECT_TRUE(ink);
  EXPECT_FALSE(unloaded.IsCreated());
  unloaded.Reload();
  EXPECT_TRUE(unloaded.IsCreated());
}

TEST_F(TextTextureTest, PoolSharesCountsAndReleases) {
  Machine machine;
  // At 64 MiB the pool does not keep unused textures; the next test shows the other side of the
  // limit with 65.
  machine.textureMiB = 64;
  StartFrame(machine);
  CTextureTextPool pool;
  ASSERT_FALSE(pool.IsKeepingUnused());
  CTextureText* a = Request(pool, "あ");
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, Request(pool, "あ"));
  EXPECT_EQ(2, RefCount(pool, a));
  // Two requests made the count 2, so two releases bring it to 0. The entry stays listed at 0, and
  // the next request revives the same texture with count 1.
  pool.ReleaseTexture(a);
  pool.ReleaseTexture(a);
  EXPECT_EQ(0, RefCount(pool, a));
  EXPECT_EQ(a, Request(pool, "あ"));
  EXPECT_EQ(1, RefCount(pool, a));
  EXPECT_EQ(a, pool.GetEntries().back()->texture);
  const Graphics2D::CFont font = Font();
  // Each entry departs from the request for `a` in one argument: colour, the eighth argument, the
  // sixth, the seventh, the third, the fourth, the height, the text. A pool that left one of them
  // out of its comparison would hand back `a` here.
  const std::vector<CTextureText*> others = {
      Request(pool, "あ", 0xFF00FF00),
      pool.CreateTexture("あ", font, 2, 0, 0xFFFFFFFF, 0xFF000000, 255, 3, 2),
      pool.CreateTexture("あ", font, 2, 0, 0xFFFFFFFF, 0xFF0000FF, 255, 2, 2),
      pool.CreateTexture("あ", font, 2, 0, 0xFFFFFFFF, 0xFF000000, 128, 2, 2),
      pool.CreateTexture("あ", font, 1, 0, 0xFFFFFFFF, 0xFF000000, 255, 2, 2),
      pool.CreateTexture("あ", font, 2, 1, 0xFFFFFFFF, 0xFF000000, 255, 2, 2),
      Request(pool, "あ", 0xFFFFFFFF, 30),
      Request(pool, "い"),
  };
  for (CTextureText* other : others) {
    ASSERT_NE(nullptr, other);
    EXPECT_NE(a, other);
  }
  // Eight variants plus `a` make nine entries.
  EXPECT_EQ(others.size() + 1, pool.GetEntries().size());
  pool.ReleaseTexture(a);
  EXPECT_EQ(0, RefCount(pool, a));
  // Taken while `a` is still listed at 0, so the difference after the next release is the size of
  // `a` alone: width times height of the texture at 4 bytes a texel.
  const DWORD before = pool.GetPoolSize();
  const SIZE size = a->GetTextureSize();
  pool.ReleaseTexture(a);  // below zero: gone
  EXPECT_EQ(-100, RefCount(pool, a));
  EXPECT_EQ(before - DWORD(size.cx * size.cy * 4), pool.GetPoolSize());
}

TEST_F(TextTextureTest, ACardOfSixtyFiveMiBKeepsTexturesReleasedOnceTooOften) {
  Machine machine;
  machine.textureMiB = 65;
  StartFrame(machine);
  CTextureTextPool pool;
  ASSERT_TRUE(pool.IsKeepingUnused());
  CTextureText* a = Request(pool, "あ");
  // The first release takes the count from 1 to 0. The second finds 0 and changes nothing, where
  // the 64 MiB card would drop the entry.
  pool.ReleaseTexture(a);
  pool.ReleaseTexture(a);
  EXPECT_EQ(0, RefCount(pool, a));
}

TEST_F(TextTextureTest, TheCacheIsTrimmedFromThreeMiBOn) {
  Machine machine;
  machine.textureMiB = 64;
  StartFrame(machine);
  CTextureTextPool pool;
  // Colours make separate textures of one size.
  CTextureText* first = Request(pool, "あ", 0xFF000000, 60);
  ASSERT_NE(nullptr, first);
  // With a single entry, the pool size is the size of one texture.
  const DWORD each = pool.GetPoolSize();
  // The size has to divide the bound evenly, or the pool could not be filled to exactly one
  // texture below it.
  ASSERT_EQ(0u, G3D::kTextPoolTrimBytes % each);
  const DWORD count = G3D::kTextPoolTrimBytes / each;
  pool.ReleaseTexture(first);
  // Makes count - 2 more, so that with `first` there are count - 1. If each took 64 KiB, a 3 MiB
  // bound would give count 48 and 46 rounds. Releasing each at once leaves it unreferenced and so
  // open to trimming.
  for (DWORD i = 1; i + 1 < count; ++i) {
    CTextureText* text = Request(pool, "あ", 0xFF000000 + i, 60);
    ASSERT_NE(nullptr, text);
    pool.ReleaseTexture(text);
  }
  // One texture below the bound: nothing trimmed.
  EXPECT_EQ(G3D::kTextPoolTrimBytes - each, pool.GetPoolSize());
  EXPECT_EQ(count - 1, pool.GetEntries().size());
  // At the bound: the least recently requested unreferenced texture goes.
  CTextureText* last = Request(pool, "あ", 0xFF000000 + count, 60);
  ASSERT_NE(nullptr, last);
  // The new texture brought the pool to the bound, and dropping `first` took it back by one
  // texture.
  EXPECT_EQ(G3D::kTextPoolTrimBytes - each, pool.GetPoolSize());
  EXPECT_EQ(-100, RefCount(pool, first));
  EXPECT_EQ(1, RefCount(pool, last));
}

// Runs the overlay on a clock that the test advances, so frame times are exact.
class OverlayTest : public TextTextureTest {
 protected:
  void SetUp() override {
    TextTextureTest::SetUp();
    VostDriveClock(1000);
  }
  void TearDown() override {
    VostReleaseClock();
    TextTextureTest::TearDown();
  }
  // Records one frame lasting the given time: the clock moves only between Start and AddFrameTime.
  static void Frame(VostGameSDK4th::Base::Auxiliary::CDebugStringLayer3D& overlay, DWORD milliseconds) {
    overlay.Start();
    VostAdvanceClock(milliseconds);
    overlay.AddFrameTime();
  }
  // Calls Update until the row's value changes; the number of calls, or 0 after `limit`.
  static int UpdatesUntilChange(VostGameSDK4th::Base::Auxiliary::CDebugStringLayer3D& overlay, int row, int limit) {
    // Only a changed value is noticed, so the caller must arrange for the refresh to bring a
    // different number.
    const int before = overlay.GetValue(row);
    for (int call = 1; call <= limit; ++call) {
      overlay.Update();
      if (overlay.GetValue(row) != before) return call;
    }
    return 0;
  }
  // The flush delivers the injected key before the next Update looks for it.
  void PressKey(int key) {
    VostInjectKey(Window(), key, true);
    VostFlushDisplayEvents();
  }
  void ReleaseKey(int key) {
    VostInjectKey(Window(), key, false);
    VostFlushDisplayEvents();
  }
};

using VostGameSDK4th::Base::Auxiliary::CDebugStringLayer3D;

TEST_F(OverlayTest, RatesRefreshEverySixteenthCall) {
  StartFrame();
  CDebugStringLayer3D overlay;
  EXPECT_NE(std::find(m_Log.lines.begin(), m_Log.lines.end(), "DebugLayer : [F6]Disable [F7]HalfVisible [F8]Visible"),
            m_Log.lines.end());
  EXPECT_EQ(0, overlay.GetAlpha());
  // An all-zero ring shows 1000.
  ASSERT_GT(UpdatesUntilChange(overlay, CDebugStringLayer3D::kFpsRow, 16), 0);
  EXPECT_EQ(1000, overlay.GetValue(CDebugStringLayer3D::kFpsRow));
  // Fills the whole ring, leaving none of the older times in the average: 1000 / 16 = 62.5, shown
  // as 62. The 20 ms frames below give 50.
  for (int i = 0; i < CDebugStringLayer3D::kFrameRing; ++i) Frame(overlay, 16);
  EXPECT_EQ(16, UpdatesUntilChange(overlay, CDebugStringLayer3D::kFpsRow, 32));
  EXPECT_EQ(62, overlay.GetValue(CDebugStringLayer3D::kFpsRow));
  for (int i = 0; i < CDebugStringLayer3D::kFrameRing; ++i) Frame(overlay, 20);
  HDC dc = CreateCompatibleDC(nullptr);  // one GDI object of this process at least
  EXPECT_EQ(16, UpdatesUntilChange(overlay, CDebugStringLayer3D::kFpsRow, 32));
  EXPECT_EQ(50, overlay.GetValue(CDebugStringLayer3D::kFpsRow));
  // The overlay's counts date from the refresh just seen, so `dc` must live until both comparisons
  // are done.
  EXPECT_EQ(int(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)), overlay.GetValue(CDebugStringLayer3D::kUserRow));
  EXPECT_EQ(int(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)), overlay.GetValue(CDebugStringLayer3D::kGdiRow));
  EXPECT_GE(overlay.GetValue(CDebugStringLayer3D::kGdiRow), 1);
  EXPECT_GE(overlay.GetValue(CDebugStringLayer3D::kUserRow), 1);
  DeleteDC(dc);
  EXPECT_EQ(Caps()->GetTextureMemory() >> 20, overlay.GetValue(CDebugStringLayer3D::kTextureRow));
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(0, overlay.GetValue(row));
}

TEST_F(OverlayTest, RowsDigitsAndKeys) {
  StartFrame();
  CDebugStringLayer3D overlay;
  // Row 0 must show 1000 here, because the digit check below expects four digits.
  ASSERT_GT(UpdatesUntilChange(overlay, CDebugStringLayer3D::kFpsRow, 16), 0);  // 1000
  PressKey(VK_F8);
  StartRecording();
  overlay.Update();
  EXPECT_EQ(255, overlay.GetAlpha());
  std::vector<float> rowZeroDigits;
  std::vector<float> labelRows;
  for (const auto& call : Recorded()) {
    if (call.name != "DrawPrimitiveUP") continue;
    G3D::DRAW_VERTEX quad[4];
    // Four vertices make one quad, and the first is its top left corner. Labels start at x = 10 -
    // 0.5, digits to the right of 180.
    std::memcpy(quad, call.vertices.data(), sizeof quad);
    EXPECT_EQ(0xFFFFFFFFu, quad[0].diffuse);
    if (quad[0].x == 9.5f) labelRows.push_back(quad[0].y);
    if (quad[0].y == 9.5f && quad[0].x > 180) rowZeroDigits.push_back(quad[0].x);
  }
  // One position per digit of 1000, 10 pixels apart and drawn from left to right.
  EXPECT_EQ((std::vector<float>{185.5f, 195.5f, 205.5f, 215.5f}), rowZeroDigits);
  ASSERT_EQ(size_t(CDebugStringLayer3D::kRowCount), labelRows.size());
  for (int row = 0; row < CDebugStringLayer3D::kRowCount; ++row) EXPECT_EQ(10.0f + 20 * row - 0.5f, labelRows[row]);
  // Lets go of one key before the next is pressed, so only one is down at each Update.
  ReleaseKey(VK_F8);
  PressKey(VK_F7);
  StartRecording();
  overlay.Update();
  EXPECT_EQ(128, overlay.GetAlpha());
  for (const auto& call : Recorded())
    if (call.name == "DrawPrimitiveUP") {
      G3D::DRAW_VERTEX vertex;
      std::memcpy(&vertex, call.vertices.data(), sizeof vertex);
      // Half visibility reaches the vertices as alpha 0x80 = 128 over unchanged white.
      EXPECT_EQ(0x80FFFFFFu, vertex.diffuse);
    }
  ReleaseKey(VK_F7);
  PressKey(VK_F6);
  overlay.Update();
  EXPECT_EQ(0, overlay.GetAlpha());
  ReleaseKey(VK_F6);
}

}  // namespace
}  // namespace Graphics3DTesting
