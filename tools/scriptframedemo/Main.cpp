// The demo game's script-driven frame in a begin scene, in a window that is never shown to
// anybody: the first scene, a click that calls the demo scene (a turning star, a divided sprite,
// particles, three buttons, music), a click on its second button, a save and its thumbnail while
// it runs, a click on its first button that returns, and the save loaded back; then its third
// button, which resets to the title, a click there that plays a talk in the talk scene, the exit
// question asked over the talk and cancelled with the right button, clicks through the talk, and
// the reset to the entry point that starts the first scene again.
// Every tenth frame is written as BMP, and the thumbnail as thumbnail.bmp.
//   scriptframedemo OUT [--frames N]     the demo data is written to OUT first, before the
//                                        program settings are read, so that the talk window is
//                                        the demo's
//   scriptframedemo OUT --scene MAIN.nut [--frames N]
//                                        runs a scene script of one's own (Squirrel source, its
//                                        function "scene") over the demo data in OUT/data instead,
//                                        clicked once a second; a script error is printed as
//                                        file:line(:column) and exits 1 with nothing written
//   --files FOLDER                       lays one's own pictures, sounds and scripts over the
//                                        demo data first; with or without --scene, a script error
//                                        leaves no OUT that this run made
//   --data DRAWN                         copies the demo data makedemodata wrote to DRAWN (with
//                                        no --base) instead of drawing it again
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolArguments.h"
#include "tools/gamehost/DemoFrameHost.h"

#include "platform/win32/gdi/FontFace.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/gameframewithscript/ExecuteTalkScene.h"
#include "sdk/gameframewithscript/Squirrel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

namespace AppFrame = VostGameSDK4th::Base::AppFrame;
namespace G2D = VostGameSDK4th::Base::Graphics::Graphics2D;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFrameStep = 10;
// A scene of one's own is clicked at the window's centre once a second.
constexpr int kSceneClickFrames = 60;
constexpr POINT kCentre{kWidth / 2, kHeight / 2};

struct Options {
  int frames = 900;
};

// What the command line asked for; the folders absolute, as the program's folder becomes the
// current one.
struct Request {
  std::string out;        // the frames
  std::string data;       // the demo data: OUT, or OUT/data for a scene of one's own
  std::string scene;      // the scene of one's own as given; empty for the demo's scenes
  std::string sceneFile;  // its path as the frame reads it
  std::string frames;     // where its frames wait until it has run without an error
};
Request& TheRequest() {
  static Request request;
  return request;
}

// The file:line:column of a compile error the frame reports ("FILE line = (L) column = (C) :
// error MESSAGE"), as "FILE:L:C: MESSAGE"; empty for any other line.
std::string CompileErrorOf(const std::string& line) {
  const size_t at = line.find(" line = (");
  int row = 0, column = 0, consumed = 0;
  if (at == std::string::npos ||
      std::sscanf(line.c_str() + at, " line = (%d) column = (%d) : error %n", &row, &column, &consumed) != 2 ||
      consumed == 0)
    return "";
  return line.substr(0, at) + ":" + std::to_string(row) + ":" + std::to_string(column) + ": " + (line.c_str() + at + consumed);
}

// A report of the frame placed at a script line ("FILE.nut:L: ..."): an include that cannot be
// read, a native given too few or too many arguments or one of another type, a picture that
// cannot be loaded.
bool IsPlacedReport(const std::string& line) {
  const size_t at = line.find(".nut:");
  if (at == std::string::npos) return false;
  const size_t digits = std::strspn(line.c_str() + at + 5, "0123456789");
  return digits > 0 && line.compare(at + 5 + digits, 2, ": ") == 0;
}

// What the script reader refuses (an include that cannot be read or is malformed, a comment or
// literal never closed, a UTF-8 file) stops the scene as an error does.
bool IsReadError(const std::string& line) {
  if (!IsPlacedReport(line)) return false;
  for (const char* refusal : {": cannot include \"", "#include", " opened here is never closed", " opened here is not closed on its line",
                              ": the file is UTF-8"})
    if (line.find(refusal) != std::string::npos) return true;
  return false;
}

// The message of a runtime error report ("AN ERROR HAS OCCURED [MESSAGE]"); empty for any other line.
std::string RuntimeErrorOf(const std::string& line) {
  static const std::string kOpening = "AN ERROR HAS OCCURED [";
  const size_t at = line.find(kOpening);
  if (at == std::string::npos || line.back() != ']') return "";
  return line.substr(at + kOpening.size(), line.size() - at - kOpening.size() - 1);
}

