// The application object on the headless device in a 1280 x 720 window, with a root scene
// control that records the scene kinds it is asked for (the menu scenes' world) and an
// application that records the scene changes asked of it, and a story scene of a chosen start
// mode owned by the test.
#pragma once

#include "game/menu/tests/MenuSceneFixture.h"
#include "game/scene/GameMainScene.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "tools/demodata/DemoData.h"
#include "tools/talkscript/TalkScriptText.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace StoryTesting {

using MenuTesting::LocalPath;
using Velmora::CApp;
using Velmora::CGameMainScene;

struct StartMode {
  bool restore = false, restoreSelection = false, skipTitle = false, playView = false, trial = false;
};

// Scene changes as "jump KIND TRANSITION FRAMES" and "push KIND FRAMES", then done as asked.
class RecordingStoryApp : public CApp {
 public:
  void JumpScene(int kind, int transition, int frames) override {
    calls.push_back("jump " + std::to_string(kind) + " " + std::to_string(transition) + " " + std::to_string(frames));
    CApp::JumpScene(kind, transition, frames);
  }
  void PushScene(int kind, int frames) override {
    calls.push_back("push " + std::to_string(kind) + " " + std::to_string(frames));
    CApp::PushScene(kind, frames);
  }
  std::vector<std::string> calls;
};

class StoryFixture : public MenuTesting::MenuSceneFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    PrepareFolder();
    OpenApp<RecordingStoryApp>(1280, 720);
  }
  // Before the application is made: files and settings it reads.
  virtual void PrepareFolder() {}
  std::vector<std::string>& Calls() { return static_cast<RecordingStoryApp&>(*m_App).calls; }
  void TearDown() override {
    m_Scene.reset();
    CloseApp();
    MenuFixture::TearDown();
  }

  CGameMainScene& MakeScene(StartMode mode = {}) {
    m_Scene.reset();
    m_Scene = std::make_unique<CGameMainScene>(mode.restore, mode.restoreSelection, mode.skipTitle, mode.playView,
                                               mode.trial);
    m_Scene->SetOwner(m_App.get());
    m_Scene->Initialize();
    return *m_Scene;
  }
  int& L(int i) { return m_App->m_GameData.LocalSystemData[size_t(i)]; }
  int& S(int i) { return m_App->m_GameData.LocalSenarioData[size_t(i)]; }
  int& G(int i) { return m_App->m_ConfigData.GlobalData[size_t(i)]; }
  int& Config(int i) { return m_App->m_ConfigData.ConfigData[size_t(i)]; }
  // A talk script assembled from its source text into the game folder.
  void Script(const std::string& file, const std::string& source) {
    std::vector<VostGameSDK4th::GameLibrary::ScriptCommand> records;
    VostGameSDK4th::Tools::TalkScriptError error;
    ASSERT_TRUE(VostGameSDK4th::Tools::AssembleTalkScript(source, records, error)) << error.message;
    const std::vector<uint8_t> bytes = VostGameSDK4th::GameLibrary::WriteCompiledScript(records);
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(file)).parent_path());
    m_Folder.Write(file, std::vector<BYTE>(bytes.begin(), bytes.end()));
  }
  bool HasSubScene() { return !m_Scene->GetSubSceneControl().GetTaskControl().IsEmpty(); }

  std::unique_ptr<CGameMainScene> m_Scene;
};

// The story over the demo's message window with every button declared and its settings read as
// the game reads them; the talk managers are made again once the screen has its size.
class DemoWindowStoryFixture : public StoryFixture {
 protected:
  void SetUp() override {
    StoryFixture::SetUp();
    MakeTalkManager(1280, 720);
  }
  void TearDown() override {
    StoryFixture::TearDown();
    m_Initializer.reset();
  }
  void MakeTalkManager(int width, int height) {
    m_App->m_ConfigData.m_ScreenWidth = width;
    m_App->m_ConfigData.m_ScreenHeight = height;
    m_App->CreateTalkManager();
  }
  void PrepareFolder() override {
    DemoData::CDemoDataWriter writer(m_Folder.Path(""));
    DemoData::WriteTalkWindowData(writer);
    ASSERT_TRUE(writer.WriteSettings(""));
    char saved[4096];
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_Initializer = std::make_unique<VostGameSDK4th::Base::AppFrame::CAppInitializer>(nullptr, nullptr, m_CommandLine, 1);
    SetCurrentDirectoryA(saved);
  }

  char m_CommandLine[10] = "storytest";
  std::unique_ptr<VostGameSDK4th::Base::AppFrame::CAppInitializer> m_Initializer;
};

}  // namespace StoryTesting
