#include "setup/SetupLauncher.h"

#include "installer/InstallRecord.h"
#include "installer/SetupHelper2.h"
#include "installer/SignalStop.h"
#include "installer/UpdateCheck.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/file/InstallLock.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace VostGameSDK4th::Setup {

using Base::AppFrame::CInitializerScript;
using Base::Auxiliary::InstallRecord;

namespace {

using Base::Auxiliary::ExitStatus;

constexpr char kUsage[] =
    "usage: setup\n"
    "Updates the installed game from this distribution: reads cfg/init.ini in the folder it is\n"
    "started in, asks, and runs the installer on the game folder the install record names\n"
    "(docs/installer.md).\n"
    "Exit status: 0 installed, 1 failed (the copy undone), 2 refused (nothing changed),\n"
    "3 cancelled (nothing changed); the installer's own status when it ran.\n";

void ShowError(const std::string& text) { MessageBoxA(nullptr, text.c_str(), "エラー", MB_OK | MB_ICONERROR); }

// Why the update folder of the settings cannot be installed; empty when it can. The folder is
// named as the settings name it.
std::string UpdateFolderProblem() {
  const std::string setting = CInitializerScript::GetString("DiskDirectory");
  const std::string problem =
      setting.empty() ? "アップデートのフォルダ「」が見つからない" : Installer::UpdateFolderProblem(GetFullPath(setting), setting);
  if (problem.empty()) return "";
  return problem + "ため、セットアップが実行できません。\ncfg/init.ini の DiskDirectory を確かめてください。";
}

// A value the command line cannot carry: a double quote would split it differently, one
// beginning with "-" would be taken for an option, and the settings hold 259 bytes of text.
bool IsPassable(const std::string& value) {
  return value.find('"') == std::string::npos && value.rfind('-', 0) != 0 && Base::Auxiliary::FitsRecordField(value);
}

enum class Installed { kNo, kYes, kFolderBusy, kRecordBusy };

// Whether another run holds the install record file: an installation holds it, whatever game
// folder it installs to, and its records cannot be read meanwhile. A record file that cannot be
// opened for another reason holds nothing.
bool IsRecordHeldByAnInstallation() {
  Base::File::CFindFile finder;
  if (!finder.Exists(Base::Auxiliary::InstallRecordPath())) return false;
  Base::Auxiliary::CSetupHelper2 helper;
  return helper.IsInstallRecordBusy();
}

// The installed game, put right first where a killed installer left its folder half updated:
// only while no other installation holds the install record (kRecordBusy) or works on the folder
// (kFolderBusy).
Installed FindInstalledGame(const std::string& appName, InstallRecord& record) {
  // Without a record file nothing is installed, and asking makes none.
  Base::File::CFindFile finder;
  if (!finder.Exists(Base::Auxiliary::InstallRecordPath())) return Installed::kNo;
  // Closed again before the question: the installer opens the record file and holds the folder itself.
  Base::Auxiliary::CSetupHelper2 helper;
  if (helper.IsInstallRecordBusy()) return Installed::kRecordBusy;
  if (!helper.FindInstallRecord(record, appName)) return Installed::kNo;
  Base::File::CInstallLock folder;
  if (folder.Take(record.installDirectory) == Base::File::CInstallLock::Result::kBusy) return Installed::kFolderBusy;
  helper.GuardInstallFolder(&folder);
  // By the names the disk spells, resolved as the folder was held: a folder appearing at the
  // record's spelling in another case of letters is never taken for it.
  helper.RecoverInterruptedCopies(folder.IsHeld() ? folder.HeldByPath() : record.installDirectory);
  return Installed::kYes;
}

// What setup says when another installation is at work; empty when none is.
std::string BusyRefusal(Installed installed, const InstallRecord& record) {
  const char* const retryLater = "\nそのインストールが終わってから、再度実行してください。";
  if (installed == Installed::kFolderBusy)
    return "インストール先「" + VostReadablePath(record.installDirectory) +
           "」では別のインストールが実行中のため、セットアップが実行できません。" + retryLater;
  if (installed == Installed::kRecordBusy)
    return "インストール情報のファイルを別のインストールが使用中のため、セットアップが実行できません。\n" +
           VostReadablePath(Base::Auxiliary::InstallRecordPath()) + retryLater;
  return "";
}

// The settings setup passes on, each named as cfg\init.ini names it; the folders as full paths.
struct PassedSetting {
  const char* key;
  bool fullPath;
};
constexpr PassedSetting kPassedSettings[] = {
    {"AppName", false}, {"DiskDirectory", true}, {"GameExecute", false}, {"GameUninstall", false}, {"InstallExecute", true}};

// Why a setting cannot be passed to the installer; empty when every one can. Told before anything
// is asked, naming the key.
std::string SettingsProblem() {
  for (const PassedSetting& setting : kPassedSettings) {
    const std::string value = CInitializerScript::GetString(setting.key);
    if (value.empty()) return FormatString("cfg\\init.ini の %s が空のため、セットアップが実行できません。", setting.key);
    if (!IsPassable(setting.fullPath ? GetFullPath(value) : value))
      return FormatString("セットアップ情報に使用できない値が含まれています。\ncfg\\init.ini の %s", setting.key);
  }
  return "";
}

}  // namespace

