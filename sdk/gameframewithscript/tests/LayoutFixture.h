// Layout files of the frame's scenes and message box in a temporary program folder: the tests
// run with it as the current folder, so "cfg\..." names reach the files written there.
#pragma once

#include "sdk/gameframewithscript/tests/GameScriptFixture.h"

#include <algorithm>
#include <filesystem>

namespace GameFrameWithScriptTesting {

class LayoutFixture : public GameScriptFixture {
 protected:
  void SetUp() override {
    GameScriptFixture::SetUp();
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    m_OldFolder = cwd;
    std::filesystem::create_directories(m_Folder.Path("cfg"));
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_OldFolder.c_str());
    GameScriptFixture::TearDown();
  }
  // A text file under cfg/.
  void WriteCfg(const std::string& name, const std::string& text) {
    m_Folder.Write("cfg/" + name, std::vector<BYTE>(text.begin(), text.end()));
  }
  // A solid picture; its full path.
  std::string Image(const std::string& name, int width, int height) {
    const std::string quoted = Picture(name, width, height);
    return quoted.substr(1, quoted.size() - 2);
  }
  // The smallest top and left of the quads drawn since recording started.
  static POINT TopLeft(const std::vector<G3D::DRAW_VERTEX>& quad) {
    float left = 1e9f, top = 1e9f;
    for (const auto& vertex : quad) left = std::min(left, vertex.x + 0.5f), top = std::min(top, vertex.y + 0.5f);
    return POINT{LONG(left), LONG(top)};
  }
  static POINT BottomRight(const std::vector<G3D::DRAW_VERTEX>& quad) {
    float right = -1e9f, bottom = -1e9f;
    for (const auto& vertex : quad)
      right = std::max(right, vertex.x + 0.5f), bottom = std::max(bottom, vertex.y + 0.5f);
    return POINT{LONG(right), LONG(bottom)};
  }

  std::string m_OldFolder;
};

}  // namespace GameFrameWithScriptTesting
