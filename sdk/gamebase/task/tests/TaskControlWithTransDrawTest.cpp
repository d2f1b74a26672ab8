// The layered control on a device: the frame protocol as the driver and the device see it, the
// motion blur, and a real cross-fade between two pictures.
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include <algorithm>
#include <set>
#include <string>

#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"
#include "sdk/gamebase/task/tests/RecordingTransiter.h"
#include "sdk/graphics3d/DrawTypes.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

namespace TaskTesting {
namespace {

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

// Fills the target with its colour when drawn.
class FillTask : public RecordingTask {
 public:
  FillTask(Journal& journal, std::string name, D3DCOLOR color, std::function<void()> beforeDraw)
      : RecordingTask(journal, std::move(name)), m_Color(color), m_BeforeDraw(std::move(beforeDraw)) {}
  void Draw() override {
    m_BeforeDraw();
    RecordingTask::Draw();
    G3D::CD3DDeviceReference::GetDevice()->ClearTarget(m_Color);
  }

 private:
  D3DCOLOR m_Color;
  std::function<void()> m_BeforeDraw;
};

// A scene of pictures, as a menu over its background: an opaque picture with a lighter square, a
// translucent one over it off the pixel grid (filtered between texels), and a piece that moves a
// pixel an update or stands still.
class PicturesTask : public RecordingTask {
 public:
  PicturesTask(Journal& journal, D3DCOLOR background, int width, int height, bool moves)
      : RecordingTask(journal, "pictures"), m_Background(background), m_Width(width), m_Height(height),
        m_Moves(moves) {}
  void Initialize() override {
    m_Back.Create(m_Width, m_Height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_Back.Fill(m_Background);
    m_Back.FillRect(0xFFF0E070, RECT{8, 8, 30, 24});
    m_Over.Create(24, 18, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_Over.Fill(0x8040C0F0);
    m_Over.FillRect(0xE0F02060, RECT{4, 4, 12, 10});
  }
  void Update() override { m_Updates += m_Moves ? 1 : 0; }
  void Draw() override {
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    m_Back.Draw(0.0f, 0.0f, 0xFFFFFFFF);
    device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    m_Over.Draw(10.5f, 6.25f, 0xC0FFFFFF);
    device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
    m_Over.Draw(float(m_Updates % 30), 30.0f, 0xFFFFFFFF);
  }

 private:
  D3DCOLOR m_Background;
  int m_Width, m_Height;
  bool m_Moves;
  int m_Updates = 0;
  G3D::CTextureMulti m_Back, m_Over;
};

class LayerDrawTest : public Graphics3DTesting::GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    StartFrame();
    ASSERT_TRUE(m_Frame->BeginScene());
    m_Control = std::make_unique<CTaskControlWithTrans>();
    m_Control->SetTransFactory(&m_Factory);
  }
  void TearDown() override {
    m_Control.reset();
    GraphicsFixture::TearDown();
  }
  // The device's clears since the last look, into the journal.
  void JournalClears() {
    for (const auto& call : Recorded()) {
      if (call.name == "Clear") m_Journal.Add("device", "Clear");
    }
  }
  // Journaling the device's clears takes the device's recording.
  FillTask* AddFill(int32_t id, D3DCOLOR color, bool next, bool journalClears = true) {
    auto* task = new FillTask(m_Journal, std::to_string(id), color, [this, journalClears] {
      if (journalClears) JournalClears();
    });
    EXPECT_TRUE(next ? m_Control->AddNextTask(task, id, true) : m_Control->AddTask(task, id, true));
    return task;
  }
  // The diffuse colours of the full-screen quads drawn in one Draw.
  std::vector<D3DCOLOR> QuadColors() {
    StartRecording();
    m_Control->Draw();
    std::vector<D3DCOLOR> colors;
    for (const auto& call : Recorded()) {
      if (call.name != "DrawPrimitiveUP" || call.vertices.size() != 4 * sizeof(G3D::DRAW_VERTEX)) continue;
      G3D::DRAW_VERTEX first;
      std::memcpy(&first, call.vertices.data(), sizeof first);
      colors.push_back(first.diffuse);
    }
    return colors;
  }
  uint32_t Pixel() { return ReadTarget()[kClientWidth * 10 + 10] & 0xFFFFFF; }

