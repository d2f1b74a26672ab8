/*
 * Drives a video renderer with bottom-up RGB24 frames built in memory and checks what reaches its
 * two textures. A test sets a media type, which creates the textures, then pushes samples through
 * Render and reads the front texture through Pixels or Shown. A new frame first brings the
 * previous one forward and is then written behind it, so the checks run one frame late unless the
 * end of the stream is signalled. The last test needs no renderer and calls CopyFrame on plain
 * arrays.
 */
#include "sdk/multimedia/tests/MovieFixture.h"

#include "sdk/graphics2d/surface/Surface.h"
#include "sdk/graphics3d/D3DTextureLock.h"
#include "sdk/multimedia/TextureRenderer.h"

#include <future>
#include <thread>

namespace MultimediaTesting {
namespace {

using VostGameSDK4th::Base::Multimedia::CTextureRenderer;
using Texture = VostGameSDK4th::Base::Graphics::Graphics3D::CD3DTexture;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

class TextureRendererTest : public Graphics3DTesting::GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame(m_Machine);
    // The constructor reports through this pointer. Starting from E_FAIL makes the assertion below
    // fail if the constructor leaves the value untouched.
    HRESULT result = E_FAIL;
    m_Renderer = new CTextureRenderer(&result);
    ASSERT_EQ(S_OK, result);
  }
  void TearDown() override {
    // Goes before the base fixture is torn down, the reverse of SetUp. The null check covers a
    // SetUp that ended before the renderer existed.
    if (m_Renderer) m_Renderer->Release();
    GraphicsFixture::TearDown();
  }

  // A negative length leaves the sample as it was built. Zero or more goes through SetLength, so a
  // test can declare fewer bytes than the vector holds and get a short or empty sample.
  HRESULT Render(std::vector<BYTE> bytes, long length = -1) {
    auto* sample = new MemorySample(std::move(bytes));
    if (length >= 0) sample->SetLength(length);
    const HRESULT result = m_Renderer->DoRenderSample(sample);
    sample->Release();
    return result;
  }

  // The texture's image, top row first, as X8R8G8B8 values.
  static std::vector<DWORD> Pixels(Texture* texture) {
    // The lock has to last as long as GetBits is read. The pixels are copied out, so the result
    // stays valid after the lock is gone.
    Graphics2D::CSurfaceLocker lock(texture);
    const SIZE size = texture->GetSize();
    std::vector<DWORD> pixels;
    // Rows are stepped by the pitch, which may be larger than the width times four.
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x)
        pixels.push_back(*reinterpret_cast<const DWORD*>(texture->GetBits() + y * texture->GetPitch() + x * 4));
    return pixels;
  }

  // A plain frame of one colour, 4x2.
  static std::vector<BYTE> Plain(DWORD colour) {
    return BottomUpFrame(4, 2, [colour](int, int) { return colour; });
  }
  // Reads only the top left pixel, which is enough for a frame from Plain. The mask drops the
  // unused top byte, which is 0 in a blank texture and 0xFF in a written one.
  static DWORD Shown(Texture* texture) { return Pixels(texture)[0] & 0xFFFFFF; }

  Graphics3DTesting::Machine m_Machine;
  CTextureRenderer* m_Renderer = nullptr;
};

TEST_F(TextureRendererTest, AcceptsOnlyRgb24VideoInTheVideoInfoFormat) {
  const GUID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  struct Case {
    GUID major, subtype, format;
    HRESULT expected;
  } cases[] = {
      {MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, S_OK},
      {MEDIATYPE_Audio, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, E_FAIL},
      {MEDIATYPE_Video, other, FORMAT_VideoInfo, E_FAIL},
      {MEDIATYPE_Video, MEDIASUBTYPE_RGB24, other, E_INVALIDARG},
      {MEDIATYPE_Audio, other, other, E_INVALIDARG},
  };
  // The last case is wrong in all three fields and still expects E_INVALIDARG, so the format type
  // decides before the major type and subtype do.
  for (const Case& c : cases) {
    const CMediaType type = VideoType(4, 4, c.major, c.subtype, c.format);
    EXPECT_EQ(c.expected, m_Renderer->CheckMediaType(&type));
    // The pin answers S_FALSE for a refusal, whichever error CheckMediaType gave.
    EXPECT_EQ(c.expected == S_OK ? S_OK : S_FALSE, m_Renderer->InputPin()->QueryAccept(&type));
  }
}

