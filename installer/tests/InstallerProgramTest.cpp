// The installer from its command line to its end, headless: the dialog's trace, the files, the
// install record, the uninstall list, the refusals and the elevated re-launch.
#include "installer/InstallRecord.h"
#include "installer/InstallerProgram.h"
#include "installer/SetupHelper2.h"
#include "installer/SignalStop.h"
#include "installer/UpdateCheck.h"
#include "installer/tests/InstallerFixture.h"
#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/InstallLock.h"
#include "testsupport/TrailByteNames.h"
#include "platform/win32/kernel/DiskPath.h"
#include "platform/win32/tests/HelperProcess.h"
#include "platform/win32/kernel/Text.h"
#include "sdk/base/util/PathUtil.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace VostGameSDK4th;
using Installer::InstallPicture;

// The installer run in this process, on the driven clock unless told: its pauses (the second its
// dialog stays after the copy, the half second after a cancel) and its polls take no real time,
// while the copy runs on its thread as ever.
enum class Clock { kDriven, kReal };
int RunInstallerMain(Clock clock = Clock::kDriven) {
  if (clock == Clock::kDriven) VostDriveClock(GetTickCount());
  const int status = Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  if (clock == Clock::kDriven) VostReleaseClock();
  return status;
}

class InstallerProgramTest : public vost::test::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    Write("source/a.bin", std::string(40000, 'a'));
    Write("source/sub/b.bin", "b");
    Write("source/data/config.ini", "[c]");
    // Two names differing only in case would be one file in one folder, as on Windows.
    Write("source/sub/CONFIG.INI", "[C]");
    Write("source/FULL", "f");
    Write("source/data/FULL", "g");
    Write("game/velmora", "game");
    Write("run/cfg/init.ini", "DialogBitmap none.bmp\n");
  }
  // The eight arguments setup passes, each replaceable.
  std::vector<std::string> Arguments() const {
    return {"f", "Velmora", Win("source"), Win("game"), "velmora", "uninstall", "f", "f"};
  }
  void Run(const std::vector<std::string>& arguments, int status = Base::Auxiliary::kExitInstalled,
           Clock clock = Clock::kDriven) {
    std::vector<std::string> line = {"installer"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    VostSetCommandLine(Base::Auxiliary::QuoteArguments(line).c_str());
    SetCurrentDirectoryA(Win("run").c_str());
    EXPECT_EQ(RunInstallerMain(clock), status);
  }
  static std::vector<std::string> Texts(int control) {
    std::vector<std::string> texts;
    for (const VostDialogTraceEntry& entry : VostGetDialogTrace())
      if (entry.control == control && entry.change == VostDialogChange::kText) texts.push_back(entry.text);
    return texts;
  }
  std::string RecordFile() const { return Read("data/Tolbin/SetupInformation/Information.reg"); }
  // Runs the installer, which refuses with the one box `text` and leaves the folders `kept`
  // (below the temporary folder) as they were.
  void RunRefused(const std::string& text, const std::vector<std::string>& kept,
                  const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> before;
    for (const std::string& folder : kept) before.push_back(Snapshot(folder));
    const int boxes = BoxesShown();
    Run(arguments.empty() ? Arguments() : arguments, Base::Auxiliary::kExitRefused);
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(LastBox(), std::make_pair(text, std::string("エラー")));
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(Snapshot(kept[i]), before[i]) << kept[i];
  }
  static void MakeFolderOf(const std::string& linuxPath) {
    std::error_code ignored;  // a folder that cannot be made shows in what the test looks at next
    std::filesystem::create_directories(std::filesystem::path(linuxPath).parent_path(), ignored);
  }
  static void MakeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  // Blank-separated names, each quoted for the shell.
  static std::string Quoted(const std::string& names) {
    std::string quoted = "'";
    for (char c : names) quoted += c == ' ' ? std::string("' '") : std::string(1, c);
    return quoted + "'";
  }
};

TEST_F(InstallerProgramTest, InstallsWithProgressRecordAndUninstallList) {
  Run(Arguments());
  EXPECT_EQ(LastBox(), std::make_pair(std::string("インストールが正常に終了しました。"), std::string("正常終了")));
  EXPECT_EQ(BoxesShown(), 1);
  const std::vector<std::string> status = Texts(1003);
  const std::vector<std::string> expected = {"インストール初期処理", "インストールサイズ計算中", "インストール中"};
  ASSERT_GE(status.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(status.begin(), status.begin() + 3), expected);
  // Between them the file being copied, as often as a poll saw a new one (none when the copy
  // ended before the first poll).
  for (size_t i = 3; i + 1 < status.size(); ++i) {
    const std::string name = status[i].substr(std::string("コピー中：").size());
    EXPECT_EQ(status[i], "コピー中：" + name);
    EXPECT_TRUE(name == "a.bin" || name == "b.bin" || name == "config.ini" || name == "CONFIG.INI" || name == "FULL")
        << name;
  }
  EXPECT_EQ(status.back(), "インストール後処理");
  // The percent text follows the copy (the bar alone is set to the end afterwards).
  int lastPercent = -1;
  for (const std::string& text : Texts(1004)) {
    int percent = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "%3d %%", &percent), 1) << text;
    EXPECT_EQ(text, FormatString("%3d %%", percent));
    EXPECT_GE(percent, lastPercent);
    lastPercent = percent;
  }
  std::vector<VostDialogTraceEntry> trace = VostGetDialogTrace();
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const VostDialogTraceEntry& e) {
    return e.dialogId == 105 && e.control == 0 && e.change == VostDialogChange::kTitle && e.text == "Velmora インストール";
  }));
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const VostDialogTraceEntry& e) {
    return e.control == 1001 && e.change == VostDialogChange::kRange && e.value == 1000;
  }));
  auto positions = std::count_if(trace.begin(), trace.end(), [](const VostDialogTraceEntry& e) {
    return e.control == 1001 && e.change == VostDialogChange::kPosition && e.value == 1000;
  });
  EXPECT_GE(positions, 1);

  EXPECT_EQ(Read("game/a.bin"), std::string(40000, 'a'));
  EXPECT_EQ(Read("game/sub/CONFIG.INI"), "[C]");
  EXPECT_TRUE(IsHidden("game/FULL"));
  EXPECT_TRUE(IsHidden("game/data/config.ini"));
  EXPECT_FALSE(IsHidden("game/sub/CONFIG.INI"));
  EXPECT_FALSE(IsHidden("game/data/FULL"));
  EXPECT_FALSE(IsHidden("game/a.bin"));

  std::string record(4 + 1044, '\0');
  record[0] = 1;
  const std::string fields[] = {"Velmora", Win("game"), Win("game") + "\\velmora", Win("game") + "\\uninstall"};
  for (int i = 0; i < 4; ++i) record.replace(4 + 260 * i, fields[i].size(), fields[i]);
  record[4 + 1040] = 1;
  EXPECT_EQ(RecordFile(), record);

  const std::string game = Win("game");
  const std::string block = "#AppName,Velmora\r\n#UninstallFile\r\n" + game + "\\a.bin\r\n" + game + "\\data\\config.ini\r\n" +
                            game + "\\data\\FULL\r\n" + game + "\\FULL\r\n" + game + "\\sub\\b.bin\r\n" + game +
                            "\\sub\\CONFIG.INI\r\n" + game + "\\uninstall.ini\r\n##\r\n#UninstallDirectory\r\n" + game +
                            "\\data\r\n" + game + "\\sub\r\n" + game + "\r\n##\r\n";
  EXPECT_EQ(Read("game/uninstall.ini"), block);

  // Again over the same folder: the hidden files are replaced, the record and the application's
  // block of the uninstall list in place.
  Run(Arguments());
  EXPECT_EQ(LastBox().second, "正常終了");
  EXPECT_EQ(RecordFile(), record);
  EXPECT_EQ(Read("game/uninstall.ini"), block);
}

// However the game folder is typed (a Linux path, a trailing separator, "." parts), the record
// and the uninstall list write it one way: in full, with backslashes throughout.
TEST_F(InstallerProgramTest, TheGameFolderIsWrittenOneWay) {
  for (const std::string& typed : {m_Linux + "/game/", m_Linux + "/./game", Win("game\\")}) {
    SCOPED_TRACE(typed);
    std::vector<std::string> arguments = Arguments();
    arguments[3] = typed;
    Run(arguments);
    const std::string bytes = RecordFile();
    ASSERT_EQ(bytes.size(), 4 + 1044u);
    const std::string game = Win("game");
    EXPECT_EQ(bytes.substr(4 + 260, game.size() + 1), game + '\0');
    EXPECT_EQ(bytes.substr(4 + 520, game.size() + 9), game + "\\velmora" + '\0');
    EXPECT_EQ(bytes.substr(4 + 780, game.size() + 11), game + "\\uninstall" + '\0');
    const std::string list = Read("game/uninstall.ini");
    EXPECT_NE(list.find("\r\n" + game + "\\sub\\b.bin\r\n"), std::string::npos) << list;
    EXPECT_EQ(list.find('/'), std::string::npos) << list;
  }
}

// The folder below the temporary one as the program names it: each name as the file listing
// gives it (Shift-JIS). Each folder of the path holds only the next.
std::string ProgramPath(const std::string& windowsRoot, const std::string& linuxRelative) {
  std::string path = windowsRoot;
  for (size_t start = 0; start <= linuxRelative.size();) {
    const size_t end = std::min(linuxRelative.find('/', start), linuxRelative.size());
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    std::string name;
    do {
      if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) name = data.cFileName;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    path += "\\" + name;
    start = end + 1;
  }
  return path;
}

