#include "platform/win32/Windows.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/util/PathUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using VostGameSDK4th::Base::Auxiliary::CDebugWindow;

namespace {

std::string g_UserData;
std::string UserData() { return g_UserData; }

// A log writer of its own over a fresh user data folder (the process-wide one stays untouched).
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/vost-log-XXXXXX";
    m_Linux = mkdtemp(folder);
    g_UserData = "Z:" + ToBackslashPath(m_Linux) + "\\Tolbin\\user";
    CDebugWindow::SetUserDataDirectorySource(UserData);
  }
  void TearDown() override {
    CDebugWindow::SetUserDataDirectorySource(nullptr);
    std::system(("rm -rf " + m_Linux).c_str());
  }
  std::string LogPath() const { return m_Linux + "/Tolbin/user/log.txt"; }
  std::string ReadLog() const {
    std::ifstream file(LogPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  void WriteLog(const std::string& text) const {
    std::system(("mkdir -p " + m_Linux + "/Tolbin/user").c_str());
    std::ofstream(LogPath(), std::ios::binary) << text;
  }
  // One whole run as the writer leaves it.
  static std::string Run(int number) {
    std::string n = std::to_string(number);
    return "### --------------2026/01/01 00:00:" + n + "-------------- ###\r\nmessage " + n +
           "\r\n ---------end of process 2026/01/01 00:00:" + n + "--------- \r\n\r\n";
  }
  static std::string Runs(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += Run(i);
    return text;
  }
  // Logs one line in a run of a fresh writer and ends the run.
  static void LogOneRun(const char* line) {
    CDebugWindow window;
    window.SetFileLogging(true);
    window.Output(line);
  }

  std::string m_Linux;
};

// Digits become '9', so that a line with the time of this run can be compared.
std::string Shape(std::string text) {
  for (char& c : text)
    if (c >= '0' && c <= '9') c = '9';
  return text;
}

// Whether `text` is exactly one run of this process that logged `line`.
bool IsThisRun(const std::string& text, const std::string& line) {
  const std::string opening = "### --------------9999/99/99 99:99:99-------------- ###\r\n";
  const std::string closing = "\r\n ---------end of process 9999/99/99 99:99:99--------- \r\n\r\n";
  return text.size() == opening.size() + line.size() + closing.size() &&
         Shape(text.substr(0, opening.size())) == opening && text.substr(opening.size(), line.size()) == line &&
         Shape(text.substr(opening.size() + line.size())) == closing;
}

TEST_F(LogFile, FirstRunCreatesTheFolderAndFramesItsLines) {
  LogOneRun("\x83\x8D\x83\x4F 50%");  // "ログ", Shift-JIS bytes as they are
  std::string log = ReadLog();
  EXPECT_TRUE(IsThisRun(log, "\x83\x8D\x83\x4F 50%")) << log;
}

TEST_F(LogFile, NothingIsWrittenBeforeFileLoggingIsOn) {
  {
    CDebugWindow window;
    window.Output("dropped");
  }
  std::ifstream file(LogPath());
  EXPECT_FALSE(file.good());
}

TEST_F(LogFile, TenRunsAreKeptWholeAndAnEleventhIsAdded) {
  WriteLog(Runs(1, 10));
  LogOneRun("eleventh");
  std::string log = ReadLog();
  ASSERT_EQ(log.rfind(Runs(1, 10), 0), 0u);
  EXPECT_TRUE(IsThisRun(log.substr(Runs(1, 10).size()), "eleventh"));
}

TEST_F(LogFile, FifteenRunsAreCutToTheLastTenBeforeTheNewRun) {
  WriteLog("text before the first run\r\n" + Runs(1, 15));
  LogOneRun("sixteenth");
  std::string log = ReadLog();
  const std::string kept = Runs(6, 15) + "\r\n";  // the last ten whole, then one empty line
  ASSERT_EQ(log.rfind(kept, 0), 0u) << log.substr(0, 200);
  EXPECT_TRUE(IsThisRun(log.substr(kept.size()), "sixteenth")) << log.substr(kept.size());
  std::ifstream backup(m_Linux + "/Tolbin/user/backup_log.txt");
  EXPECT_FALSE(backup.good());  // moved onto the log
}

// A run on a full disk adds nothing, and cuts nothing: the log the player has stays whole, with
// or without runs to cut.
TEST_F(LogFile, OnAFullDiskTheOldLogStaysWhole) {
  for (int runs : {3, 15}) {
    SCOPED_TRACE(runs);
    WriteLog(Runs(1, runs));
    VostSetDiskFull(TRUE);
    LogOneRun("lost");
    VostSetDiskFull(FALSE);
    EXPECT_EQ(ReadLog(), Runs(1, runs));
    std::ifstream backup(m_Linux + "/Tolbin/user/backup_log.txt");
    EXPECT_FALSE(backup.good());
  }
}

TEST_F(LogFile, ARunThatDidNotEndKeepsItsLinesAndCountsAsARun) {
  WriteLog(Runs(1, 9) + "### --------------2026/01/02 00:00:00-------------- ###\r\ncrashed\r\n");
  LogOneRun("after the crash");
  std::string log = ReadLog();
  EXPECT_NE(log.find("crashed\r\n### --------------"), std::string::npos);
  LogOneRun("twelfth");
  EXPECT_EQ(ReadLog().find(Run(1)), std::string::npos);  // 11 runs: the oldest went
}

// Runs are counted as the settings reader reads lines: a tab or comma before "###" makes an
// empty first token, and a carriage return inside a line is removed.
// log.txt or backup_log.txt as a link, to a file outside the user folder or to none: nothing is
// written through it, and the file it leads to stays as it was.
TEST_F(LogFile, ALinkInTheUserFolderIsNeverWrittenThrough) {
  for (const char* link : {"log.txt", "backup_log.txt"}) {
    for (const bool targetExists : {true, false}) {
      SCOPED_TRACE(testing::Message() << link << (targetExists ? " to a file" : " to nothing"));
      const std::string target = m_Linux + "/outside.txt";
      std::remove(target.c_str());
      if (targetExists) std::ofstream(target, std::ios::binary) << "outside";
      const std::string linkPath = m_Linux + "/Tolbin/user/" + link;
      for (const char* name : {"log.txt", "backup_log.txt"}) std::remove((m_Linux + "/Tolbin/user/" + name).c_str());
      WriteLog(Runs(1, 15));  // a log to cut, so that the backup is written
      std::remove(linkPath.c_str());
      ASSERT_EQ(symlink(target.c_str(), linkPath.c_str()), 0);
      LogOneRun("a line");
      std::ifstream file(target, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()),
                targetExists ? "outside" : "");
      EXPECT_EQ(access(target.c_str(), F_OK) == 0, targetExists);
    }
  }
}

TEST_F(LogFile, RunsAreCountedByTheFirstTokenAsTheSettingsReaderSplitsLines) {
  WriteLog(Runs(1, 10) + "\t### after a tab\r\n,### after a comma\r\n");
  LogOneRun("not rotated");
  std::string log = ReadLog();
  EXPECT_EQ(log.rfind(Runs(1, 10) + "\t### after a tab\r\n,### after a comma\r\n", 0), 0u) << log.substr(0, 200);

  WriteLog(Runs(1, 10) + "#\r## eleventh\r\n");
  LogOneRun("rotated");
  log = ReadLog();
  const std::string kept = Runs(2, 10) + "### eleventh\r\n\r\n";  // the reader drops the inner CR
  ASSERT_EQ(log.rfind(kept, 0), 0u) << log.substr(0, 200);
  EXPECT_TRUE(IsThisRun(log.substr(kept.size()), "rotated")) << log.substr(kept.size());
}

}  // namespace
