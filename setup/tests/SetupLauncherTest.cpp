// The launcher: the installer's command line from the settings and the install record, and every
// way it refuses. The installer it starts is this test program again, recording what it got.
#include "installer/InstallRecord.h"
#include "installer/SetupHelper2.h"
#include "installer/tests/InstallerFixture.h"
#include "platform/win32/kernel/CommandLine.h"
#include "platform/win32/kernel/ConsoleApi.h"
#include "platform/win32/kernel/Text.h"
#include "platform/win32/tests/HelperProcess.h"
#include "sdk/base/file/InstallLock.h"
#include "sdk/base/system/SingleApp.h"
#include "sdk/base/thread/Mutex.h"
#include "setup/SetupLauncher.h"
#include "testsupport/OwnProcessTest.h"
#include "testsupport/TrailByteNames.h"
#include "sdk/base/util/PathUtil.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace VostGameSDK4th;

// The stand-in installer: writes its arguments and whether it could take the record file for
// itself into the file the test names, and installs one file into the game folder it got.
TEST_IN_OWN_PROCESS(SetupStub, RecordCommandLine) {
  const char* output = std::getenv("VOST_SETUP_STUB");
  ASSERT_TRUE(output) << "started only by its parent test";
  std::ofstream file(output, std::ios::binary);
  const std::vector<std::string> arguments = vost::kernel::SplitCommandLine(GetCommandLineA());
  for (size_t i = 1; i < arguments.size(); ++i) file << arguments[i] << "\n";
  if (arguments.size() > 4) {
    Base::File::CFileWin32 installed;
    EXPECT_TRUE(installed.Create(true, GetFullPath(arguments[4]) + "\\installed.txt"));
  }
  Base::File::CFileWin32 record;
  file << (record.Create(false, Base::Auxiliary::InstallRecordPath()) ? "record open" : "record locked") << "\n";
  file.close();
  // The status the test wants the installer to end with.
  if (const char* status = std::getenv("VOST_SETUP_STUB_STATUS")) std::_Exit(std::atoi(status));
}

class SetupLauncherTest : public vost::test::InstallerFixture {
 protected:
  void SetUp() override {
    InstallerFixture::SetUp();
    Write("game folder/velmora", "game");
    Write("source/doc/update.txt", "v2");
    // The settings give a name a word long (a value ends at a blank): the stand-in installer, this
    // program, is named in the test's folder, wherever the build put it.
    ASSERT_EQ(symlink(std::filesystem::read_symlink("/proc/self/exe").c_str(), (m_Linux + "/installer").c_str()), 0);
    Settings("velmora");
  }
  void Settings(const std::string& gameExecute, const std::string& update = "") {
    Write("run/cfg/init.ini", "AppName Velmora\nMessage1 をアップデートします。\nMessage2 よろしいですか？\nDiskDirectory " +
                                  (update.empty() ? Win("source") : update) + "\nGameExecute " + gameExecute +
                                  "\nGameUninstall uninstall\nInstallExecute " + Win("installer") + "\n");
  }
  void Record(const std::string& gameExecute, const std::string& folder = "game folder") {
    Base::Auxiliary::CSetupHelper2 helper;
    ASSERT_TRUE(helper.WriteInstallRecord(Base::Auxiliary::InstallRecord{
        "Velmora", Win(folder), Win(folder + "\\" + gameExecute), Win(folder + "\\uninstall"), true}));
  }
  // Runs the launcher; the installer it starts records into stub.txt.
  void Run(int status = Base::Auxiliary::kExitInstalled) {
    SetCurrentDirectoryA(Win("run").c_str());
    const vost::test::OwnProcessEnvironment ownProcess("SetupStub.RecordCommandLine");
    setenv("VOST_SETUP_STUB", (m_Linux + "/stub.txt").c_str(), 1);
    EXPECT_EQ(Setup::SetupMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL), status);
    unsetenv("VOST_SETUP_STUB");
  }
};

