/*
 * Runs the transition driver through whole frames and checks which pictures reach the effect.
 * CTransiter3D picks one of two implementations from the card's texture limits: one copies the
 * back buffer, the other renders the scenes into textures. A frame goes Create, the begin and end
 * of the old image, the begin and end of the new image, then Draw, and Release ends the
 * transition. Flat red and blue scenes stand for the old and new image, and a probe effect made by
 * a probe factory notes their pixels at the moment of drawing. The remaining tests cover texture
 * reuse, device loss, early release and failed creation.
 */
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/tests/GraphicsFixture.h"
#include "sdk/graphics3d/transition/Transiter3D.h"

namespace Graphics3DTesting {
namespace {

constexpr D3DCOLOR kOldSceneRed = 0xFFFF0000, kNewSceneBlue = 0xFF0000FF;

// What a probe effect saw when it was drawn: its pictures and the render target.
struct Seen {
  int draws = 0;
  uint32_t oldPixel = 0, newPixel = 0, targetPixel = 0;
  bool oldNull = true, newNull = true;
};

// A texture's texels (width of the texture a row), copied out through the device: the captured
// pictures live in the default pool, which cannot be locked. Empty when it cannot be read.
std::vector<uint32_t> TextureTexels(G3D::CD3DTexture* texture) {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  // From here on each path has to reach EndSurface, so a failed copy falls through to the end
  // instead of returning early.
  if (!texture || !texture->BeginSurface()) return {};
  const SIZE size = texture->GetTextureSize();
  // CopyRects does not convert formats, so the copy has the X8R8G8B8 format expected of the
  // captured textures.
  IDirect3DSurface8* copy = device->CreateSurface(size.cx, size.cy, D3DFMT_X8R8G8B8);
  const RECT all{0, 0, size.cx, size.cy};
  const POINT origin{0, 0};
  std::vector<uint32_t> texels;
  if (copy && device->CopyRects(copy, texture->GetD3DSurface()->m_D3DSurface, &origin, &all)) {
    D3DLOCKED_RECT locked;
    copy->LockRect(&locked, nullptr, 0);
    for (int y = 0; y < size.cy; ++y) {
      // Rows are stepped by the pitch in bytes, since a locked surface may pad its rows beyond the
      // width.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < size.cx; ++x) texels.push_back(row[x] & 0xFFFFFF);
    }
    copy->UnlockRect();
  }
  if (copy) copy->Release();
  texture->EndSurface();
  return texels;
}

// The pixel (20, 20) of a picture's first texture.
uint32_t MiddlePixel(G3D::ITexture* picture) {
  G3D::CD3DTexture* texture = picture->GetTexture(0, 0);
  const std::vector<uint32_t> texels = TextureTexels(texture);
  // An unreadable texture gives 0, which equals neither scene colour, so a failed read fails the
  // comparison. The index assumes a texture more than 20 texels wide and high.
  return texels.empty() ? 0 : texels[size_t(20 * texture->GetTextureSize().cx + 20)];
}

// An effect whose draw mode is its id; each draw notes the middle pixel of what it was given.
class ProbeEffect : public G3D::ITrans3DBase {
 public:
  ProbeEffect(int mode, Seen* seen, std::function<uint32_t()> target)
      : m_Mode(mode), m_Seen(seen), m_Target(std::move(target)) {}
  int GetDrawMode() override { return m_Mode; }
  bool DrawDirect(G3D::CD3DDevice*, int) override { return Note(nullptr, nullptr); }
  bool DrawOld(G3D::CD3DDevice*, G3D::ITexture* oldImage, int) override { return Note(oldImage, nullptr); }
  bool DrawNew(G3D::CD3DDevice*, G3D::ITexture* newImage, int) override { return Note(nullptr, newImage); }
  bool DrawBoth(G3D::CD3DDevice*, G3D::ITexture* oldImage, G3D::ITexture* newImage, int) override {
    return Note(oldImage, newImage);
  }

