// The whole demo data over the demo's own settings, as the run command writes it, written once
// for the suite into a folder of the test's own.
#pragma once

#include <gtest/gtest.h>


#include <filesystem>
#include <string>

#include "tools/demodata/DemoData.h"
#include "testsupport/ScratchFolder.h"

class DemoDataRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Folder = vost::test::MakeScratchFolder("vost-demorun");
    std::string error;
    s_Written = DemoData::WriteDemoData((s_Folder / "data").string(), BaseSettings(), error);
    EXPECT_TRUE(s_Written) << error;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(s_Folder); }
  void SetUp() override { ASSERT_TRUE(s_Written); }
  static std::string BaseSettings() { return DemoData::DemoSourceFolder() + "/cfg/init.ini"; }
  inline static std::filesystem::path s_Folder;
  inline static bool s_Written = false;
};
