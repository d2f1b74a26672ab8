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
    control = std::make_unique<CTaskControlWithTrans>();
    control->SetTransFactory(&factory);
  }
  void TearDown() override {
    control.reset();
    GraphicsFixture::TearDown();
  }
  // The device's clears since the last look, into the journal.
  void JournalClears() {
    for (const auto& call : Recorded()) {
      if (call.name == "Clear") journal.Add("device", "Clear");
    }
  }
  // Journaling the device's clears takes the device's recording.
  FillTask* AddFill(int32_t id, D3DCOLOR color, bool next, bool journalClears = true) {
    auto* task = new FillTask(journal, std::to_string(id), color, [this, journalClears] {
      if (journalClears) JournalClears();
    });
    EXPECT_TRUE(next ? control->AddNextTask(task, id, true) : control->AddTask(task, id, true));
    return task;
  }
  // The diffuse colours of the full-screen quads drawn in one Draw.
  std::vector<D3DCOLOR> QuadColors() {
    StartRecording();
    control->Draw();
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

  Journal journal;
  G3D::CTrans3DFactory factory;
  std::unique_ptr<CTaskControlWithTrans> control;
};

TEST_F(LayerDrawTest, TheFrameReachesTheDriverInProtocolOrder) {
  RecordingTransiter driver(journal);
  driver.beforeCall = [this] { JournalClears(); };
  control->SetTransiter(&driver);
  AddFill(1, 0xFFFF0000, false);
  AddFill(2, 0xFF0000FF, true);
  control->StartTrans(1, 10);
  StartRecording();
  journal.Clear();
  control->Draw();
  JournalClears();
  // The screen is cleared by the first clear made on it: the old picture's, with a driver that
  // keeps drawing on the screen.
  EXPECT_EQ((Names{"driver:BeginOldImage", "device:Clear", "1:Draw", "device:Clear", "driver:EndOldImage",
                   "driver:BeginNewImage", "device:Clear", "1:Draw", "device:Clear", "2:Draw", "device:Clear",
                   "driver:EndNewImage", "driver:DrawTransition"}),
            journal.All());
  control->EndTrans();
  journal.Clear();
  control->Draw();
  JournalClears();
  EXPECT_EQ((Names{"device:Clear", "1:Draw", "device:Clear", "2:Draw", "device:Clear"}), journal.All());
  control->SetTransiter(nullptr);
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
      control->SetTransiter(&copying);
      reference.SetTransiter(&copyingForReference);
    }
    for (CTaskControlWithTrans* each : {control.get(), &reference}) each->SetTransFactory(&factory);
    for (int kind = -1; kind <= 56; ++kind) {
      for (CTaskControlWithTrans* each : {control.get(), &reference}) {
        each->Clear();
        each->AddTask(new FillTask(journal, "old", 0xFFE02010, [] {}), 1, true);
        each->KillTaskAtTransById(1);
        each->AddNextTask(new FillTask(journal, "new", 0xFF10C040, [] {}), 2, true);
        ASSERT_TRUE(each->StartTrans(kind, 6)) << kind;
      }
      for (int frame = 0; control->IsTrans(); ++frame) {
        Device()->ClearTarget(kLeftOver);
        Device()->ClearTarget(0xFF000000);
        reference.Draw();
        const std::vector<uint32_t> clearedFirst = ReadTarget();
        Device()->ClearTarget(kLeftOver);
        control->Draw();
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
        control->Update();
      }
    }
    for (CTaskControlWithTrans* each : {control.get(), &reference}) {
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
    control.reset();
    m_Frame.reset();
    CloseWindow();
    Graphics3DTesting::Machine machine;
    machine.drawsEveryFrameWhole = whole;
    StartFrame(machine);
    EXPECT_TRUE(m_Frame->BeginScene());
    control = std::make_unique<CTaskControlWithTrans>();
    control->SetTransFactory(&factory);
    std::vector<std::vector<uint32_t>> frames;
    for (int kind = -1; kind <= 56; ++kind) {
      if (drawsAtRandom.contains(kind)) continue;
      control->Clear();
      control->AddTask(new PicturesTask(journal, 0xFF183880, kClientWidth, kClientHeight, false), 1, true);
      control->KillTaskAtTransById(1);
      control->AddNextTask(new PicturesTask(journal, 0xFFB03020, kClientWidth, kClientHeight, true), 2, true);
      EXPECT_TRUE(control->StartTrans(kind, 8)) << kind;
      for (; control->IsTrans(); control->Update()) {
        control->Draw();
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
  control->KillTaskAtTransById(1);
  AddFill(2, 0xFF0000FF, true, false);
  ASSERT_TRUE(control->StartTrans(G3D::Trans_Fade, 10));
  StartRecording();
  control->Draw();
  Names calls;
  for (const auto& call : Recorded()) {
    if (call.name == "Clear" || call.name == "SetRenderTarget") calls.push_back(call.name);
  }
  // Into the texture (cleared by the driver and by the control), back to the screen, cleared
  // once, the new picture's own clear.
  EXPECT_EQ((Names{"SetRenderTarget", "Clear", "Clear", "Clear", "SetRenderTarget", "Clear", "Clear"}), calls);
}

TEST_F(LayerDrawTest, TheMotionBlurDrawsThePreviousFrameOverTheNext) {
  EXPECT_TRUE(control->SetMotionBlur(200));
  EXPECT_TRUE(control->IsMotionBlur());
  control->Update();
  EXPECT_TRUE(QuadColors().empty()) << "the first frame only keeps its copy";
  control->Update();
  EXPECT_EQ((std::vector<D3DCOLOR>(3, 0x64FFFFFF)), QuadColors());
  control->FadeMotionBlur(10);
  for (int update = 1; update < 10; ++update) {
    control->Update();
    EXPECT_TRUE(control->IsMotionBlur()) << update;
  }
  control->Update();
  EXPECT_FALSE(control->IsMotionBlur());
  EXPECT_TRUE(QuadColors().empty());
  control->SetMotionBlur(100);
  control->FadeMotionBlur(0);
  EXPECT_FALSE(control->IsMotionBlur());
}

TEST_F(LayerDrawTest, ACrossFadeBlendsTheOldPictureIntoTheNew) {
  AddFill(1, 0xFFFF0000, false);
  control->KillTaskAtTransById(1);
  AddFill(2, 0xFF0000FF, true);
  control->Draw();
  EXPECT_EQ(0xFF0000u, Pixel());
  ASSERT_TRUE(control->StartTrans(G3D::Trans_Fade, 4));
  control->Update();
  control->Update();
  control->Draw();
  const uint32_t half = Pixel();
  EXPECT_NEAR(128, int(half >> 16), 2);
  EXPECT_NEAR(127, int(half & 0xFF), 2);
  control->Update();
  control->Update();
  EXPECT_FALSE(control->IsTrans());
  control->Draw();
  EXPECT_EQ(0x0000FFu, Pixel());
}

}  // namespace
}  // namespace TaskTesting