TEST_F(SetupLauncherTest, RunsTheInstallerOnTheInstalledGame) {
  Record("velmora");
  Run();
  EXPECT_EQ(BoxesShown(), 1);
  EXPECT_EQ(LastBox(), std::make_pair(std::string("Velmoraをアップデートします。\r\nよろしいですか？"), std::string("確認")));
  EXPECT_EQ(Read("stub.txt"), "f\nVelmora\n" + Win("source") + "\n" + Win("game folder") +
                                  "\nvelmora\nuninstall\nf\nf\nrecord open\n");
}

// A game folder whose names hold a real backslash, or a character whose second byte is 0x5C,
// alone, in the middle and at the end: the installer setup starts gets that very folder and
// installs there, nothing beside it.
TEST_F(SetupLauncherTest, AGameFolderOfAnyNameReachesTheInstallerAsItIs) {
  const auto& characters = vost::test::TrailByteCharacters();
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string top = "games" + std::to_string(i), folder = top + "/" + vost::test::TrailBytePath(characters[i]);
    SCOPED_TRACE(folder);
    Write(folder + "/velmora", "game");
    Record("velmora", top + "\\" + ToBackslashPath(vost::kernel::Cp932OfDiskName(vost::test::TrailBytePath(characters[i]))));
    const std::vector<std::string> before = vost::test::PathsBelow(m_Linux);
    Run();
    EXPECT_TRUE(ExistsOnDisk(folder + "/installed.txt"));
    for (const std::string& path : vost::test::PathsBelow(m_Linux)) {
      const bool expected = path == m_Linux + "/" + folder + "/installed.txt" || path == m_Linux + "/stub.txt" ||
                            path.rfind(m_Linux + "/data/", 0) == 0;
      if (!expected) {
        EXPECT_TRUE(std::binary_search(before.begin(), before.end(), path)) << "written outside: " << path;
      }
    }
    std::remove((m_Linux + "/stub.txt").c_str());
  }
}

// A copy that a killed run left half done is put back as setup starts, before it asks: the
// game folder is whole again even when the answer is no.
TEST_F(SetupLauncherTest, ALeftoverCopyIsPutBackBeforeTheQuestion) {
  Record("velmora");
  const std::string before = Snapshot("game folder");
  LeaveKilledCopy("game folder", "velmora", "made.bin");
  VostPushMessageBoxAnswer(IDNO);
  Run(Base::Auxiliary::kExitCancelled);
  EXPECT_EQ(BoxesShown(), 1);
  EXPECT_EQ(Snapshot("game folder"), before);
  EXPECT_FALSE(ExistsOnDisk("stub.txt"));
}

