// Screen transitions between two generated pictures, drawn through the transition driver as the
// task control draws them, in a window that is never shown to anybody: for each effect the
// frames at the levels 0, 256, 512, 768 and 1023 are written as BMP files. The fading flash runs
// on its own scale (0 to 255): its frames are at 0, 64, 128, 192 and 255. The Gaussian blur
// (at a quarter and at full size) and the motion trail are written too.
//   transframes OUT                  writes OUT/<effect>-<level>.bmp and OUT/rule.bmp (640 by 480)
//   transframes OUT --only TEXT      only the effects whose name contains TEXT
// Cards whose textures stay below 1024 pixels (VOST_D3D8_MAX_TEXTURE=512) take the driver that
// copies the back buffer.
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DSurface.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/Direct3D8.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "sdk/graphics3d/TextureMulti.h"
#include "sdk/graphics3d/transition/GaussianBlur.h"
#include "sdk/graphics3d/transition/MotionBlur3D.h"
#include "sdk/graphics3d/transition/Trans3DBitmapFade.h"
#include "sdk/graphics3d/transition/Trans3DFactory.h"
#include "sdk/graphics3d/transition/Transiter3D.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolApp.h"
#include "tools/common/ToolArguments.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace VostGameSDK4th::Base;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace Graphics2D = VostGameSDK4th::Base::Graphics::Graphics2D;

