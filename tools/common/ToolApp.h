// What the small window programs of tools/ share: the application that opens one window and runs
// one frame class in it, and the back buffer written out as a BMP file.
#pragma once

#include "platform/d3d8/DeviceProfile.h"
#include "platform/win32/Windows.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/file/AppInitializer.h"
#include "sdk/base/thread/ThreadManager.h"
#include "sdk/base/timer/TimerInitializer.h"
#include "sdk/graphics2d/Surface.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "tools/common/OutputFile.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolArguments.h"

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace ToolApp {

namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

// The files the program was asked for, counted as they are written or fail, so that its exit
// code says whether it wrote them.
struct WrittenFiles {
  std::atomic<int> written{0}, failed{0};
};

inline WrittenFiles& Written() {
  static WrittenFiles files;
  return files;
}

// Counts one file asked for; `written` passes through.
inline bool NoteWritten(bool written) {
  ++(written ? Written().written : Written().failed);
  return written;
}

// True when files were written and none failed; else a line on stderr.
inline bool WroteAllAskedFor() {
  if (Written().failed > 0) {
    Tell(std::to_string(Written().failed.load()) + " file(s) not written");
    return false;
  }
  if (Written().written == 0) Tell("nothing written");
  return Written().written > 0;
}

// A picture into the BMP file `fileName`, as WriteOutput makes one, not counted; false with a line
// on stderr naming the file and why when it is not written.
inline bool WriteSurfaceBmp(Graphics2D::ISurface* surface, const std::string& fileName) {
  std::string why;
  const bool written = WriteOutput(
      fileName,
      [surface](const std::string& path) { return Graphics2D::ISurface::SaveBmp(surface, VostProgramPath(path)); },
      why);
  if (!written) Tell(why);
  return written;
}

// A surface of the device through a system-memory copy into a BMP file, not counted; false with a
// line on stderr naming the file and why when it is not written.
inline bool CopySurfaceToBmp(IDirect3DSurface8* surface, const std::string& fileName) {
  G3D::CD3DSurface source, copy;
  if (source.Attach(surface)) {
    const SIZE size = source.GetSize();
    if (copy.Create(D3DFORMAT(source.GetFormat()), size.cx, size.cy) &&
        G3D::CopyD3DSurface(0, 0, 0, 0, size.cx, size.cy, &source, &copy))
      return WriteSurfaceBmp(&copy, fileName);
  }
  Tell(fileName + ": cannot be written (the device's picture could not be copied out of it)");
  return false;
}

// A surface of the device into a BMP file, counted as a file asked for.
inline bool SaveDeviceSurface(IDirect3DSurface8* surface, const std::string& fileName) {
  return NoteWritten(CopySurfaceToBmp(surface, fileName));
}

// The back buffer into a BMP file.
inline bool SaveBackBuffer(G3D::CD3DDevice* device, const std::string& fileName) {
  return SaveDeviceSurface(device->GetBackBuffer(), fileName);
}

// What was drawn so far this frame (the render target) into a BMP file.
inline bool SaveRenderTarget(G3D::CD3DDevice* device, const std::string& fileName) {
  return device && SaveDeviceSurface(device->GetRenderTargetSurface(), fileName);
}

// The device of the window's draw frame; null, with a line on stderr, when there is none.
inline G3D::CD3DDevice* FrameDevice() {
  G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
  if (!device) Tell("no Direct3D device: nothing can be drawn");
  return device;
}

// A frame's file name, "<stem>-<frame>.bmp", the frame number `digits` wide.
inline std::string FrameFileName(const std::string& stem, int frame, int digits) {
  char number[16];
  std::snprintf(number, sizeof number, "%0*d", digits, frame);
  return stem + "-" + number + ".bmp";
}

// Whether `name` is a frame's file name as FrameFileName makes them with `stem` and `digits`,
// exactly: the only names in a folder of a writer's that a program may take for its own frames.
inline bool IsFrameFileName(const std::string& name, const std::string& stem, int digits) {
  const size_t number = stem.size() + 1;
  if (name.size() != number + size_t(digits) + 4 || name.compare(0, number, stem + "-") != 0 ||
      name.compare(number + size_t(digits), 4, ".bmp") != 0)
    return false;
  return std::all_of(name.begin() + long(number), name.begin() + long(number) + digits,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The back buffer as FOLDER/<stem>-<frame>.bmp (the frame number `digits` wide); true when
// written, else a line on stderr naming it.
inline bool SaveFrame(G3D::CD3DDevice* device, const std::string& folder, const char* stem, int frame, int digits) {
  return SaveBackBuffer(device, folder + "/" + FrameFileName(stem, frame, digits));
}

// The largest side of a frame the device draws: its largest texture, which holds the captured
// screen of a transition.
inline int LargestFrameSide() {
  constexpr int kFallback = 2048;
  IDirect3D8* direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!direct3D) return kFallback;
  D3DCAPS8 caps{};
  const bool known = SUCCEEDED(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
  direct3D->Release();
  return known ? int(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight)) : kFallback;
}

// The window size `--size W H` asks for, each side from 64 up to the largest the device draws;
// the given size without it. A size outside is refused as a wrong argument; a device whose
// largest side is below the least, or below the given size when none is asked, or a largest side
// VOST_D3D8_MAX_TEXTURE gives as no number, ends the program with 1, saying so.
struct WindowSize {
  int width, height;
};
inline WindowSize SizeOption(const CToolArguments& arguments, WindowSize fallback) {
  constexpr int kLeast = 64;
  const WindowSize asked{arguments.Count("--size", 0, fallback.width), arguments.Count("--size", 1, fallback.height)};
  // Refused as a side of 0 is, rather than drawn at the default the device keeps for it.
  if (const char* unread = vost::d3d8::UnreadEnvironmentNumber("VOST_D3D8_MAX_TEXTURE")) {
    Tell(std::string("VOST_D3D8_MAX_TEXTURE=") + unread + " is no texture side: it takes a whole number of pixels");
    std::exit(1);
  }
  const int largest = LargestFrameSide();
  const std::string limit = std::to_string(largest) + (std::getenv("VOST_D3D8_MAX_TEXTURE") ? " (VOST_D3D8_MAX_TEXTURE)" : "");
  if (largest < kLeast) {
    Tell("the device's largest texture side, " + limit + ", is no frame size: it draws " + std::to_string(kLeast) +
         " x " + std::to_string(kLeast) + " at least");
    std::exit(1);
  }
  const bool fits = std::min(asked.width, asked.height) >= kLeast && std::max(asked.width, asked.height) <= largest;
  if (!fits && !arguments.Has("--size")) {
    Tell("the device's largest texture side, " + limit + ", is below the size drawn without --size, " +
         std::to_string(fallback.width) + " x " + std::to_string(fallback.height) + ": give a smaller --size");
    std::exit(1);
  }
  if (!fits)
    arguments.Refuse("--size takes each side from " + std::to_string(kLeast) + " up to " + std::to_string(largest) +
                     ", the largest frame the device draws, not " + std::to_string(asked.width) + " " +
                     std::to_string(asked.height));
  return asked;
}

// A window of the given title and client size running `Frame` (constructed from the options).
template <class Frame, class Options>
class CToolApp : public AppFrame::CGameAppBase {
 public:
  CToolApp(Options options, const char* title, int width, int height)
      : m_Options(std::move(options)), m_Title(title), m_Width(width), m_Height(height) {}
  ~CToolApp() override { Stop(); }
  void Main() override {
    CarryExceptions([this] {
      Frame frame(m_Options);
      frame.Run();
    });
  }
  void GetWindowInfo(AppFrame::CWindowInfo* info) override {
    info->m_Title = m_Title;
    info->m_Width = m_Width;
    info->m_Height = m_Height;
  }
  bool ConfirmClose() override { return true; }

 private:
  Options m_Options;
  const char* m_Title;
  int m_Width, m_Height;
};

// The program's whole run with the options its command line gave (paths in them absolute): the
// initializer, the window and its frame. The exit code is 1 when the window could not run, or
// when the program was asked to write files (`writesFiles`) and wrote none or not all of them.
template <class Frame, class Options>
int RunToolApp(const char* title, int width, int height, Options options, bool writesFiles = true) {
  int exitCode = 1;
  {
    const auto initializer =
        std::make_unique<AppFrame::CAppInitializer>(nullptr, nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    VostGameSDK4th::Base::Timer::CTimerInitializer::GetInstance();
    const auto app = std::make_unique<CToolApp<Frame, Options>>(options, title, width, height);
    exitCode = app->Run() ? 0 : 1;
    VostGameSDK4th::Base::Thread::CThreadManager::GetInstance()->WaitAll();
  }
  if (writesFiles && !WroteAllAskedFor()) exitCode = 1;
  return exitCode;
}

}  // namespace ToolApp