  Journal m_Journal;
  G3D::CTrans3DFactory m_Factory;
  std::unique_ptr<CTaskControlWithTrans> m_Control;
};

TEST_F(LayerDrawTest, TheFrameReachesTheDriverInProtocolOrder) {
  RecordingTransiter driver(m_Journal);
  driver.beforeCall = [this] { JournalClears(); };
  m_Control->SetTransiter(&driver);
  AddFill(1, 0xFFFF0000, false);
  AddFill(2, 0xFF0000FF, true);
  m_Control->StartTrans(1, 10);
  StartRecording();
  m_Journal.Clear();
  m_Control->Draw();
  JournalClears();
  // The screen is cleared by the first clear made on it: the old picture's, with a driver that
  // keeps drawing on the screen.
  EXPECT_EQ((Names{"driver:BeginOldImage", "device:Clear", "1:Draw", "device:Clear", "driver:EndOldImage",
                   "driver:BeginNewImage", "device:Clear", "1:Draw", "device:Clear", "2:Draw", "device:Clear",
                   "driver:EndNewImage", "driver:DrawTransition"}),
            m_Journal.All());
  m_Control->EndTrans();
  m_Journal.Clear();
  m_Control->Draw();
  JournalClears();
  EXPECT_EQ((Names{"device:Clear", "1:Draw", "device:Clear", "2:Draw", "device:Clear"}), m_Journal.All());
  m_Control->SetTransiter(nullptr);
}

// Every frame of every kind of transition, through the control's own driver (capturing into
// textures) and the driver that copies the screen: drawn over a screen of another colour, the
// picture is the one a second control in step gives after a clear of the screen first, bit for
// bit. (Two controls: effects such as the dissolves carry their state from draw to draw.) The
// kinds that draw from generators seeded by the clock show no pixel of the screen's colour.
TEST_F(LayerDrawTest, TransitionFramesShowWhatTheyShowedWithTheScreenClearedFirst) {
  constexpr D3DCOLOR kLeftOver = 0xFF3060A0;
  const std::set<int> drawsAtRandom = {G3D::Trans_Bit3, G3D::Trans_ZyamiZyami1, G3D::Trans_ZyamiZyami2};
  CTaskControlWithTrans reference;
  for (const bool copies : {false, true}) {
    G3D::CTransiter3DInner1 copying, copyingForReference;
    if (copies) {
      m_Control->SetTransiter(&copying);
      reference.SetTransiter(&copyingForReference);
    }
    for (CTaskControlWithTrans* each : {m_Control.get(), &reference}) each->SetTransFactory(&m_Factory);
    for (int kind = -1; kind <= 56; ++kind) {
      for (CTaskControlWithTrans* each : {m_Control.get(), &reference}) {
        each->Clear();
        each->AddTask(new FillTask(m_Journal, "old", 0xFFE02010, [] {}), 1, true);
        each->KillTaskAtTransById(1);
        each->AddNextTask(new FillTask(m_Journal, "new", 0xFF10C040, [] {}), 2, true);
        ASSERT_TRUE(each->StartTrans(kind, 6)) << kind;
      }
      for (int frame = 0; m_Control->IsTrans(); ++frame) {
        Device()->ClearTarget(kLeftOver);
        Device()->ClearTarget(0xFF000000);
        reference.Draw();
        const std::vector<uint32_t> clearedFirst = ReadTarget();
        Device()->ClearTarget(kLeftOver);
        m_Control->Draw();
        const std::vector<uint32_t> picture = ReadTarget();
        const std::string where = "kind " + std::to_string(kind) + ", frame " + std::to_string(frame) +
                                  (copies ? ", copies" : "");
        if (drawsAtRandom.contains(kind)) {
          ASSERT_EQ(0, std::ranges::count_if(picture, [](uint32_t pixel) {
                      return (pixel & 0xFFFFFF) == (kLeftOver & 0xFFFFFF);
                    })) << where;
        } else {
          ASSERT_EQ(clearedFirst, picture) << where;
        }
        reference.Update();
        m_Control->Update();
      }
    }
    for (CTaskControlWithTrans* each : {m_Control.get(), &reference}) {
      each->Clear();
      each->SetTransiter(nullptr);
    }
  }
}

// Scenes of filtered and translucent pictures, the old one standing still and the new one moving,
// through every kind of transition: the device draws a capture only in the rows that changed since
// the last (one standing still not at all); every frame is the one of a device that draws every
// capture and frame whole, bit for bit.
TEST_F(LayerDrawTest, TransitionFramesEqualThoseOfADeviceThatDrawsEveryCaptureWhole) {
  // These draw from generators seeded by the clock: two runs' frames differ.
  const std::set<int> drawsAtRandom = {G3D::Trans_Bit3, G3D::Trans_ZyamiZyami1, G3D::Trans_ZyamiZyami2};
  auto run = [&](bool whole) {
    m_Control.reset();
    m_Frame.reset();
    CloseWindow();
    Graphics3DTesting::Machine machine;
    machine.drawsEveryFrameWhole = whole;
    StartFrame(machine);
    EXPECT_TRUE(m_Frame->BeginScene());
    m_Control = std::make_unique<CTaskControlWithTrans>();
    m_Control->SetTransFactory(&m_Factory);
    std::vector<std::vector<uint32_t>> frames;
    for (int kind = -1; kind <= 56; ++kind) {
      if (drawsAtRandom.contains(kind)) continue;
      m_Control->Clear();
      m_Control->AddTask(new PicturesTask(m_Journal, 0xFF183880, kClientWidth, kClientHeight, false), 1, true);
      m_Control->KillTaskAtTransById(1);
      m_Control->AddNextTask(new PicturesTask(m_Journal, 0xFFB03020, kClientWidth, kClientHeight, true), 2, true);
      EXPECT_TRUE(m_Control->StartTrans(kind, 8)) << kind;
      for (; m_Control->IsTrans(); m_Control->Update()) {
        m_Control->Draw();
        frames.push_back(ReadTarget());
      }
    }
    return frames;
  };
  const std::vector<std::vector<uint32_t>> whole = run(true);
  const std::vector<std::vector<uint32_t>> shortcut = run(false);
  ASSERT_EQ(whole.size(), shortcut.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], shortcut[i]) << "frame " << i;
  const vost::d3d8::FrameShortcutCount counts = vost::d3d8::FrameShortcutCounts(Raw());
  EXPECT_LT(0, counts.keptTargets);
  EXPECT_LT(0, counts.partialTargets);
}

// A fade captures the old picture into a texture and draws the new one on the screen: the
// screen is cleared once, after the capture, not before it (where its clear ran alone when the
// target changed).
TEST_F(LayerDrawTest, AFadeFrameClearsTheScreenOnceWhereTheNewPictureIsDrawn) {
  AddFill(1, 0xFFFF0000, false, false);
  m_Control->KillTaskAtTransById(1);
  AddFill(2, 0xFF0000FF, true, false);
  ASSERT_TRUE(m_Control->StartTrans(G3D::Trans_Fade, 10));
  StartRecording();
  m_Control->Draw();
  Names calls;
  for (const auto& call : Recorded()) {
    if (call.name == "Clear" || call.name == "SetRenderTarget") calls.push_back(call.name);
  }
  // Into the texture (cleared by the driver and by the control), back to the screen, cleared
  // once, the new picture's own clear.
  EXPECT_EQ((Names{"SetRenderTarget", "Clear", "Clear", "Clear", "SetRenderTarget", "Clear", "Clear"}), calls);
}

TEST_F(LayerDrawTest, TheMotionBlurDrawsThePreviousFrameOverTheNext) {
  EXPECT_TRUE(m_Control->SetMotionBlur(200));
  EXPECT_TRUE(m_Control->IsMotionBlur());
  m_Control->Update();
  EXPECT_TRUE(QuadColors().empty()) << "the first frame only keeps its copy";
  m_Control->Update();
  EXPECT_EQ((std::vector<D3DCOLOR>(3, 0x64FFFFFF)), QuadColors());
  m_Control->FadeMotionBlur(10);
  for (int update = 1; update < 10; ++update) {
    m_Control->Update();
    EXPECT_TRUE(m_Control->IsMotionBlur()) << update;
  }
  m_Control->Update();
  EXPECT_FALSE(m_Control->IsMotionBlur());
  EXPECT_TRUE(QuadColors().empty());
  m_Control->SetMotionBlur(100);
  m_Control->FadeMotionBlur(0);
  EXPECT_FALSE(m_Control->IsMotionBlur());
}

TEST_F(LayerDrawTest, ACrossFadeBlendsTheOldPictureIntoTheNew) {
  AddFill(1, 0xFFFF0000, false);
  m_Control->KillTaskAtTransById(1);
  AddFill(2, 0xFF0000FF, true);
  m_Control->Draw();
  EXPECT_EQ(0xFF0000u, Pixel());
  ASSERT_TRUE(m_Control->StartTrans(G3D::Trans_Fade, 4));
  m_Control->Update();
  m_Control->Update();
  m_Control->Draw();
  const uint32_t half = Pixel();
  EXPECT_NEAR(128, int(half >> 16), 2);
  EXPECT_NEAR(127, int(half & 0xFF), 2);
  m_Control->Update();
  m_Control->Update();
  EXPECT_FALSE(m_Control->IsTrans());
  m_Control->Draw();
  EXPECT_EQ(0x0000FFu, Pixel());
}

}  // namespace
}  // namespace TaskTesting