TEST_F(SetupLauncherTest, RefusalsStartNothing) {
  struct Case {
    const char* what;
    int boxes;
    std::string text;  // the last box's; empty: not looked at
    int status = Base::Auxiliary::kExitRefused;
  };
  const char* notInstalled =
      "ゲームがインストールされていないため、セットアップが実行できません。\nゲームをインストールしてください。";
  const char* noSettings = "cfg\\init.ini に AppName がないため、セットアップが実行できません。\n"
                           "cfg\\init.ini のあるフォルダで起動してください。";
  const char* noUpdate = "アップデートのフォルダ「Z:\\nowhere」が見つからないため、セットアップが実行できません。\n"
                         "cfg/init.ini の DiskDirectory を確かめてください。";
  const std::string updateFile = "アップデートのフォルダ「" + Win("source\\doc\\update.txt") +
                                 "」がフォルダでなくファイルのため、セットアップが実行できません。\n"
                                 "cfg/init.ini の DiskDirectory を確かめてください。";
  // Settings the installer could not take are named before anything is asked.
  const char* unusable = "セットアップ情報に使用できない値が含まれています。\ncfg\\init.ini の GameExecute";
  const std::string installing = "インストール先「" + m_Linux + "/game folder」では別のインストールが実行中のため、"
                                 "セットアップが実行できません。\nそのインストールが終わってから、再度実行してください。";
  for (const Case& c : {Case{"no settings", 1, noSettings}, Case{"no record", 2, notInstalled},
                        Case{"stale record", 2, notInstalled}, Case{"quote", 1, unusable},
                        Case{"answer no", 1, "", Base::Auxiliary::kExitCancelled},
                        Case{"game running", 1, "ゲーム起動中のため、セットアップが実行できません。\nゲームを終了させてください。"},
                        Case{"second setup", 1, "別のセットアップが実行中のため、セットアップが実行できません。\n"
                                                "そのインストールが終わってから、再度実行してください。"},
                        Case{"no update folder", 1, noUpdate}, Case{"update folder a file", 1, updateFile},
                        Case{"option-like value", 1, unusable},
                        Case{"empty GameExecute", 1, "cfg\\init.ini の GameExecute が空のため、セットアップが実行できません。"},
                        Case{"empty GameUninstall", 1, "cfg\\init.ini の GameUninstall が空のため、セットアップが実行できません。"},
                        Case{"empty InstallExecute", 1, "cfg\\init.ini の InstallExecute が空のため、セットアップが実行できません。"},
                        Case{"an installation at work", 1, installing}, Case{"empty update folder", 1, ""}}) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    std::remove((m_Linux + "/data/Tolbin/SetupInformation/Information.reg").c_str());
    Settings(what == "quote" ? "vel\"mora" : what == "option-like value" ? "-velmora" : "velmora",
             what == "no update folder" ? "Z:\\nowhere" : what == "update folder a file" ? Win("source\\doc\\update.txt") : "");
    if (what == "no settings") std::remove((m_Linux + "/run/cfg/init.ini").c_str());
    if (what.rfind("empty ", 0) == 0 && what != "empty update folder") {
      const std::string key = what.substr(6);
      std::string settings = Read("run/cfg/init.ini");
      const size_t at = settings.find("\n" + key + " ") + 1;
      settings.replace(at, settings.find('\n', at) - at, key + " ");
      Write("run/cfg/init.ini", settings);
    }
    Base::File::CInstallLock installation;
    if (what == "an installation at work") {
      ASSERT_EQ(installation.Take(Win("game folder")), Base::File::CInstallLock::Result::kTaken);
    }
    if (what == "empty update folder") std::system(("rm -rf '" + m_Linux + "/source/doc'").c_str());
    if (what != "no record") Record(what == "stale record" ? "gone" : "velmora");
    if (what == "answer no") VostPushMessageBoxAnswer(IDNO);
    Base::Thread::CMutex game;
    if (what == "game running") {
      ASSERT_EQ(game.Create("Velmora"), 1);
    }
    Base::AppFrame::CSingleApp first;
    if (what == "second setup") {
      ASSERT_TRUE(first.Create());
    }
    const int before = BoxesShown();
    Run(c.status);
    EXPECT_EQ(BoxesShown() - before, c.boxes);
    if (!c.text.empty()) {
      EXPECT_EQ(LastBox(), std::make_pair(c.text, std::string("エラー")));
    }
    EXPECT_FALSE(ExistsOnDisk("stub.txt"));
    // Asking makes no record file.
    if (what == "no record") {
      EXPECT_FALSE(ExistsOnDisk("data/Tolbin/SetupInformation/Information.reg"));
    }
    Write("source/doc/update.txt", "v2");
  }
  EXPECT_EQ(LastBox().first, "アップデートのフォルダ「" + Win("source") +
                                 "」にファイルがないため、セットアップが実行できません。\ncfg/init.ini の DiskDirectory を確かめてください。");
}

constexpr char kHolderSignals[] = "VOST_SETUP_HOLDER";          // the Linux folder of its "held" and "release" files
constexpr char kHolderGameFolder[] = "VOST_SETUP_HOLDER_GAME";  // the game folder it installs to

// Another installation, in a process of its own: holds its game folder and the install record as
// an installer does while it copies, says so, and lets go when told (or after a minute).
TEST_IN_OWN_PROCESS(SetupRecordHolder, HoldsLikeAnInstallation) {
  const char* signals = std::getenv(kHolderSignals);
  const char* game = std::getenv(kHolderGameFolder);
  ASSERT_TRUE(signals && game) << "started only by its parent test";
  Base::File::CInstallLock folder;
  ASSERT_EQ(folder.Take(game), Base::File::CInstallLock::Result::kTaken);
  Base::File::CFileWin32 record;
  ASSERT_TRUE(record.Create(false, Base::Auxiliary::InstallRecordPath()));
  std::ofstream(std::string(signals) + "/held").close();
  for (int waited = 0; !std::filesystem::exists(std::string(signals) + "/release") && waited < 60000; waited += 10) Sleep(10);
}

