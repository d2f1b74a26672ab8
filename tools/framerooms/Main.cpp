// The demo game's script-driven frame in a begin scene, in a window that is never shown to
// anybody, opening its music room and its replay gallery: some tracks and replay entries
// unlocked, a track chosen from the list and played, the next one, the second page; then the
// replay gallery with an entry's caption under the cursor, its second page and its second room.
// The frames are written as BMP (every one with --every 1).
//   framerooms OUT [--frames N] [--every K]     the demo data is written to OUT first
#include "tools/common/ToolArguments.h"
#include "tools/gamehost/DemoFrameHost.h"

#include "sdk/gameframewithscript/ExecutePlayViewScene.h"
#include "sdk/gameframewithscript/ExecuteSoundViewScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace Frame = VostGameSDK4th::GameFrameWithScript;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Options {
  std::string out;
  int frames = 300;
  int every = 10;
};

// The music list's places and the replay entries unlocked; the others show locked.
constexpr int kUnlockedTracks[] = {0, 2, 3, 4, 5, 7, 8, 10};
constexpr int kUnlockedEntries[] = {0, 2, 4, 5, 8, 9};

// Where the cursor rests and when it clicks, in the demo's layouts: a list item, the player's next
// button, the second page, the replay gallery's navigation button; an entry, the gallery's second
// page, its second room.
struct CursorStop {
  int from, clickAt;
  POINT at;
};
constexpr CursorStop kCursor[] = {
    {0, -1, {1200, 40}},   {40, 50, {190, 350}},  {80, 95, {1072, 432}}, {125, 135, {124, 482}},
    {160, 170, {660, 680}}, {200, -1, {160, 205}}, {230, 240, {124, 500}}, {260, 270, {260, 92}},
};
ToolApp::ScriptedCursor CursorAt(int frame) {
  const CursorStop* stop = &kCursor[0];
  for (const CursorStop& s : kCursor)
    if (frame >= s.from) stop = &s;
  return ToolApp::ScriptedCursor{stop->at, frame == stop->clickAt};
}

class CRoomsFrame : public AppFrame::CAppFrame {
 public:
  explicit CRoomsFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    ToolApp::RunDemoFrame(*this, m_Options.out, [this](ToolApp::CDemoFrameHost& host) { _Run(host); });
  }

 private:
  void _Run(ToolApp::CDemoFrameHost& host) {
    Frame::CGameFrameWithScript& frame = host.Scene().GetFrame();
    for (int track : kUnlockedTracks) frame.GetConfigData().SoundViewFlag[size_t(track)] = 1;
    for (int entry : kUnlockedEntries) frame.GetConfigData().ExtraData[size_t(entry)] = 1;
    const auto cursor = [&](int i) {
      if (i == 5) frame._CallScene(Frame::ExecuteScene_SoundView, G3D::Trans_Fade, 20);
      return CursorAt(i);
    };
    const int written = host.Run(m_Options.out, m_Options.frames, m_Options.every, cursor, [&](int i) { _Report(frame, i); });
    std::printf("%d frames written to %s\n", written, m_Options.out.c_str());
  }

  // What the room plays and the gallery shows, whenever it changes.
  void _Report(Frame::CGameFrameWithScript& frame, int i) {
    auto& control = frame.GetSceneControl().GetTaskControl();
    char line[160] = "";
    if (auto* room = dynamic_cast<Frame::CExecuteSoundViewScene*>(control.GetTask(Frame::ExecuteScene_SoundView))) {
      std::snprintf(line, sizeof line, "music room: page %d, track %d %s", room->GetSelectedPage() + 1,
                    room->GetSelectedTrack(), room->GetTrackSound().IsPlay() ? "playing" : "stopped");
    } else if (auto* gallery = dynamic_cast<Frame::CExecutePlayViewScene*>(control.GetTask(Frame::ExecuteScene_PlayView))) {
      std::snprintf(line, sizeof line, "replay gallery: room %d, page %d", gallery->GetRoom() + 1, gallery->GetSubPage() + 1);
    }
    if (m_Last != line) std::printf("frame %d: %s\n", i, line);
    m_Last = line;
  }

  const Options& m_Options;
  std::string m_Last;
};

}  // namespace

constexpr char kUsage[] =
    "usage: framerooms OUT [--frames N] [--every K]\nWrites the demo data to OUT, opens the frame's music room and replay gallery and writes\nevery K-th (10) of N (300) frames to OUT/frame-NNN.bmp.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--frames", 1, true}, {"--every", 1, true}});
  Options options;
  options.out = ToolApp::OutFolder(arguments.Plain(0)).string();
  options.frames = arguments.Count("--frames", 0, options.frames);
  options.every = arguments.Count("--every", 0, options.every);
  return ToolApp::RunToolApp<CRoomsFrame>("framerooms", kWidth, kHeight, options);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
