// A full-screen picture (1280x720, 24-bit with its alpha file) made ahead by the prefetch as a
// menu change makes it: the time measured is the loading thread's MakeShared alone, from the
// picture read (arg 0: decoded by the worker, converted on the loading thread) or converted into
// its tiles by the worker (arg 1: the loading thread makes the tile objects). The worker's own time
// from Add to done is the "worker ms" counter. Large blocks are mapped afresh each time, as the
// game's new pictures mostly are: first-touch page faults count where they fall.
// BM_FullScreenPictureFirstDraw: the picture opaque, as the menus' backgrounds are, made ahead with
// its tiles converted by the worker, then drawn once as a menu's first transition frame draws it:
// the time measured is the loading thread's draw call alone (the device records the draw and needs
// each tile's opaque part; the raster runs at the present, not timed), the worker's as above.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/Graphics3DWindow.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/PicturePrefetch.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace {

namespace G3D = Graphics3DBench::G3D;
constexpr int kWidth = 1280, kHeight = 720;

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The picture's file in a folder of the program's own, all its texels of `alpha`.
std::string PictureFile(const bmpfixture::Folder& folder, BYTE alpha) {
  std::vector<std::vector<bmpfixture::Pixel>> rows(kHeight, std::vector<bmpfixture::Pixel>(kWidth));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) rows[y][x] = bmpfixture::Pixel{BYTE(x), BYTE(y), BYTE(x ^ y), 0};
  folder.Write("screen.alp", std::vector<BYTE>(size_t(kWidth) * kHeight, alpha));
  return folder.Write("screen.bmp", bmpfixture::MakeBmp(rows, 24));
}

// The prefetch's worker reads `file` (and converts it into tiles when `converted`); the seconds it
// took.
double ReadAhead(G3D::CPicturePrefetch& prefetch, const std::string& file, bool converted) {
  prefetch.SetSharedMaker([](G3D::CTextureMulti& picture, const std::string& name) {
    return picture.CreateSharedFromFile(name, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
  });
  if (converted) prefetch.SetSharedForm(D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  const double added = Seconds();
  prefetch.Add({file});
  while (!prefetch.IsDone()) usleep(100);
  return Seconds() - added;
}

void BM_FullScreenPictureMaking(benchmark::State& state) {
  Graphics3DBench::Device(kWidth, kHeight);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const bmpfixture::Folder folder;
  const std::string file = PictureFile(folder, 0xC0);
  const bool converted = state.range(0) != 0;
  double workerSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    G3D::CPicturePrefetch prefetch;
    workerSeconds += ReadAhead(prefetch, file, converted);
    state.ResumeTiming();
    prefetch.MakeShared(1000000);
    state.PauseTiming();
    if (!G3D::CTextureMulti::IsFileShared(file)) state.SkipWithError("the picture was not made");
    prefetch.Drop();
    state.ResumeTiming();
  }
  state.counters["worker ms"] = benchmark::Counter(workerSeconds * 1000 / double(state.iterations()));
}
BENCHMARK(BM_FullScreenPictureMaking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

void BM_FullScreenPictureFirstDraw(benchmark::State& state) {
  G3D::CD3DDevice* device = Graphics3DBench::Device(kWidth, kHeight);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const bmpfixture::Folder folder;
  const std::string file = PictureFile(folder, 0xFF);
  double workerSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    G3D::CPicturePrefetch prefetch;
    workerSeconds += ReadAhead(prefetch, file, true);
    prefetch.MakeShared(1000000);
    G3D::CTextureMulti picture;
    if (!picture.CreateSharedFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false))
      state.SkipWithError("the picture was not made");
    device->BeginScene();
    state.ResumeTiming();
    picture.Draw(0, 0, 0xFFFFFFFF);
    state.PauseTiming();
    device->EndScene();
    device->Present();
    picture.Release();
    prefetch.Drop();
    state.ResumeTiming();
  }
  state.counters["worker ms"] = benchmark::Counter(workerSeconds * 1000 / double(state.iterations()));
}
BENCHMARK(BM_FullScreenPictureFirstDraw)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);

}  // namespace
