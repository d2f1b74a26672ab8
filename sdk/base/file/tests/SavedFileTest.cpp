
#include "sdk/base/file/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "sdk/base/file/CommandLine.h"
#include "sdk/base/file/SafeFileWrite.h"
#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/file/Zip.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/tests/LogCapture.h"
#include "platform/win32/user/UserControl.h"
#include "testsupport/OwnProcessTest.h"
#include "platform/win32/tests/HelperProcess.h"

namespace VostGameSDK4th::Base::File {
namespace {

// Three record kinds as the game writes them: settings, read marks, a save slot.
struct Settings : ISerialize {
  int volume = 80;
  bool fullScreen = true;
  std::string font = "ＭＳ ゴシック";
  void Serialize(IArchive* a) override { a->SerializeInt(volume).SerializeBool(fullScreen).SerializeString(font); }
};
struct ReadMarks : ISerialize {
  std::vector<uint8_t> marks = std::vector<uint8_t>(5000, 0);
  void Serialize(IArchive* a) override { a->SerializeBytes(marks.data(), static_cast<unsigned>(marks.size())); }
};
struct SaveSlot : ISerialize {
  int64_t time = 1765500000;
  double progress = 0.75;
  std::string scene = "scene\\03.txt";
  CArchive talk{true};
  void Serialize(IArchive* a) override {
    a->SerializeTime(time).SerializeDouble(progress).SerializeString(scene).SerializeArchive(&talk);
  }
};

template <typename Record>
std::vector<uint8_t> StreamOf(Record& record) {
  CArchive archive(true);
  archive.SerializeObject(&record);
  return *archive.GetBuffer();
}

using SavedFile = FileTreeTest;

TEST_F(SavedFile, RecordsLoadBackIdentical) {
  Settings settings;
  ReadMarks marks;
  marks.marks[17] = marks.marks[4999] = 1;
  SaveSlot slot;
  int line = 42;
  slot.talk.SerializeInt(line);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> saved = {
      {"user/cfg.sav", StreamOf(settings)}, {"user/read.sav", StreamOf(marks)}, {"user/save/save001.sav", StreamOf(slot)}};
  for (const auto& [relative, stream] : saved) {
    CArchive out(true);
    *out.GetBuffer() = stream;
    ASSERT_TRUE(out.Save(Win(relative))) << relative;  // creates user\ and user\save\ on the way
    // The file is exactly one compressed block of the stream.
    std::vector<uint8_t> block = GetBytes(relative);
    CZip zip;
    zip.SetSource(block.data(), static_cast<uint32_t>(block.size()));
    ASSERT_TRUE(zip.Decompress());
    EXPECT_EQ(std::vector<uint8_t>(zip.m_pDecoded, zip.m_pDecoded + zip.m_DecodedSize), stream);
    CArchive in(false);
    ASSERT_TRUE(in.Load(Win(relative))) << relative;
    EXPECT_EQ(*in.GetBuffer(), stream);
    EXPECT_TRUE(in.IsLoading());
  }
  CArchive in(false);
  ASSERT_TRUE(in.Load(Win("user/save/save001.sav")));
  SaveSlot loaded;
  loaded.scene.clear();
  in.SerializeObject(&loaded);
  EXPECT_EQ(loaded.scene, slot.scene);
  EXPECT_EQ(*loaded.talk.GetBuffer(), *slot.talk.GetBuffer());
}

TEST_F(SavedFile, FailedSavesKeepThePreviousFile) {
  CArchive good(true);
  int value = 7;
  good.SerializeInt(value);
  ASSERT_TRUE(good.Save(Win("cfg.sav")));
  const std::vector<uint8_t> before = GetBytes("cfg.sav");

  CArchive empty(true);
  EXPECT_FALSE(empty.Save(Win("cfg.sav")));  // nothing to compress
  EXPECT_EQ(GetBytes("cfg.sav"), before);

  std::filesystem::create_directories(Disk("folder.sav"));
  EXPECT_FALSE(good.Save(Win("folder.sav")));  // the rename cannot replace a folder
  EXPECT_TRUE(std::filesystem::is_directory(Disk("folder.sav")));
  std::vector<std::string> left;  // no temporary file stays behind
  for (const auto& entry : std::filesystem::directory_iterator(m_Root)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"cfg.sav", "folder.sav"}));
  EXPECT_EQ(good.GetBuffer()->size(), 4u);  // Save never changes the archive
}