// Another installation holding the install record, whatever game folder it installs to: refused
// before anything is asked, saying so, and nothing is started; once it has ended, setup runs. A
// record file that cannot be opened for another reason is no record, as before.
TEST_F(SetupLauncherTest, AnInstallationHoldingTheRecordIsRefusedBeforeTheQuestion) {
  Record("velmora");
  Write("other game/velmora", "another game");
  const std::string recordFile = "data/Tolbin/SetupInformation/Information.reg";
  const std::string busy = "インストール情報のファイルを別のインストールが使用中のため、セットアップが実行できません。\n" + m_Linux +
                           "/" + recordFile + "\nそのインストールが終わってから、再度実行してください。";
  const std::string notInstalled =
      "ゲームがインストールされていないため、セットアップが実行できません。\nゲームをインストールしてください。";
  struct Case {
    const char* what;
    const char* installsTo;  // the other installation's game folder; null: none runs
    int boxes;
    std::string text;
  };
  for (const Case& c : {Case{"an installation elsewhere", "other game", 1, busy},
                        Case{"an installation into the game folder", "game folder", 1, busy},
                        Case{"a record file that cannot be opened", nullptr, 2, notInstalled}}) {
    SCOPED_TRACE(c.what);
    HANDLE installation = nullptr;
    if (c.installsTo) {
      std::remove((m_Linux + "/held").c_str());
      std::remove((m_Linux + "/release").c_str());
      installation = vost::test::StartChildTest({.test = "SetupRecordHolder.HoldsLikeAnInstallation",
                                                 .environment = {{kHolderSignals, m_Linux}, {kHolderGameFolder, Win(c.installsTo)}}});
      ASSERT_NE(installation, nullptr);
      for (int waited = 0; !ExistsOnDisk("held") && waited < 30000; waited += 10) Sleep(10);
      ASSERT_TRUE(ExistsOnDisk("held"));
    } else {
      std::system(("rm '" + m_Linux + "/" + recordFile + "' && mkdir '" + m_Linux + "/" + recordFile + "'").c_str());
    }
    const std::string record = c.installsTo ? Read(recordFile) : "";
    const int before = BoxesShown();
    Run(Base::Auxiliary::kExitRefused);
    EXPECT_EQ(BoxesShown() - before, c.boxes);
    EXPECT_EQ(LastBox(), std::make_pair(c.text, std::string("エラー")));
    EXPECT_FALSE(ExistsOnDisk("stub.txt"));
    if (installation) {
      EXPECT_EQ(Read(recordFile), record);
      Write("release", "");
      EXPECT_EQ(vost::test::ExitCodeOf(installation), 0u);
      Run();
      EXPECT_EQ(Read("stub.txt").find("Velmora\n" + Win("source") + "\n" + Win("game folder") + "\n"), 2u);
      std::remove((m_Linux + "/stub.txt").c_str());
    }
  }
}

constexpr char kBoxesVariable[] = "VOST_SETUP_BOXES";  // the FIFO its boxes are written to

// Setup in a process of its own, its headless boxes written into a FIFO that it first fills: the
// question then waits, as for a user's answer, until the parent reads. It ends with setup's status.
TEST_IN_OWN_PROCESS(SetupQuestionWaits, RunsSetup) {
  const char* boxes = std::getenv(kBoxesVariable);
  ASSERT_TRUE(boxes) << "started only by its parent test";
  ASSERT_NE(std::freopen(boxes, "w", stderr), nullptr);
  ASSERT_EQ(std::setvbuf(stderr, nullptr, _IONBF, 0), 0);
  const int fd = fileno(stderr);
  ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  const std::string block(4096, '.');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, ".", 1) > 0) {  // what a block's write left free
  }
  ASSERT_EQ(fcntl(fd, F_SETFL, 0), 0);
  std::_Exit(Setup::SetupMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL));
}