bool RunProgramAndWait(const std::string& commandLine, const std::string& workingFolder, DWORD* exitCode) {
  if (commandLine.empty()) return false;
  std::string line = commandLine;
  Base::File::CFindFile finder;
  if (line.front() != '"' && finder.Exists(line)) line = "\"" + line + "\"";
  std::vector<char> writable(line.begin(), line.end());
  writable.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // A signal meanwhile is passed on (a terminal's Ctrl-C reaches the program already), and setup,
  // the game's mutex held, ends with it only once the program has put its work back and ended.
  // Signals are taken before the program starts: one arriving while it starts waits for it.
  std::mutex started;
  HANDLE child = nullptr;
  DWORD pending = 0;
  Installer::CSignalStop stop([&](DWORD event) {
    std::lock_guard<std::mutex> lock(started);
    if (child) VostPassConsoleEvent(child, event);
    else pending = event;
    return true;
  });
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process)) {
    stop.End("中止の要求を受けました。インストーラは起動していません。");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(started);
    child = process.hProcess;
    if (pending) VostPassConsoleEvent(child, pending);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = Base::Auxiliary::kExitFailed;
  GetExitCodeProcess(process.hProcess, &status);
  if (exitCode) *exitCode = status;
  stop.End(FormatString("中止の要求を受けたため、インストーラに伝えてその終了を待ちました（終了コード %lu）。",
                        static_cast<unsigned long>(status)));
  CloseHandle(process.hProcess);  // only now: a signal meanwhile still passes its event through it
  CloseHandle(process.hThread);
  return true;
}

int SetupMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  Base::AppFrame::CAppInitializer initializer(instance, previousInstance, commandLine, showCommand);
  // setup takes no words: anything else on its command line was meant otherwise.
  if (const int answered = Base::Auxiliary::AnswerCommandLine("setup", kUsage, 0); answered >= 0) return answered;
  Base::AppFrame::CSingleApp single;
  if (!single.Create()) {
    Base::Thread::CThreadManager::GetInstance()->StopAll();
    ShowError("別のセットアップが実行中のため、セットアップが実行できません。\n"
              "そのインストールが終わってから、再度実行してください。");
    return Base::Auxiliary::kExitRefused;
  }
  const std::string appName = CInitializerScript::GetString("AppName");
  // Without its settings (started outside the distribution's folder) there is nothing to ask
  // about or look up: say where they are wanted instead of an empty question.
  if (appName.empty()) {
    ShowError("cfg\\init.ini に AppName がないため、セットアップが実行できません。\n"
              "cfg\\init.ini のあるフォルダで起動してください。");
    return Base::Auxiliary::kExitRefused;
  }
  // Held until the installer has ended, so the game cannot start meanwhile.
  Base::Thread::CMutex gameMutex;
  if (gameMutex.Create(appName.c_str()) != 1) {
    ShowError("ゲーム起動中のため、セットアップが実行できません。\nゲームを終了させてください。");
    return Base::Auxiliary::kExitRefused;
  }
  InstallRecord record;
  const Installed installed = FindInstalledGame(appName, record);
  if (const std::string busy = BusyRefusal(installed, record); !busy.empty()) {
    ShowError(busy);
    return Base::Auxiliary::kExitRefused;
  }
  // Nothing to install, and settings the installer could not take, are said before anything is asked.
  for (const std::string& problem : {UpdateFolderProblem(), SettingsProblem()})
    if (!problem.empty()) {
      ShowError(problem);
      return Base::Auxiliary::kExitRefused;
    }
  const std::string question =
      appName + CInitializerScript::GetString("Message1") + "\r\n" + CInitializerScript::GetString("Message2");
  if (MessageBoxA(nullptr, question.c_str(), "確認", MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return Base::Auxiliary::kExitCancelled;
  if (installed == Installed::kNo) {
    // An installation begun while the question waited holds the record now: that, not a missing
    // game, is why there is nothing to run the installer on.
    const std::string busy = BusyRefusal(IsRecordHeldByAnInstallation() ? Installed::kRecordBusy : Installed::kNo, record);
    ShowError(!busy.empty() ? busy
                            : "ゲームがインストールされていないため、セットアップが実行できません。\nゲームをインストールしてください。");
    return Base::Auxiliary::kExitRefused;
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
    return Base::Auxiliary::kExitRefused;
  }
  // The installer's status is setup's.
  DWORD status = Base::Auxiliary::kExitFailed;
  if (!RunProgramAndWait(Base::Auxiliary::QuoteArguments(line), "", &status)) {
    ShowError(VostReadablePath(line.front()) + "\nインストーラを起動できないため、セットアップが実行できません。");
    return Base::Auxiliary::kExitFailed;
  }
  return static_cast<int>(status);
}

}  // namespace VostGameSDK4th::Setup
