#include "game/tests/GameRun.h"

#include "game/app/MyAppBase.h"
#include "platform/win32/Owner.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/user/UserControl.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/sound/tests/SoundFixtures.h"
#include "testsupport/ScratchFolder.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataCopy.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>  // std::chrono durations too (<chrono> itself does not compile with the Shift-JIS literals)
#include <fstream>
#include <memory>
#include <sstream>

extern char** environ;

namespace Velmora::GameRun {

using namespace VostGameSDK4th;

namespace {

constexpr const char* kFolderVariable = "VELMORA_TEST_GAME_FOLDER";

class ScriptedScene : public IGameTask {
 public:
  ScriptedScene(ScriptedFactory& factory, int kind) : m_Factory(factory), m_Kind(kind) {}
  void Initialize() override {}
  void Update() override {
    const int update = ++m_Factory.updates;
    if (m_Factory.onUpdate) m_Factory.onUpdate(*GetOwner(), m_Kind, update);
  }
  void Draw() override { GetOwner()->GetDrawFrame().Clear(0xFF204060); }
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }

 private:
  ScriptedFactory& m_Factory;
  int m_Kind;
};

// A scene of the game, run as it is, that tells its factory after each update.
class WatchedScene : public CWrappedScene {
 public:
  WatchedScene(WatchingFactory& factory, int kind, GameBase::ITask* scene)
      : CWrappedScene(scene), m_Factory(factory), m_Kind(kind) {}
  void Update() override {
    m_Scene->Update();
    if (m_Factory.onUpdate) m_Factory.onUpdate(*GetOwner(), m_Kind, *m_Scene);
  }

