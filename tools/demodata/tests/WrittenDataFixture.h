// One part of the demo data alone, written into a folder that is the current folder while a test
// runs, so that the framework's own readers open it as the game would; its files read back as
// they lie on disk. The part is drawn once for the test program and copied for each test.
#pragma once

#include <gtest/gtest.h>

#include "sdk/base/file/tests/FileTreeFixture.h"
#include "tools/common/WholeFile.h"
#include "tools/demodata/DemoData.h"
#include "tools/demodata/tests/DemoDataCopy.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace DemoData {

template <void (*Write)(CDemoDataWriter&)>
class WrittenDataTest : public VostGameSDK4th::Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    std::string error;
    ASSERT_TRUE(CopyOfDemoPart(Write, Disk("game").string(), error)) << error;
    ASSERT_TRUE(SetCurrentDirectoryA(Win("game").c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }

  // A written file on disk, named with either slash.
  std::filesystem::path DataFile(std::string relative) const {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return Disk("game") / relative;
  }
  bool Exists(const std::string& relative) const { return std::filesystem::is_regular_file(DataFile(relative)); }
  std::string Read(const std::string& relative) const {
    std::string bytes;
    if (!VostGameSDK4th::Tools::ReadWholeFile(DataFile(relative), bytes)) bytes.clear();
    return bytes;
  }
  // The size in a BMP file's header; (0, 0) when it cannot be read.
  SIZE BmpSize(const std::string& relative) const {
    std::ifstream in(DataFile(relative), std::ios::binary);
    char header[26] = {};
    if (!in.read(header, sizeof header)) return SIZE{0, 0};
    int32_t width, height;
    std::memcpy(&width, header + 18, 4);
    std::memcpy(&height, header + 22, 4);
    return SIZE{width, height < 0 ? -height : height};
  }

  char m_SavedFolder[MAX_PATH] = {};
};

}  // namespace DemoData
