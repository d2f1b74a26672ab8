#include "tools/packcore/Packer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "sdk/base/file/ZipArchiveFile.h"
#include "tools/common/ToolArguments.h"
#include "tools/common/WholeFile.h"
#include "testsupport/ScratchFolder.h"

namespace VostGameSDK4th::Tools {
namespace {
namespace fs = std::filesystem;

// Plain literals are compiled to Shift-JIS; names on disk are UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class PackerTest : public testing::Test {
 protected:
  void SetUp() override {
    root = vost::test::MakeScratchFolder(std::string("vostpack-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Put(const fs::path& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  static std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // An archive of the stored files, written as is (the names may be anything).
  fs::path PutArchive(const std::string& name, const std::vector<PakFile>& files) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Base::File::BuildDirectoryArchive(files, bytes));
    std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return root / name;
  }
  fs::path root;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The sized read the packer reads its files with: every byte (NULs, CR LF, bytes past 0x7F), an
// empty file, and no success for what cannot be opened.
TEST_F(PackerTest, WholeFilesAreReadByteForByte) {
  std::string binary(70000, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 + i / 7);
  binary += "\r\n\x1a";
  for (const std::string& text : {binary, std::string()}) {
    Put("file.bin", text);
    std::vector<uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(ReadWholeFile(root / "file.bin", bytes));
    EXPECT_EQ(bytes, Bytes(text));
  }
  std::string untouched = "kept";
  EXPECT_FALSE(ReadWholeFile(root / "missing.bin", untouched));
  EXPECT_FALSE(ReadWholeFile(root, untouched)) << "a folder";
}

TEST(Packer, SingleFileArchiveNames) {
  EXPECT_EQ(GetSingleFileArchiveName("bg01.bmp"), "bg0198109112.pak");
  EXPECT_EQ(GetSingleFileArchiveName("click.wav"), "click11997118.pak");
  EXPECT_EQ(GetSingleFileArchiveName("readme"), "readme.pak");
  EXPECT_EQ(GetSingleFileArchiveName("a.\x82\xa0"), "a-126-96.pak");
}

TEST(Packer, ShiftJisConversion) {
  std::string sjis, back;
  ASSERT_TRUE(Utf8ToShiftJis(U8(u8"背景/あ.bmp"), sjis));
  EXPECT_EQ(sjis, "\x94\x77\x8c\x69/\x82\xa0.bmp");
  ASSERT_TRUE(ShiftJisToUtf8(sjis, back));
  EXPECT_EQ(back, U8(u8"背景/あ.bmp"));
}

TEST_F(PackerTest, FolderRoundTripWithShiftJisNames) {
  Put("data/bg/a.bmp", "first");
  Put(U8(u8"data/背景/表.txt"), "second");
  Put("data/empty.txt", "");
  const PackResult packed = PackFolder(root / "data", root / "data.pak");
  ASSERT_TRUE(packed.ok) << packed.error;
  EXPECT_EQ(packed.skipped, std::vector<std::string>{"skipped empty file empty.txt"});

  std::vector<PakEntry> entries;
  bool directory = false;
  ASSERT_TRUE(ListArchive(root / "data.pak", entries, directory).ok);
  EXPECT_TRUE(directory);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "bg\\a.bmp");
  EXPECT_EQ(entries[1].name, "\x94\x77\x8c\x69\\\x95\x5c.txt");  // 表 ends in 0x5C

  // The file layer's reader finds the entry by its Shift-JIS name.
  const std::string stored = Get(root / "data.pak");
  const std::vector<uint8_t> archive(stored.begin(), stored.end());
  Base::File::CMemoryPakSource source(archive.data(), archive.size());
  Base::File::CZipArchiveFile file;
  ASSERT_EQ(file.LoadFromArchive(source, "\x94\x77\x8c\x69/\x95\x5c.TXT", "x"), 1);
  EXPECT_EQ(file.GetSize(), 6);

  ASSERT_TRUE(ExtractArchive(root / "data.pak", root / "out").ok);
  EXPECT_EQ(Get(root / "out/bg/a.bmp"), "first");
  EXPECT_EQ(Get(root / U8(u8"out/背景/表.txt")), "second");
}

// What a folder to pack may hold besides plain files: each link to a file inside is stored under
// its own name, a link leading outside refuses the whole run naming it, and what cannot be packed
// (a FIFO, a dangling link, a link to a folder, the archive being written) is named as left out.
TEST_F(PackerTest, EachKindOfEntryInAFolderIsPackedUnderItsOwnNameOrNamed) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& folder);
    std::vector<std::string> stored;   // besides a.txt; empty when the run is refused
    const char* said;                  // in the refusal or a left-out line
  };
  const Case cases[] = {
      {"a link beside its file", [](const fs::path& f) { fs::create_symlink("a.txt", f / "alias.txt"); },
       {"a.txt", "alias.txt"}, ""},
      {"a link from a folder below", [](const fs::path& f) {
         fs::create_directories(f / "sub");
         fs::create_symlink("../a.txt", f / "sub/alias2.txt");
       }, {"a.txt", "sub\\alias2.txt"}, ""},
      {"a link leading outside", [](const fs::path& f) { fs::create_symlink("../outside.txt", f / "lnk.txt"); }, {},
       "lnk.txt: is a link leading outside"},
      {"an absolute link leading outside", [](const fs::path& f) { fs::create_symlink(f.parent_path() / "outside.txt", f / "abs.txt"); }, {},
       "abs.txt: is a link leading outside"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(0, ::mkfifo((f / "pipe").c_str(), 0600)); }, {"a.txt"},
       "skipped pipe: a FIFO"},
      {"a dangling link", [](const fs::path& f) { fs::create_symlink("nowhere", f / "gone.txt"); }, {"a.txt"},
       "skipped gone.txt: a dangling link"},
      {"a link to a folder", [](const fs::path& f) {
         fs::create_directories(f / "sub");
         fs::create_directory_symlink("sub", f / "again");
       }, {"a.txt"}, "skipped again: a link to a folder"},
      {"its own output of an earlier run", [](const fs::path& f) {
         ASSERT_TRUE(PackFolder(f, f / "self.pak").ok);
       }, {"a.txt"}, "skipped self.pak: the archive being written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    Put("data/a.txt", "a");
    Put("outside.txt", "outside");
    c.make(root / "data");
    const fs::path archive = root / "data" / "self.pak";
    const PackResult packed = PackFolder(root / "data", archive);
    std::string said = packed.error;
    for (const std::string& line : packed.skipped) said += "\n" + line;
    if (*c.said) { EXPECT_NE(said.find(c.said), std::string::npos) << said; }
    if (c.stored.empty()) {
      EXPECT_FALSE(packed.ok);
      continue;
    }
    ASSERT_TRUE(packed.ok) << packed.error;
    std::vector<PakEntry> entries;
    bool directory = false;
    ASSERT_TRUE(ListArchive(archive, entries, directory).ok);
    std::vector<std::string> names;
    for (const PakEntry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(c.stored, names);
    // What was packed comes back out.
    ASSERT_TRUE(ExtractArchive(archive, root / "out").ok);
  }
}

