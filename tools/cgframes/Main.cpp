// Still picture layers over a colour plane, in a window that is never shown to anybody: moved,
// scaled, rotated, blurred, waving, additive, subtractive and animated by sprite-info texts.
// The frames are written as BMP files.
//   cgframes OUT                  writes OUT/cg-NN.bmp at 1280 x 720
//   cgframes OUT --size W H       a window of W by H (1024 x 576 and 800 x 450 are the other sizes)
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImage.h"
#include "sdk/gamelibrary/cg/TalkCgImageColor.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kFrameCount = 40;

struct Options {
  std::string out;
  int width = 1280, height = 720;
};

// A still layer on a picture of its own: a frame of one colour around a lighter body with a
// diagonal stripe, so that scaling, turning and blurring show.
class CPaintedLayer : public CTalkCgImage {
 public:
  bool Paint(int width, int height, D3DCOLOR edge, D3DCOLOR body) {
    if (!Create(width, height)) return false;
    m_OwnTexture.Fill(edge);
    m_OwnTexture.FillRect(body, RECT{8, 8, width - 8, height - 8});
    for (int i = 0; i < std::min(width, height); i += 2) m_OwnTexture.FillRect(edge, RECT{i, i, i + 6, i + 2});
    SetInMotion(0, 0);
    SetOutMotion(0, 0);
    BeginInMotion();
    EndInMotion();
    return true;
  }
};

class CCgFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CCgFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = ToolApp::FrameDevice();
    if (!device) return;
    CConfigData config;
    config.m_ScreenWidth = m_Options.width;
    config.m_ScreenHeight = m_Options.height;
    config.ConfigData[CONFIG_EFFECTS] = 1;
    config.ConfigData[CONFIG_SIZE_CLASS] = m_Options.width >= 1280 ? 0 : m_Options.width >= 1024 ? 1 : 2;
    VostGameSDK4th::GameBase::CTexturePool pool;
    CTalkCgImageManager manager(&config, &pool);
    const float k = float(m_Options.width) / 1280.0f;

    CTalkCgImageColor plane;
    plane.m_Config = &config;
    plane.Create(m_Options.width, m_Options.height, 0xFF202848);
    std::vector<std::unique_ptr<CPaintedLayer>> layers;
    auto add = [&](int x, int y, D3DCOLOR edge, D3DCOLOR body) -> CPaintedLayer& {
      layers.push_back(std::make_unique<CPaintedLayer>());
      CPaintedLayer& layer = *layers.back();
      layer.m_Config = &config;
      layer.m_Manager = &manager;
      layer.Paint(240, 160, edge, body);
      layer.SetPosition(int(x * k), int(y * k));
      return layer;
    };
    add(40, 40, 0xFF803020, 0xFFE0A080);                                        // moved
    add(360, 40, 0xFF206030, 0xFF90E0A0).SetScale(1.4f, 0.7f, 120, 80);           // scaled about its centre
    add(700, 40, 0xFF203080, 0xFF90A0E0).SetRotate(40, 120, 80);                  // rotated
    add(1000, 60, 0xFF606060, 0xFFF0F0F0).SetBlur(128);                           // blurred
    CPaintedLayer& waving = add(40, 320, 0xFF806020, 0xFFF0D070);
    waving.SetWave(true);
    waving.SetWaveSpeed(12);
    waving.SetWavePitch(6);
    waving.SetWaveAmplitude(12);
    add(360, 320, 0xFF400000, 0xFF8040C0).SetDrawMode(1);                         // additive
    add(700, 320, 0xFF000000, 0xFF406080).SetDrawMode(2);                         // subtractive
    CPaintedLayer& animated = add(1000, 320, 0xFF208080, 0xFFA0F0F0);
    animated.SetSpriteInfoAnime3DText(
        "relative_pos_y 200 0 39\nrotate 128 center center 0 39 quadratic\nbright 96 20 19\n");
    animated.StartSpriteInfoAnime(true);

    int written = 0;
    for (int frame = 0; frame < kFrameCount; ++frame) {
      if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
      for (auto& layer : layers) layer->Update();
      if (!drawFrame.BeginScene()) continue;
      plane.Draw();
      for (auto& layer : layers) layer->Draw();
      drawFrame.EndScene();
      char name[32];
      std::snprintf(name, sizeof name, "/cg-%02d.bmp", frame);
      if (ToolApp::SaveBackBuffer(device, m_Options.out + name)) ++written;
      drawFrame.Present();
    }
    std::printf("%d frames of %d x %d written to %s\n", written, m_Options.width, m_Options.height,
                m_Options.out.c_str());
  }

 private:
  const Options& m_Options;
};

}  // namespace

constexpr char kUsage[] =
    "usage: cgframes OUT [--size W H]\nWrites still layers over a colour plane to OUT/cg-NN.bmp, at 1280 x 720 or W x H.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--size", 2, true}});
  // The window's size is fixed before the frame starts, so it is read here.
  const ToolApp::WindowSize size = ToolApp::SizeOption(arguments, {1280, 720});
  const Options options{ToolApp::OutFolder(arguments.Plain(0)).string(), size.width, size.height};
  return ToolApp::RunToolApp<CCgFramesFrame>("cgframes", size.width, size.height, options);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