// A settings file or a save slot that is a link (to a file outside or to nothing) is replaced by a
// file of its own, never written through, and the log says so once; the next save says nothing.
TEST_F(SavedFile, ALinkSavedOverIsReplacedAndTold) {
  CArchive record(true);
  int value = 7;
  record.SerializeInt(value);
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "a link to a file" : "a link to nothing");
    const std::filesystem::path target = Disk("outside.txt");
    std::filesystem::remove(target);
    std::filesystem::remove(Disk("cfg.sav"));
    if (targetExists) PutBytes("outside.txt", {9, 9});
    std::filesystem::create_symlink(target, Disk("cfg.sav"));
    LogCapture log;
    ASSERT_TRUE(record.Save(Win("cfg.sav")));
    ASSERT_TRUE(record.Save(Win("cfg.sav")));
    EXPECT_FALSE(std::filesystem::is_symlink(Disk("cfg.sav")));
    EXPECT_EQ(std::filesystem::exists(target), targetExists);
    if (targetExists) { EXPECT_EQ(GetBytes("outside.txt"), (std::vector<uint8_t>{9, 9})); }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], Disk("cfg.sav").string() + " was a symbolic link: replaced by a file of its own");
  }
}

// Another writer's temporary file (here: the name the writer once always used) is left alone.
TEST_F(SavedFile, SavingNeverTakesAnotherWritersTemporaryName) {
  std::filesystem::create_directories(Disk("cfg.sav.tmp"));
  PutBytes("other.tmp", {1, 2, 3});
  CArchive archive(true);
  int value = 3;
  archive.SerializeInt(value);
  ASSERT_TRUE(archive.Save(Win("cfg.sav")));
  EXPECT_TRUE(std::filesystem::is_directory(Disk("cfg.sav.tmp")));
  EXPECT_EQ(GetBytes("other.tmp"), (std::vector<uint8_t>{1, 2, 3}));
  CArchive loaded(false);
  ASSERT_TRUE(loaded.Load(Win("cfg.sav")));
  EXPECT_EQ(*loaded.GetBuffer(), *archive.GetBuffer());
}

constexpr char kSaveChildFlag[] = "--vost-save-child=";
constexpr int kRacingSaves = 200;

// Saves the record of one writer kRacingSaves times; false at the first failure.
bool SaveRepeatedly(const std::string& path, int writer) {
  CArchive archive(true);
  std::string text(3000, static_cast<char>('a' + writer));
  archive.SerializeInt(writer).SerializeString(text);
  for (int i = 0; i < kRacingSaves; ++i)
    if (!archive.Save(path)) return false;
  return true;
}

TEST_IN_OWN_PROCESS(SavedFileChild, SavesTheSameFileRepeatedly) {
  std::string path;
  for (const std::string& argument : AppFrame::SplitCommandLine(GetCommandLineA()))
    if (argument.rfind(kSaveChildFlag, 0) == 0) path = argument.substr(std::strlen(kSaveChildFlag));
  ASSERT_FALSE(path.empty()) << "started only by its parent test";
  EXPECT_TRUE(SaveRepeatedly(path, 1));
}

TEST_F(SavedFile, TwoProcessesSaveTheSameFile) {
  const std::string path = Win("cfg.sav");
  HANDLE process = vost::test::StartChildTest(
      {.test = "SavedFileChild.SavesTheSameFileRepeatedly", .arguments = kSaveChildFlag + ("\"" + path + "\"")});
  DWORD exitCode = STILL_ACTIVE;
  std::thread child([&] { exitCode = vost::test::ExitCodeOf(process); });
  EXPECT_TRUE(SaveRepeatedly(path, 0));
  child.join();
  EXPECT_EQ(exitCode, 0u);
  CArchive loaded(false);
  ASSERT_TRUE(loaded.Load(path));  // whole: one writer's record or the other's
  int writer = -1;
  std::string text;
  loaded.SerializeInt(writer).SerializeString(text);
  ASSERT_TRUE(writer == 0 || writer == 1) << writer;
  EXPECT_EQ(text, std::string(3000, static_cast<char>('a' + writer)));
}

constexpr char kUnsavedChildFlag[] = "--vost-unsaved-first=";

