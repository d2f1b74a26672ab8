// vostscripteditor: stands in for the external script editor of script-tool mode.
//   vostscripteditor [--block NAME] [--request SCRIPT] [--seconds N] [--run PROGRAM [SCRIPT...]]
// Writes the request into the shared block, optionally starts the game with
// "SCRIPT_TOOL_EXECUTE" and the scripts, and prints what the game reports until it ends.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/win32/Windows.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "tools/scripteditor/ScriptEditorStandIn.h"

using VostGameSDK4th::GameLibrary::CScriptToolHelper;
using VostGameSDK4th::GameLibrary::CScriptToolInterface;
using VostGameSDK4th::Tools::CScriptEditorStandIn;

namespace {

int Usage() {
  std::cerr << "usage: vostscripteditor [--block NAME] [--request SCRIPT] [--seconds N] [--run PROGRAM [SCRIPT...]]\n";
  return 2;
}

// Starts the game in script-tool mode; false when it can't be started.
bool StartGame(const std::vector<std::string>& programAndScripts) {
  std::string commandLine = "\"" + programAndScripts[0] + "\" " + CScriptToolHelper::kSwitch;
  for (size_t i = 1; i < programAndScripts.size(); ++i) commandLine += " \"" + programAndScripts[i] + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION game = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &game))
    return false;
  CloseHandle(game.hThread);
  CloseHandle(game.hProcess);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string block = CScriptToolInterface::kMappingName, request;
  int seconds = 60;
  std::vector<std::string> game;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--run") {
      game.assign(argv + i + 1, argv + argc);
      if (game.empty()) return Usage();
      break;
    }
    if (i + 1 >= argc) return Usage();
    if (option == "--block") block = argv[++i];
    else if (option == "--request") request = argv[++i];
    else if (option == "--seconds") seconds = std::atoi(argv[++i]);
    else return Usage();
  }

  CScriptEditorStandIn editor;
  if (!editor.Open(block)) {
    std::cerr << "cannot open the shared block " << block << "\n";
    return 1;
  }
  if (!request.empty() && !editor.Request(request)) {
    std::cerr << "cannot request " << request << " (259 bytes at most)\n";
    return 1;
  }
  if (!game.empty() && !StartGame(game)) {
    std::cerr << "cannot start " << game[0] << "\n";
    return 1;
  }
  const DWORD start = GetTickCount();
  while (!editor.Poll(std::cout)) {
    if (GetTickCount() - start >= static_cast<DWORD>(seconds) * 1000) {
      std::cerr << "no end reported within " << seconds << " s\n";
      return 1;
    }
    Sleep(50);
  }
  return 0;
}
