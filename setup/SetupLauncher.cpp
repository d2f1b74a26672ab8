#include "setup/SetupLauncher.h"

#include "installer/InstallRecord.h"
#include "installer/SetupHelper2.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/util/PathUtil.h"

#include <algorithm>
#include <vector>

namespace VostGameSDK4th::Setup {

using Base::AppFrame::CInitializerScript;
using Base::Auxiliary::InstallRecord;

namespace {

void ShowError(const char* text) { MessageBoxA(nullptr, text, "エラー", MB_OK | MB_ICONERROR); }

// A value the command line cannot carry: a double quote would split it differently, and the
// settings hold 259 bytes of text.
bool IsPassable(const std::string& value) {
  return value.find('"') == std::string::npos && Base::Auxiliary::FitsRecordField(value);
}

// The installed game, put right first where a killed installer left its folder half updated.
bool FindInstalledGame(const std::string& appName, InstallRecord& record) {
  // Without a record file nothing is installed, and asking makes none.
  Base::File::CFindFile finder;
  if (!finder.Exists(Base::Auxiliary::InstallRecordPath())) return false;
  // Closed again before the installer starts: it opens the record file itself.
  Base::Auxiliary::CSetupHelper2 helper;
  if (!helper.FindInstallRecord(record, appName)) return false;
  helper.RecoverInterruptedCopies(record.installDirectory);
  return true;
}

}  // namespace

bool RunProgramAndWait(const std::string& commandLine, const std::string& workingFolder) {
  if (commandLine.empty()) return false;
  std::string line = commandLine;
  Base::File::CFindFile finder;
  if (line.front() != '"' && finder.Exists(line)) line = "\"" + line + "\"";
  std::vector<char> writable(line.begin(), line.end());
  writable.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

int SetupMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  Base::AppFrame::CAppInitializer initializer(instance, previousInstance, commandLine, showCommand);
  Base::AppFrame::CSingleApp single;
  if (!single.Create()) {
    Base::Thread::CThreadManager::GetInstance()->StopAll();
    return 0;
  }
  const std::string appName = CInitializerScript::GetString("AppName");
  // Without its settings (started outside the distribution's folder) there is nothing to ask
  // about or look up: say where they are wanted instead of an empty question.
  if (appName.empty()) {
    ShowError("cfg\\init.ini に AppName がないため、セットアップが実行できません。\n"
              "cfg\\init.ini のあるフォルダで起動してください。");
    return 0;
  }
  // Held until the installer has ended, so the game cannot start meanwhile.
  Base::Thread::CMutex gameMutex;
  if (gameMutex.Create(appName.c_str()) != 1) {
    ShowError("ゲーム起動中のため、セットアップが実行できません。\nゲームを終了させてください。");
    return 0;
  }
  InstallRecord record;
  const bool installed = FindInstalledGame(appName, record);
  const std::string question =
      appName + CInitializerScript::GetString("Message1") + "\r\n" + CInitializerScript::GetString("Message2");
  if (MessageBoxA(nullptr, question.c_str(), "確認", MB_YESNO | MB_ICONINFORMATION) != IDYES) return 0;
  if (!installed) {
    ShowError("ゲームがインストールされていないため、セットアップが実行できません。\nゲームをインストールしてください。");
    return 0;
  }
  const std::vector<std::string> line = {GetFullPath(CInitializerScript::GetString("InstallExecute")),
                                         "f",
                                         appName,
                                         GetFullPath(CInitializerScript::GetString("DiskDirectory")),
                                         record.installDirectory,
                                         CInitializerScript::GetString("GameExecute"),
                                         CInitializerScript::GetString("GameUninstall"),
                                         "f",
                                         "f"};
  if (!std::all_of(line.begin(), line.end(), IsPassable)) {
    ShowError("セットアップ情報に使用できない値が含まれています。");
    return 0;
  }
  RunProgramAndWait(Base::Auxiliary::QuoteArguments(line), "");
  return 0;
}

}  // namespace VostGameSDK4th::Setup