TEST_F(TextureRendererTest, NegativeHeightGivesTheSameSizeAndTexturesMatchTheFirstType) {
  const CMediaType type = VideoType(5, -3);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  int size[2] = {0, 0};
  m_Renderer->GetVideoSize(size);
  EXPECT_EQ(5, size[0]);
  EXPECT_EQ(3, size[1]);
  // No frame has been rendered yet: setting the type is enough to create the textures.
  Texture* texture = m_Renderer->GetTexture();
  ASSERT_TRUE(texture->IsCreated());
  EXPECT_EQ(5, texture->GetSize().cx);
  EXPECT_EQ(3, texture->GetSize().cy);
  EXPECT_EQ(DWORD(D3DFMT_X8R8G8B8), texture->GetFormat());
  // At three bytes a pixel a row of 1 << 30 pixels takes 3221225472 bytes, more than a signed
  // 32-bit size can hold, so the type has to be refused.
  const CMediaType absurd = VideoType(1 << 30, 3);
  EXPECT_EQ(E_INVALIDARG, m_Renderer->SetMediaType(&absurd));
}

TEST_F(TextureRendererTest, FivePixelRowsLandUprightInAlternatingTextures) {
  const CMediaType type = VideoType(5, 3);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  // Red grows with x, green with y and blue with their product, so swapped rows, columns or
  // channels show up. Pixel (4, 2) is 0x142238, for example.
  auto colour = [](int x, int y) { return DWORD(0x102030 + x * 0x010000 + y * 0x000100 + x * y); };
  auto frame = BottomUpFrame(5, 3, colour);
  ASSERT_EQ(48u, frame.size());  // 15 bytes a row read with a pitch of 16

  // Each frame is written into the texture that is not front; the next frame makes it front.
  Texture* first = m_Renderer->GetTexture();
  ASSERT_EQ(S_OK, Render(frame));
  Texture* second = m_Renderer->GetTexture();
  EXPECT_NE(first, second);
  // The texture now in front has never been written, so even its top byte is 0. Copied pixels
  // carry 0xFF there, which the later comparisons include.
  for (DWORD pixel : Pixels(second)) EXPECT_EQ(0u, pixel);
  ASSERT_EQ(S_OK, Render(BottomUpFrame(5, 3, [](int, int) { return DWORD(0xABCDEF); })));
  ASSERT_EQ(first, m_Renderer->GetTexture());
  const auto pixels = Pixels(first);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(0xFF000000u | colour(x, y), pixels[y * 5 + x]) << x << "," << y;
  ASSERT_EQ(S_OK, Render(frame));
  ASSERT_EQ(second, m_Renderer->GetTexture());
  for (DWORD pixel : Pixels(second)) EXPECT_EQ(0xFFABCDEFu, pixel);
}

