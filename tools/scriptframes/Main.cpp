// A scene made by a Squirrel script alone, in a window that is never shown to anybody: a
// background, a turning star, a divided sprite stepping through its cells, falling particles,
// three buttons (stays checked, checks for a moment, toggles), music, and a sound on each click.
// A scripted mouse hovers over the buttons and clicks them; every tenth frame is written as BMP.
//   scriptframes OUT [--frames N]     pictures, sounds and the script go to OUT too
#include "tools/common/ToolApp.h"

#include "platform/win32/user/UserControl.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/input/Keyboard.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gameframewithscript/GameScript.h"
#include "sdk/graphics2d/tests/BmpFixture.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace VostGameSDK4th::GameFrameWithScript;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace Input = VostGameSDK4th::Base::Input;

namespace {

// The background picture, the script's configuration and the window all take this size, and the
// positions in the script and in ScriptedCursor are laid out for it.
constexpr int kWidth = 1280, kHeight = 720;

struct Options {
  std::string out;
  // 120 frames are exactly one round of ScriptedCursor: four stops of 30 frames each.
  int frames = 120;
};

// The scene: ids are the drawing order (background 10 at the bottom, buttons 50 to 52 on top).
constexpr char kSceneScript[] = R"(// The demo scene of the script frame.
function scene() {
  LoadSprite(10, "back.bmp", false);
  LoadSprite(20, "star.bmp", true);
  SetSpritePos(20, 576, 160);
  LoadDivideSprite(30, "cells.bmp", true, 4, 1);
  SetDivideSpritePos(30, 900, 190);
  LoadParticleSprite(40, "snow0.bmp", "snow1.bmp", "snow0.bmp", "snow1.bmp", "snow0.bmp", 270, 3, 300);
  for (local i = 0; i < 3; i++) {
    LoadButtonSprite(50 + i, i, "button.bmp", true, 5, 1, 0,0, 1,0, 2,0, 3,0, 4,0);
    SetButtonSpritePos(50 + i, 340 + i * 220, 560);
  }
  LoadSound(1, "music.wav", 0);
  PlaySound(1, 0, 0.0);
  LoadSound(2, "click.wav", 1);
  local frame = 0;
  while (true) {
    SetSpriteRotate(20, 0, 0, frame * 8, GetSpriteWidth(20) / 2, GetSpriteHeight(20) / 2);
    SetDivideSpriteNum(30, (frame / 15) % 4, 0);
    for (local i = 0; i < 3; i++) {
      if (IsPushDownButtonSprite(50 + i)) {
        PlaySound(2, 1, 0.0);
        print("button " + i + " clicked in frame " + frame);
      }
    }
    frame++;
    Suspend();
  }
}
)";

using Pixel = bmpfixture::Pixel;
// The star, the cells and the buttons are loaded with the key on, so no pixel of theirs that
// should be seen may have exactly this value.
constexpr Pixel kKey{0, 255, 0, 0};  // the colour key: transparent when loaded with it

