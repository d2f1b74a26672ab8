// Frames of the staff roll's busiest credit sheet on the software device at 1280x720. Goal: 60
// frames per second on 2 cores and no memory allocated per frame; the C++ heap allocations of the
// frames are counted in the same run ("allocs/frame"). Two figures:
// - BM_CreditSheetFlames: the flames alone, eight lines of 30 emitters (240) with the credit
//   rows' flame set, all burning, updated and drawn each frame;
// - BM_StaffRollCreditPhase: the whole staff-roll scene over the demo data in its second credit
//   phase (eight rows, 16 + 7 x 32 = 240 emitters), every row's line burning: the flames'
//   updates and the scene's draw (ending picture, frame, sheet rows, flames).
// Run as
//   VOST_D3D8_THREADS=2 taskset -c 0,1 build/release/bench/bench_FireParticlesBench
#include <benchmark/benchmark.h>

#include "bench/Graphics3DWindow.h"
#include "game/staffroll/FireParticleLine.h"
#include "game/staffroll/StaffRollScene.h"
#include "tools/gamehost/DemoStoryHost.h"
#include "tools/demodata/DemoData.h"
#include "sdk/graphics2d/tests/BmpFixture.h"

#include <cmath>

#include "bench/AllocationCounter.h"

namespace {

using allocation_counter::Count;

using Graphics3DBench::Device;
namespace G3D = Graphics3DBench::G3D;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLines = 8, kEmitters = 30, kFlameSize = 32;

// A soft round flame of kFlameSize pixels in the current folder's effect\ folder.
void WriteFlame(const bmpfixture::Folder& folder) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(kFlameSize, std::vector<bmpfixture::Pixel>(kFlameSize));
  for (int y = 0; y < kFlameSize; ++y)
    for (int x = 0; x < kFlameSize; ++x) {
      const float d = std::hypot(x - kFlameSize / 2.0f, y - kFlameSize / 2.0f) / (kFlameSize / 2.0f);
      const BYTE v = BYTE(d >= 1 ? 0 : 255 * (1 - d));
      rows[y][x] = bmpfixture::Pixel{BYTE(v / 4), BYTE(v / 2), v, 0};
    }
  std::filesystem::create_directories(folder.Path("effect"));
  folder.Write("effect/_fireS.bmp", bmpfixture::MakeBmp(rows, 24));
}

void BM_CreditSheetFlames(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  bmpfixture::Folder folder;
  WriteFlame(folder);
  char saved[4096] = {};
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(folder.Path("").c_str());
  const FireParticleParams params = CreditFlameParams();
  std::vector<std::unique_ptr<CFireParticleLine>> lines;
  for (int i = 0; i < kLines; ++i) {
    const float y = 163.0f + 45.0f * float(i);
    lines.push_back(std::make_unique<CFireParticleLine>());
    lines.back()->Create(FireLineDesc{173, y, 522, y, kEmitters, 65, 0, 1.0f, "effect\\_fireS.bmp"}, &params);
    lines.back()->Start(1);
  }
  // Every pool at its steady fill before counting.
  for (int frame = 0; frame < 60; ++frame)
    for (auto& line : lines) line->Update();
  long long frames = 0, updateAllocations = 0;
  const long long before = Count();
  for (auto _ : state) {
    const long long updateStart = Count();
    for (auto& line : lines) line->Update();
    updateAllocations += Count() - updateStart;
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    for (auto& line : lines) line->Draw();
    device->EndScene();
    device->Present();
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  const double perFrame = 1.0 / double(frames ? frames : 1);
  state.counters["allocs/frame"] = double(Count() - before) * perFrame;
  state.counters["update allocs/frame"] = double(updateAllocations) * perFrame;
  SetCurrentDirectoryA(saved);
}

BENCHMARK(BM_CreditSheetFlames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StaffRollCreditPhase(benchmark::State& state) {
  G3D::CD3DDevice* device = Device(kWidth, kHeight);
  bmpfixture::Folder folder;
  if (!DemoData::WriteDemoData(folder.Path("game"), "")) state.SkipWithError("no demo data");
  char saved[4096] = {};
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(folder.Path("game").c_str());
  ToolApp::CDemoStoryHost owner;
  CGameStaffRollScene roll(0, &owner);
  roll.Initialize();
  for (int frame = 0; frame < 20000 && !(roll.GetPhase() == 2 && roll.GetRowCount() == 8); ++frame) roll.Update();
  owner.busy = true;
  const int rows = roll.GetRowCount();
  for (int i = 0; i < rows; ++i) roll.GetRowLine(i).Start(1);
  for (int frame = 0; frame < 60; ++frame)
    for (int i = 0; i < rows; ++i) roll.GetRowLine(i).Update();
  long long frames = 0;
  const long long before = Count();
  for (auto _ : state) {
    roll.Update();
    for (int i = 0; i < rows; ++i) roll.GetRowLine(i).Update();
    device->BeginScene();
    device->ClearTarget(0xFF000000);
    roll.Draw();
    device->EndScene();
    device->Present();
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  int emitters = 0;
  for (int i = 0; i < rows; ++i) emitters += roll.GetRowLine(i).GetEmitterCount();
  state.counters["emitters"] = double(emitters);
  state.counters["allocs/frame"] = double(Count() - before) / double(frames ? frames : 1);
  SetCurrentDirectoryA(saved);
}

BENCHMARK(BM_StaffRollCreditPhase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
