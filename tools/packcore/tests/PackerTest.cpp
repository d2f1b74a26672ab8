#include "tools/packcore/Packer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "sdk/base/file/ZipArchiveFile.h"

namespace VostGameSDK4th::Tools {
namespace {
namespace fs = std::filesystem;

// Plain literals are compiled to Shift-JIS; names on disk are UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class PackerTest : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vostpack-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void Put(const fs::path& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }
  std::string Get(const fs::path& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return {bytes.begin(), bytes.end()};
  }
  fs::path root;
};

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
  EXPECT_EQ(packed.skipped, std::vector<std::string>{"empty.txt"});

  std::vector<PakEntry> entries;
  bool directory = false;
  ASSERT_TRUE(ListArchive(root / "data.pak", entries, directory));
  EXPECT_TRUE(directory);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "bg\\a.bmp");
  EXPECT_EQ(entries[1].name, "\x94\x77\x8c\x69\\\x95\x5c.txt");  // 表 ends in 0x5C

  // The file layer's reader finds the entry by its Shift-JIS name.
  std::vector<uint8_t> archive;
  ASSERT_TRUE(ReadWholeFile(root / "data.pak", archive));
  Base::File::CMemoryPakSource source(archive.data(), archive.size());
  Base::File::CZipArchiveFile file;
  ASSERT_EQ(file.LoadFromArchive(source, "\x94\x77\x8c\x69/\x95\x5c.TXT", "x"), 1);
  EXPECT_EQ(file.GetSize(), 6);

  ASSERT_TRUE(ExtractArchive(root / "data.pak", root / "out").ok);
  EXPECT_EQ(Get(root / "out/bg/a.bmp"), "first");
  EXPECT_EQ(Get(root / U8(u8"out/背景/表.txt")), "second");
}

TEST_F(PackerTest, SingleFileRoundTrip) {
  Put("click.wav", "RIFF");
  ASSERT_TRUE(PackFile(root / "click.wav", root / "click11997118.pak").ok);
  std::vector<PakEntry> entries;
  bool directory = true;
  ASSERT_TRUE(ListArchive(root / "click11997118.pak", entries, directory));
  EXPECT_FALSE(directory);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "click.wav");
  ASSERT_TRUE(ExtractArchive(root / "click11997118.pak", root / "out").ok);
  EXPECT_EQ(Get(root / "out/click.wav"), "RIFF");
}

TEST_F(PackerTest, ExtractionNeverLeavesTheTargetFolder) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Base::File::BuildDirectoryArchive({{"..\\escape.txt", {'x'}}}, bytes));
  ASSERT_TRUE(WriteWholeFile(root / "evil.pak", bytes));
  EXPECT_FALSE(ExtractArchive(root / "evil.pak", root / "out").ok);
  EXPECT_FALSE(fs::exists(root / "escape.txt"));
}

TEST_F(PackerTest, Failures) {
  EXPECT_FALSE(PackFolder(root / "missing", root / "m.pak").ok);
  Put("empty.bin", "");
  EXPECT_FALSE(PackFile(root / "empty.bin", root / "e.pak").ok);
  Put("junk.pak", "not an archive");
  std::vector<PakEntry> entries;
  bool directory = false;
  EXPECT_FALSE(ListArchive(root / "junk.pak", entries, directory));
  EXPECT_FALSE(WriteWholeFile(root / "no/such/folder/x", {1}));
}

}  // namespace
}  // namespace VostGameSDK4th::Tools
