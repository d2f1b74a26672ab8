// The demo's first talk scene played by the talk manager in a window nobody sees: messages with
// voices advanced by clicks, a background changed through a rule image, a character, music, a
// shake, a flash and, after the script, the choice plate restored from a save record. Every
// fifteenth frame is written as a BMP file, every fifth while a transition or a shake runs.
//   talkframes OUT     writes the demo data to OUT/data and the frames to OUT/talk-NNNN.bmp
//   talkframes OUT --script SCRIPT
//                      plays a script of one's own over the demo data instead (its text form,
//                      assembled first, or a compiled script), clicked through at the same pace;
//                      a source error is printed as file:line:column and exits 1; a file it
//                      names that the demo data lacks is printed as file:line before it plays
//   --files FOLDER     lays one's own pictures and sounds over the demo data first
//   --data DRAWN       copies the demo data makedemodata wrote to DRAWN (with no --base) instead
//                      of drawing it again
#include "tools/common/ProgramPaths.h"
#include "tools/gamehost/DemoFrames.h"

#include "platform/win32/gdi/FontFace.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/talk/CompiledScript.h"
#include "sdk/gamelibrary/talk/TalkTranslator.h"
#include "sdk/gamelibrary/talk/TalkManager.h"
#include "sdk/graphics3d/Direct3DDrawFrame.h"
#include "tools/talkscript/TalkScriptText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace VostGameSDK4th::GameLibrary;
namespace G3D = VostGameSDK4th::Base::Graphics::Graphics3D;
namespace AppFrame = VostGameSDK4th::Base::AppFrame;

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFramesPerSecond = 60;
constexpr int kFrameLimit = 2400;
constexpr int kFrameStep = 15;
constexpr int kEffectFrameStep = 5;
constexpr int kReadingFrames = 50;  // how long the player reads a whole message before clicking
constexpr int kChoiceFrames = 60;
constexpr char kScript[] = "scenario\\talk_demo.bin";
constexpr char kUserScript[] = "scenario\\user.bin";

// The frames are OUT/talk-NNNN.bmp: no run draws 10000 frames.
constexpr char kFrameStem[] = "talk";
constexpr int kFrameDigits = 4;

// The script given with --script: its name as given, compiled, and the source line of each
// record (none for a compiled script); empty for the demo's own scene.
std::string g_UserScriptName;
std::vector<uint8_t> g_UserScript;
std::vector<int> g_UserScriptLines;
// The frames this run wrote, by name: the others of an earlier run are removed once it has worked.
std::set<std::string> g_FramesWritten;

// Each file the script names that the demo data lacks, named as the game names it with that
// configuration, on stderr with the line that names it; the script plays all the same, as the
// game plays it.
void ReportMissingFiles(const CConfigData& config) {
  std::vector<ScriptCommand> records;
  if (!ReadCompiledScript(g_UserScript.data(), g_UserScript.size(), records)) return;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string place = i < g_UserScriptLines.size() ? std::to_string(g_UserScriptLines[i])
                                                             : "record " + std::to_string(records[i].id);
    for (const std::string& file : MissingScriptFiles(records[i], config))
      std::fprintf(stderr, "%s:%s: %s: no such file in the demo data\n", g_UserScriptName.c_str(), place.c_str(),
                   VostDiskPathOfShown(file).c_str());
  }
}

// What the talk player logs (a file a command names that cannot be found, ...), the lines the
// game writes to its log, on the standard output in UTF-8.
class CLogLines : public VostGameSDK4th::Base::Auxiliary::IDebugWindowSink {
 public:
  void Output(const char* shiftJis) override { std::printf("%s\n", vost::gdi::ShiftJisToUtf8(shiftJis).c_str()); }
  void Clear() override {}
  void Open() override {}
};

using Options = ToolApp::DemoFramesOptions;

// The demo scene's compiled script is built beside this program; found from the program's own
// place, so no compiled unit holds the build folder's path (the compiler cache serves any checkout).
std::filesystem::path DemoScript() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "talk_demo.bin";
}