 private:
  // Draws nothing itself, so the target pixel it reads is what the driver left there for the
  // effect to draw over.
  bool Note(G3D::ITexture* oldImage, G3D::ITexture* newImage) {
    ++m_Seen->draws;
    m_Seen->oldNull = !oldImage;
    m_Seen->newNull = !newImage;
    if (oldImage) m_Seen->oldPixel = MiddlePixel(oldImage);
    if (newImage) m_Seen->newPixel = MiddlePixel(newImage);
    m_Seen->targetPixel = m_Target();
    return true;
  }
  int m_Mode;
  // Not owned: it points at the factory's seen, so the factory must outlive the effects it makes.
  // Tests reset that record by assigning to it, which keeps this pointer good.
  Seen* m_Seen;
  std::function<uint32_t()> m_Target;
};

// Makes and destroys the probes and keeps count of both, so a test can tell whether the driver
// gave back each effect it was handed.
class ProbeFactory : public G3D::ITrans3DFactory {
 public:
  explicit ProbeFactory(std::function<uint32_t()> target) : m_Target(std::move(target)) {}
  G3D::ITrans3DBase* Create(int id) override {
    // Noted before the failure switch is looked at, so a refused request is listed as well,
    // although no release will match it.
    created.push_back(id);
    return failCreate ? nullptr : new ProbeEffect(id, &seen, m_Target);
  }
  void Release(G3D::ITrans3DBase* effect) override {
    // A null effect is accepted but not counted.
    if (effect) ++released;
    delete effect;
  }
  std::vector<int> created;
  int released = 0;
  bool failCreate = false;
  Seen seen;

 private:
  std::function<uint32_t()> m_Target;
};

class Transiter3DTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame();
    ASSERT_TRUE(m_Frame->BeginScene());
  }
  // The caps the driver is chosen by, read when it is made.
  void SetMaxTexture(DWORD width, DWORD height) {
    Caps()->m_Caps.MaxTextureWidth = width;
    Caps()->m_Caps.MaxTextureHeight = height;
  }
  // The same point (20, 20) that MiddlePixel reads from a picture, here in rows of the client
  // width.
  uint32_t TargetPixel() { return ReadTarget()[kClientWidth * 20 + 20] & 0xFFFFFF; }
  // One frame as the task control draws it: the old scene red, the new one blue.
  void RunFrame(G3D::ITransiter3D& driver, int level = 512) {
    Capture(driver);
    driver.Draw(level);
  }
  // The clears between a begin and its end land in whatever target the driver has set, so the same
  // calls serve both implementations. Each scene is cleared to black first and then to its colour,
  // as a frame that paints its background would be.
  void Capture(G3D::ITransiter3D& driver) {
    Device()->ClearTarget(0xFF000000);
    driver.BeginOldImage();
    Device()->ClearTarget(0xFF000000);
    Device()->ClearTarget(kOldSceneRed);
    driver.EndOldImage();
    driver.BeginNewImage();
    Device()->ClearTarget(0xFF000000);
    Device()->ClearTarget(kNewSceneBlue);
    driver.EndNewImage();
  }
  int CountRecorded(const std::vector<vost::d3d8::RecordedCall>& calls, const std::string& name) {
    int count = 0;
    for (const auto& call : calls) count += call.name == name;
    return count;
  }
  // Whether the device renders into its back buffer again.
  bool TargetIsBackBuffer() {
    // Both getters hand out a counted reference, so each surface is released after the comparison;
    // leaving one out would keep the surface alive.
    IDirect3DSurface8* target = Device()->GetRenderTargetSurface();
    IDirect3DSurface8* back = Device()->GetBackBuffer();
    const bool same = target && target == back;
    if (target) target->Release();
    if (back) back->Release();
    return same;
  }

  // Lives in the fixture and so outlasts the drivers, which are local to the test bodies and may
  // still release effects through it when destroyed.
  ProbeFactory m_Factory{[this] { return TargetPixel(); }};
};

TEST_F(Transiter3DTest, TheCardsTextureSizeChoosesTheDriver) {
  // 1024 both ways is enough for the texture driver, while a side of 512 rules it out even if the
  // other is 2048.
  const struct { DWORD width, height; const std::type_info* driver; } cases[] = {
      {2048, 1024, &typeid(G3D::CTransiter3DInner2)},
      {1024, 1024, &typeid(G3D::CTransiter3DInner2)},
      {1024, 512, &typeid(G3D::CTransiter3DInner1)},
      {512, 2048, &typeid(G3D::CTransiter3DInner1)},
  };
  for (const auto& c : cases) {
    SetMaxTexture(c.width, c.height);
    G3D::CTransiter3D driver;
    // Applying typeid to a dereferenced null pointer throws, so the pointer is checked first.
    ASSERT_NE(nullptr, driver.GetImplementation());
    EXPECT_EQ(*c.driver, typeid(*driver.GetImplementation())) << c.width << "x" << c.height;
  }
}

