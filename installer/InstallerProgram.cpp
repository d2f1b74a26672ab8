#include "installer/InstallerProgram.h"

#include "installer/EnumFilename.h"
#include "installer/InstallerResources.h"
#include "installer/InstallerUtil.h"
#include "installer/SetupHelper2.h"
#include "installer/SignalStop.h"
#include "installer/UpdateCheck.h"
#include "platform/win32/kernel/MadeFolders.h"
#include "platform/win32/kernel/Readable.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/file/CommandLine.h"
#include "sdk/base/file/File.h"
#include "sdk/base/file/FileImpl.h"
#include "sdk/base/file/FindFile.h"
#include "sdk/base/file/InstallLock.h"
#include "sdk/base/file/InitializerScript.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <array>

namespace VostGameSDK4th::Installer {

using Base::AppFrame::CAppInitializer;
using Base::AppFrame::CInitializerScript;
using Base::Auxiliary::CSetupHelper2;
using Base::Auxiliary::ExitStatus;
using Base::Auxiliary::InstallRecord;

namespace {

constexpr char kUsage[] =
    "usage: installer LARGE NAME SOURCE GAME-FOLDER GAME UNINSTALLER DESKTOP MENU [ELEVATED]\n"
    "Copies every file below SOURCE into GAME-FOLDER under a progress dialog, then writes the\n"
    "install record, the uninstall list and the entries asked for. setup starts it with these\n"
    "arguments (docs/installer.md). LARGE, DESKTOP, MENU and ELEVATED are t or f: the large\n"
    "dialog, a desktop entry, menu entries, already running with the rights it needs.\n"
    "Exit status: 0 installed, 1 failed (the copy undone), 2 refused (nothing changed),\n"
    "3 cancelled (nothing changed).\n";

constexpr int kPictureCount = 50;
constexpr DWORD kPollMilliseconds = 10;
constexpr DWORD kCancelPause = 500;
constexpr DWORD kFinishPause = 1000;
constexpr int kFullPermille = 1000;

constexpr int kEntriesPerPump = 256;  // the size computation keeps the dialog answering
constexpr char kUninstallList[] = "uninstall.ini";

bool g_Cancel = false;           // set by the progress dialog when the user confirms the cancel
CSetupHelper2* g_Helper = nullptr;  // the copy the cancel question holds, while the dialog is up
HBITMAP g_FinishBitmap = nullptr;  // the finish dialog's picture from the settings

struct ProgressDialog {
  HWND dialog = nullptr;
  HWND bar = nullptr;
  HWND status = nullptr;
  HWND percent = nullptr;
  HWND picture = nullptr;
  HWND cancel = nullptr;
};

std::string Argument(int index) { return CAppInitializer::GetArgument(index); }
bool IsT(int index) { return Argument(index) == "t"; }

void ShowError(HWND owner, const char* text) { MessageBoxA(owner, text, "エラー", MB_OK | MB_ICONERROR); }

std::string NameOf(const std::string& path) {
  std::string folder, name;
  SplitDirectoryAndName(path, folder, name);
  return name;
}

std::string g_HeldInstallFolder;  // the game folder as the disk spells it, once it is held

// The game folder of argument 4 as a full path with backslashes, without one at its end: the
// record, the uninstall list and every path below it are written one way, however it was typed.
// Once the folder is held, its names are the disk's, resolved then: a folder that appears later
// at the path as typed (another case of letters) is never taken for it.
std::string InstallFolder() {
  if (!g_HeldInstallFolder.empty()) return g_HeldInstallFolder;
  return WithoutTrailingSeparator(CollapseBackslashes(GetFullPath(Argument(4))));
}

std::string UninstallListPath() { return CollapseBackslashes(InstallFolder() + "\\" + kUninstallList); }

InstallRecord RecordFromArguments() {
  const std::string folder = InstallFolder();
  return InstallRecord{Argument(2), folder, CollapseBackslashes(folder + "\\" + Argument(5)),
                       CollapseBackslashes(folder + "\\" + Argument(6)), true};
}

// Where the held folder is now, for a person: its place, or that it was deleted, or that a
// folder mounted over its path hides it (the path then leads to the mounted one, not to it).
std::string HeldFolderWhereabouts(const std::string& now, bool hidden) {
  if (hidden)
    return "インストールしていたフォルダは、その上に別のフォルダがマウントされたため、どのパスからもたどれません。"
           "マウントを外してから、そのフォルダに再度インストールすると、途中までの変更を元に戻します。";
  if (now.empty()) return "インストールしていたフォルダは削除されています。";
  return "インストールしていたフォルダは「" + VostReadablePath(now) +
         "」にあります。そのフォルダに再度インストールすると、途中までの変更を元に戻します。";
}

// The game folder, held for the whole run so that no other installation works on it meanwhile
// (made first when missing: a first installation holds it too). Folders made for it go again
// unless the update was installed, and only while its path still leads to the folder held: each
// in the folder above it, held since it was made, and only while it is the folder made.
class GameFolderHold {
 public:
  ~GameFolderHold() {
    if (!m_Installed && (!m_Lock.IsHeld() || LeadsHere())) m_Made.Remove();
    g_HeldInstallFolder.clear();
  }
  // Why nothing is held where the game folder was to be made or held: a link met where a folder
  // was to be made (kLinkOnTheWay), or the folder this run made no longer at its name when it was
  // to be held (kSwapped: moved away, a link or another folder put in its place). Nothing may be
  // done by the path then, which leads elsewhere. kNone otherwise: a folder that cannot be made,
  // or one that was there and cannot be held, is the write test's to explain.
  enum class Lost { kNone, kLinkOnTheWay, kSwapped };
  Base::File::CInstallLock::Result Take(const std::string& folder) {
    if (!m_Made.Make(folder)) {
      if (GetLastError() == ERROR_STOPPED_ON_SYMLINK) m_Lost = Lost::kLinkOnTheWay;
      return Base::File::CInstallLock::Result::kNoFolder;
    }
    const Base::File::CInstallLock::Result result = m_Lock.Take(folder, &m_Made);
    if (result == Base::File::CInstallLock::Result::kNoFolder && m_Made.Count() > 0) m_Lost = Lost::kSwapped;
    g_HeldInstallFolder = m_Lock.HeldByPath();
    return result;
  }
  Lost LostBeforeHeld() const { return m_Lost; }
  // Before this run waits for an elevated one, which takes the folder itself.
  void Release() {
    m_Lock.Release();
    g_HeldInstallFolder.clear();
  }
  void Installed() { m_Installed = true; }
  const VostMadeFolders& Made() const { return m_Made; }
  const Base::File::CInstallLock& Lock() const { return m_Lock; }
  // Whether the game folder's path still leads to the folder held.
  bool LeadsHere() const { return m_Lock.LeadsToHeldFolder(InstallFolder()); }
  bool IsDisplaced() const { return m_Lock.IsHeld() && !LeadsHere(); }
  // What the user is told when it does not: both folders, and what puts the held one right. Every
  // step went through the held folder, so what stands at the path now was never touched.
  std::string DisplacedText() const {
    bool hidden = false;
    const std::string now = m_Lock.HeldFolderPath(&hidden);
    return "インストール先「" + VostReadablePath(InstallFolder()) +
           "」が、インストール中に別のフォルダに置き換えられたため、インストールを中止しました。\n" + HeldFolderWhereabouts(now, hidden) +
           "\n「" + VostReadablePath(InstallFolder()) + "」に今あるものには、何も変更していません。";
  }

