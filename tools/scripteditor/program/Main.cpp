// vostscripteditor: stands in for the external script editor of script-tool mode.
//   vostscripteditor [--block NAME] [--request SCRIPT] [--seconds N] [--run PROGRAM [SCRIPT...]]
// Writes the request into the shared block, optionally starts the game with
// "SCRIPT_TOOL_EXECUTE" and the scripts, and prints what the game reports until it ends. It fails
// at once when no game is running, and when the game it started ends with a failure (a script
// it cannot open) or, reporting into the block the editor reads, without reporting an end.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "platform/win32/Windows.h"
#include "platform/win32/kernel/DiskPath.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "tools/scripteditor/ScriptEditorStandIn.h"
#include "tools/common/ToolArguments.h"

using VostGameSDK4th::GameLibrary::CScriptToolHelper;
using VostGameSDK4th::GameLibrary::CScriptToolInterface;
using VostGameSDK4th::Tools::CScriptEditorStandIn;

namespace {

constexpr char kUsage[] =
    "usage: vostscripteditor [--block NAME] [--request SCRIPT] [--seconds N] [--run PROGRAM [SCRIPT...]]\n"
    "Stands in for the external script editor of the game's script-tool mode.\n"
    "  --block NAME      the shared block to open (the game's own by default)\n"
    "  --request SCRIPT  asks the game to play SCRIPT (259 bytes at most)\n"
    "  --seconds N       gives up when the game reports no end within N seconds (60)\n"
    "  --run PROGRAM     starts PROGRAM in script-tool mode with the SCRIPTs after it\n";

// A game in script-tool mode marks its start right after its client appears in the block.
constexpr DWORD kToolModeMarkMs = 1000;

// Starts the game in script-tool mode; its process, or null when it can't be started.
// The system's words for a failure's code.
std::string SystemReason(DWORD error) {
  char text[256] = "";
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                     nullptr) == 0)
    return "error " + std::to_string(error);
  std::string reason = text;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason;
}

// The paths on disk cross to the program's Shift-JIS command line, which the system reads back as
// the same bytes for the game.
HANDLE StartGame(const std::vector<std::string>& programAndScripts) {
  const auto appendQuoted = [](std::string& line, const std::string& path) {
    line += '"';
    line += VostProgramPath(path);
    line += '"';
  };
  std::string commandLine;
  appendQuoted(commandLine, programAndScripts[0]);
  commandLine += ' ';
  commandLine += CScriptToolHelper::kSwitch;
  for (size_t i = 1; i < programAndScripts.size(); ++i) {
    commandLine += ' ';
    appendQuoted(commandLine, programAndScripts[i]);
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION game = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &game))
    return nullptr;
  CloseHandle(game.hThread);
  return game.hProcess;
}

// The game this run started, ended when the run gives up: left running, it would hold the
// one-copy lock that keeps setup and a new game from starting.
void EndGame(HANDLE game) {
  if (!game || WaitForSingleObject(game, 0) == WAIT_OBJECT_0) return;
  TerminateProcess(game, 1);
  WaitForSingleObject(game, 5000);
  ToolApp::Tell("the game it started was ended");
}