// Asks `pixel` for the colour of each point, with x to the right and y down from row 0. At 24 bits
// a pixel the file has no room for the fourth component. When the file cannot be opened, nothing
// is written and nothing is reported.
void WritePicture(const std::string& path, int width, int height, const std::function<Pixel(int, int)>& pixel) {
  std::vector<std::vector<Pixel>> rows(height, std::vector<Pixel>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = pixel(x, y);
  const std::vector<BYTE> bytes = bmpfixture::MakeBmp(rows, 24);
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// A 16-bit mono tone.
void WriteTone(const std::string& path, double seconds, double hertz) {
  // Two bytes a sample: the click's 0.1 seconds give 2205 samples, 4410 bytes of data and a file
  // of 4454 bytes with its 44-byte header.
  const DWORD rate = 22050, frames = DWORD(seconds * rate), bytes = frames * 2;
  std::vector<BYTE> file(44 + bytes);
  auto put32 = [&](size_t at, DWORD value) { std::memcpy(&file[at], &value, 4); };
  auto put16 = [&](size_t at, WORD value) { std::memcpy(&file[at], &value, 2); };
  // The RIFF size leaves out its own tag and size field, 8 bytes, hence 36 + bytes for a file of
  // 44 + bytes.
  std::memcpy(&file[0], "RIFF", 4), put32(4, 36 + bytes), std::memcpy(&file[8], "WAVEfmt ", 8);
  // The format chunk: 16 bytes long, PCM, one channel, the sample rate, the bytes per second, 2
  // bytes per sample frame, 16 bits per sample.
  put32(16, 16), put16(20, 1), put16(22, 1), put32(24, rate), put32(28, rate * 2), put16(32, 2), put16(34, 16);
  std::memcpy(&file[36], "data", 4), put32(40, bytes);
  // The peak of 3000 fits a short, and the cast through short keeps the sign of the negative
  // half-waves. Both tones hold whole periods (220 Hz for 2 seconds is 440), so the end of each
  // meets its start.
  for (DWORD i = 0; i < frames; ++i) put16(44 + i * 2, WORD(short(3000 * std::sin(i * hertz * 6.2831853 / rate))));
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
}

// The file names and the cell layouts here must agree with those in kSceneScript, which loads the
// files by bare name.
void WriteSceneFiles(const std::string& folder) {
  WritePicture(folder + "/back.bmp", kWidth, kHeight,
               [](int x, int y) { return Pixel{BYTE(80 + y / 6), BYTE(40 + x / 16), 30, 0}; });
  WritePicture(folder + "/star.bmp", 128, 128, [](int x, int y) {
    const int dx = x - 64, dy = y - 64;
    // Four bars through the centre, upright, level and on both diagonals, cut off by a circle of
    // radius 60. The centre (64, 64) is also the point the script turns the star around, half its
    // width and height.
    const bool arm = std::abs(dx) < 12 || std::abs(dy) < 12 || std::abs(dx - dy) < 12 || std::abs(dx + dy) < 12;
    return dx * dx + dy * dy < 60 * 60 && arm ? Pixel{40, 220, 250, 0} : kKey;
  });
  static const Pixel kCellColours[4] = {{60, 60, 230, 0}, {60, 200, 60, 0}, {230, 120, 40, 0}, {200, 60, 200, 0}};
  WritePicture(folder + "/cells.bmp", 4 * 96, 96, [](int x, int y) {
    // For example, x = 200 lies in cell 2, 40 pixels left of that cell's centre.
    const int cell = x / 96, cx = x % 96 - 48, cy = y - 48;
    // The radii grow through 20, 27, 34 and 41, all below the half cell of 48, so no disc reaches
    // into its neighbour.
    return cx * cx + cy * cy < (20 + cell * 7) * (20 + cell * 7) ? kCellColours[cell] : kKey;
  });
  WritePicture(folder + "/snow0.bmp", 8, 8, [](int x, int y) {
    return (x - 4) * (x - 4) + (y - 4) * (y - 4) < 12 ? Pixel{200, 200, 200, 0} : Pixel{0, 0, 0, 0};
  });
  WritePicture(folder + "/snow1.bmp", 4, 4, [](int, int) { return Pixel{120, 120, 160, 0}; });
  // Five states side by side: normal, over, checked, checked and over, disabled.
  static const Pixel kStates[5] = {{120, 80, 40, 0}, {200, 140, 60, 0}, {40, 60, 180, 0}, {80, 120, 240, 0}, {90, 90, 90, 0}};
  WritePicture(folder + "/button.bmp", 5 * 160, 48, [](int x, int y) {
    // For example, x = 170 is state 1, 10 pixels in. Each state gets its own 4-pixel border, as
    // the script cuts the picture into five cells.
    const int state = x / 160, inner = x % 160;
    const bool edge = inner < 4 || inner >= 156 || y < 4 || y >= 44;
    return edge ? Pixel{230, 230, 230, 0} : kStates[state];
  });
  WriteTone(folder + "/music.wav", 2.0, 220.0);
  WriteTone(folder + "/click.wav", 0.1, 880.0);
  if (FILE* script = std::fopen((folder + "/scene.nut").c_str(), "wb")) {
    std::fwrite(kSceneScript, 1, std::strlen(kSceneScript), script);
    std::fclose(script);
  }
}

// What the script prints, on the standard output.
class CStdoutSink : public VostGameSDK4th::Base::Auxiliary::IDebugWindowSink {
 public:
  void Output(const char* line) override { std::printf("%s\n", line); }
  void Clear() override {}
  void Open() override {}
};

// The mouse's path: onto each button in turn, clicking it twice.
POINT ScriptedCursor(int frame, bool* down) {
  // The last three are the centres of the buttons: the script puts them at x = 340 + i * 220, y =
  // 560, and each is 160 by 48, which gives 420, 640 and 860 at y = 584. Moving a button means
  // moving its stop.
  static const POINT kStops[] = {{100, 100}, {420, 584}, {640, 584}, {860, 584}};
  // Frame 40 is stop 1, 10 frames in: the button goes down there and comes up in frame 41. The
  // first stop lies beside the buttons and is never clicked.
  const int stop = frame / 30 % 4, into = frame % 30;
  *down = stop > 0 && (into == 10 || into == 20);
  return kStops[stop];
}

class CScriptFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CScriptFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (m_Options.out.empty()) {
      std::fprintf(stderr, "usage: scriptframes OUT [--frames N]\n");
      return;
    }
    G3D::CDirect3DDrawFrame drawFrame;
    G3D::CD3DDevice* device = G3D::CD3DDeviceReference::GetDevice();
    if (!device) {
      std::fprintf(stderr, "no Direct3D device\n");
      return;
    }
    // Comes before the script is loaded, as the script and its pictures must exist by then, and
    // after the device check, so that a run without a device writes nothing.
    WriteSceneFiles(m_Options.out);
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    // The script names its files without a folder, so OUT has to be the current directory while it
    // runs.
    SetCurrentDirectoryA(m_Options.out.c_str());

    Input::CKeyboardWin32API keyboard;
    Input::CMouseWin32API mouse;
    Input::CVirtualKey virtualKey;
    virtualKey.Bind(0, &mouse, Input::MOUSE_L);
    VostGameSDK4th::GameLibrary::CConfigData config;
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    CTexturePool pool;
    CGameScript gameScript;
    // gameScript is given only the addresses of these locals; they are declared before it and
    // therefore outlive it.
    gameScript.m_pKeyboard = &keyboard;
    gameScript.m_pMouse = &mouse;
    gameScript.m_pVirtualKey = &virtualKey;
    gameScript.m_pConfig = &config;
    gameScript.m_pTexturePool = &pool;
    CStdoutSink sink;
    auto* debugWindow = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    debugWindow->SetWindowSink(&sink);
    debugWindow->Enable();
    CSquirrel& squirrel = gameScript.GetSquirrel();
    squirrel.Open();
    gameScript.RegisterFunctions();
    if (!squirrel.Load("scene.nut")) std::fprintf(stderr, "scene.nut did not load\n");
    // scene() never returns by itself: its endless loop gives control back at each Suspend(), and
    // without that call this program would hang.
    squirrel.CallFunction("scene");

    int written = 0;
    bool wasDown = false;
    for (int frame = 0; frame < m_Options.frames && PumpMessage(); ++frame) {
      // The device is restored first, then what the script has loaded on it.
      if (drawFrame.IsDeviceLost()) {
        drawFrame.RestoreDevice();
        gameScript.Restore();
      }
      bool down = false;
      const POINT at = ScriptedCursor(frame, &down);
      VostInjectMouseMove(GetHWnd(), at.x, at.y);
      // Only a change is sent, so a click is one press and, a frame later, one release.
      if (down != wasDown) VostInjectMouseButton(GetHWnd(), VostButtonLeft, down, at.x, at.y);
      wasDown = down;
      // Pumped a second time so that messages from the injected input are handled before the mouse
      // and keyboard are sampled for this frame's Update.
      PumpMessage();
      keyboard.Update();
      mouse.Update();
      gameScript.Update();
      // The script has already moved on by now; a frame that cannot be drawn still counts but is
      // neither saved nor presented.
      if (!drawFrame.BeginScene()) continue;
      drawFrame.Clear(0xFF000000);
      gameScript.Draw();
      drawFrame.EndScene();
      // With the default 120 frames this picks 0, 10 and so on up to 110, twelve pictures.
      if (frame % 10 == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "/script-%03d.bmp", frame);
        if (ToolApp::SaveBackBuffer(device, m_Options.out + name))
          ++written;
        else
          std::fprintf(stderr, "%s not written\n", name);
      }
      // Comes after the saving, as the back buffer's contents need not survive Present.
      drawFrame.Present();
    }
    // The sink is a local of this method, so the debug window must let go of it before it is
    // destroyed.
    debugWindow->SetWindowSink(nullptr);
    SetCurrentDirectoryA(folder);
    std::printf("%d frames written to %s\n", written, m_Options.out.c_str());
  }

 private:
  // A reference, not a copy: the options must outlive the frame.
  const Options& m_Options;
};

}  // namespace

int main() {
  return ToolApp::RunToolApp<CScriptFramesFrame, Options>(
      "scriptframes", kWidth, kHeight, [](Options& options, const std::string& name, const std::string& value) {
        if (name == "--frames") {
          // At least one frame runs: atoi gives 0 for a word that is no number, which becomes 1,
          // as does a negative count.
          options.frames = std::max(1, std::atoi(value.c_str()));
          return true;
        }
        // The first word that is not --frames becomes OUT; later ones are ignored.
        if (options.out.empty()) options.out = name;
        return false;
      });
}
