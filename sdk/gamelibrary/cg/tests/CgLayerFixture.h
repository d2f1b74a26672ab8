// The picture-layer tests' window with a configuration at a chosen screen size, a texture pool
// and its manager, and a folder of generated pictures as the current directory.
#pragma once

#include "sdk/gamebase/tests/GameBaseFixture.h"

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

namespace CgTesting = VostGameSDK4th::GameLibrary;

// A point of a drawn quad, in screen pixels.
struct Point2 {
  float x, y;
};

class CgLayerFixture : public GameBaseFixture {
 protected:
  void SetUp() override {
    GameBaseFixture::SetUp();
    UseScreen(1280);
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
    char cwd[4096] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    m_SavedDirectory = cwd;
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_SavedDirectory.c_str());
    VostReleaseClock();
    GameBaseFixture::TearDown();
  }
  // The screen of that width and its size index.
  void UseScreen(int width) {
    m_Config.m_ScreenWidth = width;
    m_Config.m_ScreenHeight = width * 9 / 16;
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = width == 1280 ? 0 : width == 1024 ? 1 : 2;
  }
  void Effects(bool on) { m_Config.ConfigData[CONFIG_EFFECTS] = on ? 1 : 0; }

  // A layer given the configuration and the manager, as the manager's creators do.
  template <class Layer>
  std::unique_ptr<Layer> Make() {
    auto layer = std::make_unique<Layer>();
    layer->m_Config = &m_Config;
    layer->m_Manager = &m_Manager;
    return layer;
  }

  // A 24-bit BMP at the folder's relative `path` (slashes) whose pixel (x, y) is `pixel(x, y)`.
  void WriteBmp(const std::string& path, int width, int height, const std::function<D3DCOLOR(int, int)>& pixel) {
    std::vector<std::vector<bmpfixture::Pixel>> rows(height, std::vector<bmpfixture::Pixel>(width));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const D3DCOLOR c = pixel(x, y);
        rows[y][x] = bmpfixture::Pixel{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
      }
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(path)).parent_path());
    m_Folder.Write(path, bmpfixture::MakeBmp(rows, 24));
  }
  // The ".alp" companion of a picture: one alpha byte a pixel, top row first.
  void WriteAlpha(const std::string& path, int width, int height, const std::function<BYTE(int, int)>& alpha) {
    std::vector<BYTE> bytes;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bytes.push_back(alpha(x, y));
    m_Folder.Write(path, bytes);
  }
  void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(m_Folder.Path(path)).parent_path());
    m_Folder.Write(path, std::vector<BYTE>(text.begin(), text.end()));
  }

  // Recorded quads of one draw.
  std::vector<std::vector<DRAW_VERTEX>> DrawRecorded(const std::function<void()>& draw) {
    StartRecording();
    draw();
    return DrawnQuads();
  }
  // Every pixel of a texture's image, row by row (A8R8G8B8).
  static std::vector<D3DCOLOR> Pixels(G3D::ITexture* texture) {
    const SIZE size = texture->GetSize();
    std::vector<D3DCOLOR> pixels;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) pixels.push_back(G3D::GetTexturePixel(texture, x, y));
    return pixels;
  }

  bmpfixture::Folder m_Folder;
  std::string m_SavedDirectory;
  CgTesting::CConfigData m_Config;
  VostGameSDK4th::GameBase::CTexturePool m_Pool;
  CgTesting::CTalkCgImageManager m_Manager{&m_Config, &m_Pool};
};

}  // namespace GameBaseTesting
