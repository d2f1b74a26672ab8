// A temporary folder tree on disk for file-layer tests, named in the framework's Z: paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/Windows.h"
#include "sdk/base/file/File.h"
#include "sdk/base/file/PakWriter.h"
#include "testsupport/ScratchFolder.h"

namespace VostGameSDK4th::Base::File {

// What CFile::Load finds for a name: the file's text, or "(missing)".
inline std::string Found(const std::string& name) {
  CFile file;
  if (file.Load(name) != 1) {
    // A failed Load must not leave a file open behind it.
    EXPECT_FALSE(file.IsOpen());
    return "(missing)";
  }
  std::string text(file.GetSize(), '\0');
  // Items of one byte make the count equal the size in bytes; for an empty file both are 0.
  EXPECT_EQ(file.Read(text.data(), 1, static_cast<unsigned>(text.size())), text.size());
  return text;
}

// Gives a test its own folder, removed afterwards. Win and Disk name the same file from two sides:
// the first for the code under test, the second for the standard library.
class FileTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep the folders of different tests apart.
    m_Root = vost::test::MakeScratchFolder(std::string("vost-file-") + test->test_suite_name() + "-" + test->name());
  }
  void TearDown() override { std::filesystem::remove_all(m_Root); }

  // The Windows path of a file below the root ("Z:\tmp\...\relative").
  std::string Win(const std::string& relative = "") const {
    // Joining an empty relative path would add a trailing separator, so the root is taken as it
    // is.
    std::string path = "Z:" + (relative.empty() ? m_Root : m_Root / relative).string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  std::filesystem::path Disk(const std::string& relative) const { return m_Root / relative; }

  void PutBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories(Disk(relative).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(Disk(relative), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Put(const std::string& relative, const std::string& text) const {
    PutBytes(relative, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void PutDirectoryArchive(const std::string& relative, const std::vector<std::pair<std::string, std::string>>& files) const {
    std::vector<PakFile> stored;
    for (const auto& [name, text] : files) stored.push_back({name, {text.begin(), text.end()}});
    std::vector<uint8_t> archive;
    // A failure here leaves this helper but not the test, which is marked failed and runs on
    // without the archive.
    ASSERT_TRUE(BuildDirectoryArchive(stored, archive));
    PutBytes(relative, archive);
  }
  void PutSingleFileArchive(const std::string& relative, const std::string& name, const std::string& text) const {
    std::vector<uint8_t> archive;
    ASSERT_TRUE(BuildSingleFileArchive({name, {text.begin(), text.end()}}, archive));
    PutBytes(relative, archive);
  }
  // A file that cannot be opened gives an empty vector, not an error.
  std::vector<uint8_t> GetBytes(const std::string& relative) const {
    std::ifstream in(Disk(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path m_Root;
};

}  // namespace VostGameSDK4th::Base::File
