// The story's questions and battles on the demo's data, in a window that is never shown to
// anybody, written as BMP files: the battle command choice in each of its three picture sets (the
// window half unrolled, then open with the cursor on the second command); the game's story
// played from its first chapter to its first question, the question opening, open under the
// cursor and answered; and a battle script in each picture set with its status panel.
//   battleframes OUT   writes the demo data to OUT/data and the pictures to
//                      OUT/battle-S-opening.bmp, OUT/battle-S-open.bmp, OUT/choice-opening.bmp,
//                      OUT/choice-open.bmp, OUT/choice-answered.bmp and OUT/battle-talk-S.bmp
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"
#include "tools/gamehost/DemoStoryHost.h"
#include "tools/gamehost/StandAloneGame.h"

#include "game/app/App.h"
#include "game/battle/GameRPGSelectionScene.h"
#include "game/scene/GameMainScene.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Battle value 1 of each picture set, and the second value shown beside it.
constexpr int kValue1[3] = {405, 48, 0};
constexpr int kValue2[3] = {63, 7, 0};
// The first chapter's talk, which leads to the first question.
constexpr int kFirstChapter = 5;
constexpr int kStoryFrameLimit = 2000;
// Frames of the question: mid-zoom, open under the cursor, clicked, and closing after the click.
constexpr int kOpeningShot = 8, kOpenShot = 24, kClickFrame = 26, kAnsweredShot = 32;
constexpr int kBattleTalkFrames = 400;
// The second option's middle at 1280 wide.
constexpr int kOptionX = 361 + 276, kOptionY = 300 + 50;

using Options = ToolApp::DemoFramesOptions;

class CBattleFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CBattleFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    VostInjectFocus(GetHWnd(), true);  // the mouse reads nothing in an inactive window
    int written = 0;
    for (int set = 0; set < 3; ++set) written += PlayCommands(drawFrame, device, set);
    written += PlayStory(drawFrame, device);
    std::printf("%d pictures of %d x %d written to %s\n", written, kWidth, kHeight, m_Options.out.c_str());
  }

 private:
  int Shot(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, VostGameSDK4th::GameBase::ITask& scene,
           const std::string& name) {
    if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
    if (!drawFrame.BeginScene()) return 0;
    scene.Draw();
    drawFrame.EndScene();
    const int written = ToolApp::SaveBackBuffer(device, m_Options.out + "/" + name + ".bmp") ? 1 : 0;
    drawFrame.Present();
    return written;
  }

  int PlayCommands(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device, int set) {
    ToolApp::CDemoStoryHost host;
    std::vector<int32_t>& local = host.GetGameData().LocalSystemData;
    local[BATTLE_COMMAND_COUNT] = 4;
    local[BATTLE_VALUE_1] = kValue1[set];
    local[BATTLE_VALUE_2] = kValue2[set];
    local[BATTLE_LAST_COMMAND_ON] = set == 0 ? 1 : 0;
    CGameRPGSelectionScene scene(&host);
    scene.Initialize();
    int written = 0;
    for (int frame = 0; frame < 16; ++frame) {
      VostInjectMouseMove(GetHWnd(), 200, 558 + 32 + 12);
      PumpMessage();
      host.GetMouse().Update();
      scene.Update();
      if (frame != 6 && frame != 15) continue;
      const std::string name = frame == 6 ? "opening" : "open";
      written += Shot(drawFrame, device, scene, "battle-" + std::to_string(set) + "-" + name);
    }
    return written;
  }

  // One frame of the game's loop for the story scene alone.
  void StoryFrame(Velmora::CApp& app, Velmora::CGameMainScene& story) {
    PumpMessage();
    app.m_Keyboard.Update();
    app.m_Mouse.Update();
    story.Update();
  }

  int PlayStory(G3D::CDirect3DDrawFrame& drawFrame, G3D::CD3DDevice* device) {
    using namespace Velmora;
    ToolApp::CStandAloneGame game;
    game.UseWideScreen();
    CApp& app = game.app;
    CGameMainScene story(false, false, false, false, false);
    story.SetOwner(&app);
    story.Initialize();
    story._SetStory(kFirstChapter);
    // The chapter is skipped through, unread as it is: its talk ends and the route asks the first
    // question.
    int& skipUnread = app.GetConfigData().ConfigData[VostGameSDK4th::GameLibrary::CONFIG_SKIP_READ_ONLY];
    const int skipSetting = skipUnread;
    skipUnread = 0;
    int frame = 0;
    while (app.m_GameData.LocalSystemData[L_SUB_SCENE_KIND] != SUB_SCENE_SELECTION && ++frame < kStoryFrameLimit) {
      app.m_pTalkManager->SetSkipMode(true);
      StoryFrame(app, story);
    }
    app.m_pTalkManager->SetSkipMode(false);
    skipUnread = skipSetting;
    int written = 0;
    for (int choice = 1; choice <= kAnsweredShot; ++choice) {
      if (choice == kOpenShot - 12) VostInjectMouseMove(GetHWnd(), kOptionX, kOptionY);
      if (choice == kClickFrame) VostInjectMouseButton(GetHWnd(), VostButtonLeft, true, kOptionX, kOptionY);
      if (choice == kClickFrame + 3) VostInjectMouseButton(GetHWnd(), VostButtonLeft, false, kOptionX, kOptionY);
      StoryFrame(app, story);
      if (choice == kOpeningShot) written += Shot(drawFrame, device, story, "choice-opening");
      if (choice == kOpenShot) written += Shot(drawFrame, device, story, "choice-open");
      if (choice == kAnsweredShot) written += Shot(drawFrame, device, story, "choice-answered");
    }
    std::printf("answer %d after %d frames of the first chapter\n", app.m_GameData.LocalSystemData[L_CHOICE_ANSWER],
                frame);
    for (int set = 0; set < 3; ++set) {
      app.m_GameData.LocalSystemData[L_BATTLE_VALUE1] = kValue1[set];
      app.m_GameData.LocalSystemData[L_BATTLE_VALUE2] = kValue2[set];
      // The last battle's message waits for its click: each battle starts on an empty line, as
      // after a script's end.
      app.m_pTalkManager->Reset();
      story.StartRPGTalkScene(CStoryRoute::ScriptFile("RPG_damage_00"), 0, 0, 1);
      for (int i = 0; i < kBattleTalkFrames; ++i) StoryFrame(app, story);
      written += Shot(drawFrame, device, story, "battle-talk-" + std::to_string(set));
    }
    return written;
  }

  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: battleframes OUT\nWrites the demo data to OUT/data, a user folder to OUT/home and the battle command\n"
    "choice, the question and the battle scripts as BMP pictures to OUT.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {});
  const std::filesystem::path out = ToolApp::OutFolder(arguments.Plain(0));
  // A user folder of its own: the game's settings and saves never touch the real one.
  setenv("XDG_DATA_HOME", (out / "home").c_str(), 1);
  return ToolApp::RunDemoFrames<CBattleFramesFrame>(out, "battleframes", kWidth, kHeight);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
