// Every app-level scene of the game made by kind through one factory.
#pragma once

#include "game/app/GameTask.h"
#include "platform/win32/Owner.h"

namespace Velmora {

class CSceneFactory : public ISceneFactory {
 public:
  explicit CSceneFactory(CApp* owner) : ISceneFactory(owner) {}
  // Null for kinds without a scene (2, 3 and above 27).
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override;
  void Release(gsl::owner<VostGameSDK4th::GameBase::ITask*> task) override { delete task; }
  // The menu scenes' pictures with their menu bar's; none for the others.
  std::vector<std::string> GetScenePictures(int32_t kind) override;

 private:
  std::vector<std::string> _MenuScenePictures(int32_t kind);
  // With its track list's, which follows the sound table.
  std::vector<std::string> _SoundRoomPictures();
  static IGameTask* _CreateScene(int32_t kind);
};

}  // namespace Velmora