class CTalkFramesFrame : public AppFrame::CAppFrame {
 public:
  explicit CTalkFramesFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    if (!ToolApp::EnterFolder(m_Options.data)) return;
    if (!PlaceScript()) return;
    const char* script = g_UserScript.empty() ? kScript : kUserScript;
    G3D::CDirect3DDrawFrame drawFrame;
    m_Device = ToolApp::FrameDevice();
    if (!m_Device) return;
    CConfigData config;
    config.SetDefaultConfig();
    config.m_ScreenWidth = kWidth;
    config.m_ScreenHeight = kHeight;
    config.m_FPS = kFramesPerSecond;  // the generated settings leave the frame rate out
    config.ConfigData[CONFIG_EFFECTS] = 1;    // motions and screen effects on
    config.ConfigData[CONFIG_MESSAGE_SPEED] = 80;   // message speed: the glyphs fade in
    config.ConfigData[CONFIG_WINDOW_OPACITY] = 100;  // window opacity
    config.ConfigData[CONFIG_SIZE_CLASS] = 0;
    if (!g_UserScript.empty()) ReportMissingFiles(config);
    VostGameSDK4th::GameBase::CTexturePool pool;
    CTalkManager talk(&config, &pool, nullptr, nullptr, false);
    talk.SetDrawFrame(&drawFrame);
    CLogLines log;
    auto* debugWindow = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    debugWindow->SetWindowSink(&log);
    debugWindow->Enable();
    const bool played = talk.PlayScript(script);
    if (played) {
      PlayScene(drawFrame, talk);
      if (g_UserScript.empty()) ShowChoices(drawFrame, talk);
    }
    debugWindow->SetWindowSink(nullptr);
    if (!played) {
      ToolApp::Tell(std::string(script) + ": cannot be played (the talk scene did not start it)");
      return;
    }
    std::printf("%d frames of %d x %d written to %s\n", m_Written, kWidth, kHeight, m_Options.out.c_str());
  }

 private:
  // The script to play under "scenario" in the data folder: the demo's, or the one given.
  static bool PlaceScript() {
    std::error_code error;
    std::filesystem::create_directories("scenario", error);
    if (g_UserScript.empty()) {
      std::filesystem::copy_file(DemoScript(), "scenario/talk_demo.bin",
                                 std::filesystem::copy_options::overwrite_existing, error);
    } else {
      std::ofstream out("scenario/user.bin", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(g_UserScript.data()), std::streamsize(g_UserScript.size()));
      if (!out) error = std::make_error_code(std::errc::io_error);
    }
    if (error) ToolApp::Tell("the script cannot be placed in the data folder (" + error.message() + ")");
    return !error;
  }

  // Clicks once each whole message has been read for a while.
  void PlayScene(G3D::CDirect3DDrawFrame& drawFrame, CTalkManager& talk) {
    int reading = 0;
    while (!talk.IsFinished() && m_Frame < kFrameLimit) {
      CTalkMessageManager& messages = talk.GetMessageManager();
      GameFrame(drawFrame, talk, reading == kReadingFrames);
      const bool whole = messages.IsMessageVisible() && !messages.IsMessageTyping() && !messages.IsMessageHiding();
      reading = whole ? reading + 1 : 0;
    }
  }

  // The choice plate as a loaded save shows it: the scene's state with the choices on.
  void ShowChoices(G3D::CDirect3DDrawFrame& drawFrame, CTalkManager& talk) {
    TalkManagerData saved;
    talk.GetSaveData(saved);
    saved.m_Selection.m_Active = true;
    saved.m_Selection.m_Count = 2;
    saved.m_Selection.m_Text[0] = "obj\\sel_001.bmp";
    saved.m_Selection.m_Text[1] = "obj\\sel_002.bmp";
    talk.SetSaveData(saved);
    for (int i = 0; i < kChoiceFrames; ++i) GameFrame(drawFrame, talk, false);
  }

  void GameFrame(G3D::CDirect3DDrawFrame& drawFrame, CTalkManager& talk, bool click) {
    talk.SetScreenOffset(-9999, -9999);
    talk.UpdateInput(click, false, true, -9999, -9999);
    talk.Update();
    if (drawFrame.IsDeviceLost()) drawFrame.RestoreDevice();
    if (drawFrame.BeginScene()) {
      talk.Draw();
      drawFrame.EndScene();
      const bool effect = talk.GetCgManager().IsTrans() || talk.GetCgManager().IsShake();
      if (m_Frame % (effect ? kEffectFrameStep : kFrameStep) == 0) SaveFrame();
      drawFrame.Present();
    }
    ++m_Frame;
  }

  void SaveFrame() {
    const std::string name = ToolApp::FrameFileName(kFrameStem, m_Frame, kFrameDigits);
    if (!ToolApp::SaveBackBuffer(m_Device, m_Options.out + "/" + name)) return;
    g_FramesWritten.insert(name);
    ++m_Written;
  }

  const Options& m_Options;
  G3D::CD3DDevice* m_Device = nullptr;
  int m_Frame = 0;
  int m_Written = 0;
};