// For each draw mode, what either driver captured and what the target showed at the draw.
struct ModeCase {
  int mode;
  int copies, targetSwitches;  // back-buffer copies (first driver), render-target switches (second)
  uint32_t oldPixel, newPixel;  // 0: no picture given
  uint32_t target;              // 0: not checked
};
// Read mode 2 as: the effect gets the blue picture and draws over the red scene, so red must be in
// the target although blue was rendered last. Mode 1 is the reverse, a red picture over the blue
// scene. In mode 3 both are pictures, and three target switches are enough for old texture, new
// texture and back buffer, with no return in between.
const ModeCase kModeCases[] = {
    {0, 0, 0, 0, 0, kNewSceneBlue & 0xFFFFFF},
    {1, 1, 2, kOldSceneRed & 0xFFFFFF, 0, kNewSceneBlue & 0xFFFFFF},
    {2, 2, 2, 0, kNewSceneBlue & 0xFFFFFF, kOldSceneRed & 0xFFFFFF},
    {3, 2, 3, kOldSceneRed & 0xFFFFFF, kNewSceneBlue & 0xFFFFFF, 0},
};

TEST_F(Transiter3DTest, EachDrawModeCapturesItsPicturesInBothDrivers) {
  for (bool large : {false, true}) {
    SetMaxTexture(large ? 2048 : 512, large ? 2048 : 512);
    G3D::CTransiter3D driver;
    driver.SetTrans3DFactory(&m_Factory);
    for (const ModeCase& c : kModeCases) {
      SCOPED_TRACE(testing::Message() << (large ? "render into textures" : "copies") << ", mode " << c.mode);
      // The previous mode is not released first: Create on a running transition has to let the old
      // effect go, which the totals at the end of the test confirm.
      ASSERT_TRUE(driver.Create(c.mode));
      EXPECT_TRUE(driver.IsCreated());
      m_Factory.seen = Seen();
      StartRecording();
      Device()->ClearTarget(0xFF000000);
      driver.BeginOldImage();
      Device()->ClearTarget(kOldSceneRed);
      driver.EndOldImage();
      driver.BeginNewImage();
      Device()->ClearTarget(kNewSceneBlue);
      driver.EndNewImage();
      // Taken before Draw, because the probe itself uses CopyRects to read its pictures and would
      // spoil the count.
      const auto calls = Recorded();
      EXPECT_EQ(large ? 0 : c.copies, CountRecorded(calls, "CopyRects"));
      EXPECT_EQ(large ? c.targetSwitches : 0, CountRecorded(calls, "SetRenderTarget"));
      EXPECT_TRUE(TargetIsBackBuffer());
      EXPECT_TRUE(driver.Draw(512));
      const Seen& seen = m_Factory.seen;
      EXPECT_EQ(1, seen.draws);
      if (c.oldPixel) { EXPECT_EQ(c.oldPixel, seen.oldPixel); }
      if (c.newPixel) { EXPECT_EQ(c.newPixel, seen.newPixel); }
      if (c.target) { EXPECT_EQ(c.target, seen.targetPixel); }
    }
    driver.Release();
    EXPECT_FALSE(driver.IsCreated());
  }
  // Four modes on two drivers make eight effects, and all eight must have come back.
  EXPECT_EQ(m_Factory.created.size(), size_t(m_Factory.released));
}