 private:
  Base::File::CInstallLock m_Lock;
  VostMadeFolders m_Made;
  bool m_Installed = false;
  Lost m_Lost = Lost::kNone;
};

// The end of a run whose game folder was displaced: nothing more is done in either folder.
ExitStatus StopDisplaced(const GameFolderHold& hold) {
  ShowError(nullptr, hold.DisplacedText().c_str());
  return Base::Auxiliary::kExitFailed;
}

// Whether the install folder takes files: its first file is opened for writing (made when
// missing). What the test made for it goes again, so a refusal leaves nothing behind. Each step
// only while the folder's path leads to the folder held. `failure` keeps why the file could not
// be made or opened.
bool CanWriteInstallFolder(const GameFolderHold& hold, const std::string& testFile, DWORD& failure) {
  failure = ERROR_SUCCESS;
  if (!hold.LeadsHere()) return false;
  std::vector<std::string> made;
  // A folder that cannot be made fails the file's creation below, which keeps why (a link on the
  // way among them): the folders' own answer adds nothing here.
  CreateMissingFolders(FolderOf(testFile), made);
  const bool existed = GetFileAttributesA(testFile.c_str()) != INVALID_FILE_ATTRIBUTES;
  bool writable = hold.LeadsHere();
  if (writable) {
    Base::File::CFile file;
    writable = file.Create(testFile, false);
    if (!writable) failure = GetLastError();
  }
  if (!hold.LeadsHere()) return false;
  if (writable && !existed) DeleteFileA(testFile.c_str());
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
    if (hold.LeadsHere()) RemoveDirectoryPath(*folder);
  return writable;
}

// Why a step below the held game folder was refused: a link, another file system (a mount) or a
// folder other than the one met there before, on the way.
bool IsLeadingOutOfTheGameFolder(DWORD error) {
  return error == ERROR_STOPPED_ON_SYMLINK || error == ERROR_NOT_SAME_DEVICE || error == ERROR_FILE_INVALID;
}

constexpr char kLeadsOutReason[] =
    "インストール先にリンクか、別のファイルシステムがマウントされたフォルダが含まれているため、インストールできません。";

// A copy that a killed run left half done is put right before anything looks at the game
// folder, whatever this run then does. Only under the game folder's hold: a work folder there
// is no live run's.
void RecoverInterruptedCopies(const GameFolderHold& hold) {
  CSetupHelper2 helper;
  if (hold.Lock().IsHeld()) helper.GuardInstallFolder(&hold.Lock());
  // The folder held is the one this run installs into: a killed first install that made it
  // leaves it to this run.
  helper.RecoverInterruptedCopies(InstallFolder(), true);
}

// The mount point of the disc (CD, DVD: ISO 9660 or UDF) `folder` lies on; empty when none.
std::string MountedDiscOf(const std::string& folder) {
  char disc[4 * MAX_PATH];
  const DWORD length = VostMountedDiscOf(folder.c_str(), disc, sizeof disc);
  return length > 0 && length < sizeof disc ? std::string(disc, length) : std::string();
}

// What each argument is, for the refusal of an empty one.
constexpr const char* kArgumentMeanings[Base::Auxiliary::kInstallerArgumentCount] = {
    "ダイアログの種類", "アプリケーション名", "アップデートのフォルダ", "インストール先のフォルダ",
    "ゲームのプログラム", "アンインストーラ", "デスクトップのエントリ", "メニューのエントリ"};

// Why the arguments cannot be taken; empty when they can. Fewer than eight: not started by
// setup; an empty one given: which.
std::string ArgumentProblem() {
  const size_t given = Base::AppFrame::SplitCommandLine(GetCommandLineA()).size() - 1;
  if (given < Base::Auxiliary::kInstallerArgumentCount) return "setupより起動してください。";
  for (int i = 1; i <= Base::Auxiliary::kInstallerArgumentCount; ++i)
    if (Argument(i).empty())
      return FormatString("インストーラの引数 %d（%s）が空のため、インストールできません。\nsetupより起動してください。", i,
                          kArgumentMeanings[i - 1]);
  return "";
}

// Starts this program again with the same arguments and "t", elevated, and waits for it, its
// exit status in `status`; false when the elevation was refused or the program could not start.
bool Relaunch(DWORD& status) {
  std::vector<std::string> arguments;
  for (int i = 1; i <= Base::Auxiliary::kInstallerArgumentCount; ++i) arguments.push_back(Argument(i));
  arguments.push_back("t");
  return ShellExecuteAndWait(GetModulePath(), true, "", Base::Auxiliary::QuoteArguments(arguments), &status);
}

ProgressDialog OpenProgressDialog(HINSTANCE instance, bool large) {
  ProgressDialog p;
  p.dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(large ? kLargeProgressDialog : kSmallProgressDialog),
                                nullptr, ProgressDialogProc, 0);
  p.bar = GetDlgItem(p.dialog, kProgressBar);
  p.status = GetDlgItem(p.dialog, kStatusText);
  p.percent = GetDlgItem(p.dialog, kPercentText);
  p.picture = GetDlgItem(p.dialog, kPicture);
  p.cancel = GetDlgItem(p.dialog, IDCANCEL);
  SendMessageA(p.bar, PBM_SETRANGE, 0, MAKELPARAM(0, kFullPermille));
  SetWindowTextA(p.status, "インストール初期処理");
  EnableWindow(p.cancel, FALSE);
  SetWindowTextA(p.dialog, FormatString("%s インストール", Argument(2).c_str()).c_str());
  ShowWindow(p.dialog, SW_SHOWNORMAL);
  PumpDialogMessages(p.dialog);
  return p;
}

std::array<InstallPicture, kPictureCount> LoadPictures() {
  std::array<InstallPicture, kPictureCount> pictures;
  for (int n = 1; n <= kPictureCount; ++n) {
    const std::string file = CInitializerScript::GetString(FormatString("InstallBitmap%d", n));
    if (file.empty()) continue;
    pictures[n - 1].bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    pictures[n - 1].threshold = CInitializerScript::GetInt(FormatString("InstallBitmapPer%d", n));
  }
  return pictures;
}

void DeletePictures(std::array<InstallPicture, kPictureCount>& pictures) {
  for (InstallPicture& picture : pictures)
    if (picture.bitmap) DeleteObject(picture.bitmap);
}

void SwitchPicture(const ProgressDialog& p, const std::array<InstallPicture, kPictureCount>& pictures, int percent,
                   HBITMAP& current) {
  const int chosen = ChoosePicture(pictures.data(), kPictureCount, percent);
  if (chosen < 0 || pictures[chosen].bitmap == current) return;
  current = pictures[chosen].bitmap;
  SendMessageA(p.picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(current));
}

// The copy list and its total; false when a file cannot be looked up (after the box) or the
// user cancelled meanwhile.
bool ListFiles(const ProgressDialog& p, const Base::File::CEnumFilename& files, const std::string& source,
               CSetupHelper2& helper, std::vector<std::string>& hidden) {
  uint64_t total = 0;
  const std::string installFolder = InstallFolder();
  for (int i = 0; i < files.GetCount(); ++i) {
    if (i % kEntriesPerPump == 0) PumpDialogMessages(p.dialog);
    if (g_Cancel || CSignalStop::IsRequested()) return false;
    WIN32_FIND_DATAA data;
    Base::File::CFindFile finder;
    if (!finder.Find(files.GetName(i), data)) {
      ShowError(p.dialog, "ファイル情報の取得ができません。");
      return false;
    }
    total += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
    const std::string relative = GetRelativePath(files.GetName(i), source);
    helper.AddCopyFile(relative);
    const std::string destination = CollapseBackslashes(installFolder + "\\" + relative);
    std::string name, extension;
    SplitExtension(destination, name, extension);
    if (extension == "ini" || relative == "FULL") hidden.push_back(destination);
    helper.SetTotalSize(total);
  }
  return true;
}

void PollCopy(const ProgressDialog& p, CSetupHelper2& helper, const std::array<InstallPicture, kPictureCount>& pictures,
              bool large, HBITMAP& currentPicture) {
  int lastPermille = 0;
  std::string lastName;
  while (!helper.IsFinished() && !helper.IsError() && !g_Cancel && !CSignalStop::HoldsCopy()) {
    const std::string name = NameOf(helper.GetCurrentFileName());
    if (name != lastName) {
      lastName = name;
      SetWindowTextA(p.status, FormatString("コピー中：%s", name.c_str()).c_str());
    }
    // Nothing to copy counts as all of it.
    const uint64_t total = helper.GetTotalSize();
    const int permille = total ? static_cast<int>(helper.GetCopiedSize() * kFullPermille / total) : kFullPermille;
    if (permille != lastPermille) {
      lastPermille = permille;
      SetWindowTextA(p.percent, FormatString("%3d %%", permille / 10).c_str());
      SendMessageA(p.bar, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
      if (large) SwitchPicture(p, pictures, permille / 10, currentPicture);
    }
    PumpDialogMessages(p.dialog);
    Sleep(kPollMilliseconds);
  }
}

// The box of a file that could not be written after the copy: the file, what failed, the
// system's reason (the thread's last error).
std::string WriteFailure(const std::string& path, const char* failure) {
  return VostReadablePath(path) + "\n" + failure + "\n" + SystemErrorText(GetLastError());
}

// Hidden files, the record, the shortcuts and the uninstall list. What could not be written, for
// the box (the first failure ends it); empty when everything was, or when the game folder was
// found displaced before the list (the caller asks the copy, and says so).
std::string FinishInstallation(CSetupHelper2& helper, const std::vector<std::string>& hidden) {
  const InstallRecord record = RecordFromArguments();
  for (const std::string& path : hidden) AddHiddenAttribute(path);
  if (!helper.WriteInstallRecord(record))
    return WriteFailure(Base::Auxiliary::InstallRecordPath(), "インストール情報の書き込みに失敗しました。");
  const std::string& name = record.name;
  // An entry that could not be made (a link in its place is never written through) is not listed:
  // the uninstaller would remove what stands there.
  if (IsT(7) && helper.CreateDesktopShortcut(record.gameExecute, name)) helper.AddDesktopShortcutToUninstall(name);
  if (IsT(8)) {
    const std::string folder = "TOLBIN\\" + name, shortcut = folder + "\\" + name;
    helper.CreateProgramsFolder("TOLBIN");
    helper.CreateProgramsFolder(folder);
    const bool gameEntry = helper.CreateProgramsShortcut(record.gameExecute, shortcut);
    // An entry that would start nothing is not made: the uninstaller is not part of every update.
    const bool uninstallerEntry = GetFileAttributesA(record.uninstaller.c_str()) != INVALID_FILE_ATTRIBUTES &&
                                  helper.CreateProgramsShortcut(record.uninstaller, shortcut + "のアンインストール");
    helper.AddProgramsFolderToUninstall("TOLBIN");
    helper.AddProgramsFolderToUninstall(folder);
    if (gameEntry) helper.AddProgramsShortcutToUninstall(shortcut);
    if (uninstallerEntry) helper.AddProgramsShortcutToUninstall(shortcut + "のアンインストール");
  }
  if (!helper.IsInPlace()) return "";
  if (!helper.WriteUninstallIni(kUninstallList))
    return WriteFailure(UninstallListPath(), "アンインストール情報の書き込みに失敗しました。");
  return "";
}

// How a copy that did not complete ended; asked once the rollback has waited for the worker to
// end, as the worker says it failed before it has finished.
ExitStatus UnfinishedCopyStatus(bool started, CSetupHelper2& helper) {
  if (helper.IsDisplaced()) return Base::Auxiliary::kExitFailed;
  if (g_Cancel || CSignalStop::HoldsCopy()) return Base::Auxiliary::kExitCancelled;
  // Too little space or no record file: refused before anything was touched.
  if (started && !helper.IsFinished()) return Base::Auxiliary::kExitRefused;
  return Base::Auxiliary::kExitFailed;
}

// What an undo could not put back: each file of the copy, whose old one waits in the work folder,
// then the install record and the uninstall list, each with why; empty when everything was.
std::string NotPutBackText(CSetupHelper2& helper) {
  std::string text;
  if (const std::vector<std::string> left = helper.NotPutBack(); !left.empty()) {
    text = "次のファイルを元に戻せませんでした:";
    for (const std::string& path : left) text += "\n" + VostReadablePath(path);
    text += "\n元のファイルは「" + VostReadablePath(helper.WorkDirectory()) + "」に残してあります。";
  }
  if (const std::string records = helper.RecordFilesNotPutBack(); !records.empty())
    text += (text.empty() ? "" : "\n") + records;
  return text;
}

// The box that ends a run that installed nothing: `failure` (what failed after the copy, or
// nothing when the copy's own box said it) or the displaced game folder, and what the undo could
// not put back. A run a signal ends says the latter on standard error instead.
void ShowNotInstalled(const std::string& failure, CSetupHelper2& helper, const GameFolderHold& hold) {
  const bool displaced = helper.IsDisplaced();
  std::string text = displaced ? hold.DisplacedText() : failure;
  if (const std::string left = CSignalStop::IsRequested() ? "" : NotPutBackText(helper); !left.empty()) {
    if (!text.empty() && text.back() != '\n') text += "\n";
    text += (displaced ? "" : "インストールを取り消しましたが、") + left;
  }
  if (!text.empty()) ShowError(nullptr, text.c_str());
}

void ShowFinishNotice(HINSTANCE instance, bool large) {
  if (large)
    DialogBoxParamA(instance, MAKEINTRESOURCEA(kFinishDialog), nullptr, FinishDialogProc, 0);
  else
    MessageBoxA(nullptr, "インストールが正常に終了しました。", "正常終了", MB_OK | MB_ICONINFORMATION);
}

ExitStatus InstallUnderDialog(HINSTANCE instance, const Base::File::CEnumFilename& files, const std::string& source,
                              CSetupHelper2& helper, const GameFolderHold& hold) {
  const bool large = IsT(1);
  const ProgressDialog p = OpenProgressDialog(instance, large);
  std::array<InstallPicture, kPictureCount> pictures{};
  HBITMAP currentPicture = nullptr;
  if (large) {
    pictures = LoadPictures();
    currentPicture = pictures[0].bitmap;
    SendMessageA(p.picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(currentPicture));
  }
  SetWindowTextA(p.status, "インストールサイズ計算中");
  // A large update takes a while to measure: it can be cancelled from here on.
  g_Helper = &helper;
  EnableWindow(p.cancel, TRUE);
  PumpDialogMessages(p.dialog);
  helper.SetOwnerWindow(p.dialog);
  helper.SetAppName(Argument(2));
  helper.SetSourceDirectory(Argument(3));
  helper.SetInstallDirectory(InstallFolder());
  std::vector<std::string> hidden;
  if (!ListFiles(p, files, source, helper, hidden)) {
    g_Helper = nullptr;
    DestroyWindow(p.dialog);
    DeletePictures(pictures);
    return g_Cancel ? Base::Auxiliary::kExitCancelled : Base::Auxiliary::kExitFailed;
  }
  SetWindowTextA(p.status, "インストール中");
  const bool started = helper.Start();
  if (started) PollCopy(p, helper, pictures, large, currentPicture);
  EnableWindow(p.cancel, FALSE);
  g_Helper = nullptr;
  // A confirmed cancel or a signal holds the copy short of its end, so it is always undone.
  if (!started || helper.IsError() || g_Cancel || CSignalStop::HoldsCopy()) {
    SetWindowTextA(p.status, "キャンセル処理");
    PumpDialogMessages(p.dialog);
    helper.Rollback();
    const ExitStatus status = UnfinishedCopyStatus(started, helper);
    Sleep(kCancelPause);
    DestroyWindow(p.dialog);
    DeletePictures(pictures);
    ShowNotInstalled("", helper, hold);
    return status;
  }
  SendMessageA(p.bar, PBM_SETPOS, kFullPermille, 0);
  SetWindowTextA(p.status, "インストール後処理");
  PumpDialogMessages(p.dialog);
  // The replaced files are kept until the record and the list are written: a failure undoes all.
  const std::string failure = helper.IsInPlace() ? FinishInstallation(helper, hidden) : "";
  if (!failure.empty()) helper.Rollback();
  const bool installed = failure.empty() && !helper.IsDisplaced() && helper.Commit();
  if (!installed) helper.PutBackRecordFiles();
  Sleep(kFinishPause);
  DestroyWindow(p.dialog);
  if (!installed)
    ShowNotInstalled(failure, helper, hold);
  else if (!CSignalStop::IsRequested())  // ending on a signal, nobody waits for the notice
    ShowFinishNotice(instance, large);
  DeletePictures(pictures);
  return installed ? Base::Auxiliary::kExitInstalled : Base::Auxiliary::kExitFailed;
}

// What standard error says of a run a signal ended: installed, undone, or undone but for the
// files named (NotPutBackText).
std::string SignalNotice(ExitStatus status, CSetupHelper2& helper) {
  const std::string folder = VostReadablePath(InstallFolder());
  if (status == Base::Auxiliary::kExitInstalled) return "中止の要求を受けましたが、インストールは完了していました: " + folder;
  const std::string left = NotPutBackText(helper);
  if (left.empty()) return "中止の要求を受けたため、インストールを取り消しました。インストール先は元のままです: " + folder;
  return "中止の要求を受けたため、インストールを取り消しましたが、" + left;
}

ExitStatus RunInstallation(HINSTANCE instance, const Base::File::CEnumFilename& files, const std::string& source,
                           const GameFolderHold& hold) {
  // Made only now: the record file it holds open would lock out an elevated second run.
  CSetupHelper2 helper;
  // The record and the uninstall list are looked at before any work, so that nothing is copied
  // that could not be recorded.
  if (const std::string problem = helper.PrepareRecordFiles(UninstallListPath()); !problem.empty()) {
    ShowError(nullptr, problem.c_str());
    return Base::Auxiliary::kExitRefused;
  }
  if (hold.Made().Count() > 0) helper.SetMadeGameFolders(static_cast<uint32_t>(hold.Made().Count()), hold.Made().Text());
  if (hold.Lock().IsHeld()) helper.GuardInstallFolder(&hold.Lock());
  CSignalStop stop([&helper](DWORD) { return helper.HoldForQuestion(); });
  const ExitStatus status = InstallUnderDialog(instance, files, source, helper, hold);
  stop.End(SignalNotice(status, helper));
  return status;
}

}  // namespace

int ChoosePicture(const InstallPicture* pictures, int count, int percent) {
  for (int n = count - 1; n >= 0; --n)
    if (pictures[n].bitmap && pictures[n].threshold != -1 && pictures[n].threshold <= percent) return n;
  return -1;
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL) return FALSE;
  // The copy waits for the answer; once it can no longer be undone nothing is asked.
  if (g_Cancel || (g_Helper && !g_Helper->HoldForQuestion())) return TRUE;
  if (MessageBoxA(dialog, "セットアップをキャンセルしますか？", "確認", MB_YESNO | MB_ICONINFORMATION) == IDYES)
    g_Cancel = true;  // the hold stays until the rollback
  else if (g_Helper && !CSignalStop::HoldsCopy())
    g_Helper->ReleaseHold();
  return TRUE;
}

