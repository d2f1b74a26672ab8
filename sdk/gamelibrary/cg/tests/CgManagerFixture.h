// A CG manager on the headless device with a folder of small pictures as the current folder.
#pragma once

#include "sdk/gamebase/tests/GameBaseFixture.h"

#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageTaskBase.h"
#include "sdk/gamelibrary/save/ConfigData.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GameBaseTesting {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

namespace GL = VostGameSDK4th::GameLibrary;

class CgManagerFixture : public GameBaseFixture {
 protected:

  void SetUp() override { SetUpOn(Graphics3DTesting::Machine()); }
  void SetUpOn(const Graphics3DTesting::Machine& machine) {
    GraphicsFixture::SetUp();
    StartFrame(machine);
    m_Config.ConfigData[CONFIG_EFFECTS] = 1;
    UseScreen(1280, 720);
    GetCurrentDirectoryA(sizeof m_Cwd, m_Cwd);
    ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path("").c_str()));
    m_Manager = std::make_unique<GL::CTalkCgImageManager>(&m_Config, &m_Pool);
  }
  void TearDown() override {
    m_Manager.reset();
    SetCurrentDirectoryA(m_Cwd);
    GameBaseFixture::TearDown();
  }

  void UseScreen(int width, int height) {
    m_Config.m_ScreenWidth = width;
    m_Config.m_ScreenHeight = height;
    m_Config.ConfigData[CONFIG_SIZE_CLASS] = width == 1280 ? 0 : width == 1024 ? 1 : width == 800 ? 2 : 3;
  }
  // A width x height 24-bit picture of one colour in the current folder.
  std::string Picture(const std::string& name, int width, int height, bmpfixture::Pixel pixel = {40, 80, 120, 0}) {
    return Picture(name, width, height, [pixel](int, int) { return pixel; });
  }
  // A picture whose pixel (x, y) is pixel(x, y); its name as the game spells it.
  std::string Picture(const std::string& name, int width, int height,
                      const std::function<bmpfixture::Pixel(int, int)>& pixel) {
    const std::filesystem::path path = m_Folder.Path(name);
    std::filesystem::create_directories(path.parent_path());
    std::vector<std::vector<bmpfixture::Pixel>> rows{size_t(height), std::vector<bmpfixture::Pixel>(size_t(width))};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) rows[size_t(y)][size_t(x)] = pixel(x, y);
    m_Folder.Write(name, bmpfixture::MakeBmp(rows, 24));
    std::string file = name;
    for (char& c : file)
      if (c == '/') c = '\\';
    return file;
  }
  // A text file in the current folder; its name as the game spells it.
  std::string Text(const std::string& name, const std::string& text) {
    m_Folder.Write(name, std::vector<BYTE>(text.begin(), text.end()));
    return name;
  }
  GL::CTalkCgImageManager& Manager() { return *m_Manager; }
  VostGameSDK4th::GameBase::CTaskControlWithTrans& Tasks() { return m_Manager->GetTaskControl(); }
  // The task ids in the control's order.
  std::vector<int> TaskIds() {
    std::vector<int> ids;
    for (int i = 0; i < Tasks().GetTaskCount(); ++i) ids.push_back(Tasks().GetTaskIdByIndex(i));
    return ids;
  }
  // The sizes (width x height, screen pixels) of the pictures one draw of the manager sends.
  std::vector<std::pair<int, int>> DrawnSizes() {
    StartRecording();
    m_Manager->Draw();
    std::vector<std::pair<int, int>> sizes;
    for (const auto& quad : DrawnQuads())
      sizes.emplace_back(int(std::lround(quad[1].x - quad[0].x)), int(std::lround(quad[2].y - quad[0].y)));
    return sizes;
  }
  // Loads a still picture shown at once.
  void LoadShown(int id, const std::string& file, bool immediate = true) {
    ASSERT_TRUE(m_Manager->LoadImage(id, immediate, file));
    m_Manager->EndInMotion(id);
  }
  // The layer ids of the live record in its order.
  std::vector<int> RecordIds() {
    std::vector<int> ids;
    for (const auto& record : Saved().m_GraphicsList) ids.push_back(record.m_Id);
    return ids;
  }
  GL::TalkCgImageManagerData Saved() {
    GL::TalkCgImageManagerData data;
    m_Manager->GetSaveData(data);
    return data;
  }

  bmpfixture::Folder m_Folder;
  char m_Cwd[4096] = {};
  GL::CConfigData m_Config;
  VostGameSDK4th::GameBase::CTexturePool m_Pool;
  std::unique_ptr<GL::CTalkCgImageManager> m_Manager;
};

}  // namespace GameBaseTesting
