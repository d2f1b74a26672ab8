
/*
 * Builds a scratch tree of loose files and archives, then checks which of them answers a name and
 * with what bytes. The lookup tests put rival files in place through the fixture and compare the
 * text from Found or Taken, where "(missing)" stands for a failed Load. Others call the archive
 * classes directly, to tell an archive that exists from an entry that exists. The LooseFile tests
 * leave archives aside and pin down positions, counts and errors of reading, writing and creating.
 * Several tests change a file and ask again, so an answer remembered from before would fail them.
 */
#include "platform/win32/Windows.h"

#include "sdk/base/file/File.h"
#include "sdk/base/file/FileWin32.h"
#include "sdk/base/file/PakFileSource.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/base/file/ZipSingleFile.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/tests/LogCapture.h"

namespace VostGameSDK4th::Base::File {
namespace {

// The same through TakeWhole, from a position past the start: "(unreadable)" when it fails.
std::string Taken(const std::string& name) {
  CFile file;
  if (file.Load(name) != 1) return "(missing)";
  // Moves off the start, so the result can equal Found's only if TakeWhole ignores the current
  // position.
  file.Seek(1, 0);
  // Stale bytes that would show up in the result if TakeWhole added to the buffer instead of
  // replacing its contents.
  ByteBuffer bytes{'?', '?'};
  if (!file.TakeWhole(bytes)) return "(unreadable)";
  // TakeWhole must leave spare room behind the last byte, even for an empty file.
  EXPECT_GT(bytes.capacity(), bytes.size()) << name;
  return {bytes.begin(), bytes.end()};
}

using FileLookup = FileTreeTest;

TEST_F(FileLookup, LooseFileThenSingleFileArchiveThenNearestDirectoryArchive) {
  Put("data/a.bmp", "loose");
  PutDirectoryArchive("data.pak", {{"a.bmp", "dir-a"}, {"b.bmp", "dir-b"}, {"c.bmp", "dir-c"}});
  // The archive for b.bmp alone lies beside it, with 98109112.pak in place of ".bmp";
  // GetArchivePath forms the same kind of name from bg01.bmp below. Since data.pak holds a.bmp and
  // b.bmp too, the results show the order of the search and not just what exists.
  PutSingleFileArchive("data/b98109112.pak", "b.bmp", "single-b");
  EXPECT_EQ(Found(Win("data/a.bmp")), "loose");
  EXPECT_EQ(Found(Win("data/b.bmp")), "single-b");
  EXPECT_EQ(Found(Win("data/c.bmp")), "dir-c");
  EXPECT_EQ(Found(Win("data/d.bmp")), "(missing)");
}

// Whole-file reads hand over what Read gives, from loose files and both kinds of archive alike.
TEST_F(FileLookup, TakeWholeGivesWhatReadGives) {
  std::string large(300000, '\0');
  // The shifted term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
  // is 1792 ^ 8, which is 8 after the cast. A piece read from the wrong place therefore shows.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7) ^ (i >> 5));
  Put("data/a.bmp", "loose");
  Put("data/empty.bmp", "");
  PutDirectoryArchive("data.pak", {{"c.bmp", "dir-c"}, {"large.bmp", large}});
  PutSingleFileArchive("data/b98109112.pak", "b.bmp", "single-b");
  PutDirectoryArchive("bad.pak", {{"a.bmp", "text"}});
  std::vector<uint8_t> damaged = GetBytes("bad.pak");
  // The last byte belongs to the entry's block, so the directory still reads and the damage lies
  // in a.bmp itself.
  damaged.back() ^= 0xFF;
  PutBytes("bad.pak", damaged);
  // The damaged bad/a.bmp has to fail in Load already: if it failed first in TakeWhole,
  // "(unreadable)" would not match "(missing)".
  for (const char* name : {"data/a.bmp", "data/empty.bmp", "data/b.bmp", "data/c.bmp", "data/large.bmp",
                           "data/d.bmp", "bad/a.bmp"})
    EXPECT_EQ(Taken(Win(name)), Found(Win(name))) << name;
  // Compares with the source bytes as well, since the loop would also pass if both ways were wrong
  // alike.
  EXPECT_EQ(Taken(Win("data/large.bmp")), large);
}

// The archive file's reads at offsets: in order (no seek between), backwards, past the end.
TEST_F(FileLookup, ArchiveReadsAtOffsetsInAnyOrder) {
  // Plain text will do here, because the source hands out raw bytes and does not look for an
  // archive's structure.
  Put("a.pak", "0123456789");
  CPakFileSource source;
  ASSERT_TRUE(source.Open(Win("a.pak")));
  EXPECT_EQ(source.GetSize(), 10u);
  struct Read {
    uint64_t offset;
    uint32_t n;
    const char* text;  // null: the read fails
  } reads[] = {{0, 4, "0123"}, {4, 3, "456"}, {2, 2, "23"}, {8, 5, nullptr}, {8, 2, "89"}, {0, 1, "0"},
               {10, 1, nullptr}, {9, 1, "9"}, {uint64_t(1) << 32, 1, nullptr}, {3, 0, ""}, {3, 1, "3"}};
  // A read that would pass the end fails as a whole: 8+5 is 13 of 10 bytes, while 8+2 ends exactly
  // at 10. The offset 1 << 32 would become 0 if cut to 32 bits and wrongly read "0". A good read
  // follows each failing one, so a failure must not spoil the source.
  for (const Read& r : reads) {
    char buffer[8] = {};
    EXPECT_EQ(source.ReadAt(r.offset, buffer, r.n), r.text != nullptr) << r.offset << "+" << r.n;
    if (r.text) {
      EXPECT_EQ(std::string(buffer, r.n), r.text) << r.offset;
    }
  }
  CPakFileSource missing;
  EXPECT_FALSE(missing.Open(Win("b.pak")));
  EXPECT_EQ(missing.GetSize(), 0u);
  char byte = 0;
  EXPECT_FALSE(missing.ReadAt(0, &byte, 1));
}

TEST_F(FileLookup, NearestEnclosingArchiveDecidesEvenWhenItLacksTheEntry) {
  PutDirectoryArchive("data.pak", {{"bg\\a.bmp", "outer"}, {"bg\\sub\\b.bmp", "outer-b"}});
  PutDirectoryArchive("data/bg.pak", {{"other.bmp", "inner"}});
  EXPECT_EQ(Found(Win("data/bg/a.bmp")), "(missing)");
  EXPECT_EQ(Found(Win("data/bg/other.bmp")), "inner");
  std::filesystem::remove(Disk("data/bg.pak"));
  EXPECT_EQ(Found(Win("data/bg/a.bmp")), "outer");
  EXPECT_EQ(Found(Win("data/bg/sub/b.bmp")), "outer-b");
}

// An entry stored with one kind of separator throughout is found whichever kind the caller uses,
// and doubled separators count as one. An entry that mixes both kinds is not found.
TEST_F(FileLookup, ArchiveNamesIgnoreCaseAndSeparators) {
  PutDirectoryArchive("data.pak", {{"BG\\A.BMP", "upper"}, {"bg/b.bmp", "slash"}, {"bg/sub\\c.bmp", "mixed"}});
  EXPECT_EQ(Found(Win("data/bg/a.bmp")), "upper");
  EXPECT_EQ(Found(Win("data\\\\bg//a.bmp")), "upper");
  EXPECT_EQ(Found(Win("data/Bg/B.Bmp")), "slash");
  EXPECT_EQ(Found(Win("data/bg/sub/c.bmp")), "(missing)");
}

// A single-file archive counts only if the name stored inside matches the one asked for. Here it
// holds y.bmp, so the search for x.bmp goes on to data.pak.
TEST_F(FileLookup, RenamedSingleFileArchiveIsPassedOver) {
  PutSingleFileArchive("data/x98109112.pak", "y.bmp", "wrong");
  PutDirectoryArchive("data.pak", {{"x.bmp", "from-directory"}});
  EXPECT_FALSE(CZipSingleFile::IsExist(Win("data/x.bmp")));
  EXPECT_EQ(Found(Win("data/x.bmp")), "from-directory");
}

// Each damaged archive is logged once, with what is wrong; an archive that only lacks the name,
// and a single-file archive in a folder archive's place, are no damage.
TEST_F(FileLookup, DamagedEntriesAndMalformedArchivesAreMissingAndLoggedOnce) {
  LogCapture log;
  PutDirectoryArchive("data.pak", {{"a.bmp", "text"}});
  std::vector<uint8_t> bytes = GetBytes("data.pak");
  bytes.back() ^= 0xFF;
  PutBytes("data.pak", bytes);
  EXPECT_EQ(Found(Win("data/a.bmp")), "(missing)");
  // The second lookup fails like the first but must not add a second line to the log.
  EXPECT_EQ(Found(Win("data/a.bmp")), "(missing)");
  PutBytes("head.pak", {'V', 'O', 'S', 'T'});
  EXPECT_EQ(Found(Win("head/a.bmp")), "(missing)");
  EXPECT_FALSE(CZipArchiveFile::IsEntryExist(Win("head/a.bmp")));
  PutDirectoryArchive("listed.pak", {{"a.bmp", "text"}});
  bytes = GetBytes("listed.pak");
  bytes.resize(bytes.size() - 1);  // the directory's blocks now pass the end
  PutBytes("listed.pak", bytes);
  // The directory is checked as a whole, so the damage is logged even though b.bmp is not listed
  // in it.
  EXPECT_EQ(Found(Win("listed/b.bmp")), "(missing)");
  PutDirectoryArchive("fine.pak", {{"a.bmp", "text"}});
  EXPECT_EQ(Found(Win("fine/b.bmp")), "(missing)");
  PutSingleFileArchive("single.pak", "single", "text");
  EXPECT_EQ(Found(Win("single/a.bmp")), "(missing)");
  // Comparing the whole list also proves that fine.pak and single.pak logged nothing. The messages
  // give the disk path, not the Z: path that was asked for.
  const std::vector<std::string> expected = {
      "CZipArchiveFile::_Load() 壊れたアーカイブ[" + Disk("data.pak").string() + "][項目が壊れている[a.bmp]]",
      "CZipArchiveFile::_Load() 壊れたアーカイブ[" + Disk("head.pak").string() + "][ヘッダーが壊れている]",
      "CZipArchiveFile::_Load() 壊れたアーカイブ[" + Disk("listed.pak").string() + "][目録が壊れている]",
  };
  EXPECT_EQ(log.lines, expected);
}

TEST_F(FileLookup, ArchiveExistenceIsOnlyTheEnclosingArchive) {
  PutDirectoryArchive("data.pak", {{"a.bmp", "x"}});
  EXPECT_TRUE(CZipArchiveFile::IsExist(Win("data/missing.bmp")));
  std::string archive, relative;
  // There is no data/bg.pak, so the search goes outward to data.pak, and the rest of the path
  // becomes the entry name, joined with backslashes.
  ASSERT_TRUE(CZipArchiveFile::_FindArchive(Win("data/bg/a.bmp"), archive, relative));
  EXPECT_EQ(archive, Win("data.pak"));
  EXPECT_EQ(relative, "bg\\a.bmp");
  EXPECT_FALSE(CZipArchiveFile::IsExist(Win("other/a.bmp")));
  // This works on the text alone, as these files do not exist. A name without an extension just
  // gains ".pak".
  EXPECT_EQ(CZipSingleFile::GetArchivePath("C:\\game\\bg\\bg01.bmp"), "C:\\game\\bg\\bg0198109112.pak");
  EXPECT_EQ(CZipSingleFile::GetArchivePath("C:\\game\\readme"), "C:\\game\\readme.pak");
}

TEST_F(FileLookup, EntryExistenceAsksTheNearestArchivesDirectory) {
  PutDirectoryArchive("data.pak", {{"sc\\a.bmp", "x"}});
  Put("data/loose.bmp", "loose files don't count");
  EXPECT_TRUE(CZipArchiveFile::IsEntryExist(Win("data/sc/a.bmp")));
  EXPECT_TRUE(CZipArchiveFile::IsEntryExist(Win("data/SC/A.BMP")));
  EXPECT_FALSE(CZipArchiveFile::IsEntryExist(Win("data/sc/b.bmp")));
  EXPECT_FALSE(CZipArchiveFile::IsEntryExist(Win("data/loose.bmp")));
  EXPECT_FALSE(CZipArchiveFile::IsEntryExist(Win("other/sc/a.bmp")));
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  ASSERT_TRUE(SetCurrentDirectoryA(Win().c_str()));
  EXPECT_TRUE(CZipArchiveFile::IsEntryExist("data\\sc\\a.bmp"));  // relative to the current folder
  // The current folder belongs to the whole process, so it is put back before TearDown removes the
  // tree.
  SetCurrentDirectoryA(folder);
  // The archive was read just before, so the answer has to come from the new bytes and not from a
  // remembered directory.
  PutBytes("data.pak", {'V', 'O', 'S', 'T'});
  EXPECT_FALSE(CZipArchiveFile::IsEntryExist(Win("data/sc/a.bmp")));
}

// The same relative name must lead to another file after the folder changes; a result remembered
// under the bare name would give "first" twice.
TEST_F(FileLookup, RelativeNamesFollowTheCurrentFolder) {
  Put("one/cfg/x.txt", "first");
  Put("two/cfg/x.txt", "second");
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(Win("one").c_str()));
  EXPECT_EQ(Found("cfg\\x.txt"), "first");
  ASSERT_TRUE(SetCurrentDirectoryA(Win("two").c_str()));
  EXPECT_EQ(Found("cfg/x.txt"), "second");
  SetCurrentDirectoryA(previous);
}

TEST_F(FileLookup, EmptyNamesAndFoldersAreNotFiles) {
  Put("data/a.bmp", "x");
  EXPECT_EQ(Found(""), "(missing)");
  EXPECT_EQ(Found(Win("data")), "(missing)");
}

using LooseFile = FileTreeTest;

TEST_F(LooseFile, ReadCountsWholeItemsAndSeekChecksItsOrigin) {
  Put("f.bin", "0123456789");
  CFile file;
  ASSERT_EQ(file.Load(Win("f.bin")), 1);
  EXPECT_EQ(file.GetSize(), 10);
  char buffer[12] = {};
  // Asks for 12 bytes of 10: two whole items of four are counted, yet the odd two bytes are copied
  // as well and the position ends at 10, so the next read gives 0.
  EXPECT_EQ(file.Read(buffer, 4, 3), 2u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(file.Read(buffer, 1, 1), 0u);
  EXPECT_TRUE(file.Seek(4, 0));
  // 3 is no valid origin, and the refused seek leaves the position at 4.
  EXPECT_FALSE(file.Seek(1, 3));
  EXPECT_EQ(file.Tell(), 4);
  // Two back from the end of 10 bytes is 8, where "89" starts.
  EXPECT_TRUE(file.Seek(-2, 2));
  EXPECT_EQ(file.Read(buffer, 2, 1), 1u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  file.Rewind();
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_EQ(file.Write("x", 1, 1), 0u);  // opened for reading only
}

TEST_F(LooseFile, ReadsAreAllOrNothingAndKeepThePosition) {
  Put("f.bin", "0123456789");
  CFileWin32 file;
  ASSERT_TRUE(file.Open(Win("f.bin")));
  ASSERT_TRUE(file.Seek(4, FILE_BEGIN));
  char buffer[20] = {};
  // Only 6 bytes remain after position 4. Unlike CFile's Read, this one fails outright and puts
  // the position back, so the caller can try again with a smaller size.
  EXPECT_FALSE(file.Read(buffer, 20));
  EXPECT_EQ(file.Tell(), 4);
  EXPECT_TRUE(file.Read(buffer, 6));
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_FALSE(file.Write("x", 1));  // read-only
  EXPECT_EQ(file.Tell(), 10);
  file.Close();
  EXPECT_FALSE(file.Read(buffer, 1));
  EXPECT_EQ(file.GetSize(), INVALID_FILE_SIZE);
  EXPECT_FALSE(file.Open(Win("missing.bin")));
  // A failed open leaves null here, not INVALID_HANDLE_VALUE.
  EXPECT_EQ(file.m_hFile, nullptr);
}

// A failed write leaves its own error for the caller to report, not the seek back's success.
TEST_F(LooseFile, FailedWriteKeepsItsError) {
  CFileWin32 full;
  // This is Linux's /dev/full, which opens normally and refuses writes for lack of space.
  ASSERT_TRUE(full.Create(false, "Z:\\dev\\full"));
  // Cleared first, so the code checked below must come from the write.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(full.Write("abc", 3));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST_F(LooseFile, CreateTruncatesOrAppends) {
  Put("w.txt", "abc");
  {
    CFile file;
    // With false the old contents stay and writing starts behind them, at 3; with true the file is
    // emptied and starts at 0.
    ASSERT_TRUE(file.Create(Win("w.txt"), false));
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(file.Write("de", 1, 2), 2u);
  }
  EXPECT_EQ(GetBytes("w.txt"), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
  {
    CFile file;
    ASSERT_TRUE(file.Create(Win("w.txt"), true));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.Write("zz", 2, 1), 1u);
  }
  EXPECT_EQ(GetBytes("w.txt"), (std::vector<uint8_t>{'z', 'z'}));
  CFile file;
  LogCapture log;
  // Create does not make missing folders; it fails, stays closed and logs one line.
  const std::string missingFolder = Win("no/such/folder/w.txt");
  EXPECT_FALSE(file.Create(missingFolder, true));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(log.lines, std::vector<std::string>{"error：ファイルの作成に失敗しました。<" + Disk("no/such/folder/w.txt").string() +
                                                "> [CFileImpl::Create()]"});
}

TEST_F(LooseFile, ClosedFilesAnswerNothing) {
  CFile file;
  char byte;
  EXPECT_EQ(file.Read(&byte, 1, 1), 0u);
  // CFile reports 0 when closed, where CFileWin32 gives INVALID_FILE_SIZE.
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_FALSE(file.Seek(0, 0));
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_FALSE(file.IsOpen());
  // Returns nothing to check; it just has to do no harm without a file.
  file.Rewind();
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
