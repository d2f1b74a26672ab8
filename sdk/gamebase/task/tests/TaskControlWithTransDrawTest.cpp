// The layered control on a device: the frame protocol as the driver and the device see it, the
// motion blur, and a real cross-fade between two pictures.
#include "sdk/graphics3d/tests/GraphicsFixture.h"

#include "sdk/gamebase/task/TaskControlWithTrans.h"
#include "sdk/gamebase/task/tests/RecordingTask.h"
#include "sdk/gamebase/task/tests/RecordingTransiter.h"
#include "sdk/graphics3d/DrawTypes.h"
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
  FillTask* AddFill(int32_t id, D3DCOLOR color, bool next) {
    auto* task = new FillTask(journal, std::to_string(id), color, [this] { JournalClears(); });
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
  EXPECT_EQ((Names{"device:Clear", "driver:BeginOldImage", "device:Clear", "1:Draw", "device:Clear", "driver:EndOldImage",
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