// A game folder and update files whose names hold a character with the Shift-JIS second byte
// 0x5C, or a real backslash, alone, in the middle and at the end of a name: every file lands in
// its place in that folder with its record there, and nothing is written beside it.
TEST_F(InstallerProgramTest, NamesEndingInASecondByteBackslashInstallInPlace) {
  const auto& characters = vost::test::TrailByteCharacters();
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string& c = characters[i];
    SCOPED_TRACE(vost::test::TrailBytePath(c));
    const std::string top = "target" + std::to_string(i), target = top + "/" + vost::test::TrailBytePath(c);
    const std::string update = "update" + std::to_string(i);
    const std::vector<std::string> files = {c, "a" + c + "b/" + c, "a" + c + "b/a" + c};
    for (const std::string& file : files) Write(update + "/" + file, "file " + file);
    std::filesystem::create_directories(m_Linux + "/" + target);
    const std::vector<std::string> before = vost::test::PathsBelow(m_Linux);
    std::vector<std::string> arguments = Arguments();
    arguments[2] = Win(update);
    arguments[3] = ProgramPath(Win(top), vost::test::TrailBytePath(c));
    Run(arguments);
    EXPECT_EQ(LastBox(), std::make_pair(std::string("インストールが正常に終了しました。"), std::string("正常終了")));
    for (const std::string& file : files) EXPECT_EQ(Read(target + "/" + file), "file " + file) << file;
    EXPECT_TRUE(ExistsOnDisk(target + "/uninstall.ini"));
    for (const std::string& path : vost::test::PathsBelow(m_Linux)) {
      const bool inTarget = path.rfind(m_Linux + "/" + target + "/", 0) == 0;
      const bool record = path.rfind(m_Linux + "/data/", 0) == 0 || path.rfind(m_Linux + "/home/", 0) == 0;
      if (!inTarget && !record) {
        EXPECT_TRUE(std::binary_search(before.begin(), before.end(), path)) << "written outside: " << path;
      }
    }
  }
}

// The desktop entry goes to the desktop folder the user's user-dirs.dirs names; the start menu's
// entry for the uninstaller is made, and listed, only when the uninstaller is there.
TEST_F(InstallerProgramTest, ShortcutsAreMadeAndListed) {
  Write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n");
  std::vector<std::string> arguments = Arguments();
  arguments[6] = arguments[7] = "t";
  const std::string programs = Win("data\\applications");
  const std::string folder = programs + "\\TOLBIN\\Velmora";
  const std::string game = Win("home\\Escritorio\\Velmora.desktop"), menu = folder + "\\Velmora.desktop",
                    uninstaller = folder + "\\Velmoraのアンインストール.desktop";
  for (const bool uninstallerThere : {false, true}) {
    SCOPED_TRACE(uninstallerThere);
    if (uninstallerThere) Write("game/uninstall", "uninstaller");
    std::system(("rm -rf '" + m_Linux + "/data/applications'").c_str());
    Run(arguments);
    EXPECT_EQ(LastBox().second, "正常終了");
    const std::string list = Read("game/uninstall.ini");
    const std::string lastBlock = list.substr(list.rfind("#AppName,"));
    for (const std::string& link : {game, menu, uninstaller}) {
      const bool wanted = link != uninstaller || uninstallerThere;
      EXPECT_EQ(GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES, wanted) << link;
      EXPECT_EQ(lastBlock.find(link + "\r\n") != std::string::npos, wanted) << link;
      if (!wanted) continue;
      char linux[MAX_PATH];
      ASSERT_TRUE(VostToLinuxPath(link.c_str(), linux, sizeof linux));
      EXPECT_EQ(std::system((std::string("desktop-file-validate '") + linux + "' >&2").c_str()), 0);
    }
    EXPECT_NE(lastBlock.find(programs + "\\TOLBIN\r\n" + folder + "\r\n##\r\n"), std::string::npos);
  }
  EXPECT_FALSE(ExistsOnDisk("desktop/Velmora.desktop"));
}

