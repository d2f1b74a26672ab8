// The choice plate and the talk sound manager on the demo game's data, in a window nobody sees.
//   choicedemo OUT     writes the demo data to OUT/data, then restores a record with the demo's
// two choices over its background and character and writes OUT/choice-0.bmp (the cursor over the
// first choice) and OUT/choice-1.bmp (the second clicked); then plays the demo's music, effect and
// voices through the talk sound manager, mutes and unmutes them all, and writes the mixed output
// as OUT/sound.wav.
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"

#include "platform/dsound/DSoundTesting.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/talk/TalkSelectionManager.h"
#include "sdk/gamelibrary/talk/TalkSoundManager.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/sound/DirectSound.h"
#include "tools/demodata/DemoSound.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

using Options = ToolApp::DemoFramesOptions;

// A picture of the demo shown at once at a place in the 1280 x 720 design space.
std::unique_ptr<CTalkCgImage> ShownLayer(CConfigData& config, CTalkCgImageManager& manager, const char* file, int x, int y) {
  auto layer = std::make_unique<CTalkCgImage>();
  layer->m_Config = &config;
  layer->m_Manager = &manager;
  if (!layer->Load(file, false)) ToolApp::Tell(std::string(file) + ": cannot be loaded (not in the demo data, or no picture)");
  layer->SetPosition(x, y);
  layer->SetInMotion(0, 0);
  layer->SetOutMotion(0, 0);
  layer->BeginInMotion();
  layer->EndInMotion();
  return layer;
}

// What the talk manager does with a saved record whose choices were on screen.
void RestoreChoices(CTalkSelectionManager& choices, const TalkSelectionManagerData& record) {
  if (!record.m_Active) return;
  choices.SetChoices(record.m_Count, record.m_Text);
  choices.SetState(CTalkSelectionManager::kStateShown);
  if (!choices.IsPlateCreated()) choices._CreateButtons();
  choices.SetActive(true);
}

class CChoiceDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CChoiceDemoFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    // The initializer has moved to the program's folder: the pictures are found from the data.
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    CConfigData config;
    config.SetDefaultConfig();
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    ShowChoices(config);
    PlaySounds(config);
  }

 private:
  void ShowChoices(CConfigData& config) {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    VostGameSDK4th::GameBase::CTexturePool pool;
    CTalkCgImageManager layers(&config, &pool);
    std::unique_ptr<CTalkCgImage> background = ShownLayer(config, layers, "bg\\bg_010_000.bmp", 0, 0);
    std::unique_ptr<CTalkCgImage> character = ShownLayer(config, layers, "chr\\c001_000.bmp", 860, 80);

    TalkSelectionManagerData record;
    record.m_Active = true;
    record.m_Count = 2;
    record.m_Text[0] = "obj\\sel_001.bmp";
    record.m_Text[1] = "obj\\sel_002.bmp";
    CTalkSelectionManager choices(&config);
    RestoreChoices(choices, record);

    // The cursor over the first choice, then a click on the second (positions of demo/cfg/init.ini).
    struct Input {
      bool decide;
      int x, y;
    };
    const Input inputs[] = {{false, 400, 290}, {true, 400, 380}};
    int written = 0;
    for (int frame = 0; frame < 2; ++frame) {
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      const bool used = choices.UpdateInput(inputs[frame].decide, inputs[frame].x, inputs[frame].y);
      choices.Update();
      background->Update();
      character->Update();
      if (!drawFrame.BeginScene()) continue;
      background->Draw();
      character->Draw();
      choices.Draw();
      drawFrame.EndScene();
      written += ToolApp::SaveFrame(device, m_Options.out, "choice", frame, 1);
      std::printf("frame %d: the input %s\n", frame, used ? "used by a choice" : "not used");
      drawFrame.Present();
    }
    std::printf("%d choice frames written\n", written);
  }

  // Mixes 10 ms at a time while the real interval timer runs the fades beside it.
  void Listen(int milliseconds, std::vector<short>& mixed) {
    for (int t = 0; t < milliseconds; t += 10) {
      const std::vector<short> part = vost::dsound::testing::AdvanceVirtualClock(441);
      mixed.insert(mixed.end(), part.begin(), part.end());
      Sleep(10);
    }
  }

  void PlaySounds(CConfigData& config) {
    vost::dsound::testing::UseVirtualClock(true);
    VostGameSDK4th::Base::Sound::CDirectSoundFrame soundFrame(AppFrame::CAppManager::GetInstance()->GetHWnd());
    vost::dsound::testing::UseVirtualClock(false);
    std::vector<short> mixed;
    {
      CTalkSoundManager sounds(&config);
      auto start = [&sounds](int group, const char* file, int volume, int loopCount) {
        if (!sounds.Load(group, 0, file)) ToolApp::Tell(std::string(file) + ": cannot be opened (not in the demo data, or no sound)");
        sounds.SetVolume(group, 0, volume);
        sounds.Play(group, 0, loopCount, 0, 0.0);
      };
      start(kTalkSoundBgm, "bgm\\m10.ogg", 70, 0);
      Listen(500, mixed);
      start(kTalkSoundSe, "se\\se_001.wav", 100, 1);
      Listen(500, mixed);
      start(kTalkSoundVoice, "voice\\kok\\kok_0001.ogg", 100, 1);
      Listen(1500, mixed);
      sounds.MuteAll(500);
      Listen(1000, mixed);
      sounds.UnmuteAll(500, true);
      start(kTalkSoundVoice, "voice\\miy\\miy_0001.ogg", 100, 1);
      Listen(1500, mixed);
    }
    const std::string name = m_Options.out + "/sound.wav";
    const std::vector<uint8_t> wav = DemoData::WavBytes(mixed);
    std::string why;
    if (ToolApp::NoteWritten(
            ToolApp::WriteOutputBytes(name, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()), why)))
      std::printf("%s: %.1f s mixed\n", name.c_str(), double(mixed.size() / 2) / 44100.0);
    else
      ToolApp::Tell(why);
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: choicedemo OUT\nWrites the demo data to OUT/data, the choice plate to OUT/choice-0.bmp and OUT/choice-1.bmp\nand the talk sounds' mix to OUT/sound.wav.\n";

static int ToolMain(int argc, char** argv) {
  return ToolApp::RunDemoFrames<CChoiceDemoFrame>(argc, argv, kUsage, "choicedemo", kWidth, kHeight);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