// "FILE:L" of a call stack line of a script function ("*FUNCTION [NAME()] FILE line [L]"); empty
// for a native's (line -1) and any other line.
std::string ScriptPlaceOf(const std::string& line) {
  const size_t name = line.find("*FUNCTION ["), file = line.find("()] "), row = line.rfind(" line [");
  if (name != 0 || file == std::string::npos || row == std::string::npos || row < file + 4) return "";
  const int number = std::atoi(line.c_str() + row + 7);
  if (number < 0) return "";
  return line.substr(file + 4, row - file - 4) + ":" + std::to_string(number);
}

// A line of the frame as a person reads it: the file it names where the frame places a report
// (a call stack's "*FUNCTION [F()] FILE line [L]", a compile error's "FILE line = (L) column = (C)
// : error ...", a report's "FILE:L: ...") as its path on disk, the rest turned from Shift-JIS.
// The separators searched for hold no byte that is the second of a Shift-JIS character.
std::string PersonLine(const std::string& shiftJis) {
  constexpr size_t npos = std::string::npos;
  size_t from = 0, to = shiftJis.find(" line = (");
  if (shiftJis.rfind("*FUNCTION [", 0) == 0) {
    const size_t name = shiftJis.find("()] ");
    from = name == npos ? npos : name + 4;
    to = shiftJis.rfind(" line [");
  } else if (to == npos) {
    to = ToolApp::PlaceEnd(shiftJis);
  }
  const auto text = [](const std::string& part) { return vost::gdi::ShiftJisToUtf8(part.c_str()); };
  if (from == npos || to == npos || to < from) return text(shiftJis);
  return text(shiftJis.substr(0, from)) + VostDiskPathOfShown(shiftJis.substr(from, to - from)) +
         text(shiftJis.substr(to));
}

// What the scripts print, on the standard output in UTF-8 (the frame's lines are Shift-JIS, the
// files they name the disk's bytes), the scene of one's own named as on the command line (the
// frame shows it so); the reports placed at a script line on stderr too. The first script error
// the frame reports is kept as "file:line(:column): message", a runtime error placed in the
// innermost script function of its call stack.
class CScriptReportSink : public VostGameSDK4th::Base::Auxiliary::IDebugWindowSink {
 public:
  void Output(const char* shiftJis) override {
    const size_t breaks = std::strspn(shiftJis, "\n");
    const std::string line = PersonLine(shiftJis + breaks);
    std::printf("%s%s\n", std::string(breaks, '\n').c_str(), line.c_str());
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Error.empty()) return;
    if (IsReadError(line)) {
      m_Error = line;
    } else if (IsPlacedReport(line)) {
      std::fprintf(stderr, "%s\n", line.c_str());
    } else if (m_Runtime.empty()) {
      m_Error = CompileErrorOf(line);
      m_Runtime = RuntimeErrorOf(line);
    } else if (const std::string place = ScriptPlaceOf(line); !place.empty()) {
      m_Error = place + ": " + m_Runtime;
    }
  }
  void Clear() override {}
  void Open() override {}

  std::string Error() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Error;
  }

 private:
  std::mutex m_Lock;
  std::string m_Error, m_Runtime;
};

CScriptReportSink& Reports() {
  static CScriptReportSink sink;
  return sink;
}

// What happens in which frame: a click on the first scene, a click on the demo scene's second
// button, a save, a click on its first button (the return), a load, a click on its third button
// (to the title), a click on the title (the talk), the exit question asked over the talk (it is
// half open in frame 500) and cancelled with the right button, clicks through the talk.
enum class Step { kNone, kSave, kLoad, kAsk };
Step StepAt(int frame) {
  if (frame == 90) return Step::kSave;
  if (frame == 170) return Step::kLoad;
  if (frame == 492) return Step::kAsk;
  return Step::kNone;
}
struct CursorStop {
  int from, until, clickAt;
  POINT at;
  bool right = false;
};
constexpr CursorStop kCursor[] = {
    {0, 60, 20, {640, 300}},      {60, 100, 70, {640, 584}},    {100, 120, 110, {420, 584}},
    {230, 240, 235, {860, 584}},  {400, 410, 405, {640, 300}},  {520, 530, 525, {640, 300}, true}};
