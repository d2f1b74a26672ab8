// Velmora: the game.
//   Velmora              plays until the window is closed (the game asks first)
//   Velmora SCRIPT_TOOL_EXECUTE [SCRIPT...]   previews scenario scripts, as the script editor does
//   --frames N           anywhere on the line: ends after N frames, as a forced close does; the
//                        switch is the first word other than it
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
#include "sdk/base/file/CommandWords.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace VostGameSDK4th::Base;

namespace {

constexpr char kUsage[] =
    "usage: Velmora [--frames N]\n"
    "       Velmora SCRIPT_TOOL_EXECUTE [SCRIPT...] [--frames N]\n"
    "Plays the game in a window until it is closed. With SCRIPT_TOOL_EXECUTE as its first word other\n"
    "than --frames N (the script editor starts it so), it previews the scenario scripts named after\n"
    "it in turn (or those the editor asks for) and ends after the last. In either mode --frames N,\n"
    "wherever it stands on the line, ends the program after N frames as a forced close does. It runs\n"
    "in its own folder, whatever folder it is started from, and reads its settings from cfg/init.ini\n"
    "there; what it reports goes to log.txt in its user folder, below $XDG_DATA_HOME (else\n"
    "~/.local/share).\n"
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

constexpr VostGameSDK4th::Base::AppFrame::CommandOption kOptions[] = {{"--frames", 1, true}};

// Names the word refused above the usage; -1 with the exit code 2.
int Refuse(const std::string& why, int& exitCode) {
  std::fprintf(stderr, "Velmora: %s\n%s", why.c_str(), kUsage);
  exitCode = 2;
  return -1;
}

// The game reads its command line without "--frames N", so that in script-tool mode the switch
// stays first and the scripts after it are scripts alone.
void KeepOnlyPlainWords(const std::vector<std::string>& plain) {
  std::vector<std::string> entries = AppFrame::SplitCommandLine(GetCommandLineA());
  entries.resize(std::min<size_t>(entries.size(), 1));
  entries.insert(entries.end(), plain.begin(), plain.end());
  VostSetCommandLine(AppFrame::JoinCommandLine(entries).c_str());
}

// The frame limit of the command line (0: none); -1 after the usage was printed, with the exit
// code in `exitCode`. "--frames N" may stand anywhere; what remains is nothing, or the script
// editor's switch with the scripts after it, which are the talk player's.
int ReadCommandLine(int argc, char** argv, int& exitCode) {
  const AppFrame::CCommandWords words(argc, argv, kOptions, 0, AppFrame::CCommandWords::kAnyNumber);
  if (words.AsksForHelp()) {
    PrintUsage();
    exitCode = 0;
    return -1;
  }
  if (!words.Refusal().empty()) return Refuse(words.Refusal(), exitCode);
  const std::vector<std::string>& plain = words.Plain();
  if (!plain.empty() && plain[0] != VostGameSDK4th::GameLibrary::CScriptToolHelper::kSwitch)
    return Refuse("\"" + plain[0] + "\" is not a word it takes (only " +
                      VostGameSDK4th::GameLibrary::CScriptToolHelper::kSwitch + " comes first)",
                  exitCode);
  if (!words.Has("--frames")) return 0;
  KeepOnlyPlainWords(plain);
  return std::atoi(words.Value("--frames").c_str());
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
  // The first object built and the last destroyed.
  const auto initializer =
      std::make_unique<AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  Timer::CTimerInitializer::GetInstance();
  Velmora::CSceneFactory scenes(nullptr);
  return Velmora::GameMain(&scenes, frameLimit);
}