// A desktop or menu entry that cannot be made (a link in its place, never written through) is
// not listed for the uninstaller, which would remove the link; the installation goes on.
TEST_F(InstallerProgramTest, AnEntryThatCannotBeMadeIsNotListed) {
  Write("outside/entry.desktop", "the user's own");
  Write("game/uninstall", "uninstaller");
  const std::string folder = "data/applications/TOLBIN/Velmora";
  MakeFolderOf(m_Linux + "/desktop/x");
  MakeFolderOf(m_Linux + "/" + folder + "/x");
  for (const std::string& entry : {std::string("desktop/Velmora.desktop"), folder + "/Velmora.desktop"})
    ASSERT_EQ(symlink((m_Linux + "/outside/entry.desktop").c_str(), (m_Linux + "/" + entry).c_str()), 0) << entry;
  std::vector<std::string> arguments = Arguments();
  arguments[6] = arguments[7] = "t";
  Run(arguments);
  EXPECT_EQ(LastBox().second, "正常終了");
  EXPECT_EQ(Read("outside/entry.desktop"), "the user's own");
  const std::string list = Read("game/uninstall.ini"), menu = Win("data\\applications\\TOLBIN\\Velmora");
  EXPECT_EQ(list.find("\\Velmora.desktop\r\n"), std::string::npos) << list;
  // The uninstaller's entry, made, is listed.
  const std::string uninstaller = menu + "\\Velmoraのアンインストール.desktop";
  EXPECT_NE(GetFileAttributesA(uninstaller.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(list.find("\r\n" + uninstaller + "\r\n"), std::string::npos) << list;
}

// Without a display nobody answers a failed copy's Retry: the installer ends, rolled back, and
// its box (on standard error) names the file and what failed with it. A first installation
// leaves no record behind.
const std::string* g_VanishingSource = nullptr;

BOOL AsTheCopyBegins(const LPCSTR*, DWORD) {
  if (g_VanishingSource)
    std::remove(g_VanishingSource->c_str());
  else
    VostSetDiskFull(TRUE);
  return TRUE;
}

TEST_F(InstallerProgramTest, UnattendedCopyFailureEndsAndSaysWhatFailed) {
  Write("one/x.bin", "the update's one file");
  const std::string vanishing = m_Linux + "/one/x.bin";
  struct Case {
    const std::string* vanishing;  // removed as the copy begins; none: the disk fills up then
    std::string firstFailure;      // the box's text up to the system's reason
    std::string caption;
  };
  const Case cases[] = {
      {&vanishing, m_Linux + "/one/x.bin\nファイル読み込みに失敗しました。[Error::CreateFile]\nWindowsError:", "FileLoadError"},
      {nullptr, m_Linux + "/game/x.bin\nファイル書き込みに失敗しました。[Error::WriteFile]\nWindowsError:", "WriteFileError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Write("one/x.bin", "the update's one file");
    const std::string before = Snapshot("game");
    const int boxes = BoxesShown();
    // Should Retry come back, the copy is cancelled from here after its second box.
    std::atomic<bool> ended{false};
    std::thread watchdog([&] {
      while (!ended && BoxesShown() < boxes + 2) Sleep(5);
      for (int i = 0; i < 4 && !ended; ++i) VostPushMessageBoxAnswer(IDCANCEL);
    });
    g_VanishingSource = c.vanishing;
    VostSetFileSystemFlushHook(&AsTheCopyBegins);
    std::vector<std::string> arguments = Arguments();
    arguments[2] = Win("one");
    arguments.push_back("t");  // already elevated: no write test first
    Run(arguments, Base::Auxiliary::kExitFailed);
    VostSetFileSystemFlushHook(nullptr);
    VostSetDiskFull(FALSE);
    ended = true;
    watchdog.join();
    VostClearMessageBoxAnswers();
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(LastBox().second, c.caption);
    EXPECT_EQ(LastBox().first.rfind(c.firstFailure, 0), 0u) << LastBox().first;
    EXPECT_EQ(Snapshot("game"), before);
    EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
  }
}

// An elevated run (no write test) into a game folder on a read-only file system, where no right
// helps: the work folder cannot be made, which the box says with why, and the run ends as a
// failed copy does, nothing left.
TEST_F(InstallerProgramTest, AWorkFolderThatCannotBeMadeEndsAsAFailedCopy) {
  if (!vost::test::MakeReadOnly(m_Linux + "/game")) GTEST_SKIP() << "mounts refused here";
  const std::string before = Snapshot("game");
  std::vector<std::string> arguments = Arguments();
  arguments.push_back("t");
  Run(arguments, Base::Auxiliary::kExitFailed);
  umount2((m_Linux + "/game").c_str(), MNT_DETACH);
  EXPECT_EQ(BoxesShown(), 1);
  const std::string shown = m_Linux + "/game/~installer-backup\nフォルダの作成に失敗しました。[Error::CreateDirectory]\nWindowsError:";
  EXPECT_EQ(LastBox().first.substr(0, shown.size()), shown);
  EXPECT_GT(LastBox().first.size(), shown.size()) << "the cause is told";
  EXPECT_EQ(LastBox().second, "DirectoryCreateError");
  EXPECT_EQ(Snapshot("game"), before);
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
}

TEST_F(InstallerProgramTest, RefusalsEndWithABoxAndNothingCopied) {
  struct Case {
    int argument;
    std::string value;
    std::string text;
  };
  // A game folder past the full paths the installer takes, and one whose work folder would be.
  const std::string tooLong = std::string(300 - m_Windows.size() - 1, 'g'), nearlyTooLong = std::string(240 - m_Windows.size() - 1, 'h');
  const std::string pathTooLong = "\nインストール先のパスが長すぎるため、インストールできません。\nパスは Shift-JIS で 259 バイトまでです。";
  // A name of 86 characters: 172 bytes in Shift-JIS, 258 on disk (UTF-8), past the 255 a name takes.
  std::string longName;
  for (int i = 0; i < 86; ++i) longName += "表";
  const std::string nameTooLong = "\nインストール先のフォルダ名が長すぎるため、インストールできません。\n名前はディスク上で 255 バイトまでです。";
  Write("plain file", "not a folder");
  for (const Case& c : {Case{2, "", "インストーラの引数 2（アプリケーション名）が空のため、インストールできません。\nsetupより起動してください。"},
                        Case{6, "", "インストーラの引数 6（アンインストーラ）が空のため、インストールできません。\nsetupより起動してください。"},
                        Case{4, Win(tooLong), m_Linux + "/" + tooLong + pathTooLong},
                        Case{4, Win(longName + "\\game"), m_Linux + "/" + longName + nameTooLong},
                        Case{4, Win("plain file\\sub\\game"), "インストール先「" + m_Linux + "/plain file」がフォルダでなくファイルのため、インストールできません。"},
                        Case{4, Win(nearlyTooLong), m_Linux + "/" + nearlyTooLong + pathTooLong},
                        Case{4, Win("plain file"), "インストール先「" + m_Linux + "/plain file」がフォルダでなくファイルのため、インストールできません。"},
                        Case{5, std::string(250, 'v'), "インストール情報が長すぎるため、インストールできません。"}}) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> arguments = Arguments();
    arguments[c.argument - 1] = c.value;
    const int before = BoxesShown();
    Run(arguments, Base::Auxiliary::kExitRefused);
    EXPECT_EQ(BoxesShown(), before + 1);
    EXPECT_EQ(LastBox(), std::make_pair(c.text, std::string("エラー")));
  }
  EXPECT_FALSE(ExistsOnDisk("game/a.bin"));
  EXPECT_FALSE(ExistsOnDisk(tooLong));
  EXPECT_FALSE(ExistsOnDisk(nearlyTooLong));
  EXPECT_FALSE(ExistsOnDisk(vost::kernel::Cp932ToUtf8OrRaw(longName)));
  EXPECT_EQ(Read("plain file"), "not a folder");
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
}

TEST_F(InstallerProgramTest, TooLittleSpaceRollsBackToNothing) {
  // The total, where the game folder is: the copy needs more.
  const ULONGLONG free = 40000 + 1 + 3 + 3 + 1 + 1;
  VostPinDiskFreeSpace(Win("game").c_str(), &free);
  const std::string before = Snapshot("game");
  Run(Arguments(), Base::Auxiliary::kExitRefused);
  EXPECT_EQ(LastBox().second, "容量不足");
  EXPECT_EQ(Snapshot("game"), before);
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
}

// The update's first file cannot be opened for writing in the game folder (another holds it
// open without sharing; tests may run as root, whom no permission stops): the installer asks for
// itself elevated with the eight arguments and "t", is refused, says that it needs a folder it
// can write to, and copies nothing.
// A game folder on a mounted disc, ISO 9660 or UDF, read-only or writable, there already or to be
// made there, is refused naming it and the disc; nothing on the disc is written.
TEST_F(InstallerProgramTest, AGameFolderOnAMountedDiscIsRefused) {
  for (const char* type : {"iso9660 ro", "udf rw", "iso9660 rw"}) {
    for (const char* game : {"disc/game", "disc/new/game"}) {
      SCOPED_TRACE(testing::Message() << type << ", " << game);
      Write("disc/game/velmora", "game");
      Write("mounts", "/dev/sr0 " + m_Linux + "/disc " + type + " 0 0\n");
      VostSetMountTable((m_Linux + "/mounts").c_str());
      const std::string before = Snapshot("disc");
      std::vector<std::string> arguments = Arguments();
      arguments[3] = Win(game);
      RunRefused("インストール先「" + m_Linux + "/" + game + "」はディスク「" + m_Linux +
                     "/disc」の上にあるため、インストールできません。\nディスクでないフォルダを指定して、再度インストールを試みてください。",
                 {"disc"}, arguments);
      EXPECT_EQ(Snapshot("disc"), before);
    }
  }
}

TEST_F(InstallerProgramTest, UnwritableFolderAsksForElevation) {
  Write("one/x.bin", "the update's one file");
  Write("game/x.bin", "held");
  Base::File::CFileWin32 held;
  ASSERT_TRUE(held.Create(false, Win("game/x.bin")));
  std::vector<std::string> arguments = Arguments();
  arguments[2] = Win("one");
  Run(arguments, Base::Auxiliary::kExitRefused);
  VostElevationRequest request;
  ASSERT_TRUE(VostLastElevationRequest(request));
  EXPECT_EQ(request.file, GetModulePath());
  arguments.push_back("t");
  EXPECT_EQ(request.parameters, Base::Auxiliary::QuoteArguments(arguments));
  EXPECT_EQ(BoxesShown(), 1);
  EXPECT_EQ(LastBox(), std::make_pair(std::string("インストール先のフォルダに書き込むことができません。\n"
                                                  "書き込みのできるフォルダを指定して、再度インストールを試みてください。"),
                                      std::string("エラー")));
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
}

// Hostile updates against an installed game: each is refused before anything is copied, with a
// box naming the entry; nothing outside the game folder changes and the game folder stays as it
// was. (A name holding backslashes is one name on this system: see the test after this one.)
TEST_F(InstallerProgramTest, HostileUpdatesAreRefusedAndChangeNothing) {
  const std::string badName = "ファイル名に使用できない名前が含まれているため、インストールできません。";
  const std::string badCharacter = "ファイル名に使用できない文字が含まれているため、インストールできません。";
  const std::string notFileOrFolder = "ファイルでもフォルダでもないため、インストールできません。";
  const std::string linkOutside = "インストール元のフォルダの外を指すリンクのため、インストールできません。";
  const std::string linkLoop = "リンクが循環しているため、インストールできません。";
  const std::string linkInGame = "インストール先にリンクが含まれているため、インストールできません。";
  const std::string sameByCase = "大文字と小文字だけが異なる名前が含まれているため、インストールできません。";
  const std::string workMark = "インストーラが作業中の印に使う名前のため、インストールできません。";
  const std::string fileInTheWay = "インストール先に同じ名前のファイルがあるため、フォルダをインストールできません。";
  const std::string notAFileInGame = "インストール先にファイルでもフォルダでもないものがあるため、インストールできません。";
  Write("important.txt", "beside the game");
  Write("outside/file.txt", "outside");
  Write("game/data/config.ini", "[installed]");
  auto link = [this](const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), (m_Linux + "/" + name).c_str()), 0) << name;
  };
  struct Case {
    std::string made;      // what the case adds, below the temporary folder
    std::string entry;     // the entry the box names (Shift-JIS)
    std::string reason;
    std::function<void()> make;
  };
  // Entries as a person finds them: Linux paths, a name's own backslashes kept.
  const std::string source = m_Linux + "/source", game = m_Linux + "/game";
  const Case cases[] = {
      {"source/C:x", source + "/C:x", badName, [&] { Write("source/C:x", "drive"); }},
      // A name the find calls show with "?" is named by its bytes, so that the user can find it.
      {"source/\xF0\x9F\x98\x80.txt", source + "/\\xF0\\x9F\\x98\\x80.txt", badCharacter,
       [&] { Write("source/\xF0\x9F\x98\x80.txt", "emoji"); }},
      {"source/sub/\xED\x95\x9C.bin", source + "/sub/\\xED\\x95\\x9C.bin", badCharacter,
       [&] { Write("source/sub/\xED\x95\x9C.bin", "hangul"); }},
      {"source/sub/\xE8\xA1\xA8\xFF\\.bin", source + "/sub/\x95\x5C\\xFF\\x5C.bin", badCharacter,
       [&] { Write("source/sub/\xE8\xA1\xA8\xFF\\.bin", "not UTF-8"); }},
      // A control character (a line end among them) would write lines of its own into the
      // uninstall list: named by its bytes.
      {"source/evil\r\n##\r\n#UninstallDirectory\r\nZ:\r\n##\r\nx.txt",
       source + "/evil\\x0D\\x0A##\\x0D\\x0A#UninstallDirectory\\x0D\\x0AZ:\\x0D\\x0A##\\x0D\\x0Ax.txt", badCharacter,
       [&] { Write("source/evil\r\n##\r\n#UninstallDirectory\r\nZ:\r\n##\r\nx.txt", "forged"); }},
      {"source/line\nend.txt", source + "/line\\x0Aend.txt", badCharacter, [&] { Write("source/line\nend.txt", "lf"); }},
      {"source/tab\tfolder", source + "/tab\\x09folder", badCharacter, [&] { Write("source/tab\tfolder/x.bin", "tab"); }},
      {"source/sub/del\x7F.bin", source + "/sub/del\\x7F.bin", badCharacter, [&] { Write("source/sub/del\x7F.bin", "del"); }},
      // The installer's own work folder, marked: the game and the next run would take it for an
      // installation cut short.
      {"source/~installer-backup", source + "/~installer-backup/~installer-work", workMark,
       [&] { Write("source/~installer-backup/~installer-work", ""); }},
      {"source/~Installer-Backup7", source + "/~Installer-Backup7/~INSTALLER-WORK", workMark,
       [&] { Write("source/~Installer-Backup7/~INSTALLER-WORK", ""); }},
      {"source/loop", source + "/loop", linkLoop, [&] { link(".", "source/loop"); }},
      {"source/sub/up", source + "/sub/up", linkLoop, [&] { link("..", "source/sub/up"); }},
      {"source/l1 source/l2", source + "/l1", linkLoop, [&] { link("l2", "source/l1"), link("l1", "source/l2"); }},
      {"source/out", source + "/out", linkOutside, [&] { link("../outside", "source/out"); }},
      {"source/secret", source + "/secret", linkOutside, [&] { link("../important.txt", "source/secret"); }},
      {"source/dangling", source + "/dangling", notFileOrFolder, [&] { link("nothing", "source/dangling"); }},
      {"source/pipe", source + "/pipe", notFileOrFolder,
       [&] { ASSERT_EQ(mkfifo((m_Linux + "/source/pipe").c_str(), 0644), 0); }},
      {"source/socket", source + "/socket", notFileOrFolder, [&] { MakeSocket(m_Linux + "/source/socket"); }},
      {"source/sub/b.BIN", source + "/sub/b.bin", sameByCase, [&] { Write("source/sub/b.BIN", "B"); }},
      {"source/A.BIN", source + "/a.bin", sameByCase, [&] { Write("source/A.BIN/x.bin", "folder"); }},
      {"game/sub", game + "/sub", linkInGame, [&] { link("../outside", "game/sub"); }},
      {"game/sub", game + "/sub", fileInTheWay, [&] { Write("game/sub", "a file where the update has a folder"); }},
      {"game/a.bin", game + "/a.bin", linkInGame, [&] { link("../outside/file.txt", "game/a.bin"); }},
      {"game/a.bin", game + "/a.bin", notAFileInGame, [&] { ASSERT_EQ(mkfifo((m_Linux + "/game/a.bin").c_str(), 0644), 0); }},
      {"game/uninstall.ini", game + "/uninstall.ini", linkInGame,
       [&] { link("../outside/file.txt", "game/uninstall.ini"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    c.make();
    const std::string gameBefore = Snapshot("game"), outsideBefore = Snapshot("outside"), record = RecordFile();
    const int boxes = BoxesShown();
    Run(Arguments(), Base::Auxiliary::kExitRefused);
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(LastBox(), std::make_pair(c.entry + "\n" + c.reason, std::string("エラー")));
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_EQ(Snapshot("outside"), outsideBefore);
    EXPECT_EQ(Read("important.txt"), "beside the game");
    EXPECT_EQ(RecordFile(), record);
    std::system(("cd '" + m_Linux + "' && rm -rf " + Quoted(c.made)).c_str());
  }
  // The same update without them installs; links that stay inside the update are followed, and
  // folders whose names differ only in case become one.
  link("sub", "source/inner");
  link("a.bin", "source/alias.bin");
  Write("source/SUB/c.bin", "c");
  Run(Arguments());
  EXPECT_EQ(LastBox().second, "正常終了");
  EXPECT_EQ(Read("game/SUB/b.bin"), "b");
  EXPECT_EQ(Read("game/SUB/c.bin"), "c");
  EXPECT_EQ(Read("game/inner/b.bin"), "b");
  EXPECT_EQ(Read("game/alias.bin"), std::string(40000, 'a'));
}

// A Linux name holding a real backslash is one file or folder of that very name, never a path:
// names that would climb out of the game folder as Windows paths land inside it as they are,
// listed for the uninstaller, whose removal of each takes that file and nothing else.
TEST_F(InstallerProgramTest, NamesWithARealBackslashAreOneNameInsideTheGameFolder) {
  Write("important.txt", "beside the game");
  const std::vector<std::string> files = {"..\\important.txt", "..\\../x.bin", "\\..\\..\\outside.txt", "sub\\"};
  for (const std::string& file : files) Write("source/" + file, "literal " + file);
  const std::vector<std::string> before = vost::test::PathsBelow(m_Linux);
  Run(Arguments());
  EXPECT_EQ(LastBox(), std::make_pair(std::string("インストールが正常に終了しました。"), std::string("正常終了")));
  EXPECT_EQ(Read("important.txt"), "beside the game");
  for (const std::string& file : files) EXPECT_EQ(Read("game/" + file), "literal " + file) << file;
  for (const std::string& path : vost::test::PathsBelow(m_Linux)) {
    const bool allowed = path.rfind(m_Linux + "/game/", 0) == 0 || path.rfind(m_Linux + "/data/", 0) == 0;
    if (!allowed) {
      EXPECT_TRUE(std::binary_search(before.begin(), before.end(), path)) << "written outside: " << path;
    }
  }
  // The uninstall list names each by its one escaped name; deleting what it names deletes the file.
  const std::string list = Read("game/uninstall.ini");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string listed = Win("game\\" + ToBackslashPath(vost::kernel::Cp932OfDiskName(file)));
    EXPECT_NE(list.find("\r\n" + listed + "\r\n"), std::string::npos) << list;
    EXPECT_TRUE(DeleteFileA(listed.c_str()));
    EXPECT_FALSE(ExistsOnDisk("game/" + file));
  }
  EXPECT_EQ(Read("important.txt"), "beside the game");
}

// A name whose Shift-JIS form reads back as another character (the yen sign as the backslash) is
// refused as one Shift-JIS cannot spell, named as it is on disk: its near spelling would name no
// file of the update or another one, and two names would meet as one. Names that read back as
// themselves install.
TEST_F(InstallerProgramTest, NamesShiftJisSpellsAsAnotherCharacterAreRefusedByTheirBytes) {
  const std::string badCharacter = "ファイル名に使用できない文字が含まれているため、インストールできません。";
  struct Case {
    std::vector<std::string> entries;  // below the update; one ending in '/' is a folder with a file
    std::string shown;                 // the entry the box names, below the update
  };
  const Case cases[] = {
      {{"\xE3\x80\x9C.txt"}, "\\xE3\\x80\\x9C.txt"},  // 〜 U+301C, read back as ～ U+FF5E
      {{"\xE2\x80\x94.txt"}, "\\xE2\\x80\\x94.txt"},  // — U+2014, as ― U+2015
      {{"\xE2\x80\x96.txt"}, "\\xE2\\x80\\x96.txt"},  // ‖ U+2016, as ∥ U+2225
      {{"\xE2\x88\x92.txt"}, "\\xE2\\x88\\x92.txt"},  // − U+2212, as － U+FF0D
      {{"\xC2\xA2.txt"}, "\\xC2\\xA2.txt"},           // ¢, as ￠ U+FFE0
      {{"\xC2\xA3.txt"}, "\\xC2\\xA3.txt"},           // £, as ￡ U+FFE1
      {{"\xC2\xAC.txt"}, "\\xC2\\xAC.txt"},           // ¬, as ￢ U+FFE2
      {{"\xE2\x80\xBE.txt"}, "\\xE2\\x80\\xBE.txt"},  // ‾ U+203E, as ~
      {{"sub/a\xC2\xA5" "b.bin"}, "sub/a\\xC2\\xA5b.bin"},  // ¥, as the backslash
      // Beside the name it would be spelled as: no two names differing only in case.
      {{"\xE3\x80\x9C.txt", "\xEF\xBD\x9E.txt"}, "\\xE3\\x80\\x9C.txt"},
      {{"sub/\xE2\x80\xBE", "sub/~"}, "sub/\\xE2\\x80\\xBE"},
      {{"\xE2\x80\x96/", "\xE2\x88\xA5/"}, "\\xE2\\x80\\x96"},
  };
  const std::string source = m_Linux + "/source";
  const std::string gameBefore = Snapshot("game"), record = RecordFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    for (const std::string& entry : c.entries) Write("source/" + entry + (entry.back() == '/' ? "x.bin" : ""), entry);
    Run(Arguments(), Base::Auxiliary::kExitRefused);
    EXPECT_EQ(LastBox(), std::make_pair(source + "/" + c.shown + "\n" + badCharacter, std::string("エラー")));
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_EQ(RecordFile(), record);
    for (const std::string& entry : c.entries) std::filesystem::remove_all(source + "/" + entry);
  }
  // ～, ー and ― (whose second byte is 0x5C) read back as themselves.
  const std::vector<std::string> spelled = {"\xEF\xBD\x9E.txt", "sub/\xE3\x83\xBC.bin", "\xE2\x80\x95/x.bin"};
  for (const std::string& file : spelled) Write("source/" + file, file);
  Run(Arguments());
  EXPECT_EQ(LastBox().second, "正常終了");
  for (const std::string& file : spelled) EXPECT_EQ(Read("game/" + file), file);
}