// A folder holding several names an archive cannot store is refused in one run naming each, with
// the character at fault or the length; nothing is written.
TEST_F(PackerTest, EveryNameAnArchiveCannotStoreIsNamedInOneRun) {
  Put("data/ok.txt", "ok");
  Put(U8(u8"data/a\u301C.txt"), "wave dash");
  Put(U8(u8"data/sub/\u00FC.txt"), "u umlaut");
  Put("data/x\\y.txt", "backslash");
  const std::string deep = "data/" + std::string(200, 'd') + "/" + std::string(60, 'n');  // 261 bytes stored
  Put(deep, "long");
  const PackResult packed = PackFolder(root / "data", root / "data.pak");
  EXPECT_FALSE(packed.ok);
  EXPECT_EQ((root / "data").string() + ": 4 of its names cannot be stored in an archive: nothing written", packed.error);
  const std::string d = (root / "data").string();
  const std::vector<std::string> expected = {
      d + U8(u8"/a\u301C.txt: has no Shift-JIS name (\u301C, which Shift-JIS stores as the code of \uFF5E, another character)"),
      d + "/" + std::string(200, 'd') + "/" + std::string(60, 'n') +
          ": its name is too long for an archive (261 bytes in Shift-JIS, 259 at most)",
      d + U8(u8"/sub/\u00FC.txt: has no Shift-JIS name (\u00FC, which Shift-JIS lacks)"),
      d + "/x\\y.txt: has no Shift-JIS name (a backslash, which separates the names of a path)",
  };
  EXPECT_EQ(expected, packed.skipped);
  EXPECT_FALSE(fs::exists(root / "data.pak"));
}