// The run's exit code once the game it started reported its end or left: 0 only when the game
// exited with 0 (a script that cannot be played makes it exit with 1) having reported the end of
// its scripts, where the editor reads the block the game reports into (`followed`); a game
// reporting into a block the editor does not read is judged by its exit status alone.
int Outcome(HANDLE game, bool reportedEnd, bool followed) {
  constexpr DWORD kExitWaitMs = 10000;
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(game, kExitWaitMs) != WAIT_OBJECT_0 || !GetExitCodeProcess(game, &code)) {
    ToolApp::Tell("the game reported its end but did not exit");
    EndGame(game);
    return 1;
  }
  if (code != 0) {
    ToolApp::Tell(VostGameSDK4th::Tools::GameFailureText(code));
    return 1;
  }
  if (!reportedEnd && followed) {
    ToolApp::Tell("the game ended without reporting the end of its scripts");
    return 1;
  }
  return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
  // What follows --run is the game's command line, not ours.
  const int run = int(std::find(argv, argv + argc, std::string("--run")) - argv);
  const ToolApp::CToolArguments arguments(run, argv, kUsage, 0, 0, {{"--block", 1}, {"--request", 1}, {"--seconds", 1, true}});
  const std::string block = arguments.Value("--block", 0, CScriptToolInterface::kMappingName);
  const std::string request = arguments.Value("--request");
  constexpr size_t kLongestRequest = CScriptToolInterface::kScriptNameSize - 1;  // its NUL ends it in the block
  if (request.size() > kLongestRequest)
    arguments.Refuse("--request takes a script name of " + std::to_string(kLongestRequest) + " bytes at most, not " +
                     std::to_string(request.size()));
  const int seconds = arguments.Count("--seconds", 0, 60);
  const std::vector<std::string> game(argv + std::min(run + 1, argc), argv + argc);
  if (run < argc && game.empty()) arguments.Refuse("--run needs PROGRAM");
  if (!game.empty() && game[0].empty()) arguments.Refuse("--run needs PROGRAM, not an empty word");

  CScriptEditorStandIn editor;
  if (!editor.Open(block)) {
    ToolApp::Tell(block + ": the shared block cannot be opened (" + SystemReason(GetLastError()) + ")");
    return 1;
  }
  if (!request.empty() && !editor.Request(request)) {
    ToolApp::Tell(request + ": cannot be requested through the shared block " + block + " (the block cannot be written)");
    return 1;
  }
  HANDLE started = game.empty() ? nullptr : StartGame(game);
  if (!game.empty() && !started) {
    ToolApp::Tell(game[0] + ": cannot be started (" + SystemReason(GetLastError()) + ")");
    return 1;
  }
  // The game always reports into its own block: from another one the editor sees none of it.
  const bool followed = block == CScriptToolInterface::kMappingName;
  if (started && !followed)
    ToolApp::Tell(block + ": not the game's own block (" + CScriptToolInterface::kMappingName +
                  "), which the game reports into: its exit status alone says how its scripts went");
  const DWORD start = GetTickCount();
  DWORD outsideSince = 0;  // when the game was first seen outside script-tool mode; 0: not seen so
  bool ended = false, sawGame = false;
  while (!(ended = editor.Poll(std::cout))) {
    if (!started && !editor.GameIsThere()) {
      ToolApp::Tell(sawGame ? "the game ended without reporting the end of its scripts"
                            : "no game is running: start one in script-tool mode (e.g. with --run GAME)");
      return 1;
    }
    sawGame = sawGame || editor.GameIsThere();
    if (!editor.GameOutsideToolMode()) {
      outsideSince = 0;
    } else if (outsideSince == 0) {
      outsideSince = GetTickCount() | 1;
    } else if (GetTickCount() - outsideSince >= kToolModeMarkMs) {
      ToolApp::Tell(std::string("the game is running, but not in script-tool mode: it plays nothing the editor asks for; "
                                "start it with ") +
                    CScriptToolHelper::kSwitch + " (e.g. with --run GAME)");
      EndGame(started);
      if (started) CloseHandle(started);
      return 1;
    }
    if (started && WaitForSingleObject(started, 0) == WAIT_OBJECT_0) break;
    if (GetTickCount() - start >= static_cast<DWORD>(seconds) * 1000) {
      ToolApp::Tell("no end reported within " + std::to_string(seconds) + " s");
      EndGame(started);
      if (started) CloseHandle(started);
      return 1;
    }
    Sleep(50);
  }
  if (!started) return 0;
  const int outcome = Outcome(started, ended, followed);
  CloseHandle(started);
  return outcome;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