// Runs in a process of its own (the player is told once a run), in a folder where cfg.sav is a
// folder and read.sav a file: the first save that cannot be written is told with its folder and
// why, every one is logged, and the file a save could not replace stays whole.
TEST_IN_OWN_PROCESS(SavedFileChild, SavesThatCannotBeWrittenAreTold) {
  std::string first;
  for (const std::string& argument : AppFrame::SplitCommandLine(GetCommandLineA()))
    if (argument.rfind(kUnsavedChildFlag, 0) == 0) first = argument.substr(std::strlen(kUnsavedChildFlag));
  ASSERT_FALSE(first.empty()) << "started only by its parent test";
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  struct Failure {
    const char* name;
    const char* reason;
    BOOL diskFull;
  };
  const Failure folderInPlace = {"cfg.sav", "同じ名前のフォルダーがある", FALSE};
  const Failure fullDisk = {"read.sav", "ディスクの空きが足りない", TRUE};
  const Failure order[] = {first == "folder" ? folderInPlace : fullDisk, first == "folder" ? fullDisk : folderInPlace};
  CArchive record(true);
  int value = 1;
  record.SerializeInt(value);
  const int shownBefore = VostGetMessageBoxCount();
  for (const Failure& failure : order) {
    SCOPED_TRACE(failure.name);
    const std::string path = std::string(folder) + "\\" + failure.name;
    LogCapture log;
    VostSetDiskFull(failure.diskFull);
    EXPECT_FALSE(record.Save(path));
    VostSetDiskFull(FALSE);
    ASSERT_EQ(log.lines.size(), 1u);
    // The log names the file as a person finds it on this system.
    EXPECT_EQ(log.lines[0], "CArchive::Save() 保存できない[" + (std::filesystem::current_path() / failure.name).string() + "][" +
                                failure.reason + "]");
  }
  EXPECT_EQ(VostGetMessageBoxCount(), shownBefore + 1);
  char text[1024] = {}, caption[64] = {};
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  EXPECT_EQ(std::string(caption), "警告");
  EXPECT_EQ(std::string(text), std::string("セーブデータを保存できません(") + order[0].reason + ")。\n" +
                                   std::filesystem::current_path().string() + "\n保存されなかった内容は次回に引き継がれません。");
}

TEST_F(SavedFile, SavesThatCannotBeWrittenAreToldOnceARun) {
  for (const char* first : {"folder", "disk"}) {
    SCOPED_TRACE(first);
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(Disk("cfg.sav/inside"));
    PutBytes("read.sav", {1, 2, 3});
    EXPECT_EQ(vost::test::RunChildTest({.test = "SavedFileChild.SavesThatCannotBeWrittenAreTold",
                                        .arguments = kUnsavedChildFlag + std::string(first),
                                        .folder = Win()}),
              0u);
    EXPECT_EQ(GetBytes("read.sav"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_directory(Disk("cfg.sav/inside")));
  }
}

TEST_F(SavedFile, MissingOrDamagedFilesLoadEmpty) {
  CArchive archive(false);
  *archive.GetBuffer() = {1, 2, 3};
  EXPECT_FALSE(archive.Load(Win("missing.sav")));
  EXPECT_TRUE(archive.GetBuffer()->empty());
  EXPECT_TRUE(archive.IsStoring());  // could not be opened: storing mode

  CArchive good(true);
  std::string text = "x";
  good.SerializeString(text);
  ASSERT_TRUE(good.Save(Win("ok.sav")));
  std::vector<uint8_t> block = GetBytes("ok.sav");
  const std::vector<std::vector<uint8_t>> damaged = {
      {}, {1, 2}, std::vector<uint8_t>(block.begin(), block.end() - 1), std::vector<uint8_t>(5, 0xFF)};
  for (const std::vector<uint8_t>& bytes : damaged) {
    PutBytes("bad.sav", bytes);
    CArchive loading(false);
    EXPECT_FALSE(loading.Load(Win("bad.sav")));
    EXPECT_TRUE(loading.GetBuffer()->empty());
    EXPECT_TRUE(loading.IsLoading());  // opened but not decoded: the mode stays
  }
}

// A block whose size field passes the bound is refused before anything is allocated for it:
// a few KB of file must not make the game hold hundreds of MB.
TEST_F(SavedFile, BlocksInflatingPastTheBoundAreRefused) {
  for (uint32_t size : {CArchive::kMaxDecodedBytes, CArchive::kMaxDecodedBytes + 1}) {
    CArchive out(true);
    out.GetBuffer()->assign(size, 0);
    std::vector<uint8_t> block;
    ASSERT_TRUE(out.EncodeBlock(block));
    EXPECT_LT(block.size(), 64u * 1024);
    PutBytes("big.sav", block);
    CArchive in(false);
    EXPECT_EQ(in.Load(Win("big.sav")), size == CArchive::kMaxDecodedBytes) << size;
    EXPECT_EQ(in.GetBuffer()->size(), size == CArchive::kMaxDecodedBytes ? size : 0u);
  }
}

// The player's own files: one that is there but does not load is renamed aside, replacing an
// older one, before a save can overwrite it, and logged with the reason; a missing file is no
// damage, and an intact one stays where it is.
TEST_F(SavedFile, LoadSavedKeepsADamagedFileAsideAndLogsWhy) {
  CArchive huge(true);
  huge.GetBuffer()->assign(CArchive::kMaxDecodedBytes + 1, 0);
  std::vector<uint8_t> hugeBlock;
  ASSERT_TRUE(huge.EncodeBlock(hugeBlock));
  std::vector<uint8_t> garbage(300, 0xAB);
  const uint8_t sizeField[] = {16, 0, 0, 0};  // a size field that stays below the bound
  std::copy(std::begin(sizeField), std::end(sizeField), garbage.end() - 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"garbage.sav", garbage, "圧縮データが壊れている(300バイト)"},
      {"noise.sav", std::vector<uint8_t>(300, 0xAB), "展開後2880154539バイトが上限8388608バイトを超える"},
      {"empty.sav", {}, "圧縮データが壊れている(0バイト)"},
      {"huge.sav", hugeBlock, "展開後8388609バイトが上限8388608バイトを超える"},
  };
  PutBytes("garbage.sav.damaged", {9, 9});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutBytes(c.name, c.bytes);
    LogCapture log;
    CArchive archive(false);
    EXPECT_FALSE(archive.LoadSaved(Win(c.name)));
    EXPECT_TRUE(archive.GetBuffer()->empty());
    EXPECT_FALSE(std::filesystem::exists(Disk(c.name)));
    EXPECT_EQ(GetBytes(std::string(c.name) + ".damaged"), c.bytes);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CArchive::LoadSaved() 読み込めないため" + Disk(c.name).string() + ".damagedとして退避[" +
                                Disk(c.name).string() + "][" + c.reason + "]");
  }
  LogCapture log;
  CArchive missing(false);
  EXPECT_FALSE(missing.LoadSaved(Win("missing.sav")));
  CArchive good(true);
  int value = 4;
  good.SerializeInt(value);
  ASSERT_TRUE(good.Save(Win("ok.sav")));
  CArchive loaded(false);
  EXPECT_TRUE(loaded.LoadSaved(Win("ok.sav")));
  EXPECT_EQ(*loaded.GetBuffer(), *good.GetBuffer());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(std::filesystem::exists(Disk("missing.sav.damaged")));
  EXPECT_FALSE(std::filesystem::exists(Disk("ok.sav.damaged")));
}

