// A scene of the game wrapped so that a program or a test that plays the game can act at its
// updates and after its draws.
#pragma once

#include "game/app/GameTask.h"

#include <memory>

namespace ToolApp {

// A scene of the game, owned and run as it is; a program overrides `Update` and `Draw` to act
// around the scene's own.
class CWrappedScene : public Velmora::IGameTask {
 public:
  explicit CWrappedScene(VostGameSDK4th::GameBase::ITask* scene) : m_Scene(scene) {}
  void Initialize() override { m_Scene->Initialize(); }
  void Update() override { m_Scene->Update(); }
  void Draw() override { m_Scene->Draw(); }
  void Restore() override { m_Scene->Restore(); }
  void Suspend() override { m_Scene->Suspend(); }
  void Resume() override { m_Scene->Resume(); }
  void Finalize() override { m_Scene->Finalize(); }
  void DrawCapture() override { m_Scene->DrawCapture(); }

 protected:
  std::unique_ptr<VostGameSDK4th::GameBase::ITask> m_Scene;
};

}  // namespace ToolApp
