// A fresh folder on disk for one test, named both ways, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vost::test {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vost-files-XXXXXX";
    // The X's are replaced in place, so the pattern must be a writable array. On failure the
    // assertion returns with m_Linux still empty.
    ASSERT_NE(mkdtemp(pattern), nullptr) << "cannot make a folder like " << pattern;
    m_Linux = pattern;
    // For example, /tmp/vost-files-ab12cd becomes Z:\tmp\vost-files-ab12cd.
    m_Windows = "Z:" + m_Linux;
    for (char& c : m_Windows)
      if (c == '/') c = '\\';
  }
  void TearDown() override {
    std::error_code ignored;
    // An empty name means SetUp made no folder; the error code keeps a failed removal from
    // throwing.
    if (!m_Linux.empty()) std::filesystem::remove_all(m_Linux, ignored);
  }

  std::string Win(const std::string& name) const { return m_Windows + "\\" + name; }
  void Touch(const std::string& linuxName, const std::string& text = "x") const {
    std::ofstream(m_Linux + "/" + linuxName) << text;
  }

  std::string m_Linux;
  std::string m_Windows;
};

}  // namespace vost::test