// "--help" and "-h" print the usage and do nothing else; no argument at all is a refusal that
// names the launcher as this system calls it.
TEST_F(InstallerProgramTest, UsageOnAskingAndARefusalWithoutArguments) {
  const std::string before = Snapshot("game");
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    testing::internal::CaptureStdout();
    Run({option});
    const std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usage.rfind("usage: installer LARGE NAME SOURCE GAME-FOLDER", 0), 0u) << usage;
    EXPECT_NE(usage.find("2 refused"), std::string::npos);
  }
  EXPECT_EQ(BoxesShown(), 0);
  Run({}, Base::Auxiliary::kExitRefused);
  EXPECT_EQ(LastBox(), std::make_pair(std::string("setupより起動してください。"), std::string("エラー")));
  EXPECT_EQ(Snapshot("game"), before);
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin"));
}

// An update folder that is missing, a file, or holds no file is nothing to install: refused
// before any work, naming the folder and what is wrong with it; nothing is written anywhere.
TEST_F(InstallerProgramTest, AnUpdateFolderWithNothingToInstallIsRefusedBeforeAnyWork) {
  Write("plain file", "not a folder");
  std::filesystem::create_directories(m_Linux + "/empty");
  std::filesystem::create_directories(m_Linux + "/hollow/a/b");
  struct Case {
    const char* folder;  // below the temporary folder
    const char* what;    // the text after the folder's name
  };
  for (const Case& c : {Case{"nothere", "」が見つからないため、インストールできません。"},
                        Case{"plain file", "」がフォルダでなくファイルのため、インストールできません。"},
                        Case{"empty", "」にファイルがないため、インストールできません。"},
                        Case{"hollow", "」にファイルがないため、インストールできません。"}}) {
    SCOPED_TRACE(c.folder);
    const std::vector<std::string> before = vost::test::PathsBelow(m_Linux);
    std::vector<std::string> arguments = Arguments();
    arguments[2] = Win(c.folder);
    const int boxes = BoxesShown();
    Run(arguments, Base::Auxiliary::kExitRefused);
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(LastBox(), std::make_pair("アップデートのフォルダ「" + m_Linux + "/" + c.folder + c.what, std::string("エラー")));
    EXPECT_EQ(vost::test::PathsBelow(m_Linux), before);
  }
}

// Words it does not take (an unknown option, a word after its last argument, a ninth other than
// "t") are named with the usage and nothing is done; "--help" or "-h" anywhere is the usage alone.
TEST_F(InstallerProgramTest, WordsItDoesNotTakeAreNamedAndNothingIsDone) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string told;  // the line before the usage on standard error; empty: the usage on standard output
  };
  std::vector<std::string> withHelp = Arguments(), extra = Arguments(), badNinth = Arguments(), afterNinth = Arguments(),
                           option = Arguments();
  withHelp.push_back("--help");
  extra.push_back("foo");
  badNinth.push_back("x");
  afterNinth.insert(afterNinth.end(), {"t", "more"});
  option.insert(option.begin(), "--hlep");
  const Case cases[] = {
      {withHelp, Base::Auxiliary::kExitInstalled, ""},
      {{"-x", "-h"}, Base::Auxiliary::kExitInstalled, ""},
      {extra, Base::Auxiliary::kExitRefused, "installer: extra word: foo\n"},
      {badNinth, Base::Auxiliary::kExitRefused, "installer: extra word: x\n"},
      {afterNinth, Base::Auxiliary::kExitRefused, "installer: extra word: more\n"},
      {option, Base::Auxiliary::kExitRefused, "installer: unknown option: --hlep\n"},
      {{"-v"}, Base::Auxiliary::kExitRefused, "installer: unknown option: -v\n"},
  };
  const std::vector<std::string> before = vost::test::PathsBelow(m_Linux);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Run(c.arguments, c.status);
    const std::string out = testing::internal::GetCapturedStdout(), error = testing::internal::GetCapturedStderr();
    const std::string& usage = c.told.empty() ? out : error;
    EXPECT_EQ(usage.rfind(c.told + "usage: installer LARGE NAME SOURCE GAME-FOLDER", 0), 0u) << usage;
    EXPECT_EQ(BoxesShown(), 0);
    EXPECT_EQ(vost::test::PathsBelow(m_Linux), before);
  }
}