 private:
  WatchingFactory& m_Factory;
  int m_Kind;
};

// The entries of `variables` whose names `overrides` set again are left out.
std::vector<std::string> Without(const std::vector<std::string>& variables, const std::vector<std::string>& overrides) {
  std::vector<std::string> kept;
  for (const std::string& variable : variables) {
    const std::string name = variable.substr(0, variable.find('=') + 1);
    bool overridden = false;
    for (const std::string& entry : overrides) overridden = overridden || entry.rfind(name, 0) == 0;
    if (!overridden) kept.push_back(variable);
  }
  return kept;
}

constexpr const char* kRunFolderPrefix = "velmora-run-";
// Held locked by the folder's process while the folder is in use.
constexpr const char* kOwnerFile = ".owner";
// A run folder with no owner file (one being made, or made by a run before owner files) is taken
// for abandoned once this old and its process, named in it, is gone.
constexpr auto kUnownedAge = std::chrono::minutes(10);

// The folder's owner lock, held until the descriptor is closed (by the folder's end or the
// process's, however it ends); not handed to the programs the tests start.
int HoldOwnerLock(const std::string& folder) {
  const int owner = ::open((folder + "/" + kOwnerFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (owner >= 0) ::flock(owner, LOCK_EX);
  return owner;
}

bool Abandoned(const std::filesystem::path& folder) {
  const int owner = ::open((folder / kOwnerFile).c_str(), O_RDWR | O_CLOEXEC);
  if (owner < 0) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(folder, error);
    const std::string name = folder.filename().string();
    const long process = std::strtol(name.c_str() + std::strlen(kRunFolderPrefix), nullptr, 10);
    return !error && std::filesystem::file_time_type::clock::now() - written > kUnownedAge && process > 0 &&
           ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
  }
  const bool unheld = ::flock(owner, LOCK_EX | LOCK_NB) == 0;
  ::close(owner);
  return unheld;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void RemoveAbandonedRunFolders() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
    if (entry.path().filename().string().rfind(kRunFolderPrefix, 0) == 0 && entry.is_directory(error) &&
        Abandoned(entry.path()))
      std::filesystem::remove_all(entry.path(), error);
  }
}

GameFolder::GameFolder(const std::string& appNamePrefix, int debugMode) {
  // Folders of runs that were killed (a test past its time limit) go before this run adds its own.
  static const bool swept = (RemoveAbandonedRunFolders(), true);
  (void)swept;
  // The process's number tells the sweep whether an unowned folder's run still lives; the folder
  // itself is made new, never one a killed run of the same number left.
  const std::filesystem::path folder = vost::test::MakeScratchFolder(kRunFolderPrefix + std::to_string(::getpid()));
  m_Path = folder.string();
  m_AppName = appNamePrefix + "-" + folder.filename().string();
  m_OwnerLock = HoldOwnerLock(m_Path);
  std::filesystem::create_directories(m_Path + "/cfg");
  std::filesystem::create_directories(m_Path + "/sys");
  std::ofstream(m_Path + "/cfg/init.ini") << "AppName " << m_AppName << "\nWindowTitle test\n"
                                          << "UserDataDirectory Velmora\nDebugMode " << debugMode << "\nFPS 60\n"
                                          << "WindowWidth 1000\nWindowHeight 700\n";
  for (const char* name : {"001", "002", "004"})
    SoundFixtures::WriteOgg(m_Path + "/sys/" + name + ".ogg", 2, 44100, 0.1);
}

GameFolder::~GameFolder() {
  std::filesystem::remove_all(m_Path);
  if (m_OwnerLock >= 0) ::close(m_OwnerLock);
}

bool GameFolder::LayOutDemoGame(std::string& error) const {
  const std::string data = m_Path + "/demo-data", base = m_Path + "/base.ini";
  std::ofstream(base) << "AppName " << m_AppName << "\r\nUserDataDirectory Velmora\r\nFPS 60\r\n";
  return DemoData::CopyOfDemoData(data, base, error) && DemoData::LayOutGameFolder(data, m_Path, error);
}

std::string GameFolder::SavePath(const std::string& name) const { return m_Path + "/data/Velmora/save/" + name; }

ChildRun GameFolder::Run(const std::string& scenario, const std::vector<std::string>& environment,
                         const std::vector<std::string>& gameArguments) const {
  // Spawned here rather than by the test helper, for the child's output and an environment of its
  // own; the variables that let it run its test come from the helper.
  std::vector<std::string> variables;
  const vost::test::ChildTest child{.test = "GameChild." + scenario, .filterInEnvironment = true};
  for (const auto& [name, value] : child.Variables()) variables.push_back(name + "=" + value);
  variables.insert(variables.end(), environment.begin(), environment.end());
  return RunProgram(std::filesystem::read_symlink("/proc/self/exe").string(), variables, gameArguments);
}

ChildRun GameFolder::RunProgram(const std::string& program, const std::vector<std::string>& environment,
                                const std::vector<std::string>& programArguments, bool closedOutput) const {
  std::vector<std::string> overrides =
      Without({std::string(kFolderVariable) + "=" + m_Path, "XDG_DATA_HOME=" + m_Path + "/data"}, environment);
  overrides.insert(overrides.end(), environment.begin(), environment.end());
  std::vector<std::string> inherited;
  for (char** entry = environ; *entry; ++entry) inherited.emplace_back(*entry);
  std::vector<std::string> variables = Without(inherited, overrides);
  variables.insert(variables.end(), overrides.begin(), overrides.end());
  std::vector<std::string> arguments = {program};
  arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(arguments), envp = pointers(variables);
  const std::string outputPath = m_Path + "/child-output.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, m_Path.c_str());
  int closed[2] = {-1, -1};
  if (closedOutput && pipe2(closed, O_CLOEXEC) == 0) {
    close(closed[0]);
    posix_spawn_file_actions_adddup2(&actions, closed[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  ChildRun run;
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    if (closed[1] >= 0) close(closed[1]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (!closedOutput) run.output = ReadAll(outputPath);
  return run;
}

GameBase::ITask* ScriptedFactory::Create(int32_t kind) {
  created.push_back({kind, GetOwner()->GetFrameCount()});
  const bool scripted = kind == SCENE_BEGIN || kind == SCENE_BEGIN_SCRIPT ||
                        (kind >= SCENE_START_UP && kind <= SCENE_GAME_MAIN_TRIAL);
  if (!scripted) return CSceneFactory::Create(kind);
  gsl::owner<ScriptedScene*> scene = new ScriptedScene(*this, kind);
  scene->SetOwner(GetOwner());
  return scene;
}

GameBase::ITask* WatchingFactory::Create(int32_t kind) {
  created.push_back(kind);
  GameBase::ITask* scene = CSceneFactory::Create(kind);
  if (!scene) return nullptr;
  gsl::owner<WatchedScene*> watched = new WatchedScene(*this, kind, scene);
  watched->SetOwner(GetOwner());
  return watched;
}

std::vector<int> ScriptedFactory::CreatedKinds() const {
  std::vector<int> kinds;
  for (const Creation& creation : created) kinds.push_back(creation.kind);
  return kinds;
}

int RunGame(CSceneFactory* factory, int frameLimit) {
  const auto initializer =
      std::make_unique<Base::AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  // The game's folder is its executable's; here it is the one the parent laid out.
  SetCurrentDirectoryA(ChildSetting(kFolderVariable).c_str());
  Base::Timer::CTimerInitializer::GetInstance();
  return GameMain(factory, frameLimit);
}

void UseDesktop(int width, int height, int bits) {
  // The desktop first, then the modes the adapter lists.
  const VostDisplayMode modes[] = {{width, height, bits, 60}, {1024, 768, bits, 60}, {800, 600, bits, 60}};
  VostUseRecordedDisplay(modes, 3);
}

std::string ChildSetting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void ClientSize(CApp& app, int& width, int& height) {
  width = height = 0;
  if (auto* base = app.GetAppBase())
    if (auto* window = base->GetWindow()) window->GetClientSize(width, height);
}

}  // namespace Velmora::GameRun