TEST_F(TextureRendererTest, ShortSamplesAndLargerLaterTypesStayInsideTheTextures) {
  const CMediaType type = VideoType(6, 4);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  const int pitch = 20;  // 18 bytes raised to 20
  // Two whole rows and part of a third: only the bottom two rows of the picture arrive.
  auto frame = BottomUpFrame(6, 4, [](int, int y) { return DWORD(0x010101 * (y + 1)); });
  // 2 * 20 + 10 gives 50 bytes. The rows come bottom first, so y = 3 and y = 2 arrive whole, and
  // the ten bytes of y = 1 are not copied at all.
  ASSERT_EQ(S_OK, Render(frame, 2 * pitch + 10));
  // An empty sample succeeds and writes nothing, but it still turns the textures and so brings the
  // short frame to the front.
  ASSERT_EQ(S_OK, Render(frame, 0));
  auto pixels = Pixels(m_Renderer->GetTexture());
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(0u, pixels[0 * 6 + x]);
    EXPECT_EQ(0u, pixels[1 * 6 + x]);
    EXPECT_EQ(0xFF030303u, pixels[2 * 6 + x]);
    EXPECT_EQ(0xFF040404u, pixels[3 * 6 + x]);
  }
  // A larger second type keeps the first textures and copies clipped to them.
  const CMediaType larger = VideoType(40, 30);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&larger));
  int size[2];
  m_Renderer->GetVideoSize(size);
  EXPECT_EQ(40, size[0]);
  EXPECT_EQ(6, m_Renderer->GetTexture()->GetSize().cx);
  ASSERT_EQ(S_OK, Render(BottomUpFrame(40, 30, [](int x, int y) { return DWORD(x + 0x100 * y); })));
  // Seven bytes are less than one row of 120, so nothing is copied. The sample only serves to
  // bring the clipped frame forward.
  ASSERT_EQ(S_OK, Render(std::vector<BYTE>(7, 0)));
  pixels = Pixels(m_Renderer->GetTexture());
  // Clipped: the bottom four picture rows, first six pixels each (bottom-up, so rows 26..29).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(0xFF000000u | DWORD(x + 0x100 * (26 + y)), pixels[y * 6 + x]);
}

TEST_F(TextureRendererTest, ADroppedFrameLeavesTheLatestCompleteFrameInFront) {
  const CMediaType type = VideoType(4, 2);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  ASSERT_EQ(S_OK, Render(Plain(0xFF0000)));
  ASSERT_EQ(S_OK, Render(Plain(0x00FF00)));
  ASSERT_EQ(0xFF0000u, Shown(m_Renderer->GetTexture()));
  {
    // Locked by a reader that does not take the texture's own lock: the next frame is dropped.
    Graphics2D::CSurfaceLocker reading(m_Renderer->GetTexture());
    EXPECT_EQ(E_FAIL, Render(Plain(0x0000FF)));
  }
  // The textures turned before the copy failed, so green, which was already complete, is in front
  // although the call returned E_FAIL.
  EXPECT_EQ(0x00FF00u, Shown(m_Renderer->GetTexture()));
  // The texture the dropped frame missed still holds red: the next frame goes there, behind green.
  ASSERT_EQ(S_OK, Render(Plain(0x808080)));
  EXPECT_EQ(0x00FF00u, Shown(m_Renderer->GetTexture()));
  ASSERT_EQ(S_OK, Render(Plain(0xFFFFFF)));
  EXPECT_EQ(0x808080u, Shown(m_Renderer->GetTexture()));
}

// No later frame pushes the last one to the front: the end of the stream does.
TEST_F(TextureRendererTest, TheEndOfTheStreamBringsTheLastFrameToTheFront) {
  const CMediaType type = VideoType(4, 2);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  ASSERT_EQ(S_OK, Render(Plain(0xFF0000)));
  EXPECT_EQ(0u, Shown(m_Renderer->GetTexture()));
  ASSERT_EQ(S_OK, m_Renderer->InputPin()->EndOfStream());
  EXPECT_EQ(0xFF0000u, Shown(m_Renderer->GetTexture()));
  // Played again: the first frame goes behind the last one shown, the second brings it forward.
  ASSERT_EQ(S_OK, Render(Plain(0x00FF00)));
  // The end of the stream already brought red forward, so this first frame must not turn the
  // textures again. Otherwise the stale one would be shown.
  EXPECT_EQ(0xFF0000u, Shown(m_Renderer->GetTexture()));
  ASSERT_EQ(S_OK, Render(Plain(0x0000FF)));
  EXPECT_EQ(0x00FF00u, Shown(m_Renderer->GetTexture()));
  ASSERT_EQ(S_OK, m_Renderer->InputPin()->EndOfStream());
  EXPECT_EQ(0x0000FFu, Shown(m_Renderer->GetTexture()));
  ASSERT_EQ(S_OK, m_Renderer->InputPin()->EndOfStream());
  EXPECT_EQ(0x0000FFu, Shown(m_Renderer->GetTexture())) << "a second end changes nothing";
}