// A signal that ends a session, the terminal or Ctrl-C, raised after the chosen step of the copy.
// Where the step is not taken under the copy's lock, the step waits until the installer has
// heard it, so the copy is held at its next step; elsewhere it goes on meanwhile.
std::atomic<int> g_StepsBeforeSignal{0};
int g_Signal = 0;
bool g_WaitForTheSignal = false;

void SignalAtChosenStep() {
  if (--g_StepsBeforeSignal != 0) return;
  kill(getpid(), g_Signal);
  while (g_WaitForTheSignal && !Installer::CSignalStop::IsRequested()) Sleep(1);
}

constexpr char kSignalVariable[] = "VOST_INSTALLER_SIGNAL";  // "<signal> <step> <wait> <run folder> <output>"
constexpr char kLineVariable[] = "VOST_INSTALLER_LINE";

// The installer in a process of its own, signalled after the step its parent chose; its standard
// error goes to a file, as it ends by the signal.
TEST_IN_OWN_PROCESS(InstallerSignalChild, InstallsUntilItsSignal) {
  const char* role = std::getenv(kSignalVariable);
  const char* line = std::getenv(kLineVariable);
  ASSERT_TRUE(role && line) << "started only by its parent test";
  char folder[1024] = {}, output[1024] = {};
  int step = 0, wait = 0;
  ASSERT_EQ(std::sscanf(role, "%d %d %d %1023s %1023s", &g_Signal, &step, &wait, folder, output), 5);
  g_WaitForTheSignal = wait != 0;
  ASSERT_NE(std::freopen(output, "w", stderr), nullptr);
  g_StepsBeforeSignal = step;
  Base::Auxiliary::CSetupHelper2::SetStepHook(&SignalAtChosenStep);
  VostSetCommandLine(line);
  SetCurrentDirectoryA(folder);
  Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  ADD_FAILURE() << "the installer ended without its signal";
}

// SIGTERM, SIGINT, SIGHUP or any other signal sent to end a program mid-copy do what a cancel does: the game folder is put back as it
// was, standard error says so, and the installer ends with the signal's status. Once the copy's
// last step has begun it is finished instead, and said so. Never a mix of old and new.
TEST_F(InstallerProgramTest, ASignalMidCopyPutsTheGameFolderBackThenEndsWithIt) {
  const std::string before = Snapshot("game");
  std::system(("cp -a '" + m_Linux + "/game' '" + m_Linux + "/old'").c_str());
  enum Outcome { kUndone, kInstalled, kEither };
  struct Case {
    int signal;
    int step;  // 1 the journal, 2 to 7 the files placed (under the copy's lock), 8 the completion mark
    Outcome outcome;
  };
  // Every other signal sent to end a program does the same: Ctrl-\\, the users' own, timers, limits,
  // a power failure, the real-time ones.
  for (const Case& c : {Case{SIGTERM, 1, kUndone}, Case{SIGINT, 1, kUndone}, Case{SIGHUP, 1, kUndone}, Case{SIGTERM, 4, kEither},
                        Case{SIGINT, 8, kInstalled}, Case{SIGQUIT, 1, kUndone}, Case{SIGUSR1, 1, kUndone},
                        Case{SIGUSR2, 4, kEither}, Case{SIGALRM, 1, kUndone}, Case{SIGXFSZ, 1, kUndone},
                        Case{SIGPWR, 8, kInstalled}, Case{SIGRTMIN + 3, 1, kUndone}}) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << " after step " << c.step);
    std::system(("rm -rf '" + m_Linux + "/game' '" + m_Linux + "/data/Tolbin' && cp -a '" + m_Linux + "/old' '" + m_Linux + "/game'").c_str());
    std::vector<std::string> line = {"installer"};
    const std::vector<std::string> arguments = Arguments();
    line.insert(line.end(), arguments.begin(), arguments.end());
    const std::string output = m_Linux + "/stderr.txt";
    HANDLE child = vost::test::StartChildTest(
        {.test = "InstallerSignalChild.InstallsUntilItsSignal",
         .environment = {{kLineVariable, Base::Auxiliary::QuoteArguments(line)},
                         {kSignalVariable, FormatString("%d %d %d %s %s", c.signal, c.step, c.step == 1 || c.step == 8,
                                                        Win("run").c_str(), output.c_str())}}});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(vost::test::ExitCodeOf(child), DWORD(128 + c.signal));
    const std::string told = Read("stderr.txt");
    const bool installed = c.outcome == kInstalled || (c.outcome == kEither && Read("game/a.bin") == std::string(40000, 'a'));
    if (installed) {
      EXPECT_EQ(Read("game/a.bin"), std::string(40000, 'a'));
      EXPECT_NE(told.find(vost::kernel::Cp932ToUtf8OrRaw("中止の要求を受けましたが、インストールは完了していました: ") + m_Linux + "/game\n"),
                std::string::npos)
          << told;
    } else {
      EXPECT_EQ(Snapshot("game"), before);
      EXPECT_NE(told.find(vost::kernel::Cp932ToUtf8OrRaw("中止の要求を受けたため、インストールを取り消しました。インストール先は元のままです: ") +
                          m_Linux + "/game\n"),
                std::string::npos)
          << told;
    }
    EXPECT_FALSE(ExistsOnDisk("game/~installer-backup"));
  }
}

// Installers racing on one game folder: each in a process of its own, its copy slowed so that
// the runs overlap, its status its exit code and its boxes on standard error in a file.
constexpr char kRaceVariable[] = "VOST_INSTALLER_RACE";  // "<run folder> <output>"

void SlowStep() { Sleep(50); }

TEST_IN_OWN_PROCESS(InstallerRaceChild, InstallsSlowly) {
  const char* role = std::getenv(kRaceVariable);
  const char* line = std::getenv(kLineVariable);
  ASSERT_TRUE(role && line) << "started only by its parent test";
  char folder[1024] = {}, output[1024] = {};
  ASSERT_EQ(std::sscanf(role, "%1023s %1023s", folder, output), 2);
  ASSERT_NE(std::freopen(output, "w", stderr), nullptr);
  Base::Auxiliary::CSetupHelper2::SetStepHook(&SlowStep);
  VostSetCommandLine(line);
  SetCurrentDirectoryA(folder);
  const int status = Installer::InstallerMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  std::fflush(stderr);
  std::_Exit(status);
}

// Child processes that end with the test, however it ends.
class ChildProcesses {
 public:
  ~ChildProcesses() {
    for (HANDLE child : m_Children) {
      TerminateProcess(child, 1);
      WaitForSingleObject(child, INFINITE);
      CloseHandle(child);
    }
  }
  void Add(HANDLE child) { m_Children.push_back(child); }
  // The exit code of each, waiting at most two minutes for all.
  std::vector<DWORD> ExitCodes() const {
    std::vector<DWORD> codes;
    for (HANDLE child : m_Children) {
      WaitForSingleObject(child, 120000);
      DWORD code = STILL_ACTIVE;
      GetExitCodeProcess(child, &code);
      codes.push_back(code);
    }
    return codes;
  }

 private:
  std::vector<HANDLE> m_Children;
};

// Two or more installers on one game folder at once, whatever install records they keep (two
// share one, one has its own, as two users or two data folders would): one installs, every other
// one says another installation is at work and changes nothing; the game folder ends wholly new,
// with no work folder left.
TEST_F(InstallerProgramTest, InstallersRacingOnOneGameFolderLeaveItWhole) {
  constexpr int kFiles = 20;
  std::system(("rm -rf '" + m_Linux + "/source'").c_str());
  for (int i = 0; i < kFiles; ++i) {
    Write(FormatString("game/f%02d.bin", i), "old " + std::to_string(i));
    Write(FormatString("source/f%02d.bin", i), "new " + std::to_string(i));
  }
  Write("source/added/new.bin", "added");
  const std::string old = Snapshot("game");
  std::vector<std::string> line = {"installer"};
  const std::vector<std::string> arguments = Arguments();
  line.insert(line.end(), arguments.begin(), arguments.end());
  constexpr int kRacers = 3;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::system(("rm -rf '" + m_Linux + "/game' '" + m_Linux + "/data' '" + m_Linux + "/data2' && mkdir '" + m_Linux + "/game'").c_str());
    for (int i = 0; i < kFiles; ++i) Write(FormatString("game/f%02d.bin", i), "old " + std::to_string(i));
    Write("game/velmora", "game");
    ASSERT_EQ(Snapshot("game"), old);
    ChildProcesses racers;
    for (int r = 0; r < kRacers; ++r) {
      const std::string data = m_Linux + (r == 2 ? "/data2" : "/data");
      HANDLE child = vost::test::StartChildTest(
          {.test = "InstallerRaceChild.InstallsSlowly",
           .environment = {{kLineVariable, Base::Auxiliary::QuoteArguments(line)},
                           {"XDG_DATA_HOME", data},
                           {kRaceVariable, Win("run") + " " + m_Linux + FormatString("/racer%d.txt", r)}}});
      ASSERT_NE(child, nullptr);
      racers.Add(child);
    }
    const std::vector<DWORD> codes = racers.ExitCodes();
    int installed = 0;
    for (int r = 0; r < kRacers; ++r) {
      const std::string told = Read(FormatString("racer%d.txt", r));
      SCOPED_TRACE(told);
      if (codes[r] == DWORD(Base::Auxiliary::kExitInstalled)) {
        ++installed;
        EXPECT_NE(told.find(vost::kernel::Cp932ToUtf8OrRaw("インストールが正常に終了しました。")), std::string::npos);
      } else {
        EXPECT_EQ(codes[r], DWORD(Base::Auxiliary::kExitRefused));
        EXPECT_NE(told.find(vost::kernel::Cp932ToUtf8OrRaw("別のインストール")), std::string::npos);
      }
    }
    EXPECT_EQ(installed, 1);
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(Read(FormatString("game/f%02d.bin", i)), "new " + std::to_string(i)) << i;
    EXPECT_EQ(Read("game/added/new.bin"), "added");
    EXPECT_FALSE(ExistsOnDisk("game/~installer-backup"));
  }
}