// Extraction goes on past an entry it cannot write, naming each with what stands in its way.
TEST_F(PackerTest, EveryEntryThatCannotBeWrittenIsNamedAndTheRestAreWritten) {
  const fs::path archive = PutArchive(
      "mixed.pak", {{"a.txt", Bytes("a")}, {"d\\b.txt", Bytes("b")}, {"c.txt", Bytes("c")}, {"..\\up.txt", Bytes("u")}});
  fs::create_directories(root / "out/a.txt");
  Put("out/d", "a file where a folder goes");
  const PackResult result = ExtractArchive(archive, root / "out");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("3 of 4 entries not written"), std::string::npos) << result.error;
  ASSERT_EQ(result.skipped.size(), 3u);
  EXPECT_NE(result.skipped[0].find("a.txt is a folder where the file goes"), std::string::npos) << result.skipped[0];
  EXPECT_NE(result.skipped[1].find("d is a file where a folder goes"), std::string::npos) << result.skipped[1];
  EXPECT_NE(result.skipped[2].find("up.txt not written: its name leads outside"), std::string::npos) << result.skipped[2];
  EXPECT_EQ(Get(root / "out/c.txt"), "c");
}

TEST_F(PackerTest, SingleFileRoundTrip) {
  Put("click.wav", "RIFF");
  ASSERT_TRUE(PackFile(root / "click.wav", root / "click11997118.pak").ok);
  std::vector<PakEntry> entries;
  bool directory = true;
  ASSERT_TRUE(ListArchive(root / "click11997118.pak", entries, directory).ok);
  EXPECT_FALSE(directory);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "click.wav");
  ASSERT_TRUE(ExtractArchive(root / "click11997118.pak", root / "out").ok);
  EXPECT_EQ(Get(root / "out/click.wav"), "RIFF");
}

TEST_F(PackerTest, ExtractionNeverLeavesTheTargetFolder) {
  for (const char* name : {"..\\escape.txt", "a\\..\\..\\escape.txt", "./../escape.txt"}) {
    const fs::path archive = PutArchive("evil.pak", {{name, {'x'}}});
    EXPECT_FALSE(ExtractArchive(archive, root / "out").ok) << name;
    EXPECT_FALSE(fs::exists(root / "escape.txt")) << name;
  }
}

TEST_F(PackerTest, Failures) {
  EXPECT_FALSE(PackFolder(root / "missing", root / "m.pak").ok);
  Put("empty.bin", "");
  EXPECT_FALSE(PackFile(root / "empty.bin", root / "e.pak").ok);
  Put("junk.pak", "not an archive");
  std::vector<PakEntry> entries;
  bool directory = false;
  EXPECT_FALSE(ListArchive(root / "junk.pak", entries, directory).ok);
  Put("file.txt", "x");
  EXPECT_FALSE(PackFile(root / "file.txt", root / "no/such/folder/x.pak").ok);
}

