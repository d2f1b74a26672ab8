/*
 * Checks the two pak formats and the readers that load entries from them. Archives are built in
 * memory, then given to a reader through a CMemoryPakSource, either as built or with fields
 * overwritten at computed offsets. LoadFromArchive answers 1 for a loaded entry. The directory
 * reader answers 0 for a header it does not accept and -1 for a missing entry or a refused
 * archive, while the single-file reader answers 0 for both. The LoadedEntry tests start from an
 * entry already loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/base/file/PakWriter.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/base/file/ZipSingleFile.h"
#include "sdk/base/tests/LogCapture.h"

namespace VostGameSDK4th::Base::File {
namespace {

std::vector<uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> DirectoryArchive(const std::vector<PakFile>& files) {
  std::vector<uint8_t> archive;
  EXPECT_TRUE(BuildDirectoryArchive(files, archive));
  return archive;
}

// Reads from the current position, so the file must still be at its start; otherwise the count
// falls short of GetSize().
std::string ReadAll(IFile& file) {
  std::string text(file.GetSize(), '\0');
  EXPECT_EQ(file.Read(text.data(), 1, static_cast<unsigned>(text.size())), text.size());
  return text;
}

// Low byte first: 0x12345678 is stored as 78 56 34 12. The range is not checked, so at + 4 must
// not pass the end.
void PutLittleEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(PakFormat, NameMaskSumsSignedBytes) {
  EXPECT_EQ(GetPakNameMask("ab"), 0x61u + 0x62u);
  // The bytes count as -126 and -96, and their sum -222 wraps to 0xFFFFFF22. Taken as unsigned
  // they would give 0x122.
  EXPECT_EQ(GetPakNameMask("\x82\xa0"), uint32_t(-126 + -96));
  EXPECT_EQ(GetPakNameMask(std::string("a\0b", 3)), 0x61u);
  EXPECT_EQ(GetPakNameMask(""), 0u);
}

TEST(PakFormat, DirectoryArchiveBytesFollowTheLayout) {
  const std::vector<uint8_t> archive = DirectoryArchive({{"a", TextBytes("x")}});
  ASSERT_GE(archive.size(), 14u + 4 + 2 + 8 + 4);
  EXPECT_EQ(0, memcmp(archive.data(), "VOSTPACK4A", 10));
  EXPECT_EQ(archive[10], 4 + 2 + 8 + 4);  // directory size
  EXPECT_EQ(archive[14], 2);              // name length with its NUL
  EXPECT_EQ(archive[18], 'a');
  EXPECT_EQ(archive[19], 0);
  const uint32_t mask = 'a';
  // Header 14 plus directory 18 puts the block at 32; its low byte is stored as 0x20 ^ 0x61 =
  // 0x41.
  EXPECT_EQ(archive[20], (14 + 18) ^ mask);  // the block follows the directory
  EXPECT_EQ(archive[24] ^ mask, archive.size() - 32);
}

TEST(PakFormat, WritersRefuseUnstorableNames) {
  std::vector<uint8_t> archive;
  // The limit counts the NUL: 259 characters take 260 bytes, the most a name may have.
  EXPECT_FALSE(BuildDirectoryArchive({{std::string(260, 'n'), TextBytes("x")}}, archive));
  EXPECT_TRUE(BuildDirectoryArchive({{std::string(259, 'n'), TextBytes("x")}}, archive));
  EXPECT_FALSE(BuildSingleFileArchive({"", TextBytes("x")}, archive));
  EXPECT_FALSE(BuildSingleFileArchive({"a.txt", {}}, archive));  // an empty file has no block
}

TEST(ZipArchiveFile, FindsEntriesIgnoringCaseAndSeparators) {
  // The first and last names are equal once case is ignored. The earlier one wins, even for the
  // request bg\a.bmp, which spells the later one exactly. The name that mixes both separators is
  // not found under either uniform spelling.
  const std::vector<uint8_t> archive = DirectoryArchive({{"BG\\A.BMP", TextBytes("first")},
                                                         {"bg/b.bmp", TextBytes("second")},
                                                         {"Bg\\c.Bmp", TextBytes("third")},
                                                         {"bg/sub\\d.bmp", TextBytes("mixed")},
                                                         {"bg\\a.bmp", TextBytes("shadowed")}});
  struct Case {
    const char* request;
    int result;
    const char* text;
  } cases[] = {
      {"bg\\a.bmp", 1, "first"},       {"bg/A.bmp", 1, "first"},   {"bg\\\\a.bmp", 1, "first"},
      {"bg//b.bmp", 1, "second"},      {"BG\\B.BMP", 1, "second"}, {"bg\\c.bmp", 1, "third"},
      {"bg\\sub\\d.bmp", -1, ""},      {"bg/sub/d.bmp", -1, ""},   {"missing.bmp", -1, ""},
  };
  for (const Case& c : cases) {
    CMemoryPakSource source(archive.data(), archive.size());
    CZipArchiveFile file;
    EXPECT_EQ(file.LoadFromArchive(source, c.request, c.request), c.result) << c.request;
    EXPECT_EQ(file.IsOpen(), c.result == 1) << c.request;
    if (c.result == 1) {
      EXPECT_EQ(ReadAll(file), c.text) << c.request;
    }
  }
}

TEST(ZipArchiveFile, MalformedArchivesAreRefused) {
  // For a.txt the name length lies at 14, the name with its NUL at 18 to 23, the offset at 24, the
  // size at 28 and the end entry at 32. The changes below rely on these positions.
  const std::vector<uint8_t> good = DirectoryArchive({{"a.txt", TextBytes("hello")}});
  // Offset and size are stored XORed with this mask, so a value written into them needs the same
  // XOR to reach the reader as intended.
  const uint32_t mask = GetPakNameMask("a.txt");
  auto with = [&](auto change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  // The case without an end entry shortens the directory to 4 + 6 + 8 = 18 bytes, so it stops
  // right after the size field.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {
      {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 12), 0},
      {"wrong magic", with([](auto& b) { b[9] = 'S'; }), 0},
      {"directory past the end", with([](auto& b) { PutLittleEndian32(b, 10, 0x7FFFFFF0u); }), -1},
      {"no end entry", with([](auto& b) { PutLittleEndian32(b, 10, 4 + 6 + 8); }), -1},
      {"name of 261 bytes", with([](auto& b) { PutLittleEndian32(b, 14, 261); }), -1},
      {"name without NUL", with([](auto& b) { b[18 + 5] = 'x'; }), -1},
      {"offset past the end", with([&](auto& b) { PutLittleEndian32(b, 24, 0xFFFFFF00u ^ mask); }), -1},
      {"size past the end", with([&](auto& b) { PutLittleEndian32(b, 28, 0x7FFFFFFFu ^ mask); }), -1},
      {"block under 4 bytes", with([&](auto& b) { PutLittleEndian32(b, 28, 2 ^ mask); }), -1},
      {"damaged block", with([](auto& b) { b[b.size() - 10] ^= 0xFF; }), -1},
  };
  for (const Case& c : cases) {
    CMemoryPakSource source(c.bytes.data(), c.bytes.size());
    CZipArchiveFile file;
    EXPECT_EQ(file.LoadFromArchive(source, "a.txt", "a.txt"), c.result) << c.what;
    EXPECT_FALSE(file.IsOpen()) << c.what;
  }
}

// An entry whose block lies past the archive's end refuses the archive as a whole, whichever
// entry is asked for, in the game's reader and in the tools' listing alike.
TEST(ZipArchiveFile, AnyEntryPastTheEndRefusesTheArchive) {
  std::vector<uint8_t> bytes = DirectoryArchive({{"a.txt", TextBytes("hello")}, {"b.txt", TextBytes("world")}});
  CMemoryPakSource whole(bytes.data(), bytes.size());
  std::vector<PakEntry> entries;
  ASSERT_TRUE(ReadDirectoryArchive(whole, entries));
  ASSERT_EQ(entries.size(), 2u);
  // Header, then a.txt's length, name, offset with size, then b.txt's length and name: the offset
  // field is at 42 and the size field at 46.
  const size_t bOffsetField = 14 + 4 + 6 + 8 + 4 + 6;
  // The values are taken from entries before the loop passes that vector to the reader again. In
  // the last case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so a 32-bit sum would seem to lie inside
  // the archive.
  const struct {
    const char* what;
    uint32_t offset, size;
  } cases[] = {
      {"block ends one byte late", entries[1].offset, static_cast<uint32_t>(bytes.size() - entries[1].offset + 1)},
      {"block starts past the end", static_cast<uint32_t>(bytes.size() + 1), 4},
      {"offset and size wrap 32 bits", 0xFFFFFFF0u, 0x20},
  };
  const uint32_t mask = GetPakNameMask("b.txt");
  for (const auto& c : cases) {
    std::vector<uint8_t> broken = bytes;
    PutLittleEndian32(broken, bOffsetField, c.offset ^ mask);
    PutLittleEndian32(broken, bOffsetField + 4, c.size ^ mask);
    CMemoryPakSource source(broken.data(), broken.size());
    CZipArchiveFile file;
    EXPECT_EQ(file.LoadFromArchive(source, "a.txt", "a.txt"), -1) << c.what;
    EXPECT_FALSE(ReadDirectoryArchive(source, entries)) << c.what;
  }
}

TEST(ZipSingleFile, LoadsOnlyTheStoredName) {
  std::vector<uint8_t> archive;
  ASSERT_TRUE(BuildSingleFileArchive({"Click.WAV", TextBytes("RIFF....")}, archive));
  CMemoryPakSource source(archive.data(), archive.size());
  EXPECT_TRUE(CZipSingleFile::Holds(source, "click.wav"));
  EXPECT_FALSE(CZipSingleFile::Holds(source, "other.wav"));
  CZipSingleFile file;
  // A different name gives 0, not the directory reader's -1, and the same file and source still
  // serve the next load.
  EXPECT_EQ(file.LoadFromArchive(source, "other.wav", "other.wav"), 0);
  ASSERT_EQ(file.LoadFromArchive(source, "CLICK.wav", "CLICK.wav"), 1);
  EXPECT_EQ(ReadAll(file), "RIFF....");
}

TEST(ZipSingleFile, MalformedArchivesAreRefused) {
  std::vector<uint8_t> good;
  ASSERT_TRUE(BuildSingleFileArchive({"a.txt", TextBytes("hello")}, good));
  // For a.txt the offset field is at 20 and the size at 24. Their values are written without the
  // mask 0x1EF, so 0x12345678 decodes to 0x12345797, still far past the end.
  const std::vector<std::pair<size_t, uint32_t>> changes = {
      {10, 261},          // name length over the limit
      {10, 0xFFFFFFF0u},  // name length past the end
      {10 + 4 + 6, 0x12345678u},  // offset past the end
      {10 + 4 + 10, 0x12345678u},  // size past the end
  };
  for (auto [at, value] : changes) {
    std::vector<uint8_t> bytes = good;
    PutLittleEndian32(bytes, at, value);
    CMemoryPakSource source(bytes.data(), bytes.size());
    CZipSingleFile file;
    EXPECT_EQ(file.LoadFromArchive(source, "a.txt", "a.txt"), 0) << at;
    EXPECT_FALSE(file.IsOpen());
  }
  std::vector<uint8_t> longName;
  ASSERT_TRUE(BuildSingleFileArchive({std::string(259, 'n'), TextBytes("x")}, longName));
  // Drops the NUL: a 259-byte name stays acceptable (offset and size move up a byte; the block
  // stays where it is).
  const uint32_t blockAt = 14 + 260 + 8, mask = GetPakNameMask(std::string(259, 'n'));
  PutLittleEndian32(longName, 10, 259);
  // The offset field now starts at 273, over the old NUL, and the size at 277. The block stays at
  // 282, leaving byte 281 as a gap.
  PutLittleEndian32(longName, 14 + 259, blockAt ^ mask);
  PutLittleEndian32(longName, 14 + 259 + 4, static_cast<uint32_t>(longName.size() - blockAt) ^ mask);
  CMemoryPakSource source(longName.data(), longName.size());
  EXPECT_TRUE(CZipSingleFile::Holds(source, std::string(259, 'n')));
  // The tools' listing checks the block's range as the reader does.
  std::vector<uint8_t> pastTheEnd = good;
  PutLittleEndian32(pastTheEnd, 10 + 4 + 10, 0x12345678u);
  CMemoryPakSource pastSource(pastTheEnd.data(), pastTheEnd.size());
  PakEntry entry;
  EXPECT_FALSE(ReadSingleFileArchive(pastSource, entry));
}

// Gives each test the ten digits as a loaded entry. The source object ends with SetUp, so m_File
// has to read without it; m_Archive stays for loading the entry again.
class LoadedEntry : public testing::Test {
 protected:
  void SetUp() override {
    m_Archive = DirectoryArchive({{"e", TextBytes("0123456789")}});
    CMemoryPakSource source(m_Archive.data(), m_Archive.size());
    ASSERT_EQ(m_File.LoadFromArchive(source, "e", "e"), 1);
  }
  std::vector<uint8_t> m_Archive;
  CZipArchiveFile m_File;
};

TEST_F(LoadedEntry, ReadCountsWholeItems) {
  char buffer[12] = {};
  EXPECT_TRUE(m_File.Seek(0, 0));
  EXPECT_EQ(m_File.Read(buffer, 4, 3), 2u);  // 10 bytes copied, 2 whole items
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  // The position moves by the 10 bytes copied, not by the 8 of the two whole items.
  EXPECT_EQ(m_File.Tell(), 10);
  EXPECT_EQ(m_File.Read(buffer, 1, 0), 0u);
  EXPECT_EQ(m_File.GetSize(), 10);
}

TEST_F(LoadedEntry, SeekAnywhereNeverReadsOutside) {
  // Origins are start (0), current position (1) and end (2). Targets such as 10, 15 and -100 are
  // accepted, but a read there gives nothing and leaves the buffer alone.
  const std::vector<std::pair<int, int>> seeks = {{0, 2}, {5, 2}, {-1, 0}, {-100, 1}, {1 << 30, 0},
                                                  {-2147483647, 2}};
  for (auto [offset, origin] : seeks) {
    char buffer[4] = {'?', '?', '?', '?'};
    m_File.Rewind();
    EXPECT_TRUE(m_File.Seek(offset, origin));
    EXPECT_EQ(m_File.Read(buffer, 1, 4), 0u) << offset << "," << origin;
    EXPECT_EQ(buffer[0], '?');
  }
  // From the end, 10 - 3 = 7, so only three of the four bytes asked for remain.
  m_File.Seek(-3, 2);
  char tail[4] = {};
  EXPECT_EQ(m_File.Read(tail, 1, 4), 3u);
  EXPECT_EQ(std::string(tail, 3), "789");
}

// The whole entry from its start, wherever the position is, handed over: the entry is closed then.
TEST_F(LoadedEntry, TakeWholeHandsOverTheDecodedBytesAndCloses) {
  m_File.Seek(4, 0);
  // Starts non-empty to show that the taken bytes replace the old content.
  ByteBuffer bytes{'?'};
  ASSERT_TRUE(m_File.TakeWhole(bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
  EXPECT_GT(bytes.capacity(), bytes.size());
  EXPECT_FALSE(m_File.IsOpen());
  char byte = '?';
  EXPECT_EQ(m_File.Read(&byte, 1, 1), 0u);
  EXPECT_EQ(m_File.GetSize(), 0);
  EXPECT_FALSE(m_File.TakeWhole(bytes));
  CMemoryPakSource source(m_Archive.data(), m_Archive.size());
  // A file emptied by TakeWhole can load again, and the position starts at 0.
  ASSERT_EQ(m_File.LoadFromArchive(source, "e", "e"), 1);
  EXPECT_EQ(ReadAll(m_File), "0123456789");
}

TEST_F(LoadedEntry, OriginOutsideTheThreeIsRefused) {
  // From 4, Seek(1) with origins 0, 1 and 2 would give 1, 5 and 11, so a position of 4 shows that
  // the refused call moved nothing.
  m_File.Seek(4, 0);
  EXPECT_FALSE(m_File.Seek(1, 3));
  EXPECT_EQ(m_File.Tell(), 4);
}

TEST_F(LoadedEntry, WritingIsRefusedAndTheEntryStaysReadable) {
  LogCapture log;
  EXPECT_EQ(m_File.Write("x", 1, 1), 0u);
  EXPECT_EQ(log.lines, std::vector<std::string>{"CCompressFileBase::Write() 圧縮ファイル書き出しには対応していません。"});
  EXPECT_TRUE(m_File.IsOpen());
  EXPECT_EQ(ReadAll(m_File), "0123456789");
  // Create comes last because, unlike Write, it closes the entry while refusing.
  EXPECT_FALSE(m_File.Create("e", true));
  EXPECT_FALSE(m_File.IsOpen());
  EXPECT_EQ(log.lines.back(), "CCompressFileBase::Create() 圧縮ファイルの作成には対応していません。");
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
