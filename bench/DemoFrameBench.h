// The demo game's data and a script frame on the benchmark's window, for the benchmarks of the
// frame's scenes. The data is written to a folder of the process's own, a benchmark may change
// its files, and it is read loose or packed into a game folder's archives as the game reads it;
// that folder is the current one, the user data folder lies beside it. The frame has the window's
// application and draw frame, the sound device and a mouse whose left button is GK_OK.
#pragma once

#include "bench/BenchFolder.h"
#include "bench/Graphics3DWindow.h"
#include "sdk/base/app/AppManager.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gameframewithscript/GameFrameWithScript.h"
#include "sdk/sound/DirectSound.h"
#include "tools/demodata/DemoData.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace FrameBench {

using VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript;

// A text file of the data changed in place: the first `from` becomes `to`.
inline void ReplaceInFile(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::stringstream read;
  read << std::ifstream(file, std::ios::binary).rdbuf();
  std::string text = read.str();
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary) << text;
}

using BenchData::DataForm;

class CDemoFrame {
 public:
  // Changes the written data (its folder given) before it is read.
  using Edit = std::function<void(const std::filesystem::path& data)>;

  CDemoFrame(const std::string& name, int width, int height, DataForm form, const Edit& edit = nullptr)
      : m_Folder(name, [&](const std::filesystem::path& data) { return WriteData(data, edit); }, form) {
    namespace AppFrame = VostGameSDK4th::Base::AppFrame;
    m_DrawFrame = Graphics3DBench::DrawFrame(width, height);
    AppFrame::IAppBase* app = AppFrame::CAppManager::GetInstance()->GetAppBase();
    m_Sound = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(app->GetHWnd());
    m_Mouse.Initialize();
    m_VirtualKey.Bind(0, &m_Mouse, VostGameSDK4th::Base::Input::MOUSE_L);
    m_Frame = std::make_unique<CGameFrameWithScript>();
    m_Frame->SetAppBase(app);
    m_Frame->SetDrawFrame(m_DrawFrame);
    m_Frame->SetMouse(&m_Mouse);
    m_Frame->SetVirtualKey(&m_VirtualKey);
  }
  ~CDemoFrame() {
    m_Frame.reset();
    m_Sound.reset();
  }
  CDemoFrame(const CDemoFrame&) = delete;
  CDemoFrame& operator=(const CDemoFrame&) = delete;

  // False when the data could not be written or laid out.
  bool Ok() const { return m_Folder.Ok(); }
  CGameFrameWithScript& Frame() { return *m_Frame; }
  VostGameSDK4th::Base::Input::CMouse& Mouse() { return m_Mouse; }
  Graphics3DBench::G3D::CDirect3DDrawFrame& DrawFrame() { return *m_DrawFrame; }

 private:
  static bool WriteData(const std::filesystem::path& data, const Edit& edit) {
    std::string error;
    if (!DemoData::WriteDemoData(data.string(), "", error)) return false;
    if (edit) edit(data);
    return true;
  }

  BenchData::CBenchFolder m_Folder;
  std::unique_ptr<VostGameSDK4th::Base::Sound::CDirectSoundFrame> m_Sound;
  Graphics3DBench::G3D::CDirect3DDrawFrame* m_DrawFrame = nullptr;  // the window's
  VostGameSDK4th::Base::Input::CMouse m_Mouse;
  VostGameSDK4th::Base::Input::CVirtualKey m_VirtualKey;
  std::unique_ptr<CGameFrameWithScript> m_Frame;
};

}  // namespace FrameBench