// No installed game found before the question, and an installation takes the install record
// while the question waits: that installation is named after the answer, not a game missing.
TEST_F(SetupLauncherTest, AnInstallationBegunDuringTheQuestionIsNamedAfterIt) {
  Record("gone");  // a record that names no installed game
  const std::string recordPath = m_Linux + "/data/Tolbin/SetupInformation/Information.reg";
  // Setup marks the record hidden as it opens it: the mark's return says it has looked.
  ASSERT_EQ(removexattr(recordPath.c_str(), "user.vost.attributes"), 0);
  const std::string fifo = m_Linux + "/boxes";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int boxes = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(boxes, 0);
  HANDLE setup = vost::test::StartChildTest({.test = "SetupQuestionWaits.RunsSetup",
                                             .environment = {{kBoxesVariable, fifo}},
                                             .folder = Win("run"),
                                             .filterInEnvironment = true});
  ASSERT_NE(setup, nullptr);
  char mark[16];
  for (int waited = 0; getxattr(recordPath.c_str(), "user.vost.attributes", mark, sizeof mark) < 0 && waited < 30000; waited += 10)
    Sleep(10);
  // Taken once setup has let it go, before the question is answered.
  Base::File::CFileWin32 installation;
  for (int waited = 0; !installation.Create(false, Base::Auxiliary::InstallRecordPath()) && waited < 30000; waited += 10)
    Sleep(10);
  EXPECT_TRUE(installation.IsOpen());
  std::string said;
  for (char buffer[4096];;) {
    const ssize_t got = read(boxes, buffer, sizeof buffer);
    if (got == 0) break;  // setup has ended
    if (got > 0) said.append(buffer, static_cast<size_t>(got));
    else Sleep(10);
  }
  close(boxes);
  EXPECT_EQ(vost::test::ExitCodeOf(setup), DWORD(Base::Auxiliary::kExitRefused));
  said.erase(0, said.find_first_not_of('.'));
  EXPECT_EQ(said, vost::kernel::Cp932ToUtf8OrRaw(
                      "確認: Velmoraをアップデートします。\r\nよろしいですか？\n"
                      "エラー: インストール情報のファイルを別のインストールが使用中のため、セットアップが実行できません。\n" +
                      recordPath + "\nそのインストールが終わってから、再度実行してください。\n"));
  EXPECT_FALSE(ExistsOnDisk("stub.txt"));
}

// Setup ends as the installer it ran ended: 0 only when the update was installed.
TEST_F(SetupLauncherTest, PassesTheInstallersStatusOn) {
  Record("velmora");
  for (const int status : {Base::Auxiliary::kExitFailed, Base::Auxiliary::kExitRefused, Base::Auxiliary::kExitCancelled}) {
    setenv("VOST_SETUP_STUB_STATUS", std::to_string(status).c_str(), 1);
    Run(status);
    unsetenv("VOST_SETUP_STUB_STATUS");
    EXPECT_TRUE(ExistsOnDisk("stub.txt"));
    std::remove((m_Linux + "/stub.txt").c_str());
  }
}

constexpr char kSignalVariable[] = "VOST_SETUP_SIGNAL";  // "<program> <standard error file>"

// Setup waiting for its installer in a process of its own, to be signalled by its parent; its
// standard error goes to a file, as it ends by the signal.
TEST_IN_OWN_PROCESS(SetupSignalChild, WaitsForItsInstaller) {
  const char* role = std::getenv(kSignalVariable);
  ASSERT_TRUE(role) << "started only by its parent test";
  char program[1024] = {}, output[1024] = {};
  ASSERT_EQ(std::sscanf(role, "%1023s %1023s", program, output), 2);
  ASSERT_NE(std::freopen(output, "w", stderr), nullptr);
  DWORD status = 0;
  EXPECT_TRUE(Setup::RunProgramAndWait(program, "", &status));
  ADD_FAILURE() << "setup ended without its signal, the installer's status " << status;
}

// A stand-in installer that takes a while to put the game folder back when told to stop, then
// says which signal it got and ends with 7. It says it is ready a little after it starts, by
// when setup takes the signals; without a signal it ends by itself after ten seconds.
constexpr char kSlowInstaller[] =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "stop() { sleep 0.3; echo \"$1\" > \"$dir/told\"; exit 7; }\n"
    "trap 'stop TERM' TERM; trap 'stop HUP' HUP; trap 'stop INT' INT\n"
    "sleep 0.1; : > \"$dir/ready\"\n"
    "i=0; while [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n";