// Entries whose names no file on disk can take are named with the reason as a person reads it,
// and nothing is written in their place; the entry beside them is.
TEST_F(PackerTest, AnEntryNoFileCanBeNamedAfterIsRefusedWithItsReason) {
  const std::string longName(259, 'n');
  const fs::path archive = PutArchive("odd.pak", {{"sub\\", Bytes("folder")},
                                                  {"dir/", Bytes("folder too")},
                                                  {longName, Bytes("long")},
                                                  {"a\xFF.txt", Bytes("not Shift-JIS")},
                                                  {"ok.txt", Bytes("ok")}});
  const PackResult result = ExtractArchive(archive, root / "out");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ((root / "out").string() + ": 4 of 5 entries not written", result.error);
  const std::vector<std::string> expected = {
      "entry sub\\ not written: its name ends with a separator: it names a folder, not a file",
      "entry dir/ not written: its name ends with a separator: it names a folder, not a file",
      "entry " + longName + " not written: its name is too long for the disk (a name of 259 bytes)",
      "entry a\\xFF.txt not written: its name holds bytes that are not Shift-JIS, which no name on disk spells",
  };
  EXPECT_EQ(expected, result.skipped);
  EXPECT_EQ(Get(root / "out/ok.txt"), "ok");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 1);
}

// Links already in the target folder lead nowhere: not through a folder link, not through a
// link where a temporary file or the entry itself would go.
TEST_F(PackerTest, ExtractionFollowsNoLinks) {
  Put("outside/secret.txt", "keep");
  Put("outside/other.txt", "keep too");
  fs::create_directories(root / "out");
  fs::create_directory_symlink(root / "outside", root / "out/link");
  fs::create_symlink(root / "outside/secret.txt", root / "out/victim.tmp");
  fs::create_symlink(root / "outside/other.txt", root / "out/entry.txt");

  const PackResult through = ExtractArchive(PutArchive("through.pak", {{"link\\new.txt", Bytes("x")}}), root / "out");
  EXPECT_FALSE(through.ok);
  ASSERT_EQ(through.skipped.size(), 1u);
  EXPECT_NE(through.skipped[0].find("out/link is a link where a folder goes"), std::string::npos) << through.skipped[0];
  EXPECT_FALSE(fs::exists(root / "outside/new.txt"));

  // A link where the entry goes is refused and kept; the entry beside it is written.
  const PackResult result =
      ExtractArchive(PutArchive("beside.pak", {{"victim", Bytes("new")}, {"entry.txt", Bytes("entry")}}), root / "out");
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_NE(result.skipped[0].find("out/entry.txt is a link where the file goes"), std::string::npos) << result.skipped[0];
  EXPECT_EQ(Get(root / "outside/secret.txt"), "keep");
  EXPECT_EQ(Get(root / "outside/other.txt"), "keep too");
  EXPECT_EQ(Get(root / "out/victim"), "new");
  EXPECT_TRUE(fs::is_symlink(root / "out/entry.txt"));
}

// Each refusal names the place, then the reason.
TEST_F(PackerTest, OnlyRegularFilesAreReadAsArchives) {
  fs::create_directories(root / "folder.pak");
  Put("junk.pak", "not an archive");
  const struct {
    fs::path given;
    const char* reason;
  } cases[] = {
      {root / "folder.pak", ": is a folder, not a file"},
      {"/dev/zero", ": is a device, not a file"},
      {root / "missing.pak", ": cannot be read (No such file or directory)"},
      {root / "junk.pak", ": is not a readable archive"},
  };
  for (const auto& c : cases) {
    std::vector<PakEntry> entries;
    bool directory = false;
    const PackResult listed = ListArchive(c.given, entries, directory);
    EXPECT_FALSE(listed.ok) << c.given;
    EXPECT_EQ(c.given.string() + c.reason, listed.error);
    EXPECT_EQ(c.given.string() + c.reason, ExtractArchive(c.given, root / "out").error);
  }
}

