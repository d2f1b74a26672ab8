// The menu scenes on the game's application object and a real scene stack: a window of a chosen
// size with the software device, the scenes' pictures as small BMP files of known colours, list
// files under cfg\, and input injected into the window as the main loop would read it.
#pragma once

#include "game/menu/MenuScenes.h"
#include "game/menu/tests/MenuSceneFixture.h"
#include "platform/win32/Owner.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"

#include <map>

namespace MenuTesting {

// The game's scenes for the gallery and room kinds, owned by `app`; every other kind a task that
// does nothing.
class MenuSceneFactory : public VostGameSDK4th::GameBase::ITaskFactory {
 public:
  class Stub : public VostGameSDK4th::GameBase::ITask {
   public:
    void Initialize() override {}
    void Update() override {}
    void Draw() override {}
    void Restore() override {}
    void Suspend() override {}
    void Resume() override {}
    void Finalize() override {}
  };
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override {
    kinds.push_back(kind);
    VostGameSDK4th::GameBase::ITask* task = nullptr;
    if (kind >= Velmora::SCENE_CG_GALLERY && kind <= Velmora::SCENE_SOUND_ROOM)
      if (Velmora::IGameTask* scene = Velmora::CreateMenuScene(kind)) {
        scene->SetOwner(app);
        task = scene;
      }
    if (!task) task = new Stub;
    live[kind] = task;
    return task;
  }
  void Release(gsl::owner<VostGameSDK4th::GameBase::ITask*> task) override {
    for (auto it = live.begin(); it != live.end(); ++it)
      if (it->second == task) {
        live.erase(it);
        break;
      }
    delete task;
  }
  template <class Scene>
  Scene* Find(int kind) {
    auto it = live.find(kind);
    return it == live.end() ? nullptr : dynamic_cast<Scene*>(it->second);
  }

  Velmora::CApp* app = nullptr;
  std::vector<int> kinds;
  std::map<int, VostGameSDK4th::GameBase::ITask*> live;
};

class SceneStackTest : public GameAppFixture {
 protected:
  void TearDown() override {
    if (m_Control) m_Control->ClearSceneStack();
    m_Control.reset();
    m_App.reset();
    MenuFixture::TearDown();
  }
  // The window, then (with the lists in place) the application object and its scene stack.
  void OpenWindow(int width, int height) { Open(width, height); }
  void StartApp() {
    m_App = std::make_unique<Velmora::CApp>();
    m_Factory.app = m_App.get();
    NewControl(m_Factory);
    m_Control->GetTaskControl().SetTransFactory(&m_Transitions);
  }
  void Text(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(file)).parent_path());
    m_Folder.Write(file, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // One frame of the main loop: input, scene update, draw.
  void Frame() {
    PumpMessages();
    m_App->m_Mouse.Update();
    m_App->m_Keyboard.Update();
    m_Control->Update();
    DrawFrame(0x000000, [&] { m_Control->Draw(); });
  }
  // Frames until the scene stack is idle.
  void Settle() {
    for (int i = 0; i < 200 && m_App->IsSceneBusy(); ++i) Frame();
    Frame();
  }
  void Jump(int kind) {
    m_Control->JumpScene(kind);
    m_Control->SetTrans(VostGameSDK4th::Base::Graphics::Graphics3D::Trans_None, 0);
    Settle();
  }
  void Click(int x, int y, VostMouseButton button = VostButtonLeft) {
    ClickOverFrames(x, y, button, [&] { Frame(); });
  }
  void Cancel() { Click(1, 1, VostButtonRight); }

  MenuSceneFactory m_Factory;
  VostGameSDK4th::Base::Graphics::Graphics3D::CTrans3DFactory m_Transitions;
};

}  // namespace MenuTesting