// The frames of an earlier run into the same OUT that this run did not write again: a shorter
// scene would leave some among the new. Only plain files named exactly as this program names its
// frames go: a link or folder of that name, and the writer's own files (talk-notes.bmp), are
// someone else's. One that stays is named: it would pass for a frame of this run.
void RemoveEarlierFrames(const std::filesystem::path& out) {
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(out, error)) {
    const std::string name = entry.path().filename().string();
    std::error_code kind;
    if (!ToolApp::IsFrameFileName(name, kFrameStem, kFrameDigits) || g_FramesWritten.count(name) ||
        entry.symlink_status(kind).type() != std::filesystem::file_type::regular)
      continue;
    if (!std::filesystem::remove(entry.path(), kind) && kind)
      ToolApp::Tell(entry.path().string() + ": an earlier frame cannot be removed (" + kind.message() + ")");
  }
}

}  // namespace

constexpr char kUsage[] =
    "usage: talkframes OUT [--script SCRIPT] [--files FOLDER] [--data DRAWN]\nWrites the demo data to OUT/data and plays the demo's first talk scene, or SCRIPT (its\n"
    "text form or compiled), writing the frames a player sees to OUT/talk-NNNN.bmp. --files lays the\n"
    "files of FOLDER over the demo data first (FOLDER/bg/mine.bmp is the script's bg\\\\mine.bmp).\n"
    "--data copies the demo data makedemodata wrote to DRAWN (with no --base) instead of drawing it\n"
    "again.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1, {{"--script", 1}, {"--files", 1}, {"--data", 1}});
  if (const std::string why = DemoData::ReadsDemoSources(arguments.Value("--files"), arguments.Value("--data"));
      !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  const std::string ownFiles = ToolApp::StartedInPath(arguments.Value("--files"));
  const std::string drawn = ToolApp::StartedInPath(arguments.Value("--data"));
  if (arguments.Has("--script")) {
    std::string message;
    g_UserScriptName = arguments.Value("--script");
    std::vector<std::string> warnings;
    const bool loaded =
        VostGameSDK4th::Tools::LoadTalkScriptFile(g_UserScriptName, g_UserScript, message, &g_UserScriptLines, &warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    if (!loaded) {
      ToolApp::Tell(message);
      return 1;
    }
    ToolApp::CRunInputs::Get().Add(g_UserScriptName, false);
  }
  const std::filesystem::path out = ToolApp::OutFolder(arguments.Plain(0));
  const int exitCode = ToolApp::RunDemoFrames<CTalkFramesFrame>(out, "talkframes", kWidth, kHeight, ownFiles, drawn);
  if (exitCode == 0) RemoveEarlierFrames(out);
  return exitCode;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
