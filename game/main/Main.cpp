// Velmora: the game.
//   Velmora              plays until the window is closed (the game asks first)
//   Velmora --frames N   ends after N frames, as a forced close does
// Whatever folder it is started from, the game runs in its own: its settings (cfg\init.ini),
// archives and movies are there, as the shortcuts the installer writes expect.
#include "game/app/MyAppBase.h"
#include "game/main/AllocatorSettings.h"
#include "game/scene/SceneFactory.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/Text.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace VostGameSDK4th::Base;

namespace {

constexpr char kUsage[] =
    "usage: Velmora [--frames N]\n"
    "Plays the game in a window until it is closed, or for N frames. It runs in its own folder,\n"
    "whatever folder it is started from, and reads its settings from cfg/init.ini there; what it\n"
    "reports goes to log.txt in its user folder, below $XDG_DATA_HOME (else ~/.local/share).\n";

// The usage, then the user folder this game folder's settings choose, as the game would use it.
void PrintUsage() {
  std::fputs(kUsage, stdout);
  AppFrame::CInitializerScript settings;
  settings.Load(GetModuleDirectory() + "\\cfg\\init.ini");
  const std::string folder = AppFrame::GetUserDataDirectory(settings.Find("UserDataDirectory"));
  std::printf("Its user folder: %s\n", vost::kernel::DiskNameOfCp932OrRaw(VostReadablePath(folder)).c_str());
}

// The frame limit of the command line (0: none); -1 after the usage was printed, with the exit
// code in `exitCode`. The script editor's switch and the scripts after it are the talk player's.
int ReadCommandLine(int argc, char** argv, int& exitCode) {
  if (argc < 2 || std::strcmp(argv[1], VostGameSDK4th::GameLibrary::CScriptToolHelper::kSwitch) == 0) return 0;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage();
    exitCode = 0;
    return -1;
  }
  char* end = nullptr;
  const long frames = argc == 3 && std::strcmp(argv[1], "--frames") == 0 ? std::strtol(argv[2], &end, 10) : 0;
  if (frames > 0 && frames <= 1000000000 && *end == '\0') return int(frames);
  std::fputs(kUsage, stderr);
  exitCode = 2;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Auxiliary::CStartUpTimes::GetInstance()->Mark("main()");
  Velmora::ApplyAllocatorSettings();
  int exitCode = 0;
  const int frameLimit = ReadCommandLine(argc, argv, exitCode);
  if (frameLimit < 0) return exitCode;
  // A desktop entry or a shell may start the game from any folder; the initializer reads the
  // settings from the current one.
  SetCurrentDirectoryA(GetModuleDirectory().c_str());
  auto* initializer = new AppFrame::CAppInitializer(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  Timer::CTimerInitializer::GetInstance();
  Velmora::CSceneFactory scenes(nullptr);
  exitCode = Velmora::GameMain(&scenes, frameLimit);
  delete initializer;
  return exitCode;
}
