// Velmora: the game.
//   Velmora              plays until the window is closed (the game asks first)
//   Velmora SCRIPT_TOOL_EXECUTE [SCRIPT...]   previews scenario scripts, as the script editor does
//   --frames N           anywhere on the line: ends after N frames, as a forced close does
// Whatever folder it is started from, the game runs in its own: its settings (cfg\init.ini),
// archives and movies are there, as the shortcuts the installer writes expect.
#include "game/app/MyAppBase.h"
#include "game/main/AllocatorSettings.h"
#include "game/scene/SceneFactory.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/kernel/Text.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/CommandLine.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace VostGameSDK4th::Base;

namespace {

constexpr char kUsage[] =
    "usage: Velmora [--frames N]\n"
    "       Velmora SCRIPT_TOOL_EXECUTE [SCRIPT...] [--frames N]\n"
    "Plays the game in a window until it is closed. With SCRIPT_TOOL_EXECUTE first, as the script\n"
    "editor starts it, it previews the scenario scripts named after it in turn (or those the editor\n"
    "asks for) and ends after the last. In either mode --frames N, wherever it stands on the line,\n"
    "ends the program after N frames as a forced close does. It runs in its own folder,\n"
    "whatever folder it is started from, and reads its settings from cfg/init.ini there; what it\n"
    "reports goes to log.txt in its user folder, below $XDG_DATA_HOME (else ~/.local/share).\n"
    "Exit status: 0 played and saved; 1 refused to start, or a script to preview could not be\n"
    "played; 2 a command line it does not take; 3 the session could not be saved.\n";

// The usage, then the user folder this game folder's settings choose, as the game would use it.
void PrintUsage() {
  std::fputs(kUsage, stdout);
  AppFrame::CInitializerScript settings;
  settings.Load(GetModuleDirectory() + "\\cfg\\init.ini");
  const std::string folder = AppFrame::GetUserDataDirectory(settings.Find("UserDataDirectory"));
  std::printf("Its user folder: %s\n", vost::kernel::DiskNameOfCp932OrRaw(VostReadablePath(folder)).c_str());
}

constexpr char kFramesOption[] = "--frames";

// Prints the usage for a command line the game does not take; -1 with the exit code 2.
int Refuse(int& exitCode) {
  std::fputs(kUsage, stderr);
  exitCode = 2;
  return -1;
}

// The frame count an argument gives, 1 to 10^9 in digits; 0 when it gives none.
int FrameCount(const char* argument) {
  char* end = nullptr;
  const long frames = argument ? std::strtol(argument, &end, 10) : 0;
  return frames > 0 && frames <= 1000000000 && *end == '\0' ? int(frames) : 0;
}

// The game reads its command line without "--frames N" (entries `at` and `at` + 1), so that in
// script-tool mode the switch stays first and the scripts after it are scripts alone.
void DropFromCommandLine(int at) {
  std::vector<std::string> entries = AppFrame::SplitCommandLine(GetCommandLineA());
  if (entries.size() < size_t(at) + 2) return;
  entries.erase(entries.begin() + at, entries.begin() + at + 2);
  VostSetCommandLine(AppFrame::JoinCommandLine(entries).c_str());
}

// The frame limit of the command line (0: none); -1 after the usage was printed, with the exit
// code in `exitCode`. "--frames N" may stand anywhere; what remains is nothing, "--help", or the
// script editor's switch with the scripts after it, which are the talk player's.
int ReadCommandLine(int argc, char** argv, int& exitCode) {
  int frames = 0;
  int framesAt = 0;
  for (int at = 1; at < argc; ++at) {
    if (std::strcmp(argv[at], kFramesOption) != 0) continue;
    frames = framesAt == 0 ? FrameCount(argv[at + 1]) : 0;  // argv[argc] is null
    if (frames == 0) return Refuse(exitCode);
    framesAt = at++;
  }
  const int first = framesAt == 1 ? 3 : 1;
  const char* mode = first < argc ? argv[first] : "";
  if (std::strcmp(mode, "--help") == 0 || std::strcmp(mode, "-h") == 0) {
    PrintUsage();
    exitCode = 0;
    return -1;
  }
  if (first < argc && std::strcmp(mode, VostGameSDK4th::GameLibrary::CScriptToolHelper::kSwitch) != 0)
    return Refuse(exitCode);
  if (framesAt != 0) DropFromCommandLine(framesAt);
  return frames;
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