const char* Touched(const std::string& path) {
  std::ofstream(path) << "abc";
  return path.c_str();
}

// A player's file that is there but does not open (a FIFO or a device in its place, one without
// read permission) is kept aside as a damaged one is, and nothing waits on it; one larger than any
// block is refused by its size, read whole (past 4 GB too), before a byte of it is read.
TEST_F(SavedFile, FilesThatDoNotOpenOrAreTooLargeAreKeptAsideUnread) {
  const std::string bound = std::to_string(CArchive::kMaxDecodedBytes + CArchive::kMaxDecodedBytes / 16);
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string reason;
  } cases[] = {
      {"pipe.sav", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "通常のファイルでない"},
      {"device.sav", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }, "通常のファイルでない"},
      // Sparse: only their size is large.
      {"gigabyte.sav", [](const std::string& path) { ASSERT_EQ(truncate(Touched(path), 1LL << 30), 0); },
       "1073741824バイトが上限" + bound + "バイトを超える"},
      {"wrapped.sav", [](const std::string& path) { ASSERT_EQ(truncate(Touched(path), (4LL << 30) + 100), 0); },
       "4294967396バイトが上限" + bound + "バイトを超える"},
      {"locked.sav", [](const std::string& path) { ASSERT_EQ(chmod(Touched(path), 0), 0); }, "開けない(エラー5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Disk(c.name).string();
    if (std::string(c.name) == "locked.sav" && geteuid() == 0) continue;  // root reads it all the same
    c.make(path);
    LogCapture log;
    auto loading = std::async(std::launch::async, [&] { return CArchive(false).LoadSaved(Win(c.name)); });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      const int release = open(path.c_str(), O_RDWR);  // both ends of the FIFO: the waiting open goes on
      loading.wait();
      close(release);
      ADD_FAILURE() << "the load waited";
      continue;
    }
    EXPECT_FALSE(loading.get());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path + ".damaged")));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "CArchive::LoadSaved() 読み込めないため" + Disk(c.name).string() + ".damagedとして退避[" +
                                Disk(c.name).string() + "][" + c.reason + "]");
  }
}

