// The effect layers' tests: the software device on a headless window, a driven clock, a configuration with the
// effects on at 1280 wide, the owner's pool, and a fresh current folder for the content files
// that the layers load by their fixed names.
#pragma once

#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "platform/d3d8/TestHooks.h"
#include "platform/win32/kernel/TimeApi.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameBaseTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

class CgEffectFixture : public GameBaseFixture {
 protected:
  using Pixel = std::function<D3DCOLOR(int, int)>;

  void SetUp() override {
    GameBaseFixture::SetUp();
    // The generators seed from the clock and the movies play by it: it moves only when told.
    VostDriveClock(1000);
    m_Config.m_ScreenWidth = 1280;
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
    m_Config.ConfigData[CONFIG_SE_VOLUME] = 100;
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    m_OldFolder = cwd;
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_Manager = std::make_unique<VostGameSDK4th::GameLibrary::CTalkCgImageManager>(&m_Config, &m_Pool);
  }
  void TearDown() override {
    m_Manager.reset();
    VostReleaseClock();
    SetCurrentDirectoryA(m_OldFolder.c_str());
    GameBaseFixture::TearDown();
  }

  // A 24-bit BMP at the relative path (forward slashes) whose pixel (x, y) is `pixel(x, y)`.
  void WriteBmp(const std::string& path, int width, int height, const Pixel& pixel) {
    std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const D3DCOLOR c = pixel(x, y);
        rows[y][x] = bmpfixture::Pixel{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
      }
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(path)).parent_path());
    m_Folder.Write(path, bmpfixture::MakeBmp(rows, 24));
  }
  void WriteSolidBmp(const std::string& path, int width, int height, D3DCOLOR color) {
    WriteBmp(path, width, height, [color](int, int) { return color; });
  }
  void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(path)).parent_path());
    m_Folder.Write(path, std::vector<BYTE>(text.begin(), text.end()));
  }

  // The quads of one vertex type among the recorded draws.
  template <class Vertex>
  static std::vector<std::vector<Vertex>> QuadsOf(const std::vector<vost::d3d8::RecordedCall>& calls) {
    std::vector<std::vector<Vertex>> quads;
    for (const auto& call : calls) {
      if (call.name != "DrawPrimitiveUP" || call.vertices.size() != 4 * sizeof(Vertex)) continue;
      quads.emplace_back(4);
      std::memcpy(quads.back().data(), call.vertices.data(), call.vertices.size());
    }
    return quads;
  }
  // The untextured quads (fills) and the textured ones.
  static std::vector<std::vector<G3D::COLOR_VERTEX>> FillQuads(const std::vector<vost::d3d8::RecordedCall>& calls) {
    return QuadsOf<G3D::COLOR_VERTEX>(calls);
  }
  static std::vector<std::vector<DRAW_VERTEX>> TexturedQuads(const std::vector<vost::d3d8::RecordedCall>& calls) {
    return QuadsOf<DRAW_VERTEX>(calls);
  }
  template <class Drawing>
  std::vector<vost::d3d8::RecordedCall> Record(Drawing draw) {
    StartRecording();
    draw();
    return Recorded();
  }
  // The device lost and given back, as after a screen-mode change.
  void LoseAndRestoreDevice() {
    vost::d3d8::LoseDevice(Raw(), TRUE);
    ASSERT_TRUE(m_Frame->RestoreDevice());
  }

  bmpfixture::Folder m_Folder;
  std::string m_OldFolder;
  VostGameSDK4th::GameLibrary::CConfigData m_Config;
  VostGameSDK4th::GameBase::CTexturePool m_Pool;
  // Made on the window's thread after it, and gone before it.
  std::unique_ptr<VostGameSDK4th::GameLibrary::CTalkCgImageManager> m_Manager;
};

}  // namespace GameBaseTesting
