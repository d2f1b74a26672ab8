#include "game/app/MyAppBase.h"

#include "game/app/App.h"
#include "game/app/ChangeWindowType.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/app/DebugWindowApplication.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/debug/StartUpTimes.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/file/InstallLock.h"
#include "sdk/base/file/InstallerWorkFolder.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/Mutex.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/gamelibrary/talk/ScriptToolHelper.h"
#include "sdk/sound/DirectSound.h"

namespace Velmora {

using namespace VostGameSDK4th::Base;
using AppFrame::CInitializerScript;

namespace {

void OpenSoundDevice(HWND window) { Sound::CDirectSoundManager::GetInstance()->Initialize(window); }
void CloseSoundDevice(HWND window) { Sound::CDirectSoundManager::GetInstance()->Finalize(window); }

bool IsTwentyFourBitDesktop() {
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return bits == 24;
}

constexpr const char* kAlreadyRunning = "ゲームはすでに起動しています。";

// A start the game refuses tells the player why, makes no window, and ends with a failure status
// (a second copy used to end silently with success: a player double-clicking saw nothing at all).
int RefuseStart(const char* text, UINT icon) {
  MessageBoxA(nullptr, text, "警告", MB_OK | icon);
  return kGameRefused;
}

// The named objects that keep one copy of the game need a folder of the user's: where none can
// be had, the player learns which folders were tried and why.
std::string CannotStartText() {
  const std::string problem = VostRuntimeFolderProblem();
  return problem.empty() ? "ゲームを起動できませんでした。" : "ゲームを起動できませんでした。\n実行時フォルダを使えません: " + problem;
}

std::string GameFolder() {
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  return folder;
}

// An installation working on the game's folder now (setup's, which holds the game's mutex too, or
// an installer's alone) changes the files under the game: it is told as what it is.
std::string InstallRunningProblem() {
  if (!File::CInstallLock::IsInstalling(GameFolder())) return "";
  return "アップデートをインストール中のため、ゲームを起動できません。\n" + VostReadablePath(GameFolder()) +
         "\nインストールが終わってから起動してください。";
}

// An update cut short (the installer killed) leaves old and new files mixed in the game's folder:
// the game does not play them, and says what puts them right.
std::string InterruptedUpdateProblem() {
  const std::string folder = GameFolder();
  const std::vector<std::string> work = File::FindInstallerWorkFolders(folder);
  if (work.empty()) return "";
  return "アップデートのインストールが途中で止まっているため、ゲームを起動できません。\n" + VostReadablePath(work.front()) +
         "\nsetup を起動して、アップデートを完了させるか元に戻してください。";
}

// The log has made the user data folder by now: where it could not (a path past what the file
// system takes), the player learns at once that nothing will be saved, and where.
void CheckUserDataFolder() {
  const std::string folder = AppFrame::GetUserDataDirectory();
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  const std::string shown = VostReadablePath(folder);
  DebugLog("StartLog() ユーザーデータのフォルダーを作れない[%s]", shown.c_str());
  const std::string text = "セーブデータのフォルダーを作れないため、保存できません。\n" + shown;
  MessageBoxA(nullptr, text.c_str(), "警告", MB_OK | MB_ICONWARNING);
}

// Without its settings the game plays on defaults (another user folder among them): the player
// learns which file it looked for (in the game's folder, where it starts), on the terminal, in
// the log and in a box.
void CheckSettingsRead() {
  const AppFrame::CAppInitializer* initializer = AppFrame::g_pAppInitializer;
  if (!initializer || initializer->HasReadSettings()) return;
  const std::string shown = VostReadablePath(GetFullPath("cfg\\init.ini"));
  DebugLog("StartLog() 設定ファイルを読めない[%s]", shown.c_str());
  const std::string text = "設定ファイルを読み込めないため、初期設定で起動します。\n" + shown;
  MessageBoxA(nullptr, text.c_str(), "警告", MB_OK | MB_ICONWARNING);
}

void StartLog() {
  auto* log = Auxiliary::CDebugWindow::GetInstance();
  log->SetFileLogging(true);
  log->_RotateLog();
  CheckUserDataFolder();
  CheckSettingsRead();
  // A player whose saves seem gone finds here why the game looked in another folder.
  const std::string problem = AppFrame::GetUserDataDirectoryProblem();
  if (!problem.empty())
    DebugLog("StartLog() ユーザーデータを%sに置く: %s", VostReadablePath(AppFrame::GetUserDataDirectory()).c_str(), problem.c_str());
  if (CInitializerScript::GetInt("DebugMode") != 0) Auxiliary::CDebugWindowApplication::Enable();
}

}  // namespace

CMyAppBase::~CMyAppBase() { Stop(); }

void CMyAppBase::Main() {
  CApp app(m_pSceneFactory, m_FrameLimit);
  app.ReportSessionSaveTo(&m_SessionSaved);
  app.Run();
}

void CMyAppBase::GetWindowInfo(AppFrame::CWindowInfo* info) {
  CChangeWindowType saved;
  saved.GetInitialClientSize(info->m_Width, info->m_Height);
  info->m_Title = CInitializerScript::GetString("WindowTitle");
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), "ID_ICON");
  info->m_WndClass.hIcon = icon;
  info->m_WndClass.hIconSm = icon;
}

bool CMyAppBase::ConfirmClose() {
  return MessageBoxA(AppFrame::GetCurrentAppHWnd(), "ゲームを終了します。\nよろしいですか？", "終了確認",
                     MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

int GameMain(ISceneFactory* sceneFactory, int frameLimit) {
  VostGameSDK4th::GameLibrary::CScriptToolHelper::GetInstance()->Initialize();
  AppFrame::CSingleApp single;
  if (!single.Create()) {
    Thread::CThreadManager::GetInstance()->StopAll();
    return RefuseStart(kAlreadyRunning, MB_ICONWARNING);
  }
  if (const std::string problem = InstallRunningProblem(); !problem.empty()) return RefuseStart(problem.c_str(), MB_ICONERROR);
  Sound::GetDirectSoundConfig()->globalFocus = true;
  Thread::CMutex product;
  switch (product.Create(CInitializerScript::GetString("AppName").c_str())) {
    case 1:
      break;
    case 2:
      return RefuseStart(kAlreadyRunning, MB_ICONWARNING);
    default:
      return RefuseStart(CannotStartText().c_str(), MB_ICONERROR);
  }
  if (const std::string problem = InterruptedUpdateProblem(); !problem.empty()) return RefuseStart(problem.c_str(), MB_ICONERROR);
  if (IsTwentyFourBitDesktop())
    return RefuseStart(
        "画面解像度24bitカラーで起動することができません。\n16bitカラーか、32bitカラーに変更して、再度変更してください。",
        MB_ICONERROR);
  Auxiliary::CStartUpTimes::GetInstance()->Mark("ウィンドウシステムに接続");
  StartLog();
  AppFrame::CAppFrame::SetSoundDeviceHooks(OpenSoundDevice, CloseSoundDevice);
  CMyAppBase app(sceneFactory, frameLimit);
  app.Run();
  Thread::CThreadManager::GetInstance()->WaitAll();
  // Started by the script editor, a script that could not be played is a failed run.
  if (VostGameSDK4th::GameLibrary::CScriptToolHelper::GetInstance()->HasUnplayableScript()) return kGameRefused;
  return app.SessionSaved() ? kGameEnded : kGameNotSaved;
}

}  // namespace Velmora