// A file that can be neither loaded nor kept aside (a folder holds the ".damaged" name) is never
// written over by this process: logged, the player told once, every later save of it refused.
TEST_F(SavedFile, AFileThatCanBeNeitherLoadedNorKeptAsideIsNeverSavedOver) {
  const std::vector<uint8_t> damaged(300, 0xAB);
  for (const char* name : {"cfg.sav", "read.sav"}) {
    PutBytes(name, damaged);
    std::filesystem::create_directories(Disk(std::string(name) + ".damaged/inside"));
  }
  const int shownBefore = VostGetMessageBoxCount();
  LogCapture log;
  for (const char* name : {"cfg.sav", "read.sav"}) EXPECT_FALSE(CArchive(false).LoadSaved(Win(name))) << name;
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].rfind("CArchive::LoadSaved() 読み込めず退避もできない[" + Disk("cfg.sav").string() + "]", 0), 0u)
      << log.lines[0];
  EXPECT_EQ(VostGetMessageBoxCount(), shownBefore + 1);
  char text[1024] = {}, caption[64] = {};
  VostGetLastMessageBox(text, sizeof text, caption, sizeof caption);
  EXPECT_EQ(std::string(text), "セーブデータを読み込めず、退避もできません。\n" + Disk("cfg.sav").string() +
                                   "\nこのファイルには保存せずにゲームを続けます。");

  CArchive settings(true);
  int value = 1;
  settings.SerializeInt(value);
  log.lines.clear();
  EXPECT_FALSE(settings.Save(Win("cfg.sav")));
  EXPECT_EQ(GetBytes("cfg.sav"), damaged);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "CArchive::Save() 読み込めず退避もできなかったファイルには保存しない[" + Disk("cfg.sav").string() + "]");
  EXPECT_TRUE(settings.Save(Win("other.sav")));  // every other file saves as before
}

// Saves cut short leave their temporary files; those of other processes go, everything else
// stays: this process's own, names of another form, folders.
TEST_F(SavedFile, StaleTemporaryFilesOfOtherProcessesAreRemoved) {
  char own[48];
  std::snprintf(own, sizeof own, "~vost%lx-3.tmp", static_cast<unsigned long>(GetCurrentProcessId()));
  const std::string other = GetCurrentProcessId() == 0x1234 ? "~vost1235-0.tmp" : "~vost1234-0.tmp";
  const std::vector<std::string> kept = {own, "~vost1234.tmp", "~vostxyz-1.tmp", "~vost1234-1.tmp.bak", "cfg.sav",
                                         "~VOST12-1.TMPX"};
  for (const std::string& name : kept) PutBytes("save/" + name, {1});
  PutBytes("save/" + other, {2});
  PutBytes("save/~vost99-ff.tmp", {3});
  std::filesystem::create_directories(Disk("save/~vost77-1.tmp"));
  RemoveStaleTemporaryFiles(Win("save"));
  EXPECT_FALSE(std::filesystem::exists(Disk("save/" + other)));
  EXPECT_FALSE(std::filesystem::exists(Disk("save/~vost99-ff.tmp")));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(Disk("save/" + name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(Disk("save/~vost77-1.tmp")));
  RemoveStaleTemporaryFiles(Win("missing"));  // nothing to do
}

TEST_F(SavedFile, LoadDiscardsWhatTheArchiveHeld) {
  CArchive out(true);
  int value = 5;
  out.SerializeInt(value);
  ASSERT_TRUE(out.Save(Win("a.sav")));
  CArchive storing(true);
  storing.SerializeInt(value).SerializeInt(value);
  ASSERT_TRUE(storing.Load(Win("a.sav")));
  EXPECT_EQ(storing.GetBuffer()->size(), 4u);
  EXPECT_EQ(storing.GetPosition(), 4u);  // a storing archive appends after the loaded bytes
}

using ScriptFile = FileTreeTest;

TEST_F(ScriptFile, LoadsLooseFilesAndArchiveEntries) {
  Put("cfg/init.ini", "FPS 30\r\n");
  PutDirectoryArchive("layout.pak", {{"menu.txt", "#button 10,20\n##\n"}});
  CScriptReader reader;
  std::string tokens[3];
  ASSERT_TRUE(reader.Load(Win("cfg/init.ini")));
  ASSERT_TRUE(reader.ReadLine(tokens, 2));
  EXPECT_EQ(tokens[1], "30");
  ASSERT_TRUE(reader.Load(Win("layout/menu.txt")));
  ASSERT_TRUE(reader.ReadLine(tokens, 3));
  EXPECT_EQ(tokens[0], "#button");
  EXPECT_EQ(tokens[2], "20");
  EXPECT_FALSE(reader.Load(Win("missing.txt")));
  EXPECT_TRUE(reader.ReadLine(tokens, 3));  // a failed load leaves the reader as it was
  EXPECT_EQ(tokens[0], "##");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
