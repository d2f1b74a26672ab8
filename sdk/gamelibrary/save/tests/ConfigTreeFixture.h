// The configuration reads its list files from the current folder and writes under the user
// data folder: while a test runs, both point into the test's own tree.
#pragma once

#include "sdk/base/file/tests/FileTreeFixture.h"

#include <cstdlib>
#include <string>

namespace VostGameSDK4th::GameLibrary {

class ConfigTreeTest : public Base::File::FileTreeTest {
 protected:
  void SetUp() override {
    FileTreeTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, m_SavedFolder);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    m_SavedXdg = xdg ? xdg : "";
    m_HadXdg = xdg != nullptr;
    setenv("XDG_DATA_HOME", (m_Root / "xdg").c_str(), 1);
    ASSERT_TRUE(SetCurrentDirectoryA(Win().c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_SavedFolder);
    if (m_HadXdg) setenv("XDG_DATA_HOME", m_SavedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    FileTreeTest::TearDown();
  }

  char m_SavedFolder[MAX_PATH] = {};
  std::string m_SavedXdg;
  bool m_HadXdg = false;
};

}  // namespace VostGameSDK4th::GameLibrary