namespace {

struct Options {
  std::string out;
  std::string only;
  int width = 640, height = 480;  // the window's
};

// The effects of the transitions drawn from captured pictures, the flashes and the empty one; then
// the dissolves, mosaics, waves, triangle breaks, blurs, blinds and noise tears.
const int kTransitionIds[] = {
    G3D::Trans_None, G3D::Trans_Fade, G3D::Trans_BitmapFade, G3D::Trans_Zoom1, G3D::Trans_ZoomFade1, G3D::Trans_Zoom2,
    G3D::Trans_ZoomFade2, G3D::Trans_RotateZoom1, G3D::Trans_RotateZoomFade1, G3D::Trans_RotateZoom2,
    G3D::Trans_RotateZoomFade2, G3D::Trans_RotateZoom3, G3D::Trans_RotateZoomFade3, G3D::Trans_RotateZoom4,
    G3D::Trans_RotateZoomFade4, G3D::Trans_Zoom3, G3D::Trans_Flush, G3D::Trans_FlushFade, G3D::Trans_Bit1,
    G3D::Trans_Bit2, G3D::Trans_Bit3, G3D::Trans_Mosaic1, G3D::Trans_MosaicFade1, G3D::Trans_Mosaic2,
    G3D::Trans_MosaicFade2, G3D::Trans_Mosaic3, G3D::Trans_MosaicFade3, G3D::Trans_Wave1, G3D::Trans_Wave2,
    G3D::Trans_Wave3, G3D::Trans_Wave4, G3D::Trans_Wave5, G3D::Trans_Wave6, G3D::Trans_TriangleBreak1,
    G3D::Trans_TriangleBreakFade1, G3D::Trans_TriangleBreak2, G3D::Trans_TriangleBreakFade2, G3D::Trans_TriangleBreak3,
    G3D::Trans_TriangleBreakFade3, G3D::Trans_TriangleBreak4, G3D::Trans_TriangleBreakFade4, G3D::Trans_Blur1,
    G3D::Trans_Blur2, G3D::Trans_Blur3, G3D::Trans_Blind1, G3D::Trans_BlindFade1, G3D::Trans_Blind2,
    G3D::Trans_BlindFade2, G3D::Trans_Blind3, G3D::Trans_BlindFade3, G3D::Trans_Blind4, G3D::Trans_BlindFade4,
    G3D::Trans_Blind5, G3D::Trans_BlindFade5, G3D::Trans_Blind6, G3D::Trans_BlindFade6, G3D::Trans_ZyamiZyami1,
    G3D::Trans_ZyamiZyami2};
const int kLevels[] = {0, 256, 512, 768, 1023};

std::string NameOf(int id) {
  for (const auto& record : G3D::TransitionNameTable)
    if (record.id == id) return record.name;
  return "Trans_FlushFade";  // the one without a script name
}

// The blurs drawn after the transitions, by the names --only picks them by.
const char* const kBlurNames[] = {"GaussianBlur", "MotionBlur"};

// Some effect's name contains TEXT.
bool AnyEffectNamed(const std::string& text) {
  for (int id : kTransitionIds)
    if (NameOf(id).find(text) != std::string::npos) return true;
  for (const char* name : kBlurNames)
    if (std::string(name).find(text) != std::string::npos) return true;
  return false;
}

// The old scene: warm bands with a grid of light squares. The new one: cool stripes with a
// large square in the middle.
void PaintOld(G3D::ITexture* picture, int width, int height) {
  picture->Fill(0xFFB03020);
  for (int y = 0; y < height; y += 60) picture->FillRect(0xFFD06030, RECT{0, y, width, y + 30});
  for (int y = 20; y + 40 <= height; y += 80)
    for (int x = 20; x + 40 <= width; x += 80) picture->FillRect(0xFFF0E070, RECT{x, y, x + 40, y + 40});
}

void PaintNew(G3D::ITexture* picture, int width, int height) {
  picture->Fill(0xFF183880);
  for (int x = 0; x < width; x += 48) picture->FillRect(0xFF3070C0, RECT{x, 0, x + 24, height});
  picture->FillRect(0xFF40C080, RECT{width / 4, height / 4, width * 3 / 4, height * 3 / 4});
  picture->FillRect(0xFFFFFFFF, RECT{width / 2 - 4, 0, width / 2 + 4, height});
}

// A diagonal rule image: the top-left corner dissolves first. Written as every output is, and
// counted among them.
bool WriteRule(const std::string& fileName, int width, int height) {
  Graphics2D::CDIB rule;
  if (!rule.Create(width, height, false, false, 20, 0)) {
    ToolApp::Tell(fileName + ": cannot be written (no memory for the picture)");
    return ToolApp::NoteWritten(false);
  }
  for (int y = 0; y < height; ++y) {
    BYTE* row = rule.GetBits() + y * rule.GetPitch();
    for (int x = 0; x < width; ++x) {
      const BYTE value = BYTE((x + y) * 255 / (width + height - 2));
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = value;
    }
  }
  return ToolApp::NoteWritten(ToolApp::WriteSurfaceBmp(&rule, fileName));
}

class CTransFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CTransFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    G3D::CDirect3DDrawFrame drawFrame;
    m_Device = G3D::CD3DDeviceReference::GetDevice();
    if (!m_Device) {
      ToolApp::Tell("no Direct3D device");
      ForceClose();
      return;
    }
    m_Old.Create(m_Options.width, m_Options.height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    m_New.Create(m_Options.width, m_Options.height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    PaintOld(&m_Old, m_Options.width, m_Options.height);
    PaintNew(&m_New, m_Options.width, m_Options.height);
    m_Rule = m_Options.out + "/rule.bmp";
    WriteRule(m_Rule, m_Options.width, m_Options.height);
    for (int id : kTransitionIds)
      if (Wanted(NameOf(id))) RunTransition(drawFrame, id);
    if (Wanted(kBlurNames[0])) RunGaussianBlur(drawFrame);
    if (Wanted(kBlurNames[1])) RunMotionBlur(drawFrame);
    G3D::ReleaseBitmapFade();
    std::printf("%d frames written to %s\n", m_Written, m_Options.out.c_str());
    ForceClose();
  }

 private:
  bool Wanted(const std::string& name) { return name.find(m_Options.only) != std::string::npos; }

  // One frame: the scene drawn by `draw`, written as OUT/<name>.bmp.
  template <class Draw>
  void Frame(G3D::CDirect3DDrawFrame& drawFrame, const std::string& name, Draw draw) {
    if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
    if (!drawFrame.BeginScene()) return;
    draw();
    drawFrame.EndScene();
    const std::string file = m_Options.out + "/" + name + ".bmp";
    if (ToolApp::SaveBackBuffer(m_Device, file)) ++m_Written;  // else named, with why, by the writer
    drawFrame.Present();
  }

  void RunTransition(G3D::CDirect3DDrawFrame& drawFrame, int id) {
    if (id == G3D::Trans_BitmapFade) G3D::LoadBitmapFade(VostProgramPath(m_Rule).c_str(), m_Options.width, m_Options.height);
    else G3D::ReleaseBitmapFade();
    G3D::CTransiter3D driver;
    driver.SetTrans3DFactory(&m_Factory);
    if (!driver.Create(id)) {
      ToolApp::Tell(NameOf(id) + " could not start");
      return;
    }
    for (int level : kLevels) {
      // The fading flash takes the fade transition's counter, 0 to 255.
      const int drawn = id == G3D::Trans_FlushFade ? level * 255 / 1023 : level;
      Frame(drawFrame, NameOf(id) + "-" + std::to_string(drawn), [&] {
        m_Device->ClearTarget(0xFF000000);
        driver.BeginOldImage();
        m_Device->ClearTarget(0xFF000000);
        m_Old.Draw(0.0f, 0.0f, 0xFFFFFFFF);
        driver.EndOldImage();
        driver.BeginNewImage();
        m_Device->ClearTarget(0xFF000000);
        m_New.Draw(0.0f, 0.0f, 0xFFFFFFFF);
        driver.EndNewImage();
        driver.Draw(drawn);
      });
    }
    driver.Release();
  }

  // The old picture blurred along both directions into textures of a quarter and of the full
  // size, then drawn over the whole screen.
  void RunGaussianBlur(G3D::CDirect3DDrawFrame& drawFrame) {
    for (int divisor : {2, 1}) {
      const int width = m_Options.width / divisor, height = m_Options.height / divisor;
      G3D::CD3DTexture across, down;
      if (!across.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true) ||
          !down.Create(width, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true)) {
        ToolApp::Tell("no render textures for the blur");
        return;
      }
      Frame(drawFrame, divisor == 2 ? "GaussianBlur-quarter" : "GaussianBlur-full", [&] {
        m_Device->ClearTarget(0xFF000000);
        const bool blurred = G3D::GaussianBlurHorizontalStretch(m_Device, &across, &m_Old, 4.0) &&
                             G3D::GaussianBlurVertical(m_Device, &down, &across, 4.0);
        if (!blurred) ToolApp::Tell("the blur needs pixel shaders and four blend stages");
        m_Device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
        down.DrawCopyRect(G3D::RECTF{0, 0, float(m_Options.width), float(m_Options.height)},
                          G3D::RECTF{0, 0, float(width), float(height)}, 0xFFFFFFFF);
        m_Device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
      });
    }
  }