TEST_F(TextureRendererTest, AReaderUnderTheTexturesOwnLockDelaysTheNextFrameInsteadOfLosingIt) {
  const CMediaType type = VideoType(4, 2);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  ASSERT_EQ(S_OK, Render(Plain(0xFF0000)));
  ASSERT_EQ(S_OK, Render(Plain(0x00FF00)));
  Texture* front = m_Renderer->GetTexture();
  // Declared outside the block because the destructor of a future from std::async waits for its
  // task, and this task can finish only after the locks below are released.
  std::future<HRESULT> next;
  {
    namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
    // The renderer waits for this critical section before it copies. With the surface lock alone
    // the frame would be dropped, as in the test above. The surface lock is taken second and so
    // released first, and the waiting copy then finds the surface unlocked.
    G3D::CD3DTextureLock own(front->GetCriticalSection());
    Graphics2D::CSurfaceLocker reading(front);
    // The streaming thread's next frame goes into this very texture once it turns to the back.
    next = std::async(std::launch::async, [this] { return Render(Plain(0x0000FF)); });
    // The timeout shows that the frame is waiting rather than failing at once.
    EXPECT_EQ(std::future_status::timeout, next.wait_for(std::chrono::milliseconds(50)));
    // Reads through the lock already held, since Shown would lock the same surface a second time.
    EXPECT_EQ(0xFF0000u, *reinterpret_cast<const DWORD*>(front->GetBits()) & 0xFFFFFF);
  }
  EXPECT_EQ(S_OK, next.get());
  EXPECT_EQ(0x00FF00u, Shown(m_Renderer->GetTexture()));
  ASSERT_EQ(S_OK, Render(Plain(0x808080)));
  EXPECT_EQ(0x0000FFu, Shown(m_Renderer->GetTexture()));
}

class RefusedFormatRendererTest : public TextureRendererTest {
 protected:
  void SetUp() override {
    // The mask has one bit for each format, counted from 20. D3DFMT_X8R8G8B8 is 22, so this sets
    // bit 2. It has to be set before the base SetUp, which starts the machine.
    m_Machine.refusedTextureFormats = 1u << (D3DFMT_X8R8G8B8 - 20);
    TextureRendererTest::SetUp();
  }
};

TEST_F(RefusedFormatRendererTest, TexturesComeOutA4R4G4B4AndStayBlank) {
  const CMediaType type = VideoType(4, 2);
  ASSERT_EQ(S_OK, m_Renderer->SetMediaType(&type));
  // Two white frames, so that a texture the first one was aimed at is in front. Any copied pixel
  // would read as nonzero, yet rendering still reports S_OK.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(S_OK, Render(BottomUpFrame(4, 2, [](int, int) { return DWORD(0xFFFFFF); })));
  Texture* texture = m_Renderer->GetTexture();
  EXPECT_EQ(DWORD(D3DFMT_A4R4G4B4), texture->GetFormat());
  Graphics2D::CSurfaceLocker lock(texture);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(0, *reinterpret_cast<const WORD*>(texture->GetBits() + y * texture->GetPitch() + x * 2));
}

TEST(FrameCopy, A1R5G5B5KeepsTheTopFiveBitsOfEachChannel) {
  using namespace VostGameSDK4th::Base::Multimedia;
  const BYTE source[4] = {0x08, 0xF0, 0x80, 0};  // blue, green, red
  // 0x1234 marks the word after the single pixel and must survive the copy.
  WORD target[2] = {0, 0x1234};
  CopyFrame(FrameSource{source, 3, 1, 1, 4}, FrameTarget{reinterpret_cast<BYTE*>(target), 4, 1, 1, 25});
  // Each channel loses its low three bits: red 0x80 becomes 0x10, green 0xF0 becomes 0x1E and blue
  // 0x08 becomes 0x01. With the alpha bit set the word is 0xC3C1.
  EXPECT_EQ(WORD(0x8000 | 0x10 << 10 | 0x1E << 5 | 0x01), target[0]);
  EXPECT_EQ(0x1234, target[1]);
}

}  // namespace
}  // namespace MultimediaTesting
