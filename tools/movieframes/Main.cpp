// Plays a movie into a texture, draws it over the whole window and writes three of its frames:
//   movieframes --make FILE                  writes a 3-second test movie (red, green, blue)
//   movieframes --movie FILE --shots PREFIX  plays FILE; PREFIX-1.bmp..-3.bmp at 0.5, 1.5 and 2.5 s
// (paths relative to the folder it is started in).
#include "platform/win32/Windows.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/FPSTimer.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/multimedia/MovieTexture.h"
#include "sdk/multimedia/tests/MovieWriter.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace VostGameSDK4th::Base;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr double kShotTimes[] = {0.5, 1.5, 2.5};

// The shot `number` of the shots named by `prefix`.
std::string ShotName(const std::string& prefix, size_t number) { return prefix + "-" + std::to_string(number) + ".bmp"; }

// A file the command line names (the movie, the shots' prefix): its full path, and its name as
// given, for messages.
struct NamedFile {
  std::string path, given;
};

class CMovieFrame : public AppFrame::CAppFrame {
 public:
  CMovieFrame(NamedFile movie, std::string shots) : m_Movie(std::move(movie)), m_Shots(std::move(shots)) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    Multimedia::CMovieTexture movie;
    if (!device || !movie.Load(VostProgramPath(m_Movie.path)) || !movie.Play()) {
      ToolApp::Tell(m_Movie.given + (device ? ": cannot be played (not a movie the player reads)" : ": cannot be played (no Direct3D device)"));
      m_Failed = true;
      ForceClose();
    }
    Timer::CFPSTimer pacing;
    pacing.SetFPS(60);
    pacing.Reset();
    size_t shot = 0;
    while (!m_Failed && PumpMessage()) {
      pacing.BeginFrame();
      G3D::CD3DTexture* texture = movie.UpdateTexture();
      const double position = movie.GetPosition();
      if (drawFrame.BeginScene()) {
        drawFrame.Clear(0xFF000000);
        if (texture && texture->IsCreated()) {
          const SIZE size = texture->GetSize();
          texture->DrawRect(G3D::RECTF{0, 0, float(kWidth), float(kHeight)},
                            G3D::RECTF{0, 0, float(size.cx), float(size.cy)}, 0xFFFFFFFF);
        }
        drawFrame.EndScene();
        drawFrame.Present();
      }
      if (shot < std::size(kShotTimes) && position >= kShotTimes[shot]) {
        const std::string name = ShotName(m_Shots, ++shot);
        if (ToolApp::SaveBackBuffer(device, name)) std::printf("%s at %.3f s\n", name.c_str(), position);
      }
      if (movie.IsEnded() || shot == std::size(kShotTimes)) ForceClose();
      pacing.Wait();
    }
  }

  bool Failed() const { return m_Failed; }

 private:
  NamedFile m_Movie;
  std::string m_Shots;
  bool m_Failed = false;
};

class CMovieFramesApp : public AppFrame::CGameAppBase {
 public:
  CMovieFramesApp(NamedFile movie, std::string shots) : m_Movie(std::move(movie)), m_Shots(std::move(shots)) {}
  ~CMovieFramesApp() override { Stop(); }
  void Main() override {
    ToolApp::CarryExceptions([this] {
      CMovieFrame frame(m_Movie, m_Shots);
      frame.Run();
      m_Failed = frame.Failed();
    });
  }
  void GetWindowInfo(AppFrame::CWindowInfo* info) override {
    info->m_Title = "VostGameSDK4th Movie";
    info->m_Width = kWidth;
    info->m_Height = kHeight;
  }
  bool ConfirmClose() override { return true; }
  bool Failed() const { return m_Failed; }

 private:
  NamedFile m_Movie;
  std::string m_Shots;
  bool m_Failed = false;
};

// Why the movie of --movie cannot be played (ToolApp::ReadsFile); "" when it can, and from then
// on no shot of the run replaces it.
std::string MovieRefusal(const NamedFile& movie) { return ToolApp::ReadsFile(movie.given); }

// The 3-second test movie (red, green, blue) written to `file`, counted as a file asked for.
void MakeTestMovie(const std::string& file) {
  MultimediaTesting::MovieRecipe recipe;
  recipe.width = kWidth, recipe.height = kHeight, recipe.framesPerSecond = 30;
  recipe.colours = {0xFF0000, 0x00FF00, 0x0000FF};
  recipe.framesPerColour = 30;
  recipe.audioCodec = "wmav2";
  std::string why;
  const auto write = [&recipe](const std::string& path) { return MultimediaTesting::WriteMovie(path, recipe); };
  if (!ToolApp::NoteWritten(ToolApp::WriteOutput(file, write, why))) ToolApp::Tell(why);
}

// The movie played and its shots (named by `shots.path`) written; the exit code. A movie not
// checked yet (the one --make has just written) is checked first; a shot that would replace the
// movie ends the run before it plays.
int PlayMovie(const NamedFile& movie, bool checked, const NamedFile& shots) {
  if (const std::string why = checked ? "" : MovieRefusal(movie); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  for (size_t shot = 1; shot <= std::size(kShotTimes); ++shot)
    ToolApp::RefuseClash(ShotName(shots.given, shot), ToolApp::OutputKind::kFile);
  // The initializer moves to the program's own folder: every path is checked before.
  const auto initializer =
      std::make_unique<AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  Timer::CTimerInitializer::GetInstance();
  const auto app = std::make_unique<CMovieFramesApp>(movie, shots.path);
  const int exitCode = app->Run() && !app->Failed() ? 0 : 1;
  Thread::CThreadManager::GetInstance()->WaitAll();
  return exitCode;
}

}  // namespace

constexpr char kUsage[] =
    "usage: movieframes [--make FILE] [--movie FILE [--shots PREFIX]]\n"
    "  --make FILE     writes a 3-second test movie (red, green, blue) to FILE\n"
    "  --movie FILE    plays FILE into a texture; writes PREFIX-1.bmp to -3.bmp (movie-N.bmp in the\n"
    "                  folder it is started in by default) at 0.5, 1.5 and 2.5 s\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 0, 0, {{"--make", 1}, {"--movie", 1}, {"--shots", 1}});
  if (!arguments.Has("--make") && !arguments.Has("--movie")) arguments.Refuse("--make or --movie is needed");
  const NamedFile movie{ToolApp::StartedInPath(arguments.Value("--movie")), arguments.Value("--movie")};
  // A movie --make writes is read once it is written; any other is checked before anything is.
  const bool madeHere = !movie.path.empty() && arguments.Has("--make") &&
                        ToolApp::IsSamePlace(ToolApp::PlaceOf(arguments.Value("--make")), ToolApp::PlaceOf(movie.given));
  if (const std::string why = movie.path.empty() || madeHere ? "" : MovieRefusal(movie); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  const std::string make = ToolApp::OutFile(arguments.Value("--make"));
  // PREFIX begins the shots' names: a folder of that name is no file in their way.
  const NamedFile shots{ToolApp::StartedInPath(arguments.Value("--shots", 0, "movie")), arguments.Value("--shots", 0, "movie")};
  if (!movie.path.empty())
    ToolApp::OutFolder(std::filesystem::path(shots.path).parent_path().string(), ToolApp::OutputKind::kFile);
  if (!make.empty()) MakeTestMovie(make);
  // A movie --make failed to write is not there to play: its failure is said already.
  const bool made = ToolApp::Written().failed == 0;
  const int exitCode = !movie.path.empty() && made ? PlayMovie(movie, !madeHere, shots) : 0;
  return ToolApp::WroteAllAskedFor() ? exitCode : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
