// One part of the demo data alone, written into a folder that is the current folder while a test
// runs, so that the framework's own readers open it as the game would.
#pragma once

#include <gtest/gtest.h>

#include "sdk/base/file/tests/FileTreeFixture.h"
#include "tools/demodata/DemoData.h"

namespace DemoData {

template <void (*Write)(CDemoDataWriter&)>
class WrittenDataTest : public VostGameSDK4th::Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    CDemoDataWriter writer(Disk("game").string());
    Write(writer);
    ASSERT_TRUE(writer.WriteLists());
    ASSERT_TRUE(writer.Ok());
    ASSERT_TRUE(SetCurrentDirectoryA(Win("game").c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_SavedFolder);
    FileTreeTest::TearDown();
  }

  char m_SavedFolder[MAX_PATH] = {};
};

}  // namespace DemoData
