// The script frame's music room and replay gallery on the demo game's folder (pictures and
// tracks read from its archives), with lists larger than the demo's: 100 tracks on a page of 5 x 4
// and 300 replay entries of one room on a page of 5 x 4.
// - Opening the music room; a page turn of its list; choosing a track while another plays (the
//   open and start of an Ogg track from the archive).
// - Opening the replay gallery; a page turn.
// Goal: each under 50 ms on one core. Run as
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VOST_D3D8_THREADS=1 taskset -c 0 build/release/bench/bench_FrameRoomsBench
#include <benchmark/benchmark.h>

#include "bench/DemoFrameBench.h"
#include "sdk/gameframewithscript/ExecutePlayViewScene.h"
#include "sdk/gameframewithscript/ExecuteSoundViewScene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace VostGameSDK4th::GameFrameWithScript;
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kTracks = 100, kEntries = 300;

// The demo's data with the larger lists and 5 x 4 pages, laid out as the game's folder; the
// frame on the benchmark's window with every track and entry unlocked.
class CBenchRooms {
 public:
  CBenchRooms() : m_Demo("framerooms", kWidth, kHeight, FrameBench::DataForm::kArchives, WriteLargerLists) {
    auto& config = m_Demo.Frame().GetConfigData();
    std::fill(config.SoundViewFlag.begin(), config.SoundViewFlag.end(), 1);
    std::fill(config.ExtraData.begin(), config.ExtraData.end(), 1);
    m_Ok = m_Demo.Ok() && int(config.GetSoundViewTable().size()) == kTracks && config.GetPlayViewCount(0) == kEntries;
  }
  bool Ok() const { return m_Ok; }
  CGameFrameWithScript& Frame() { return m_Demo.Frame(); }

 private:
  static void WriteLargerLists(const std::filesystem::path& data) {
    const std::filesystem::path cfg = data / "cfg";
    std::string tracks, entries;
    for (int i = 0; i < kTracks; ++i) {
      char file[40];
      std::snprintf(file, sizeof file, "pg\\room\\track%02d.ogg", i % 8);
      tracks += DemoData::MusicListLine(file, DemoData::kFrameMusicPictures + i % 8) + "\r\n";
    }
    for (int i = 0; i < kEntries; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "#p 0 pg\\room\\pv_thumb%02d.bmp pg\\room\\pv_caption%02d.bmp\r\n", i % 11, i % 11);
      entries += line;
    }
    std::ofstream(cfg / "sound_view.ini", std::ios::binary) << tracks;
    std::ofstream(cfg / "play_view_room.ini", std::ios::binary) << entries;
    FrameBench::ReplaceInFile(cfg / "SoundViewScene.ini", "#page_sound\r\n2,5", "#page_sound\r\n5,4");
    FrameBench::ReplaceInFile(cfg / "PlayViewScene.ini", "#page_frame_num\r\n3,2", "#page_frame_num\r\n5,4");
  }

  FrameBench::CDemoFrame m_Demo;
  bool m_Ok = false;
};

// Gone at exit before the sound manager it registered with.
CBenchRooms& Rooms() {
  static CBenchRooms rooms;
  return rooms;
}

// The scenes with the operations their buttons run.
class CBenchMusicRoom : public CExecuteSoundViewScene {
 public:
  using CExecuteSoundViewScene::_Play;
  using CExecuteSoundViewScene::_SelectSubPage;
  using CExecuteSoundViewScene::_SelectTrack;
};
class CBenchGallery : public CExecutePlayViewScene {
 public:
  using CExecutePlayViewScene::_SelectSubPage;
};

template <class Scene>
std::unique_ptr<Scene> OpenScene() {
  auto scene = std::make_unique<Scene>();
  scene->SetOwner(&Rooms().Frame());
  scene->Initialize();
  return scene;
}

template <class Scene>
void BM_Open(benchmark::State& state) {
  if (!Rooms().Ok()) {
    state.SkipWithError("the demo data was not written");
    return;
  }
  for (auto _ : state) {
    auto scene = OpenScene<Scene>();
    state.PauseTiming();
    scene->Finalize();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_TEMPLATE(BM_Open, CBenchMusicRoom)->Name("BM_MusicRoomOpen")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Open, CBenchGallery)->Name("BM_ReplayGalleryOpen")->Unit(benchmark::kMillisecond);

// Pages 0 and 1 in turn, full pages each.
template <class Scene>
void BM_PageTurn(benchmark::State& state) {
  if (!Rooms().Ok()) {
    state.SkipWithError("the demo data was not written");
    return;
  }
  auto scene = OpenScene<Scene>();
  int page = 0;
  for (auto _ : state) scene->_SelectSubPage(page ^= 1);
  scene->Finalize();
}
BENCHMARK_TEMPLATE(BM_PageTurn, CBenchMusicRoom)->Name("BM_MusicRoomPageTurn")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PageTurn, CBenchGallery)->Name("BM_ReplayGalleryPageTurn")->Unit(benchmark::kMillisecond);

// Two tracks of the same page in turn, the other one playing each time.
void BM_MusicRoomSelectWhilePlaying(benchmark::State& state) {
  if (!Rooms().Ok()) {
    state.SkipWithError("the demo data was not written");
    return;
  }
  auto scene = OpenScene<CBenchMusicRoom>();
  scene->_SelectTrack(0);
  scene->_Play();
  int track = 0;
  for (auto _ : state) {
    scene->_SelectTrack(track ^= 1);
    if (!scene->GetTrackSound().IsPlay()) state.SkipWithError("the track does not play");
  }
  scene->Finalize();
}
BENCHMARK(BM_MusicRoomSelectWhilePlaying)->Unit(benchmark::kMillisecond);

}  // namespace
