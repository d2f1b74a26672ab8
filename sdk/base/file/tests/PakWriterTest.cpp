/*
 * Writes pak archives to disk and reads their entries back through CFile, then checks what a
 * failed write leaves behind. Requests use the path an entry would have as a loose file: b.txt in
 * data.pak is asked for as data\b.txt.
 */
#include "sdk/base/file/PakWriter.h"

#include "sdk/base/file/File.h"
#include "sdk/base/file/tests/FileTreeFixture.h"

namespace VostGameSDK4th::Base::File {
namespace {

using PakWriter = FileTreeTest;

std::string ReadThrough(const std::string& path) {
  CFile file;
  // No test stores this text as content, so a failed load shows up in the comparison.
  if (file.Load(path) != 1) return "(not found)";
  std::string text(file.GetSize(), '\0');
  file.Read(text.data(), 1, static_cast<unsigned>(text.size()));
  return text;
}

TEST_F(PakWriter, WrittenArchivesServeTheFileLayer) {
  ASSERT_EQ(WriteDirectoryArchive(Win("data.pak"), {{"bg\\a.bmp", {'a'}}, {"b.txt", {'b', 'b'}}}), PakWrite::kWritten);
  ASSERT_EQ(WriteSingleFileArchive(Win("click11997118.pak"), {"click.wav", {'w'}}), PakWrite::kWritten);
  EXPECT_EQ(ReadThrough(Win("data\\BG\\a.bmp")), "a");
  EXPECT_EQ(ReadThrough(Win("data\\b.txt")), "bb");
  EXPECT_EQ(ReadThrough(Win("click.wav")), "w");
}

TEST_F(PakWriter, FailuresLeaveThePreviousArchive) {
  ASSERT_EQ(WriteDirectoryArchive(Win("data.pak"), {{"a.txt", {'a'}}}), PakWrite::kWritten);
  // Both unstorable writes aim at this same file, so its bytes must match this copy afterwards.
  const std::vector<uint8_t> before = GetBytes("data.pak");
  EXPECT_EQ(WriteDirectoryArchive(Win("data.pak"), {{std::string(260, 'n'), {'x'}}}), PakWrite::kUnstorable);
  EXPECT_EQ(WriteDirectoryArchive(Win("data.pak"), {{"empty.txt", {}}}), PakWrite::kUnstorable);
  EXPECT_EQ(WriteSingleFileArchive(Win("no\\such\\folder\\x.pak"), {"x", {'x'}}), PakWrite::kCannotWrite);
  EXPECT_EQ(GetBytes("data.pak"), before);
}

}  // namespace
}  // namespace VostGameSDK4th::Base::File