// SIGTERM, SIGHUP or SIGINT to setup alone while its installer runs: the installer is told too,
// setup waits until it has put the folder back and ended (the game's mutex held meanwhile), says
// so, and ends with the signal's status.
TEST_F(SetupLauncherTest, ASignalWaitsForTheInstallerThenEndsWithIt) {
  Write("slow-installer", kSlowInstaller);
  ASSERT_EQ(chmod((m_Linux + "/slow-installer").c_str(), 0755), 0);
  struct Case {
    DWORD event;
    int signal;
    const char* told;
  };
  for (const Case& c : {Case{CTRL_SHUTDOWN_EVENT, SIGTERM, "TERM\n"}, Case{CTRL_CLOSE_EVENT, SIGHUP, "HUP\n"},
                        Case{CTRL_C_EVENT, SIGINT, "INT\n"}}) {
    SCOPED_TRACE(c.told);
    std::remove((m_Linux + "/ready").c_str());
    std::remove((m_Linux + "/told").c_str());
    HANDLE setup = vost::test::StartChildTest(
        {.test = "SetupSignalChild.WaitsForItsInstaller",
         .environment = {{kSignalVariable, Win("slow-installer") + " " + m_Linux + "/stderr.txt"}}});
    ASSERT_NE(setup, nullptr);
    for (int waited = 0; !ExistsOnDisk("ready") && waited < 30000; waited += 10) Sleep(10);
    ASSERT_TRUE(ExistsOnDisk("ready"));
    EXPECT_TRUE(VostPassConsoleEvent(setup, c.event));
    EXPECT_EQ(vost::test::ExitCodeOf(setup), DWORD(128 + c.signal));
    EXPECT_EQ(Read("told"), c.told);  // written before the installer ended
    const std::string said = Read("stderr.txt");
    EXPECT_NE(said.find(vost::kernel::Cp932ToUtf8OrRaw("中止の要求を受けたため、インストーラに伝えてその終了を待ちました（終了コード 7）。\n")),
              std::string::npos)
        << said;
  }
}

// "--help" and "-h" print the usage and do nothing else: no question, no installer.
TEST_F(SetupLauncherTest, UsageOnAsking) {
  Record("velmora");
  const std::string line = GetCommandLineA();
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    VostSetCommandLine((std::string("setup ") + option).c_str());
    testing::internal::CaptureStdout();
    Run();
    const std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usage.rfind("usage: setup\n", 0), 0u) << usage;
  }
  VostSetCommandLine(line.c_str());
  EXPECT_EQ(BoxesShown(), 0);
  EXPECT_FALSE(ExistsOnDisk("stub.txt"));
}

// setup takes no words: an unknown option or any word is named with the usage and nothing is
// done (no question, no installer); "--help" or "-h" anywhere is the usage alone.
TEST_F(SetupLauncherTest, WordsItDoesNotTakeAreNamedAndNothingIsDone) {
  Record("velmora");
  const std::string line = GetCommandLineA();
  struct Case {
    const char* words;
    int status;
    const char* told;  // the line before the usage on standard error; empty: the usage on standard output
  };
  for (const Case& c : {Case{"--hlep", Base::Auxiliary::kExitRefused, "setup: unknown option: --hlep\n"},
                        Case{"-x", Base::Auxiliary::kExitRefused, "setup: unknown option: -x\n"},
                        Case{"foo bar", Base::Auxiliary::kExitRefused, "setup: extra word: foo\n"},
                        Case{"-v --help", Base::Auxiliary::kExitInstalled, ""}, Case{"foo -h", Base::Auxiliary::kExitInstalled, ""}}) {
    SCOPED_TRACE(c.words);
    VostSetCommandLine((std::string("setup ") + c.words).c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Run(c.status);
    const std::string out = testing::internal::GetCapturedStdout(), error = testing::internal::GetCapturedStderr();
    EXPECT_EQ((*c.told ? error : out).rfind(std::string(c.told) + "usage: setup\n", 0), 0u) << out << error;
  }
  VostSetCommandLine(line.c_str());
  EXPECT_EQ(BoxesShown(), 0);
  EXPECT_FALSE(ExistsOnDisk("stub.txt"));
}

}  // namespace
