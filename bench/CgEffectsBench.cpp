// Time per frame of the talk effect layers on the software device at 1280x720: the movie
// layer's draw of a 1280x720 frame (decoding left out), the heaviest frame of each slash cut-in,
// each particle kind at an amount of 1000 after its warm-up, and an eye-blink layer. Goal:
// each under 4 ms on 2 cores ("all threads ms": the CPU time of every thread a frame); run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_CgEffectsBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "bench/ProcessCpu.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/cg/TalkCgImageEye.h"
#include "sdk/gamelibrary/cg/TalkCgImageManager.h"
#include "sdk/gamelibrary/cg/TalkCgImageMovie.h"
#include "sdk/gamelibrary/cg/TalkCgImageParticle1.h"
#include "sdk/gamelibrary/cg/TalkCgImageZangeki.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Graphics3DBench::Device;
using namespace VostGameSDK4th::GameLibrary;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;

// The content files the layers load by name, written once into a folder made current.
struct Content {
  Content() {
    const auto write = [&](const std::string& path, int width, int height, bmpfixture::Pixel pixel) {
      std::filesystem::create_directories(std::filesystem::path(folder.Path(path)).parent_path());
      folder.Write(path, bmpfixture::MakeBmp(std::vector<std::vector<bmpfixture::Pixel>>(
                                                 height, std::vector<bmpfixture::Pixel>(width, pixel)),
                                             24));
    };
    const bmpfixture::Pixel grey{0x80, 0x80, 0x80, 0}, red{0x20, 0x20, 0xC0, 0};
    for (const char* slash : {"zan/zan000-002.bmp", "zan/zan000-003.bmp", "zan/zan000-004.bmp", "zan/zan000-009.bmp"})
      write(slash, 800, 600, red);
    for (const char* part : {"zanobj/zan005-000.bmp", "zanobj/zan005-001.bmp", "zanobj/zan005-002.bmp",
                             "zanobj/zan007-000.bmp", "zanobj/zan003-000.bmp", "zanobj/zan002-000.bmp",
                             "zanobj/zan002-001.bmp", "zanobj/zan002-002.bmp", "zanobj/zan002-003.bmp",
                             "zanobj/zan001-003.bmp"})
      write(part, 800, 600, red);
    write("zanobj/zan006-000.bmp", 256, 256, grey);
    write("zanobj/zan006-001.bmp", 256, 256, grey);
    write("fx/p.bmp", 32, 32, grey);
    write("eye/base.bmp", 600, 720, grey);
    write("eye/sheet.bmp", 256, 64, red);
    const std::string eye = "#eye_anime_sc\n#base eye\\base.bmp\n#eye eye\\sheet.bmp 4 1 200 150\n#blank 30 60\n"
                            "#anime\n0 0 2\n1 0 2\n2 0 4\n1 0 2\n0 0 1\n##\n";
    folder.Write("eye/blink.txt", std::vector<BYTE>(eye.begin(), eye.end()));
    SetCurrentDirectoryA(folder.Path("").c_str());
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    config.ConfigData[CONFIG_EFFECTS] = 1;
  }
  bmpfixture::Folder folder;
  CConfigData config;
  VostGameSDK4th::GameBase::CTexturePool pool;
  CTalkCgImageManager manager{&config, &pool};
};

Content& TheContent() {
  static Content& content = *new Content;
  return content;
}

template <class Frame>
void RunFrames(benchmark::State& state, Frame frame) {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  process_cpu::FrameCounter cpu(state);
  for (auto _ : state) {
    device->BeginScene();
    device->ClearTarget(0xFF203040);
    frame();
    device->EndScene();
    device->Present();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The clear and present every frame below pays, to subtract from the figures.
void BM_EmptyFrame(benchmark::State& state) {
  Device(kWidth, kHeight);
  RunFrames(state, [] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// A movie whose frame is always the same 1280x720 picture: the layer's draw without decoding.
class CStillMovie : public VostGameSDK4th::Base::Multimedia::CMovieTexture {
 public:
  explicit CStillMovie(int width) : m_Width(width) {
    m_Frame.Create(width, width * 9 / 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_Frame.Fill(0xFF406080);
  }
  bool Load(const std::string&) override { return true; }
  bool HasGraph() const override { return true; }
  bool IsPlay() override { return true; }
  double GetPosition() override { return 1.0; }
  double GetDuration() override { return 10.0; }
  G3D::CD3DTexture* UpdateTexture() override { return &m_Frame; }
  void GetVideoSize(int size[2]) override {
    size[0] = m_Width;
    size[1] = m_Width * 9 / 16;
  }

 private:
  int m_Width;
  G3D::CD3DTexture m_Frame;
};

// The movie layer's draw of a screen-wide frame, and of a 1600-wide one scaled to the screen.
void BM_Movie(benchmark::State& state) {
  Device(kWidth, kHeight);
  Content& content = TheContent();
  content.config.ConfigData[CONFIG_EXTRA_CONTENT] = 1;
  CTalkCgImageMovie layer(std::make_unique<CStillMovie>(int(state.range(0))));
  layer.m_Config = &content.config;
  layer.Create("still", 1);
  RunFrames(state, [&] { layer.Draw(); });
}
BENCHMARK(BM_Movie)->ArgName("video width")->Arg(1280)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cut-in at its given frame, drawn again and again: the zooms over white are the heaviest.
void BM_CutIn(benchmark::State& state) {
  Device(kWidth, kHeight);
  Content& content = TheContent();
  const int kind = int(state.range(0)), frame = int(state.range(1));
  CTalkCgImageZangeki layer;
  layer.m_Config = &content.config;
  layer.Create(kind, 0, 9);
  for (int i = 0; i < frame; ++i) layer.Update();
  RunFrames(state, [&] { layer.Draw(); });
}
BENCHMARK(BM_CutIn)
    ->ArgNames({"kind", "frame"})
    ->Args({0, 110})
    ->Args({1, 10})
    ->Args({2, 71})
    ->Args({3, 149})
    ->Args({4, 36})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A particle kind at 1000 after the warm-up the manager gives it, updated and drawn each frame.
void BM_Particles(benchmark::State& state) {
  Device(kWidth, kHeight);
  Content& content = TheContent();
  ParticleInitializeInfo info;
  info.m_ImageFile[0] = "fx\\p.bmp";
  info.m_SpeedFactor = 0.5f;
  info.m_SwayFactor = 1.0f;
  info.m_Direction = 128;
  info.m_Amount = 1000;
  info.m_EmitterX = 640;
  info.m_EmitterY = 360;
  CTalkCgImageParticle1 layer;
  layer.m_Config = &content.config;
  layer.Create(int(state.range(0)), info);
  for (int i = 0; i < 1000; ++i) layer.Update();
  size_t particles = 0;
  RunFrames(state, [&] {
    layer.Update();
    layer.Draw();
    particles = layer.GetSystem()->GetParticles().size();
  });
  state.counters["particles"] = double(particles);
}
BENCHMARK(BM_Particles)->ArgName("kind")->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 600x720 character with its blinking eye.
void BM_Eye(benchmark::State& state) {
  Device(kWidth, kHeight);
  Content& content = TheContent();
  CTalkCgImageEye layer;
  layer.m_Config = &content.config;
  layer.m_Manager = &content.manager;
  layer.Load("eye\\blink.txt");
  layer.SetPosition(340, 0);
  RunFrames(state, [&] {
    layer.Update();
    layer.Draw();
  });
}
BENCHMARK(BM_Eye)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