// After the question: a click every 20 frames moves the talk on until it has ended.
constexpr int kTalkClicksFrom = 550, kTalkClicksUntil = 700;
ToolApp::ScriptedCursor CursorAt(int frame) {
  for (const CursorStop& stop : kCursor) {
    if (frame >= stop.from && frame < stop.until) return {stop.at, frame == stop.clickAt, stop.right};
  }
  return {POINT{640, 300}, frame >= kTalkClicksFrom && frame < kTalkClicksUntil && frame % 20 == 0};
}

class CDemoFrame : public AppFrame::CAppFrame {
 public:
  explicit CDemoFrame(const Options& options) : m_Options(options) {}

  void Main() override {
    auto* debugWindow = VostGameSDK4th::Base::Auxiliary::CDebugWindow::GetInstance();
    debugWindow->SetWindowSink(&Reports());
    debugWindow->Enable();
    const Request& request = TheRequest();
    const auto run = [this, &request](ToolApp::CDemoFrameHost& host) {
      request.scene.empty() ? _RunDemo(host) : _RunScene(host);
    };
    ToolApp::HostDemoFrame(*this, request.data, run, request.sceneFile);
    debugWindow->SetWindowSink(nullptr);
  }

 private:
  void _RunDemo(ToolApp::CDemoFrameHost& host) {
    auto& frame = host.Scene().GetFrame();
    const std::string& out = TheRequest().out;
    const std::string slot = VostProgramPath(out + "/save001.sav");  // the frame saves by its own paths
    const auto cursor = [&](int i) {
      _Play(frame, StepAt(i), slot);
      return CursorAt(i);
    };
    _Report(host.Run(out, m_Options.frames, kFrameStep, cursor, [&](int) { _StopAtError(host); }));
  }

  // The scene of one's own, clicked at a steady pace, until its frames are done or it fails.
  void _RunScene(ToolApp::CDemoFrameHost& host) {
    const auto cursor = [](int i) { return ToolApp::ScriptedCursor{kCentre, i > 0 && i % kSceneClickFrames == 0}; };
    _Report(host.Run(TheRequest().frames, m_Options.frames, kFrameStep, cursor, [&](int) { _StopAtError(host); }));
  }

  static void _StopAtError(ToolApp::CDemoFrameHost& host) {
    if (!Reports().Error().empty()) host.Stop();
  }

  static void _Report(int written) {
    if (Reports().Error().empty()) std::printf("%d frames written to %s\n", written, TheRequest().out.c_str());
  }

  static bool _WriteThumbnail(VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript& frame, const std::string& file) {
    std::string why;
    const auto write = [&frame](const std::string& path) {
      return G2D::ISurface::SaveBmp(&frame.GetSaveSmallImage(), VostProgramPath(path));
    };
    if (ToolApp::WriteOutput(file, write, why)) return true;
    ToolApp::Tell(why);
    return false;
  }

  // The frame's save, load or question of this step.
  static void _Play(VostGameSDK4th::GameFrameWithScript::CGameFrameWithScript& frame, Step step, const std::string& slot) {
    const std::string& out = TheRequest().out;
    if (step == Step::kSave) {
      std::printf("save %s, thumbnail %s\n", frame.SaveGame(slot) ? "written" : "failed",
                  frame.CreateSaveSmallImage() && _WriteThumbnail(frame, out + "/thumbnail.bmp") ? "written" : "failed");
    }
    if (step == Step::kLoad) std::printf("load %s\n", frame.LoadGame(slot) ? "done" : "failed");
    if (step == Step::kAsk) {
      auto* talk = dynamic_cast<VostGameSDK4th::GameFrameWithScript::CExecuteTalkScene*>(
          frame.GetSceneControl().GetCurrentScene());
      const bool asked = talk && talk->GetMessageBox()->Open(0);
      if (asked) talk->GetMessageBox()->Show();
      std::printf("exit question %s\n", asked ? "asked" : "not asked: no talk scene");
    }
  }

  const Options& m_Options;
};


// The scene of one's own as the frame reads it: its full path on the frame's drive, shown in the
// frame's messages as the command line named it; false, with a line on stderr, when it cannot be
// read.
bool FindScene(Request& request) {
  std::error_code error;
  const fs::path path = fs::absolute(request.scene, error);
  if (const std::string why = error ? ToolApp::UnreadableRefusal(request.scene, error) : ToolApp::InputRefusal(request.scene);
      !why.empty()) {
    ToolApp::Tell(why);
    return false;
  }
  ToolApp::CRunInputs::Get().Add(request.scene, false);
  request.sceneFile = VostProgramPath(path.string());
  VostGameSDK4th::GameBase::CSquirrel::ShowScriptAs(request.sceneFile, VostProgramPath(request.scene));
  return true;
}