// The next transition captures into the textures the last one left in the pool: no new memory
// cleared, the pictures captured anew, and the texture beyond the screen still clear.
TEST_F(Transiter3DTest, TheNextTransitionCapturesIntoTheLastOnesTextures) {
  SetMaxTexture(2048, 2048);
  G3D::CTransiter3D driver;
  driver.SetTrans3DFactory(&m_Factory);
  auto* inner = dynamic_cast<G3D::CTransiter3DInner2*>(driver.GetImplementation());
  ASSERT_NE(nullptr, inner);
  ASSERT_TRUE(driver.Create(3));
  RunFrame(driver);
  // Both textures are remembered because the pool may hand them out again in either order.
  const std::pair<G3D::CD3DTexture*, G3D::CD3DTexture*> first{inner->m_OldImageTexture, inner->m_NewImageTexture};
  driver.Release();
  for (int mode : {3, 1}) {
    // Read before Create, so memory cleared while making textures would count as well as memory
    // cleared during the capture.
    const int64_t cleared = vost::d3d8::ClearedNewPixelBytes();
    ASSERT_TRUE(driver.Create(mode));
    EXPECT_TRUE(inner->m_OldImageTexture == first.first || inner->m_OldImageTexture == first.second) << mode;
    Capture(driver);
    // The frame is completed before the counter is compared, so clearing done while it is drawn is
    // included.
    ASSERT_TRUE(Device()->EndScene() && Device()->Present() && Device()->BeginScene());  // drawn
    EXPECT_EQ(cleared, vost::d3d8::ClearedNewPixelBytes()) << mode;
    m_Factory.seen = Seen();
    driver.Draw(512);
    EXPECT_EQ(kOldSceneRed & 0xFFFFFF, m_Factory.seen.oldPixel) << mode;
    const std::vector<uint32_t> texels = TextureTexels(inner->m_OldImageTexture);
    const SIZE texture = inner->m_OldImageTexture->GetTextureSize();
    ASSERT_EQ(size_t(texture.cx * texture.cy), texels.size());
    for (int y = 0; y < texture.cy; ++y) {
      for (int x = 0; x < texture.cx; ++x) {
        // The texture is larger than the client area; the red scene must stop at the client's
        // edges and leave the rest at 0.
        const bool screen = x < kClientWidth && y < kClientHeight;
        ASSERT_EQ(screen ? kOldSceneRed & 0xFFFFFF : 0u, texels[size_t(y * texture.cx + x)])
            << mode << " " << x << "," << y;
      }
    }
    driver.Release();
  }
}

TEST_F(Transiter3DTest, AModeOutsideTheFourDrawsNothingAndWithoutAnEffectTheFrameGoesOn) {
  for (bool large : {false, true}) {
    SetMaxTexture(large ? 2048 : 512, large ? 2048 : 512);
    G3D::CTransiter3D driver;
    EXPECT_FALSE(driver.Create(1));  // no factory yet
    driver.SetTrans3DFactory(&m_Factory);
    // Create does not reject an unknown mode; it is Draw that returns false, without calling the
    // effect.
    ASSERT_TRUE(driver.Create(4));
    m_Factory.seen = Seen();
    EXPECT_FALSE(driver.Draw(512));
    EXPECT_EQ(0, m_Factory.seen.draws);
    driver.Release();
    // With nothing running, the ends and the draw report the frame as drawn, the old start not.
    EXPECT_FALSE(driver.BeginOldImage());
    EXPECT_FALSE(driver.EndOldImage());
    // Both calls for the new image return true, as Draw does, while both calls for the old image
    // return false.
    EXPECT_TRUE(driver.BeginNewImage());
    EXPECT_TRUE(driver.EndNewImage());
    EXPECT_TRUE(driver.Draw(512));
    // A null effect from the factory must make Create fail. The switch is turned back so the
    // second driver starts with a working factory.
    m_Factory.failCreate = true;
    EXPECT_FALSE(driver.Create(1));
    m_Factory.failCreate = false;
  }
}

