// The script frame's costs.
// - A script scene's start: a fresh VM, the script object's and the frame's natives, a script of
//   2,000 lines read with its includes, and the call of its function. Goal: under 20 ms.
// - One cycle of a waiting script: its native suspends, the next WakeUp runs it to the next
//   suspension. Goal: under 5 microseconds.
// - A frame of a script moving 300 sprites and 50 buttons that waits a frame each time round:
//   the script object's update alone (script time; goal under 2 ms on one core), and the update
//   with the drawing at 1280x720 (goal 60 frames per second on 2 cores); run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_ScriptSceneBench
// - The frame's save thumbnail (154 x 86) of that scene at 1280x720 beside one draw of the frame
//   in the same run. Goal: the thumbnail at most twice the draw.
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/gameframewithscript/GameScript.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace VostGameSDK4th::GameFrameWithScript;
using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

// A main script including three parts; 2,000 lines in all.
std::string WriteSceneScripts(const bmpfixture::Folder& folder) {
  std::string main = "// the scene's entry\n";
  for (int part = 0; part < 3; ++part) {
    main += "#include \"part" + std::to_string(part) + ".nut\"\n";
    std::string text = "/* part " + std::to_string(part) + " of the scene */\n";
    for (int f = 0; f < 66; ++f) {
      const std::string name = std::string("f").append(std::to_string(part)) + "_" + std::to_string(f);
      text += "function " + name + "(a, b) {\n  local s = a; // a running sum\n";
      text += "  for (local i = 0; i < b; i++) s += i * 2;\n  if (s > 100) s = s % 100;\n";
      text += "  return s;\n}\n\n";
      text += "table_" + name + " <- { x = 1, y = 2, name = \"" + name + "\" };\n\n";
    }
    folder.Write("part" + std::to_string(part) + ".nut", std::vector<BYTE>(text.begin(), text.end()));
  }
  while (std::count(main.begin(), main.end(), '\n') < 2000 - 3 * 66 * 10 - 10)
    main += "counter <- 0; // filler line\n";
  main += "function main() {\n  local total = f0_1(1, 10) + f1_2(2, 20) + f2_3(3, 30);\n  counter = total;\n}\n";
  return folder.Write("main.nut", std::vector<BYTE>(main.begin(), main.end()));
}

void BM_ScriptSceneStart(benchmark::State& state) {
  bmpfixture::Folder folder;
  const std::string script = WriteSceneScripts(folder);
  CGameScript gameScript;
  setenv("XDG_DATA_HOME", folder.Path("").c_str(), 1);  // the frame saves its configuration there
  CGameFrameWithScript frame;
  for (auto _ : state) {
    CSquirrel& squirrel = gameScript.GetSquirrel();
    squirrel.Close();
    squirrel.Open();
    gameScript.RegisterFunctions();
    frame.RegisterFunctions(squirrel);
    if (!squirrel.Load(script)) state.SkipWithError("the script did not load");
    squirrel.CallFunction("main");
  }
}
BENCHMARK(BM_ScriptSceneStart)->Unit(benchmark::kMillisecond);

void BM_SuspendWakeUp(benchmark::State& state) {
  bmpfixture::Folder folder;
  const std::string text = "function main() { local n = 0; while (true) { n++; Suspend(); } }\n";
  const std::string script = folder.Write("wait.nut", std::vector<BYTE>(text.begin(), text.end()));
  CGameScript gameScript;
  CSquirrel& squirrel = gameScript.GetSquirrel();
  squirrel.Open();
  gameScript.RegisterFunctions();
  squirrel.Load(script);
  squirrel.CallFunction("main");
  if (!squirrel.IsSuspended()) state.SkipWithError("the script does not wait");
  for (auto _ : state) squirrel.WakeUp();
}
BENCHMARK(BM_SuspendWakeUp)->Unit(benchmark::kMicrosecond);

// 300 sprites moving and turning, 50 buttons moving, a frame's wait each time round.
std::string SpriteSceneScript(const std::string& spriteFile, const std::string& buttonFile) {
  return
      "function main() {\n"
      "  for (local i = 0; i < 300; i++) LoadSprite(i, \"" + spriteFile + "\", true);\n"
      "  for (local i = 0; i < 50; i++) LoadButtonSprite(1000 + i, 2, \"" + buttonFile +
      "\", false, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);\n"
      "  local t = 0; local pushed = 0;\n"
      "  while (true) {\n"
      "    for (local i = 0; i < 300; i++) {\n"
      "      SetSpritePos(i, (i * 37 + t) % 1216, (i * 53 + t * 2) % 656);\n"
      "      SetSpriteRotate(i, 0, 0, t * 4, 32, 32);\n"
      "    }\n"
      "    for (local i = 0; i < 50; i++) {\n"
      "      SetButtonSpritePos(1000 + i, (i * 97 + t) % 1216, (i * 31) % 688);\n"
      "      if (IsPushDownButtonSprite(1000 + i)) pushed++;\n"
      "    }\n"
      "    t++;\n"
      "    Suspend();\n"
      "  }\n"
      "}\n";
}

