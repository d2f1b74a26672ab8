// Whole-game runs for the game program's tests. A parent test lays out a game folder (settings,
// system sounds, a user-data folder of its own) and runs one child scenario in a new process
// started there, as a player starts the game; the child scenario runs the game's entry with a
// scripted scene factory and checks what it sees from the scenes' updates. A child that fails an
// expectation, leaks or crashes gives the parent a non-zero exit code and its output.
#pragma once

#include "game/app/App.h"
#include "game/scene/SceneFactory.h"
#include "tools/gamehost/WrappedScene.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace Velmora::GameRun {

struct ChildRun {
  int exitCode = -1;
  std::string output;
};

// A game folder of its own in the temporary folder ("velmora-run-PID-XXXXXX", made new), removed with it. The
// folder's process holds a lock on it while it lives, so that folders of runs killed before they
// could remove theirs are known and removed by the next run (RemoveAbandonedRunFolders).
class GameFolder {
 public:
  // The settings' AppName (the product mutex's name) is `appNamePrefix` and the folder's name:
  // no other run, living or killed, has it.
  explicit GameFolder(const std::string& appNamePrefix, int debugMode = 0);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // Runs child scenario GameChild.<scenario> (TEST_IN_OWN_PROCESS) of this test program in the folder, started with
  // `arguments` after the program's name as the game is (the test's own flags go in the
  // environment); `environment` holds extra NAME=VALUE entries, which replace inherited ones.
  ChildRun Run(const std::string& scenario, const std::vector<std::string>& environment = {},
               const std::vector<std::string>& arguments = {}) const;
  // Runs `program` (the game program itself) in the folder as Run does, with its user data in the
  // folder unless `environment` sets XDG_DATA_HOME.
  // With `closedOutput` its standard output and error are a pipe nobody reads any more (as
  // `Velmora | head` once head has ended), and `output` stays empty.
  ChildRun RunProgram(const std::string& program, const std::vector<std::string>& environment,
                      const std::vector<std::string>& arguments, bool closedOutput = false) const;
  // The demo game laid out in the folder as a player's (archives, settings with this folder's
  // AppName and user folder); false with the error.
  bool LayOutDemoGame(std::string& error) const;
  std::string SavePath(const std::string& name) const;  // a file of the user's save folder
  const std::string& Path() const { return m_Path; }
  const std::string& AppName() const { return m_AppName; }

 private:
  std::string m_Path;
  std::string m_AppName;
  int m_OwnerLock = -1;
};

// Removes the run folders in the temporary folder that no living process holds (each GameFolder
// does once a process, before it makes its own).
void RemoveAbandonedRunFolders();

// Child side: the scenes of kinds 0, 1 and 4-19 are scripted; the jump scenes and every kind
// without a scene come from the game's factory.
class ScriptedFactory : public CSceneFactory {
 public:
  ScriptedFactory() : CSceneFactory(nullptr) {}
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override;

  struct Creation {
    int kind;
    int frame;  // the loop iteration it was made in
  };
  std::vector<Creation> created;
  std::vector<int> CreatedKinds() const;
  // Called at every update of a scripted scene with its kind and the count of scripted updates
  // so far (1 at the first).
  std::function<void(CApp& app, int kind, int update)> onUpdate;
  std::atomic<int> updates{0};
};

using ToolApp::CWrappedScene;

// Child side: the game's own scenes, each watched: `onUpdate` runs after every update of one
// with its kind and the scene itself.
class WatchingFactory : public CSceneFactory {
 public:
  WatchingFactory() : CSceneFactory(nullptr) {}
  VostGameSDK4th::GameBase::ITask* Create(int32_t kind) override;

  std::vector<int> created;  // the kinds made, in order
  std::function<void(CApp& app, int kind, VostGameSDK4th::GameBase::ITask& scene)> onUpdate;
};

// Child side: the game's entry as its main runs it, in the folder the parent started the child
// in (the settings are read there, sounds and pictures found there).
int RunGame(CSceneFactory* factory, int frameLimit);

// Child side: a recorded display whose desktop has the size and depth; the adapter also lists
// 1024 x 768 and 800 x 600.
void UseDesktop(int width, int height, int bits);

// Child side: the value of a variable the parent set, or "".
std::string ChildSetting(const char* name);

// The client size of the game's window.
void ClientSize(CApp& app, int& width, int& height);

}  // namespace Velmora::GameRun