TEST_F(Transiter3DTest, ALossMidTransitionMakesTheSameEffectAgainAfterTheReset) {
  for (bool large : {false, true}) {
    SetMaxTexture(large ? 2048 : 512, large ? 2048 : 512);
    // Emptied for each driver, or the second pass would find four entries instead of the expected
    // two.
    m_Factory.created.clear();
    G3D::CTransiter3D driver;
    driver.SetTrans3DFactory(&m_Factory);
    ASSERT_TRUE(driver.Create(3));
    RunFrame(driver);
    vost::d3d8::LoseDevice(Raw(), TRUE);
    ASSERT_TRUE(m_Frame->IsDeviceLost());
    ASSERT_TRUE(m_Frame->RestoreDevice());
    ASSERT_TRUE(m_Frame->BeginScene());
    EXPECT_TRUE(driver.IsCreated());
    // The test called Create once, so the second 3 comes from the driver, which remembers the id
    // and makes the effect anew during the restore.
    EXPECT_EQ((std::vector<int>{3, 3}), m_Factory.created);
    m_Factory.seen = Seen();
    // The scenes are captured again, since textures in the default pool do not keep their contents
    // through a reset.
    RunFrame(driver);
    EXPECT_EQ(kOldSceneRed & 0xFFFFFF, m_Factory.seen.oldPixel);
    EXPECT_EQ(kNewSceneBlue & 0xFFFFFF, m_Factory.seen.newPixel);
  }
}

TEST_F(Transiter3DTest, AReleaseDuringACaptureGivesTheBackBufferBack) {
  SetMaxTexture(2048, 2048);
  G3D::CTransiter3D driver;
  driver.SetTrans3DFactory(&m_Factory);
  for (int mode : {1, 3}) {
    ASSERT_TRUE(driver.Create(mode));
    ASSERT_TRUE(driver.BeginOldImage());
    EXPECT_FALSE(TargetIsBackBuffer());
    driver.Release();
    EXPECT_TRUE(TargetIsBackBuffer());
    // Direct3D 8 sets the viewport to the whole surface when the target changes, so it must be
    // back at the client size and not left at a texture's.
    G3D::CD3DViewport viewport;
    Device()->GetViewport(&viewport);
    EXPECT_EQ(DWORD(kClientWidth), viewport.Width);
    EXPECT_EQ(DWORD(kClientHeight), viewport.Height);
  }
  // Mode 2 hands over just the new image, so its capture is broken off after BeginNewImage
  // instead.
  ASSERT_TRUE(driver.Create(2));
  ASSERT_TRUE(driver.BeginOldImage());
  ASSERT_TRUE(driver.EndOldImage());
  ASSERT_TRUE(driver.BeginNewImage());
  EXPECT_FALSE(TargetIsBackBuffer());
  driver.Release();
  EXPECT_TRUE(TargetIsBackBuffer());
}

TEST_F(Transiter3DTest, ABackBufferLargerThanTheCardsTexturesCannotBeCaptured) {
  m_Frame.reset();
  Machine machine;
  machine.maxTextureSize = 1024;
  StartFrame(machine);
  // 1280 by 960 rounds up to powers of two as 2048 by 1024. The limit of 1024 is enough to select
  // the texture driver but too small for that width, so the failure comes in Create.
  ASSERT_TRUE(Device()->ResetDevice(1280, 960, 32));  // textures of 2048 by 1024 would be needed
  G3D::CTransiter3D driver;
  ASSERT_EQ(typeid(G3D::CTransiter3DInner2), typeid(*driver.GetImplementation()));
  driver.SetTrans3DFactory(&m_Factory);
  m_Log.lines.clear();
  EXPECT_FALSE(driver.Create(1));
  EXPECT_FALSE(driver.IsCreated());
  // The effect had already been made when the textures failed, so it has to go back to the
  // factory.
  EXPECT_EQ(1, m_Factory.released);
  bool logged = false;
  for (const auto& line : m_Log.lines)
    logged |= line.find("CTransiter3DInner2::Create()") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(driver.Create(0));  // nothing to capture
}

TEST_F(Transiter3DTest, DriversOutlivingTheDeviceLetTheirTexturesGo) {
  for (bool large : {false, true}) {
    SetMaxTexture(large ? 2048 : 512, large ? 2048 : 512);
    auto driver = std::make_unique<G3D::CTransiter3D>();
    driver->SetTrans3DFactory(&m_Factory);
    ASSERT_TRUE(driver->Create(3));
    RunFrame(*driver);
    // The frame goes before the driver on purpose, so the driver is destroyed while it still holds
    // textures of a device that is gone.
    m_Frame.reset();
    driver.reset();  // must not reach into the destroyed device's pool
    // The next pass needs a live device with an open scene again.
    StartFrame();
    ASSERT_TRUE(m_Frame->BeginScene());
  }
}

}  // namespace
}  // namespace Graphics3DTesting
