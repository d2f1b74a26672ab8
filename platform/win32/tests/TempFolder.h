// A fresh folder on disk for one test, named both ways, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vost::test {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vost-files-XXXXXX";
    m_Linux = mkdtemp(pattern);
    m_Windows = "Z:" + m_Linux;
    for (char& c : m_Windows)
      if (c == '/') c = '\\';
  }
  void TearDown() override { std::system(("rm -rf '" + m_Linux + "'").c_str()); }

  std::string Win(const std::string& name) const { return m_Windows + "\\" + name; }
  void Touch(const std::string& linuxName, const std::string& text = "x") const {
    std::ofstream(m_Linux + "/" + linuxName) << text;
  }

  std::string m_Linux;
  std::string m_Windows;
};

}  // namespace vost::test