INT_PTR CALLBACK FinishDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    const std::string file = CInitializerScript::GetString("DialogBitmap");
    g_FinishBitmap = static_cast<HBITMAP>(LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (g_FinishBitmap)
      SendDlgItemMessageA(dialog, kPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(g_FinishBitmap));
    SetWindowTextA(dialog, FormatString("%s インストール", Argument(2).c_str()).c_str());
    return FALSE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    if (g_FinishBitmap) DeleteObject(g_FinishBitmap);
    g_FinishBitmap = nullptr;
    return TRUE;
  }
  return FALSE;
}

void PumpDialogMessages(HWND dialog) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
}

int InstallerMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
  // A name its folder lacks, its settings first, may be on the distribution's disc: on before they are read.
  Base::File::CFileImpl::SetCdRomFallback(true);
  CAppInitializer initializer(instance, previousInstance, commandLine, showCommand);
  // Eight words, and a ninth from the elevated run of itself.
  const int words = Base::Auxiliary::kInstallerArgumentCount + (IsT(Base::Auxiliary::kInstallerArgumentCount + 1) ? 1 : 0);
  if (const int answered = Base::Auxiliary::AnswerCommandLine("installer", kUsage, words); answered >= 0) return answered;
  g_Cancel = false;
  RegisterInstallerResources(instance);
  // The launcher is named as it is called on this system.
  if (const std::string problem = ArgumentProblem(); !problem.empty()) {
    ShowError(nullptr, problem.c_str());
    return Base::Auxiliary::kExitRefused;
  }
  // A game folder past the full paths the installer takes (it then has none) is said to be one.
  if (!IsShortEnoughGameFolder(InstallFolder())) {
    const std::string shown = VostReadablePath(InstallFolder().empty() ? Argument(4) : InstallFolder());
    ShowError(nullptr, UpdateRefusal{shown, kPathTooLongReason}.Text().c_str());
    return Base::Auxiliary::kExitRefused;
  }
  if (const std::string overlong = OverlongName(InstallFolder()); !overlong.empty()) {
    ShowError(nullptr, UpdateRefusal{VostReadablePath(overlong), kNameTooLongReason}.Text().c_str());
    return Base::Auxiliary::kExitRefused;
  }
  // Every text the record keeps must fit its field: nothing is copied that could not be recorded.
  if (!Base::Auxiliary::FitsRecord(RecordFromArguments())) {
    ShowError(nullptr, "インストール情報が長すぎるため、インストールできません。");
    return Base::Auxiliary::kExitRefused;
  }
  const std::string source = GetFullPath(Argument(3));
  // Nothing to install is no installation: refused before anything is looked at or written.
  if (const std::string problem = UpdateFolderProblem(source, VostReadablePath(source)); !problem.empty()) {
    ShowError(nullptr, (problem + "ため、インストールできません。").c_str());
    return Base::Auxiliary::kExitRefused;
  }
  // A file where the game folder, or a folder above it, is named cannot take an update, whatever
  // rights the installer had.
  if (const std::string file = FileInTheWay(InstallFolder()); !file.empty()) {
    ShowError(nullptr, ("インストール先「" + VostReadablePath(file) + "」がフォルダでなくファイルのため、インストールできません。").c_str());
    return Base::Auxiliary::kExitRefused;
  }
  // The mounted discs are where an update may come from, never where it goes, writable or not.
  if (const std::string disc = MountedDiscOf(InstallFolder()); !disc.empty()) {
    ShowError(nullptr, ("インストール先「" + VostReadablePath(InstallFolder()) + "」はディスク「" + VostReadablePath(disc) +
                        "」の上にあるため、インストールできません。\n"
                        "ディスクでないフォルダを指定して、再度インストールを試みてください。").c_str());
    return Base::Auxiliary::kExitRefused;
  }
  // A folder this run cannot make is one it cannot write either: the write test below says so.
  GameFolderHold hold;
  if (hold.Take(InstallFolder()) == Base::File::CInstallLock::Result::kBusy) {
    ShowError(nullptr, ("インストール先「" + VostReadablePath(InstallFolder()) +
                        "」では別のインストールが実行中のため、インストールできません。\n"
                        "そのインストールが終わってから、再度インストールを試みてください。").c_str());
    return Base::Auxiliary::kExitRefused;
  }
  if (hold.LostBeforeHeld() == GameFolderHold::Lost::kLinkOnTheWay) {
    ShowError(nullptr, UpdateRefusal{VostReadablePath(InstallFolder()), kLeadsOutReason}.Text().c_str());
    return Base::Auxiliary::kExitRefused;
  }
  if (hold.LostBeforeHeld() == GameFolderHold::Lost::kSwapped) {
    ShowError(nullptr, ("インストール先「" + VostReadablePath(InstallFolder()) +
                        "」が、インストールを始める前に移動されたか別のものに置き換えられたため、インストールできません。\n「" +
                        VostReadablePath(InstallFolder()) + "」に今あるものには、何も変更していません。").c_str());
    return Base::Auxiliary::kExitRefused;
  }
  RecoverInterruptedCopies(hold);
  if (hold.IsDisplaced()) return StopDisplaced(hold);
  // Nothing is copied from an update that could write outside the game folder or hang the copy.
  const UpdateRefusal refusal = CheckUpdate(source, InstallFolder());
  if (refusal.IsRefused()) {
    ShowError(nullptr, refusal.Text().c_str());
    return Base::Auxiliary::kExitRefused;
  }
  Base::File::CEnumFilename files;
  files.Enumerate(source, "*.*", true);
  const std::string testFile =
      files.GetCount() > 0 ? CollapseBackslashes(InstallFolder() + "\\" + GetRelativePath(files.GetName(0), source)) : "";
  DWORD failure = ERROR_SUCCESS;
  if (!IsT(9) && files.GetCount() > 0 && !CanWriteInstallFolder(hold, testFile, failure)) {
    if (hold.IsDisplaced()) return StopDisplaced(hold);
    // A link, a mount or a swapped folder on the way is no matter of rights: no elevation helps.
    if (IsLeadingOutOfTheGameFolder(failure)) {
      ShowError(nullptr, UpdateRefusal{VostReadablePath(testFile), kLeadsOutReason}.Text().c_str());
      return Base::Auxiliary::kExitRefused;
    }
    // Nor is a file put where the update has a folder since the update was checked: it is named
    // as that check names one.
    if (const std::string file = FileInTheWay(FolderOf(testFile)); !file.empty()) {
      ShowError(nullptr, UpdateRefusal{VostReadablePath(file), kFileInTheWayReason}.Text().c_str());
      return Base::Auxiliary::kExitRefused;
    }
    // Without the elevation the installation cannot go on; the user is told why. The elevated
    // run's status is this run's.
    DWORD status = Base::Auxiliary::kExitRefused;
    hold.Release();
    if (Relaunch(status)) return static_cast<int>(status);
    ShowError(nullptr,
              "インストール先のフォルダに書き込むことができません。\n"
              "書き込みのできるフォルダを指定して、再度インストールを試みてください。");
    return Base::Auxiliary::kExitRefused;
  }
  const ExitStatus status = RunInstallation(instance, files, source, hold);
  if (status == Base::Auxiliary::kExitInstalled) hold.Installed();
  return status;
}

}  // namespace VostGameSDK4th::Installer
