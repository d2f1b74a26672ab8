// Blocks written before and after the move from zlib to libdeflate read the same: the stored
// fixtures in data/ were made by the zlib-based writer, and the new writer's blocks go through
// zlib's own decoder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "sdk/base/file/Archive.h"
#include "sdk/base/file/PakWriter.h"
#include "sdk/base/file/Zip.h"
#include "sdk/base/file/ZipArchiveFile.h"
#include "sdk/base/file/ZipSingleFile.h"
#include "sdk/base/file/tests/FileTreeFixture.h"
#include "sdk/base/file/tests/FormatFixtures.h"

namespace VostGameSDK4th::Base::File {
namespace {

std::filesystem::path DataFile(const std::string& name) {
  const char* tests = std::getenv("VOST_TEST_DATA");  // sdk/base/tests
  // Goes up from the base tests folder and down again: sdk/base/tests/../file/tests/data. Without
  // the variable this depends on the current folder being the one that contains sdk.
  return std::filesystem::path(tests ? tests : "sdk/base/tests") / ".." / "file" / "tests" / "data" / name;
}

std::vector<uint8_t> ReadData(const std::string& name) {
  std::ifstream in(DataFile(name), std::ios::binary);
  // Records a missing fixture but still returns, with empty bytes, so the caller's own checks fail
  // too.
  EXPECT_TRUE(in) << DataFile(name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Expects a freshly loaded file, since it reads from the current position.
std::vector<uint8_t> ContentsOf(IFile& file) {
  std::vector<uint8_t> bytes(file.GetSize());
  EXPECT_EQ(file.Read(bytes.data(), 1, static_cast<unsigned>(bytes.size())), bytes.size());
  return bytes;
}

// What zlib's uncompress makes of a stored block: the reader before libdeflate.
std::vector<uint8_t> ZlibDecode(std::vector<uint8_t> block) {
  const uint32_t t = static_cast<uint32_t>(block.size());
  // Undoes the scrambling in place, which is why the block is taken by value.
  CZip::Scramble(block.data(), t);
  // The last four bytes hold the unpacked size, lowest byte first: 0x10 0x27 0 0 gives 10000. The
  // block must therefore have at least four bytes.
  const uint32_t size = block[t - 4] | block[t - 3] << 8 | block[t - 2] << 16 | uint32_t(block[t - 1]) << 24;
  std::vector<uint8_t> out(size);
  // Goes in as the room available and comes back as the bytes written, so a stored size that is
  // too large is caught as well.
  uLongf length = size;
  EXPECT_EQ(uncompress(out.data(), &length, block.data(), t - 4), Z_OK);
  EXPECT_EQ(length, size);
  return out;
}

TEST(FormatCompatibility, ArchivesWrittenWithZlibReadTheSame) {
  const std::vector<uint8_t> archive = ReadData("zlib-written.pak");
  const std::vector<PakFile> files = Fixtures::ArchiveFiles();
  CMemoryPakSource source(archive.data(), archive.size());
  for (const PakFile& file : files) {
    CZipArchiveFile entry;
    ASSERT_EQ(entry.LoadFromArchive(source, file.name, "fixture"), 1) << file.name;
    EXPECT_EQ(ContentsOf(entry), file.data) << file.name;
  }
  const std::vector<uint8_t> single = ReadData("zlib-written-single.pak");
  CMemoryPakSource singleSource(single.data(), single.size());
  CZipSingleFile entry;
  // Asked for in capitals, while the fixture list has bg\pattern.bmp, so the name check must
  // ignore case here too.
  ASSERT_EQ(entry.LoadFromArchive(singleSource, "BG\\PATTERN.BMP", "fixture"), 1);
  EXPECT_EQ(ContentsOf(entry), files[1].data);
}

using FormatCompatibilityOnDisk = FileTreeTest;

TEST_F(FormatCompatibilityOnDisk, SavesWrittenWithZlibLoadTheSame) {
  PutBytes("old.sav", ReadData("zlib-written.sav"));
  CArchive archive(false);
  ASSERT_TRUE(archive.Load(Win("old.sav")));
  Fixtures::SavedRecord expected, loaded;
  // A new record already holds the expected values, so the fields are wiped first; otherwise the
  // test would pass with nothing loaded. The marks are zeroed but keep their length, because
  // Serialize reads as many bytes as the vector holds.
  loaded.number = 0;
  loaded.flag = false;
  loaded.text.clear();
  loaded.marks.assign(loaded.marks.size(), 0);
  archive.SerializeObject(&loaded);
  EXPECT_EQ(loaded.number, expected.number);
  EXPECT_EQ(loaded.flag, expected.flag);
  EXPECT_EQ(loaded.text, expected.text);
  EXPECT_EQ(loaded.marks, expected.marks);
}

TEST_F(FormatCompatibilityOnDisk, NewArchivesAndSavesDecodeWithZlib) {
  const std::vector<PakFile> files = Fixtures::ArchiveFiles();
  std::vector<uint8_t> archive;
  ASSERT_TRUE(BuildDirectoryArchive(files, archive));
  CMemoryPakSource source(archive.data(), archive.size());
  std::vector<PakEntry> entries;
  ASSERT_TRUE(ReadDirectoryArchive(source, entries));
  ASSERT_EQ(entries.size(), files.size());
  // Relies on the directory listing the entries in the order they were given to the builder.
  for (size_t i = 0; i < files.size(); ++i) {
    // Cuts the stored block out of the archive by the directory's offset and size, so zlib sees
    // exactly what the new writer put there.
    const std::vector<uint8_t> block(archive.begin() + entries[i].offset,
                                     archive.begin() + entries[i].offset + entries[i].size);
    EXPECT_EQ(ZlibDecode(block), files[i].data) << files[i].name;
  }

  Fixtures::SavedRecord record;
  CArchive saved(true);
  saved.SerializeObject(&record);
  ASSERT_TRUE(saved.Save(Win("new.sav")));
  // The whole save file is one such block with nothing around it, and it unpacks to the serialized
  // buffer.
  EXPECT_EQ(ZlibDecode(GetBytes("new.sav")), *saved.GetBuffer());
}

// The packer's level must not make archives larger than the zlib writer did.
TEST(FormatCompatibility, NewArchivesAreNoLargerThanZlibs) {
  std::vector<uint8_t> archive;
  ASSERT_TRUE(BuildDirectoryArchive(Fixtures::ArchiveFiles(), archive));
  // Both archives hold the same ArchiveFiles, so their sizes can be compared directly.
  EXPECT_LE(archive.size(), ReadData("zlib-written.pak").size());
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