// The user confirms the cancel as the copy begins (the question is answered from the copy's
// first flush, the journal's): the copy is undone and the installer ends cancelled.
BOOL CancelAtFirstFlush(const LPCSTR*, DWORD) {
  VostPushMessageBoxAnswer(IDYES);
  Installer::ProgressDialogProc(nullptr, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

TEST_F(InstallerProgramTest, ACancelEndsWithItsOwnStatus) {
  const std::string before = Snapshot("game");
  VostSetFileSystemFlushHook(&CancelAtFirstFlush);
  // On the real clock: the hook answers on the copy's thread what the dialog answers on its own,
  // and the dialog's poll, unpaused on the driven clock, would read the answer unordered with it.
  Run(Arguments(), Base::Auxiliary::kExitCancelled, Clock::kReal);
  VostSetFileSystemFlushHook(nullptr);
  EXPECT_EQ(LastBox(), std::make_pair(std::string("セットアップをキャンセルしますか？"), std::string("確認")));
  EXPECT_EQ(Snapshot("game"), before);
  // A cancelled first installation leaves no empty record.
  EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
}

// A copy that a killed run left half done is put back as the installer starts, even when this
// run then refuses its update.
TEST_F(InstallerProgramTest, ALeftoverCopyIsPutBackFirst) {
  Write("game/a.bin", "old a");
  Write("data/Tolbin/SetupInformation/Information.reg", "");
  const std::string before = Snapshot("game");
  LeaveKilledCopy("game", "a.bin", "made.bin");
  Write("source/C:x.bin", "a name the game folder cannot take");
  Run(Arguments(), Base::Auxiliary::kExitRefused);
  EXPECT_EQ(LastBox(), std::make_pair(m_Linux + "/source/C:x.bin\nファイル名に使用できない名前が含まれているため、インストールできません。",
                                      std::string("エラー")));
  EXPECT_EQ(Snapshot("game"), before);
}

// A work folder that cannot be put back is left for the next start, and said once per run.
TEST_F(InstallerProgramTest, AWorkFolderLeftAsItIsIsLoggedOnce) {
  Write("game/~installer-backup/~installer-work", "");
  Write("game/~installer-backup/0", "an old file nobody can place without its journal");
  const std::string leftover = Snapshot("game/~installer-backup");
  testing::internal::CaptureStderr();
  Run(Arguments());
  const std::string told = testing::internal::GetCapturedStderr();
  const std::string line = " " + m_Linux + "/game/~installer-backup\n";
  size_t count = 0;
  for (size_t at = told.find(line); at != std::string::npos; at = told.find(line, at + 1)) ++count;
  EXPECT_EQ(count, 1u) << told;
  EXPECT_EQ(Snapshot("game/~installer-backup"), leftover);
  EXPECT_EQ(Read("game/a.bin"), std::string(40000, 'a'));
}

// The game folder displaced after a chosen step of the copy: renamed away with a folder of the
// user's own put at its path, renamed away with nothing there, or with a link to another folder
// there. The installer stops at its next step, touches neither folder again, says so naming both
// and ends with 1; the folder it held (now elsewhere) is put right by its next run, wholly as it
// was or wholly new. A link at the path to the held folder itself still leads there: that run
// installs.
enum class Displacement { kOtherFolder, kNothing, kLinkElsewhere, kLinkToItself };
std::atomic<int> g_StepsBeforeDisplacement{0};
Displacement g_Displacement;
std::string g_DisplacedRoot;  // the Linux folder holding game/, moved/ and other/

void WriteUserFiles(const std::string& folder) {
  std::filesystem::create_directories(folder + "/sub");
  std::ofstream(folder + "/a.bin") << "the user's a";
  std::ofstream(folder + "/sub/b.bin") << "the user's b";
  std::ofstream(folder + "/velmora") << "the user's game";
}

void DisplaceAtChosenStep() {
  if (--g_StepsBeforeDisplacement != 0) return;
  const std::string game = g_DisplacedRoot + "/game", moved = g_DisplacedRoot + "/moved";
  std::filesystem::rename(game, moved);
  switch (g_Displacement) {
    case Displacement::kOtherFolder: WriteUserFiles(game); break;
    case Displacement::kNothing: break;
    case Displacement::kLinkElsewhere: std::filesystem::create_directory_symlink(g_DisplacedRoot + "/other", game); break;
    case Displacement::kLinkToItself: std::filesystem::create_directory_symlink(moved, game); break;
  }
}

TEST_F(InstallerProgramTest, AGameFolderDisplacedMidCopyIsLeftAlone) {
  Write("game/a.bin", "old a");
  const std::string oldState = Snapshot("game");
  std::system(("cp -a '" + m_Linux + "/game' '" + m_Linux + "/old'").c_str());
  Run(Arguments());
  const std::string newState = Snapshot("game");
  WriteUserFiles(m_Linux + "/mine");
  const std::string userState = Snapshot("mine");
  g_DisplacedRoot = m_Linux;
  Base::Auxiliary::CSetupHelper2::SetStepHook(&DisplaceAtChosenStep);
  int step = 1;
  for (bool displaced = true; displaced; ++step) {
    displaced = false;
    for (const Displacement displacement :
         {Displacement::kOtherFolder, Displacement::kNothing, Displacement::kLinkElsewhere, Displacement::kLinkToItself}) {
      SCOPED_TRACE(testing::Message() << "step " << step << ", displacement " << static_cast<int>(displacement));
      std::system(("rm -rf '" + m_Linux + "/game' '" + m_Linux + "/moved' '" + m_Linux + "/other' '" + m_Linux +
                   "/data/Tolbin' && cp -a '" + m_Linux + "/old' '" + m_Linux + "/game'").c_str());
      WriteUserFiles(m_Linux + "/other");
      g_Displacement = displacement;
      g_StepsBeforeDisplacement = step;
      const bool stops = displacement != Displacement::kLinkToItself;
      std::vector<std::string> line = {"installer"};
      const std::vector<std::string> arguments = Arguments();
      line.insert(line.end(), arguments.begin(), arguments.end());
      VostSetCommandLine(Base::Auxiliary::QuoteArguments(line).c_str());
      SetCurrentDirectoryA(Win("run").c_str());
      const int status = RunInstallerMain();
      if (g_StepsBeforeDisplacement > 0) {  // the copy ended before this step
        EXPECT_EQ(status, Base::Auxiliary::kExitInstalled);
        EXPECT_EQ(Snapshot("game"), newState);
        continue;
      }
      displaced = true;
      if (displacement == Displacement::kOtherFolder) { EXPECT_EQ(Snapshot("game"), userState); }
      if (displacement == Displacement::kNothing) { EXPECT_FALSE(ExistsOnDisk("game")); }
      EXPECT_EQ(Snapshot("other"), userState);
      if (!stops) {
        EXPECT_EQ(status, Base::Auxiliary::kExitInstalled);
        EXPECT_EQ(Snapshot("moved"), newState);
        continue;
      }
      EXPECT_EQ(status, Base::Auxiliary::kExitFailed);
      const std::string text = LastBox().first;
      EXPECT_NE(text.find("インストール先「" + m_Linux + "/game」が、インストール中に別のフォルダに置き換えられたため"), std::string::npos)
          << text;
      EXPECT_NE(text.find("インストールしていたフォルダは「" + m_Linux + "/moved」にあります。"), std::string::npos) << text;
      // The held folder's next run puts it right.
      {
        Base::File::CInstallLock lock;
        ASSERT_EQ(lock.Take(Win("moved")), Base::File::CInstallLock::Result::kTaken);
        Base::Auxiliary::CSetupHelper2 helper;
        helper.GuardInstallFolder(&lock);
        helper.RecoverInterruptedCopies(Win("moved"));
      }
      const std::string moved = Snapshot("moved");
      EXPECT_TRUE(moved == oldState || moved == newState) << moved;
    }
  }
  Base::Auxiliary::CSetupHelper2::SetStepHook(nullptr);
  // The journal, a file moved aside, six placed, the completion mark, the backup deleted; then
  // one step past them all.
  EXPECT_EQ(step - 2, 1 + 1 + 6 + 1 + 1);
}

// An uninstall list damaged anyhow (a block forged by a name holding line ends before such names
// were refused, a header lost, a block cut off mid-line, text before the first block) costs no
// block its entries: the next installation's one block of its application keeps every entry its
// earlier blocks listed, and other applications' blocks stay word for word.
TEST_F(InstallerProgramTest, ADamagedUninstallListCostsNoBlockItsEntries) {
  const std::string game = Win("game"), old1 = game + "\\old1.bin", old2 = game + "\\old2.bin", folder = game + "\\oldfolder";
  const std::string other = "#AppName,Other\r\n#UninstallFile\r\n" + game + "\\other.bin\r\n##\r\n#UninstallDirectory\r\n##\r\n";
  struct Case {
    const char* what;
    std::string list;                  // uninstall.ini before
    std::vector<std::string> entries;  // that the application's block keeps
    std::string kept;                  // text that stays word for word
  };
  const Case cases[] = {
      {"forged block",
       "#AppName,Velmora\r\n#UninstallFile\r\n" + game + "\\evil\r\n##\r\n#UninstallDirectory\r\nZ:\r\n##\r\nx.txt\r\n" + old1 +
           "\r\n##\r\n#UninstallDirectory\r\n" + folder + "\r\n" + game + "\r\n##\r\n" + other,
       {old1, folder}, other},
      {"header lost", "#AppName,Velmora\r\n" + old1 + "\r\n" + old2 + "\r\n##\r\n#UninstallDirectory\r\n" + folder + "\r\n##\r\n" + other,
       {old1, old2, folder}, other},
      {"cut off", other + "#AppName,Velmora\r\n#UninstallFile\r\n" + old1 + "\r\n" + old2, {old1, old2}, other},
      {"text before", "not a block\r\n#AppName,Velmora\r\n#UninstallFile\r\n" + old1 + "\r\n##\r\n#UninstallDirectory\r\n" + folder +
           "\r\n##\r\n" + other + "#AppName,Velmora\r\n#UninstallFile\r\n" + old2 + "\r\n##\r\n#UninstallDirectory\r\n##\r\n",
       {old1, old2, folder}, "not a block\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("game/uninstall.ini", c.list);
    Run(Arguments());
    const std::string list = Read("game/uninstall.ini");
    const size_t block = list.find("#AppName,Velmora\r\n");
    ASSERT_NE(block, std::string::npos) << list;
    EXPECT_EQ(list.find("#AppName,Velmora\r\n", block + 1), std::string::npos) << "one block only:\n" << list;
    const std::string mine = list.substr(block, list.find("#AppName,", block + 1) - block);
    for (const std::string& entry : c.entries) EXPECT_NE(mine.find("\r\n" + entry + "\r\n"), std::string::npos) << entry << "\n" << mine;
    EXPECT_NE(mine.find("\r\n" + game + "\\a.bin\r\n"), std::string::npos) << mine;
    EXPECT_NE(list.find(c.kept), std::string::npos) << list;
  }
}

// Another installation working on the game folder (holding it) or on the same install record
// (holding its file): refused, saying so, and nothing is changed; a work folder there is that
// live run's and is never taken for one cut short.
TEST_F(InstallerProgramTest, AnotherInstallationAtWorkIsRefusedAndItsWorkFolderLeftAlone) {
  Write("game/a.bin", "old a");
  Write("data/Tolbin/SetupInformation/Information.reg", "");
  struct Case {
    bool holdsFolder;  // else the record file
    std::string text;
  };
  const Case cases[] = {
      {true, "インストール先「" + m_Linux + "/game」では別のインストールが実行中のため、インストールできません。\n"
                                            "そのインストールが終わってから、再度インストールを試みてください。"},
      {false, "インストール情報のファイルを別のインストールが使用中のため、インストールできません。\n" + m_Linux +
                  "/data/Tolbin/SetupInformation/Information.reg\nそのインストールが終わってから、再度インストールを試みてください。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holdsFolder ? "game folder" : "record file");
    Base::File::CInstallLock folder;
    Base::File::CFileWin32 record;
    if (c.holdsFolder) {
      LeaveKilledCopy("game", "a.bin", "made.bin");
      ASSERT_EQ(folder.Take(Win("game")), Base::File::CInstallLock::Result::kTaken);
    } else {
      ASSERT_TRUE(record.Create(false, Base::Auxiliary::InstallRecordPath()));
    }
    const std::string before = Snapshot("game");
    const int boxes = BoxesShown();
    Run(Arguments(), Base::Auxiliary::kExitRefused);
    EXPECT_EQ(BoxesShown(), boxes + 1);
    EXPECT_EQ(LastBox(), std::make_pair(c.text, std::string("エラー")));
    EXPECT_EQ(Snapshot("game"), before);
    std::system(("rm -rf '" + m_Linux + "/game/~installer-backup' '" + m_Linux + "/game/made.bin'").c_str());
  }
}

// An update never puts a file in place of a folder of the game (which would go with everything
// in it): it is refused naming the folder, with or without the ninth argument, before any write
// test or elevation.
// A game folder whose name Shift-JIS cannot spell is named in the messages as it is on disk, each
// such character by its bytes: here in the refusal while another installation holds it.
TEST_F(InstallerProgramTest, AGameFolderIsNamedAsItIsOnDisk) {
  const std::pair<std::string, std::string> names[] = {
      {"g\xE3\x80\x9C", "g\\xE3\\x80\\x9C"}, {"\xC3\xBC", "\\xC3\\xBC"}, {"\xC2\xA5", "\\xC2\\xA5"}, {"g\xFF", "g\\xFF"}};
  for (const auto& [name, shown] : names) {
    SCOPED_TRACE(shown);
    std::filesystem::create_directories(m_Linux + "/" + name);
    const std::string folder = vost::kernel::Cp932OfArgument(m_Linux + "/" + name);
    Base::File::CInstallLock other;
    ASSERT_EQ(other.Take(folder), Base::File::CInstallLock::Result::kTaken);
    std::vector<std::string> arguments = Arguments();
    arguments[3] = folder;
    Run(arguments, Base::Auxiliary::kExitRefused);
    EXPECT_EQ(LastBox().first, "インストール先「" + m_Linux + "/" + shown +
                                   "」では別のインストールが実行中のため、インストールできません。\n"
                                   "そのインストールが終わってから、再度インストールを試みてください。");
  }
}

// A game folder to be made is measured by the bytes its name takes on disk: 86 bytes 0xFF, which
// the program's path carries as escapes three times as long in UTF-8, fit the file system.
TEST_F(InstallerProgramTest, AGameFolderToBeMadeIsMeasuredByItsNameOnDisk) {
  const std::string name(86, '\xFF');
  std::vector<std::string> arguments = Arguments();
  arguments[3] = VostProgramPath(m_Linux + "/" + name);
  if (!Installer::IsShortEnoughGameFolder(arguments[3])) GTEST_SKIP() << "the temporary folder's path leaves no room for the name";
  Run(arguments);
  EXPECT_EQ(Read(name + "/sub/b.bin"), "b");
}

TEST_F(InstallerProgramTest, AFileNeverReplacesAFolder) {
  const std::string reason = "インストール先に同じ名前のフォルダがあるため、ファイルをインストールできません。";
  Write("game/CFG/init.ini", "the game's settings");
  Write("game/uninstall.ini/readme.txt", "a folder of that name");
  // The update's file `cfg` against the game's folder `CFG`; the uninstall list against a folder.
  Write("source/cfg", "one file");
  for (const std::string& folder : {m_Linux + "/game/cfg", m_Linux + "/game/uninstall.ini"}) {
    for (const bool elevated : {false, true}) {
      SCOPED_TRACE(folder + (elevated ? " t" : ""));
      const std::string before = Snapshot("game");
      std::vector<std::string> arguments = Arguments();
      if (elevated) arguments.push_back("t");
      const int boxes = BoxesShown();
      Run(arguments, Base::Auxiliary::kExitRefused);
      EXPECT_EQ(BoxesShown(), boxes + 1);
      EXPECT_EQ(LastBox(), std::make_pair(folder + "\n" + reason, std::string("エラー")));
      EXPECT_EQ(Snapshot("game"), before);
    }
    std::remove((m_Linux + "/source/cfg").c_str());
  }
  // Without them the same update installs, the game's folder kept.
  std::system(("rm -rf '" + m_Linux + "/game/uninstall.ini'").c_str());
  Run(Arguments());
  EXPECT_EQ(Read("game/CFG/init.ini"), "the game's settings");
  EXPECT_EQ(Read("game/a.bin"), std::string(40000, 'a'));
}

// A link where the installer writes, whether or not it leads anywhere: the update's first file
// (which the write test opens), a file and a folder further in, the uninstall list and the
// install record. Refused before any work, naming it; nothing is made or changed where it leads,
// and the link stays.
TEST_F(InstallerProgramTest, ALinkWhereTheInstallerWritesIsRefusedDanglingOrNot) {
  Write("outside/file.txt", "outside");
  const std::string linkInGame = "インストール先にリンクが含まれているため、インストールできません。";
  struct Case {
    std::string place;
    std::string reason;
  };
  const Case cases[] = {
      {"game/a.bin", linkInGame},
      {"game/sub/b.bin", linkInGame},
      {"game/sub", linkInGame},
      {"game/uninstall.ini", linkInGame},
      {"data/Tolbin/SetupInformation/Information.reg", "インストール情報のファイルがリンクのため、インストールできません。"},
  };
  for (const Case& c : cases) {
    for (const char* target : {"file.txt", "nothing.txt"}) {
      SCOPED_TRACE(c.place + " -> " + target);
      const std::string place = m_Linux + "/" + c.place;
      MakeFolderOf(place);
      ASSERT_EQ(symlink((m_Linux + "/outside/" + target).c_str(), place.c_str()), 0);
      RunRefused(place + "\n" + c.reason, {"game", "outside"});
      struct stat info;
      EXPECT_TRUE(lstat(place.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
      std::system(("rm -rf '" + place + "' '" + m_Linux + "/game/sub'").c_str());
    }
  }
  Run(Arguments());
  EXPECT_EQ(LastBox().second, "正常終了");
}

// Where the install record or the uninstall list goes, a read-only file (read-only binds every
// user, as on Windows), a FIFO or a folder is refused before any work, naming it and what it is;
// nothing is copied and it stays as it was.
TEST_F(InstallerProgramTest, ARecordOrListThatCannotBeRewrittenIsRefusedBeforeAnyWork) {
  const std::string record = "data/Tolbin/SetupInformation/Information.reg", list = "game/uninstall.ini";
  const std::string recordFile = "インストール情報のファイル", listFile = "アンインストール情報のファイル";
  enum class Kind { kReadOnly, kFifo, kFolder };
  struct Case {
    std::string place;
    Kind kind;
    std::string reason;
  };
  const Case cases[] = {
      {record, Kind::kReadOnly, recordFile + "が読み取り専用のため、インストールできません。"},
      {record, Kind::kFifo, recordFile + "がファイルでもフォルダでもないため、インストールできません。"},
      {record, Kind::kFolder, recordFile + "がフォルダのため、インストールできません。"},
      {list, Kind::kReadOnly, listFile + "が読み取り専用のため、インストールできません。"},
      {list, Kind::kFifo, "インストール先にファイルでもフォルダでもないものがあるため、インストールできません。"},
      {list, Kind::kFolder, "インストール先に同じ名前のフォルダがあるため、ファイルをインストールできません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string place = m_Linux + "/" + c.place;
    MakeFolderOf(place);
    if (c.kind == Kind::kReadOnly) {
      Write(c.place, "kept as it is");
      ASSERT_EQ(chmod(place.c_str(), 0444), 0);
    } else if (c.kind == Kind::kFifo) {
      ASSERT_EQ(mkfifo(place.c_str(), 0644), 0);
    } else {
      Write(c.place + "/inside.txt", "kept as it is");
    }
    RunRefused(place + "\n" + c.reason, {"game", "data"});
    std::system(("rm -rf '" + place + "'").c_str());
  }
}

// A fault that arrives once the copy's files are in place, before the record and the list are
// written: at the flush that makes the copy durable, once `g_CopiedFile` (a Linux path) is there.
std::function<void()> g_FaultAfterCopy;
std::string g_CopiedFile;

BOOL FaultOnceCopied(const LPCSTR*, DWORD) {
  struct stat info;
  if (g_FaultAfterCopy && lstat(g_CopiedFile.c_str(), &info) == 0) std::exchange(g_FaultAfterCopy, nullptr)();
  return TRUE;
}

// The record or the list cannot be written after the copy: the installer ends as failed, with a
// box naming the file, what failed and why, and the copy undone (a file it replaced back in
// place); nothing is written through a link, and no notice says the installation ended well.
TEST_F(InstallerProgramTest, ARecordOrListWriteThatFailsAfterTheCopyEndsAsFailedNamingTheFile) {
  Write("outside/file.txt", "outside");
  const std::string record = m_Linux + "/data/Tolbin/SetupInformation/Information.reg", list = m_Linux + "/game/uninstall.ini";
  struct Case {
    const char* what;
    std::string file;
    const char* failure;
    std::function<void()> fault;
  };
  const Case cases[] = {
      {"record cut", record, "インストール情報の書き込みに失敗しました。", [&] { ASSERT_EQ(truncate(record.c_str(), 2), 0); }},
      {"list a link to nothing", list, "アンインストール情報の書き込みに失敗しました。",
       [&] { ASSERT_EQ(symlink((m_Linux + "/outside/list.txt").c_str(), list.c_str()), 0); }},
      {"list a FIFO", list, "アンインストール情報の書き込みに失敗しました。", [&] { ASSERT_EQ(mkfifo(list.c_str(), 0644), 0); }},
      {"list a folder", list, "アンインストール情報の書き込みに失敗しました。", [&] { ASSERT_EQ(mkdir(list.c_str(), 0755), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("game/FULL", "the FULL before the update");
    g_CopiedFile = m_Linux + "/game/a.bin";
    g_FaultAfterCopy = c.fault;
    VostSetFileSystemFlushHook(&FaultOnceCopied);
    const std::string outsideBefore = Snapshot("outside");
    const int boxes = BoxesShown();
    Run(Arguments(), Base::Auxiliary::kExitFailed);
    VostSetFileSystemFlushHook(nullptr);
    EXPECT_FALSE(g_FaultAfterCopy) << "the fault never came";
    EXPECT_EQ(BoxesShown(), boxes + 1);
    const std::string shown = c.file + "\n" + c.failure + "\n";
    EXPECT_EQ(LastBox().first.substr(0, shown.size()), shown);
    EXPECT_GT(LastBox().first.size(), shown.size()) << "the cause is told";
    EXPECT_EQ(LastBox().second, "エラー");
    EXPECT_EQ(Snapshot("outside"), outsideBefore);
    EXPECT_EQ(Read("game/FULL"), "the FULL before the update");
    EXPECT_EQ(Read("game/velmora"), "game");
    for (const char* made : {"game/a.bin", "game/sub", "game/data", "game/~installer-backup"}) EXPECT_FALSE(ExistsOnDisk(made)) << made;
    std::system(("rm -rf '" + m_Linux + "/game' '" + m_Linux + "/data/Tolbin'").c_str());
    Write("game/velmora", "game");
  }
}

// The disk fills up at the first check of the game folder's place once `g_FullOnceHolding` (a
// Linux path) holds the game's name: after the record is written, or after the list.
std::string g_FullOnceHolding;

void FillTheDiskOnceWritten() {
  std::ifstream file(g_FullOnceHolding, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!g_FullOnceHolding.empty() && bytes.find("Velmora") != std::string::npos) {
    VostSetDiskFull(TRUE);
    g_FullOnceHolding.clear();
  }
}

// The install record or the uninstall list cannot be put back after a failure (the disk full):
// the run still ends as failed, and its box names each file left with this run's entries and
// why, after what failed (the list's write, or the journal's completion in a box of its own).
TEST_F(InstallerProgramTest, ARecordOrListThatCannotBeUndoneIsNamed) {
  const std::string record = m_Linux + "/data/Tolbin/SetupInformation/Information.reg", list = m_Linux + "/game/uninstall.ini";
  std::vector<std::string> other = Arguments();
  other[1] = "Other";
  other[3] = Win("othergame");
  Run(other);
  const std::string otherRecord = RecordFile();
  const std::string recordLeft = "インストール情報のファイル「" + record + "」を元に戻せませんでした。\n";
  const std::string listLeft = "アンインストール情報のファイル「" + list + "」を元に戻せませんでした。\n";
  struct Case {
    const char* what;
    std::string fullOnce;   // the disk fills up once this holds the game's name
    std::string earlierList;
    int boxes;
    std::string failure;    // the box's start: what failed, if it says so
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"once the record is written", record, "", 1,
       list + "\nアンインストール情報の書き込みに失敗しました。\n", {recordLeft}},
      {"once the list is written", list, "#AppName,Other\r\n#UninstallFile\r\nother.txt\r\n##\r\n#UninstallDirectory\r\n##\r\n", 2,
       "インストールを取り消しましたが、", {recordLeft, listLeft}},
  };
  Base::File::CInstallLock::SetCheckHook(&FillTheDiskOnceWritten);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.earlierList.empty()) Write("game/uninstall.ini", c.earlierList);
    g_FullOnceHolding = c.fullOnce;
    const int boxes = BoxesShown();
    Run(Arguments(), Base::Auxiliary::kExitFailed);
    VostSetDiskFull(FALSE);
    EXPECT_TRUE(g_FullOnceHolding.empty()) << "the disk never filled up";
    EXPECT_EQ(BoxesShown(), boxes + c.boxes);
    const std::string told = LastBox().first;
    EXPECT_EQ(told.substr(0, c.failure.size()), c.failure) << told;
    for (const std::string& left : c.left) EXPECT_NE(told.find(left), std::string::npos) << told;
    EXPECT_EQ(LastBox().second, "エラー");
    // Said so because it is so: the files hold this run's entries.
    EXPECT_NE(RecordFile().find("Velmora"), std::string::npos);
    EXPECT_EQ(Read("game/uninstall.ini").find("Velmora") != std::string::npos, c.earlierList.size() > 0);
    EXPECT_FALSE(ExistsOnDisk("game/a.bin"));
    // The next run, with room, installs and writes both anew.
    Run(Arguments());
    EXPECT_NE(RecordFile().find("Other"), std::string::npos);
    std::system(("rm -rf '" + m_Linux + "/game' && mkdir '" + m_Linux + "/game'").c_str());
    Write("game/velmora", "game");
    Write("data/Tolbin/SetupInformation/Information.reg", otherRecord);
  }
  Base::File::CInstallLock::SetCheckHook(nullptr);
}

// A damaged install record is read before the copy and repaired from what can be read: one cut
// before the end of its count holds nothing and is emptied (said on standard error), one whose
// count runs past its records or whose last record is cut keeps its whole records. The update then
// installs, its record beside the others, and setup finds it.
TEST_F(InstallerProgramTest, ADamagedRecordIsRepairedBeforeTheCopy) {
  const std::string path = "data/Tolbin/SetupInformation/Information.reg";
  auto counted = [](uint32_t count, const std::vector<std::string>& names) {
    std::string bytes(reinterpret_cast<const char*>(&count), 4);
    for (const std::string& name : names) {
      std::string record(1044, '\0');
      record.replace(0, name.size(), name);
      bytes += record;
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> after;  // the names the record holds then, in file order
    bool said;                       // the repair is said on standard error
  };
  const Case cases[] = {
      {"one byte", std::string("\1", 1), {"Velmora"}, true},
      {"two bytes", std::string("\1\0", 2), {"Velmora"}, true},
      {"three bytes", std::string("\2\0\0", 3), {"Velmora"}, true},
      {"count past its records", counted(3, {"Other"}), {"Other", "Velmora"}, false},
      {"last record cut", counted(2, {"Other", "Cut"}).substr(0, 4 + 1044 + 500), {"Other", "Velmora"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(path, c.bytes);
    testing::internal::CaptureStderr();
    Run(Arguments());
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastBox().second, "正常終了");
    const std::string said =
        vost::kernel::Cp932ToUtf8OrRaw("インストール情報のファイルが壊れていて読み取れる記録がないため、空にしました: ") + m_Linux + "/" + path;
    EXPECT_EQ(error.find(said) != std::string::npos, c.said) << error;
    const std::string bytes = Read(path);
    ASSERT_GE(bytes.size(), 4 + c.after.size() * 1044);
    EXPECT_EQ(bytes.substr(0, 4), counted(static_cast<uint32_t>(c.after.size()), {}));
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(bytes.c_str() + 4 + i * 1044, c.after[i]);
    Base::Auxiliary::CSetupHelper2 setup;
    Base::Auxiliary::InstallRecord found;
    EXPECT_TRUE(setup.FindInstallRecord(found, "Velmora"));
  }
}

TEST(InstallerPictures, HighestNumberedReachedEntryWins) {
  std::vector<InstallPicture> pictures(50);
  const int thresholds[] = {0, 50, 25};
  for (int i = 0; i < 3; ++i)
    pictures[i] = InstallPicture{reinterpret_cast<HBITMAP>(static_cast<intptr_t>(0x100 + i)), thresholds[i]};
  pictures[10].threshold = 5;  // a threshold without a picture never shows
  struct Case {
    int percent, entry;
  };
  for (const Case& c : {Case{0, 0}, Case{24, 0}, Case{30, 2}, Case{60, 2}, Case{100, 2}})
    EXPECT_EQ(Installer::ChoosePicture(pictures.data(), 50, c.percent), c.entry) << c.percent;
  pictures[0].threshold = -1;
  EXPECT_EQ(Installer::ChoosePicture(pictures.data(), 50, 10), -1);
}

// The large dialog: the first picture from the settings replaces the resource picture at once,
// the finish dialog ends with its default button.
TEST_F(InstallerProgramTest, LargeDialogShowsPicturesAndTheFinishDialog) {
  Write("run/cfg/init.ini", "InstallBitmap1 " + Win("p.bmp") + "\nInstallBitmapPer1 0\nDialogBitmap none.bmp\n");
  std::string bmp(54 + 4, '\0');
  const uint32_t header[] = {static_cast<uint32_t>(bmp.size()), 0, 54, 40, 1, 1, 0x00180001, 0, 4, 0, 0, 0, 0};
  bmp[0] = 'B', bmp[1] = 'M';
  std::memcpy(bmp.data() + 2, header, sizeof header);
  Write("p.bmp", bmp);
  std::vector<std::string> arguments = Arguments();
  arguments[0] = "t";
  Run(arguments);
  std::vector<VostDialogTraceEntry> trace = VostGetDialogTrace();
  auto picture = std::find_if(trace.begin(), trace.end(), [](const VostDialogTraceEntry& e) {
    return e.dialogId == 101 && e.control == 1002 && e.change == VostDialogChange::kPicture;
  });
  ASSERT_NE(picture, trace.end());
  EXPECT_NE(picture->value, 0);
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const VostDialogTraceEntry& e) {
    return e.dialogId == 103 && e.change == VostDialogChange::kTitle && e.text == "Velmora インストール";
  }));
  EXPECT_EQ(BoxesShown(), 0);  // the finish dialog, not the box
}

}  // namespace