// After the run of a scene of one's own: its frames moved to OUT when it ran without an error;
// else they are dropped, with the data and the output folders when this run made them.
bool SettleSceneFrames(const Request& request, bool failed, bool outWasThere, bool dataWasThere) {
  std::error_code error;
  if (!failed) {
    // Each frame moved as the tools write a file: never over a folder, link or FIFO.
    bool moved = true;
    for (const fs::directory_entry& frame : fs::directory_iterator(request.frames, error)) {
      const fs::path target = fs::path(request.out) / frame.path().filename();
      std::string why = ToolApp::OutputRefusal(target);
      if (why.empty()) {
        fs::rename(frame.path(), target, error);
        if (error) why = target.string() + ": cannot be written (" + error.message() + ")";
      }
      if (!why.empty()) ToolApp::Tell(why);
      moved = moved && why.empty();
      error.clear();
    }
    fs::remove_all(request.frames, error);
    return moved && !error;
  }
  fs::remove_all(dataWasThere ? request.frames : request.data, error);
  if (!outWasThere) fs::remove(request.out, error);
  return true;
}

}  // namespace

constexpr char kUsage[] =
    "usage: scriptframedemo OUT [--frames N] [--scene MAIN.nut] [--files FOLDER] [--data DRAWN]\n"
    "Writes the demo data to OUT and plays the demo's frame scripts for N frames (900), every tenth\n"
    "frame to OUT/frame-NNN.bmp; with --scene, plays the scene script MAIN.nut (its function\n"
    "\"scene\") over the demo data in OUT/data instead. --files lays the files of FOLDER over the\n"
    "demo data first (FOLDER/pg/mine.bmp is the script's pg\\\\mine.bmp). --data copies the demo data\n"
    "makedemodata wrote to DRAWN (with no --base) instead of drawing it again.\n";

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 1, 1,
                                          {{"--frames", 1, true}, {"--scene", 1}, {"--files", 1}, {"--data", 1}});
  Request& request = TheRequest();
  request.scene = arguments.Value("--scene");
  const std::string ownFiles = ToolApp::StartedInPath(arguments.Value("--files"));
  const std::string drawn = ToolApp::StartedInPath(arguments.Value("--data"));
  const bool outWasThere = fs::exists(fs::absolute(arguments.Plain(0)));
  // A scene or a folder that cannot be read leaves no OUT behind.
  if (!request.scene.empty() && !FindScene(request)) return 1;
  if (const std::string why = DemoData::ReadsDemoSources(arguments.Value("--files"), arguments.Value("--data"));
      !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  request.out = ToolApp::OutFolder(arguments.Plain(0)).string();
  request.data = request.scene.empty() ? request.out : request.out + "/data";
  request.frames = request.scene.empty() ? "" : request.data + "/.preview-frames";
  Options options;
  options.frames = arguments.Count("--frames", 0, options.frames);
  // A scene of one's own that never waits for a frame would hold the preview for ever.
  VostGameSDK4th::GameBase::CSquirrel::StopLongRuns(true);
  const bool dataWasThere = fs::exists(request.data);
  if (std::string error; !DemoData::PutDemoData(request.data, drawn, ownFiles, error)) {
    ToolApp::Tell(error);
    return 1;
  }
  std::error_code error;
  if (!request.frames.empty()) {
    fs::remove_all(request.frames, error);
    fs::create_directories(request.frames, error);
  }
  if (!ToolApp::EnterFolder(request.data)) return 1;  // where the program settings are read
  const int exitCode = ToolApp::RunToolApp<CDemoFrame>("scriptframedemo", kWidth, kHeight, options);
  const std::string scriptError = Reports().Error();
  if (!scriptError.empty()) std::fprintf(stderr, "%s\n", scriptError.c_str());
  if (!request.frames.empty() && !SettleSceneFrames(request, !scriptError.empty(), outWasThere, dataWasThere)) {
    ToolApp::Tell("the frames could not be moved to " + request.out);
    return 1;
  }
  // The demo's own scripts, or those --files laid over them, failed: an OUT this run made holds
  // nothing worth keeping, as with a scene of one's own.
  if (request.frames.empty() && !scriptError.empty() && !outWasThere) fs::remove_all(request.out, error);
  return scriptError.empty() ? exitCode : 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