// The scene of 300 sprites and 50 buttons, set up once for both frame benchmarks.
struct SpriteScene {
  SpriteScene() {
    Device(kWidth, kHeight);
    mouse.Initialize();
    virtualKey.Bind(0, &mouse, VostGameSDK4th::Base::Input::MOUSE_L);
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    std::vector<std::vector<bmpfixture::Pixel>> sprite(64, std::vector<bmpfixture::Pixel>(64, {40, 200, 90, 0}));
    std::vector<std::vector<bmpfixture::Pixel>> cells(32, std::vector<bmpfixture::Pixel>(320, {200, 90, 40, 0}));
    const std::string spriteFile = folder.Write("sprite.bmp", bmpfixture::MakeBmp(sprite, 24));
    const std::string buttonFile = folder.Write("button.bmp", bmpfixture::MakeBmp(cells, 24));
    const std::string text = SpriteSceneScript(spriteFile, buttonFile);
    const std::string script = folder.Write("scene.nut", std::vector<BYTE>(text.begin(), text.end()));
    gameScript.m_pMouse = &mouse;
    gameScript.m_pVirtualKey = &virtualKey;
    gameScript.m_pConfig = &config;
    gameScript.m_pTexturePool = &pool;
    gameScript.GetSquirrel().Open();
    gameScript.RegisterFunctions();
    gameScript.GetSquirrel().Load(script);
    gameScript.GetSquirrel().CallFunction("main");
  }
  bmpfixture::Folder folder;
  VostGameSDK4th::Base::Input::CMouse mouse;
  VostGameSDK4th::Base::Input::CVirtualKey virtualKey;
  VostGameSDK4th::GameLibrary::CConfigData config;
  CTexturePool pool;
  CGameScript gameScript;
};

SpriteScene& Scene() {
  static SpriteScene& scene = *new SpriteScene();
  return scene;
}

void BM_ScriptSpritesUpdate(benchmark::State& state) {
  CGameScript& gameScript = Scene().gameScript;
  if (!gameScript.GetSquirrel().IsSuspended()) state.SkipWithError("the scene's script does not wait");
  for (auto _ : state) gameScript.Update();
}
BENCHMARK(BM_ScriptSpritesUpdate)->Unit(benchmark::kMillisecond);

void BM_ScriptSpritesFrame(benchmark::State& state) {
  CGameScript& gameScript = Scene().gameScript;
  Graphics3DBench::G3D::CD3DDevice* device = Device(kWidth, kHeight);
  for (auto _ : state) {
    gameScript.Update();
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    gameScript.Draw();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptSpritesFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sprite scene as the frame's script scene, in a program folder whose cfg\init.ini sets
// the thumbnail size; one frame run so that the scene is current.
struct FrameScene {
  FrameScene() {
    G3D::CD3DDevice* device = Device(kWidth, kHeight);
    const std::string settings = "SaveSmallImageSizeW 154\r\nSaveSmallImageSizeH 86\r\n";
    std::filesystem::create_directories(folder.Path("cfg"));
    folder.Write("cfg/init.ini", std::vector<BYTE>(settings.begin(), settings.end()));
    std::vector<std::vector<bmpfixture::Pixel>> sprite(64, std::vector<bmpfixture::Pixel>(64, {40, 200, 90, 0}));
    std::vector<std::vector<bmpfixture::Pixel>> cells(32, std::vector<bmpfixture::Pixel>(320, {200, 90, 40, 0}));
    folder.Write("sprite.bmp", bmpfixture::MakeBmp(sprite, 24));
    folder.Write("button.bmp", bmpfixture::MakeBmp(cells, 24));
    const std::string text = SpriteSceneScript("sprite.bmp", "button.bmp");
    folder.Write("scene.nut", std::vector<BYTE>(text.begin(), text.end()));
    SetCurrentDirectoryA(folder.Path("").c_str());
    setenv("XDG_DATA_HOME", folder.Path("").c_str(), 1);
    mouse.Initialize();
    frame = std::make_unique<CGameFrameWithScript>();
    frame->SetDrawFrame(Graphics3DBench::DrawFrame(kWidth, kHeight));  // the window's: one a window
    frame->SetMouse(&mouse);
    frame->SetVirtualKey(&virtualKey);
    frame->SetStartScript("scene.nut", "main");
    frame->Start();
    frame->Update();
    device->BeginScene();
    frame->Draw();
    device->EndScene();
  }
  bmpfixture::Folder folder;
  VostGameSDK4th::Base::Input::CMouse mouse;
  VostGameSDK4th::Base::Input::CVirtualKey virtualKey;
  std::unique_ptr<CGameFrameWithScript> frame;
};

FrameScene& TheFrameScene() {
  static FrameScene& scene = *new FrameScene();
  return scene;
}

void BM_FrameDraw(benchmark::State& state) {
  CGameFrameWithScript& frame = *TheFrameScene().frame;
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  for (auto _ : state) {
    device->BeginScene();
    frame.Draw();
    device->EndScene();
    device->Present();
  }
}
BENCHMARK(BM_FrameDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameSaveSmallImage(benchmark::State& state) {
  CGameFrameWithScript& frame = *TheFrameScene().frame;
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  for (auto _ : state) {
    if (!frame.CreateSaveSmallImage()) state.SkipWithError("no thumbnail");
    device->Present();
  }
}
BENCHMARK(BM_FrameSaveSmallImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
