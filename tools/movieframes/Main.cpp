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

class CMovieFrame : public AppFrame::CAppFrame {
 public:
  CMovieFrame(std::string movie, std::string shots) : m_Movie(std::move(movie)), m_Shots(std::move(shots)) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    Multimedia::CMovieTexture movie;
    if (!device || !movie.Load(VostProgramPath(m_Movie)) || !movie.Play()) {
      ToolApp::Tell(m_Movie + (device ? ": cannot be played (not a movie the player reads)" : ": cannot be played (no Direct3D device)"));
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
        const std::string name = m_Shots + "-" + std::to_string(++shot) + ".bmp";
        if (ToolApp::SaveBackBuffer(device, name)) std::printf("%s at %.3f s\n", name.c_str(), position);
      }
      if (movie.IsEnded() || shot == std::size(kShotTimes)) ForceClose();
      pacing.Wait();
    }
  }

  bool Failed() const { return m_Failed; }

 private:
  std::string m_Movie, m_Shots;
  bool m_Failed = false;
};

class CMovieFramesApp : public AppFrame::CGameAppBase {
 public:
  CMovieFramesApp(std::string movie, std::string shots) : m_Movie(std::move(movie)), m_Shots(std::move(shots)) {}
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
  std::string m_Movie, m_Shots;
  bool m_Failed = false;
};

}  // namespace

constexpr char kUsage[] =
    "usage: movieframes [--make FILE] [--movie FILE [--shots PREFIX]]\n"
    "  --make FILE     writes a 3-second test movie (red, green, blue) to FILE\n"
    "  --movie FILE    plays FILE into a texture; writes PREFIX-1.bmp to -3.bmp (movie-N.bmp in the\n"
    "                  folder it is started in by default) at 0.5, 1.5 and 2.5 s\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 0, 0, {{"--make", 1}, {"--movie", 1}, {"--shots", 1}});
  if (!arguments.Has("--make") && !arguments.Has("--movie")) arguments.Refuse("--make or --movie is needed");
  const std::string make = ToolApp::OutFile(arguments.Value("--make"));
  const std::string movie = ToolApp::StartedInPath(arguments.Value("--movie"));
  // PREFIX begins the shots' names: a folder of that name is no file in their way.
  const std::string shots = ToolApp::StartedInPath(arguments.Value("--shots", 0, "movie"));
  if (const std::string why = movie.empty() ? "" : ToolApp::InputRefusal(movie); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  if (!movie.empty()) ToolApp::OutFolder(std::filesystem::path(shots).parent_path().string());
  const auto initializer =
      std::make_unique<AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  int exitCode = 0;
  if (!make.empty()) {
    MultimediaTesting::MovieRecipe recipe;
    recipe.width = kWidth, recipe.height = kHeight, recipe.framesPerSecond = 30;
    recipe.colours = {0xFF0000, 0x00FF00, 0x0000FF};
    recipe.framesPerColour = 30;
    recipe.audioCodec = "wmav2";
    std::string why;
    const auto write = [&recipe](const std::string& path) { return MultimediaTesting::WriteMovie(path, recipe); };
    if (!ToolApp::NoteWritten(ToolApp::WriteOutput(make, write, why))) ToolApp::Tell(why);
  }
  if (!movie.empty()) {
    Timer::CTimerInitializer::GetInstance();
    const auto app = std::make_unique<CMovieFramesApp>(movie, shots);
    exitCode = app->Run() && !app->Failed() ? exitCode : 1;
    Thread::CThreadManager::GetInstance()->WaitAll();
  }
  return ToolApp::WroteAllAskedFor() ? exitCode : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