// Entries named like the temporary files of others, and names near the 255-byte limit.
TEST_F(PackerTest, EntriesNeverMeetTemporaryFiles) {
  const std::string longName(252, 'n');
  const PackResult result = ExtractArchive(
      PutArchive("names.pak", {{"a.tmp", Bytes("one")}, {"a", Bytes("two")}, {longName, Bytes("long")}}), root / "out");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(Get(root / "out/a.tmp"), "one");
  EXPECT_EQ(Get(root / "out/a"), "two");
  EXPECT_EQ(Get(root / "out" / longName), "long");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 3);
}

TEST_F(PackerTest, OfTwoEntriesWithOneNameTheFirstIsExtracted) {
  const PackResult result = ExtractArchive(
      PutArchive("twice.pak", {{"d\\x.txt", Bytes("first")}, {"D/X.txt", Bytes("second")}, {"y.txt", Bytes("y")}}),
      root / "out");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(Get(root / "out/d/x.txt"), "first");
  EXPECT_FALSE(fs::exists(root / "out/D"));
  EXPECT_EQ(Get(root / "out/y.txt"), "y");
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_NE(result.skipped[0].find("D/X.txt"), std::string::npos) << result.skipped[0];
}

TEST_F(PackerTest, MessagesNameEntriesInUtf8) {
  const std::string shiftJisName = "..\\\x95\x5c.txt";  // ..\表.txt
  const PackResult refused = ExtractArchive(PutArchive("sjis.pak", {{shiftJisName, Bytes("x")}}), root / "out");
  EXPECT_FALSE(refused.ok);
  ASSERT_EQ(refused.skipped.size(), 1u);
  EXPECT_NE(refused.skipped[0].find(U8(u8"表.txt")), std::string::npos) << refused.skipped[0];
  EXPECT_EQ(PrintableName("\x95\x5c"), U8(u8"表"));
  EXPECT_EQ(PrintableName("a\xff"), "a\\xFF");  // not Shift-JIS: shown as bytes
}

TEST_F(PackerTest, ListRefusesBlocksPastTheEnd) {
  const fs::path archive = PutArchive("cut.pak", {{"a.txt", Bytes("hello")}, {"b.txt", Bytes("world")}});
  fs::resize_file(archive, fs::file_size(archive) - 1);
  std::vector<PakEntry> entries;
  bool directory = false;
  EXPECT_FALSE(ListArchive(archive, entries, directory).ok);
  EXPECT_FALSE(ExtractArchive(archive, root / "out").ok);
}

// An extraction stopped by an error takes back the entries it wrote into the folder it made, and
// the folders they leave empty, by their names on disk; a file someone else put there meanwhile
// stays with its folders.
TEST_F(PackerTest, AnExtractionStoppedByAnErrorRemovesOnlyItsOwnEntries) {
  const fs::path archive = PutArchive(
      "data.pak", {{"bg\\a.bmp", Bytes("a")}, {"\x94\x77\x8c\x69\\\x95\x5c.txt", Bytes("b")}, {"c.txt", Bytes("c")}});
  const fs::path out = root / "new" / "out";
  ToolApp::MakeTopmostMissingFolder(out);
  ASSERT_TRUE(ExtractArchive(archive, out).ok);
  ASSERT_EQ(Get(out / U8(u8"背景/表.txt")), "b");
  Put("new/out/bg/mine.txt", "mine");
  char name[] = "vostpack";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, ToolApp::GuardedMain(1, argv, [](int, char**) -> int { throw std::runtime_error("boom"); }));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Get(out / "bg/mine.txt"), "mine");
  EXPECT_FALSE(fs::exists(out / "bg/a.bmp"));
  EXPECT_FALSE(fs::exists(out / U8(u8"背景")));
  EXPECT_FALSE(fs::exists(out / "c.txt"));
  ToolApp::MadeFolders().clear();
  ToolApp::CRunOutputs::Get().Clear();
}

}  // namespace
}  // namespace VostGameSDK4th::Tools