  // A square crossing the new picture, with the trail at 200: the fifth frame shows four echoes.
  void RunMotionBlur(G3D::CDirect3DDrawFrame& drawFrame) {
    G3D::CMotionBlur3D trail;
    trail.Begin(200);
    for (int step = 0; step < 5; ++step) {
      Frame(drawFrame, "MotionBlur-" + std::to_string(step), [&] {
        m_Device->ClearTarget(0xFF000000);
        m_New.Draw(0.0f, 0.0f, 0xFFFFFFFF);
        const float left = float(40 + step * m_Options.width / 6);
        m_Old.DrawRect(G3D::RECTF{left, 40, left + 80, 120}, G3D::RECTF{0, 0, 80, 80}, 0xFFFFFFFF);
        trail.Draw();
      });
    }
  }

  Options m_Options;
  G3D::CD3DDevice* m_Device = nullptr;
  G3D::CTextureMulti m_Old, m_New;
  G3D::CTrans3DFactory m_Factory;
  std::string m_Rule;
  int m_Written = 0;
};

}  // namespace

constexpr char kUsage[] =
    "usage: transframes OUT [--only TEXT]\nWrites every screen transition's frames to OUT/<effect>-<level>.bmp and OUT/rule.bmp,\nor only those of the effects whose name contains TEXT.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--only", 1}});
  Options options;
  options.only = arguments.Value("--only");
  // Nothing is written, the rule picture neither, when no effect is asked for.
  if (!AnyEffectNamed(options.only)) {
    ToolApp::Tell("no effect's name contains \"" + options.only + "\"");
    return 1;
  }
  options.out = ToolApp::OutFolder(arguments.Plain(0)).string();
  return ToolApp::RunToolApp<CTransFramesFrame>("VostGameSDK4th transitions", options.width, options.height, options);
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
