// Runs plain Squirrel scripts from the command line as Squirrel 2.2 runs them; a script with
// "#include" lines is read as the game reads its scene scripts.
//   sqrun FILE.nut          runs the script, printing to standard output
//   sqrun --check FOLDER    runs every FOLDER/*.nut and compares its output with FOLDER/*.out
//   --plain                 runs the instructions as compiled, without the interpreter's fused steps
#include "platform/squirrel/ScriptHost.h"
#include "platform/win32/kernel/DiskPath.h"
#include "sdk/base/file/JoinedScript.h"
#include "tools/common/ProgramPaths.h"
#include "tools/common/ToolArguments.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: sqrun FILE.nut          runs the script, printing to standard output\n"
    "       sqrun --check FOLDER    runs every FOLDER/*.nut and compares its output with FOLDER/*.out\n"
    "       --plain                 runs the instructions as compiled, without the interpreter's fused\n"
    "                               steps (slower; the output must not differ)\n"
    "Runs plain Squirrel 2.2: the language and its base library, without the game's script\n"
    "functions. A script without \"#include\" runs exactly as written. One with \"#include\" lines is\n"
    "read as the game reads its scene scripts: each included file once, beside the file that\n"
    "includes it unless its name starts at a root (\"/home/me/lib.nut\"), comments and stray '#'\n"
    "left out, texts in quotes kept. A UTF-8 byte-order mark is skipped, as Squirrel 2.2.4 does.\n"
    "Ends with 1 when a script cannot be read or fails; --check also when an output differs, a\n"
    "script cannot be read or checked (a folder, a FIFO, an include missing) or the folder holds no\n"
    "script.\n";

std::string* g_capture = nullptr;
bool g_fused = true;  // off with --plain

void Print(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vost::squirrel::FormatPrinted(fmt, ap);
  va_end(ap);
  if (g_capture) *g_capture += text;
  else std::fwrite(text.data(), 1, text.size(), stdout);
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Squirrel 2.2.4 reads a file that begins with a UTF-8 byte-order mark from after the mark.
std::string WithoutUtf8Mark(std::string source) {
  namespace File = VostGameSDK4th::Base::File;
  if (source.rfind(File::kUtf8Mark, 0) == 0) source.erase(0, sizeof File::kUtf8Mark - 1);
  return source;
}

// How a script's run ended: it ran to its end, it ran and failed (a compile or runtime error,
// reported as the engine prints it), or it never ran because it or an include could not be read.
enum class RunEnd { kRan, kFailed, kNotRead };

// Runs the script at `path`, named `name` (as on disk) in what it prints: as written when it holds
// no "#include", else joined with its includes; the reason on stderr when it cannot be read, when
// it does not compile or stops with an error. The joined script names its files in the program's
// Shift-JIS, an include as its line writes it: what is printed names them as on disk.
RunEnd Run(const std::filesystem::path& path, const std::string& name) {
  namespace File = VostGameSDK4th::Base::File;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  File::JoinedScript script;
  const bool joined = !error && File::ReadJoinedScript(VostProgramPath(full.string()), script, VostProgramPath(name),
                                                       File::Utf8Mark::kSkipped);
  // A message begins with the file it is about.
  const size_t place = ToolApp::PlaceEnd(script.error);
  script.error = place == std::string::npos ? VostDiskPath(script.error)
                                            : VostDiskPathOfShown(script.error.substr(0, place)) +
                                                  VostDiskPath(script.error.substr(place));
  for (vost::squirrel::SourcePart& part : script.parts) part.file = VostDiskPathOfShown(part.file);
  if (!joined && script.error.empty()) {
    const std::string why = ToolApp::InputRefusal(path);
    ToolApp::Tell(why.empty() ? path.string() + ": cannot be read (the file layer could not read it)" : why);
    return RunEnd::kNotRead;
  }
  const auto ended = [](bool ran) { return ran ? RunEnd::kRan : RunEnd::kFailed; };
  if (std::string written; !script.includes && ReadFile(full, written))
    return ended(vost::squirrel::RunSquirrelSource(WithoutUtf8Mark(std::move(written)), name, Print, {}, g_fused));
  if (!joined) {
    std::cerr << script.error << "\n";
    return RunEnd::kNotRead;
  }
  return ended(vost::squirrel::RunSquirrelSource(std::string(script.text.begin(), script.text.end()), name, Print,
                                                 std::move(script.parts), g_fused));
}

// The scripts of `folder` (every name ending in ".nut", whatever it is: one that is no file is
// counted, not passed over), sorted; false with a line on stderr when the folder cannot be listed.
bool ScriptsOf(const std::filesystem::path& folder, std::vector<std::filesystem::path>& scripts) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".nut") scripts.push_back(it->path());
  if (error) ToolApp::Tell(folder.string() + ": cannot be read (" + error.message() + ")");
  std::sort(scripts.begin(), scripts.end());
  return !error;
}

// Whether `script` ran and printed what its ".out" beside it holds; a line on stderr naming the
// file when not. A script that cannot be read (a folder, a FIFO, an include missing) or whose
// expected output cannot be read is not checked, which fails it, whatever the ".out" holds.
bool Matches(const std::filesystem::path& script) {
  if (const std::string why = ToolApp::InputRefusal(script); !why.empty()) {
    ToolApp::Tell(why);
    return false;
  }
  std::string expected, actual;
  std::filesystem::path outFile = script;
  outFile.replace_extension(".out");
  if (const std::string why = ToolApp::InputRefusal(outFile); !why.empty() || !ReadFile(outFile, expected)) {
    ToolApp::Tell(why.empty() ? outFile.string() + ": cannot be read (the expected output)" : why);
    return false;
  }
  const std::string name = script.filename().string();
  g_capture = &actual;
  const RunEnd end = Run(script, name);
  g_capture = nullptr;
  if (end == RunEnd::kNotRead) {
    ToolApp::Tell(script.string() + ": not checked (it did not run)");
    return false;
  }
  if (actual != expected) {
    std::cerr << name << ": output differs\n--- expected\n" << expected << "\n--- actual\n" << actual << "\n";
    return false;
  }
  std::cout << name << ": ok\n";
  return true;
}

int Check(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> scripts;
  if (!ScriptsOf(folder, scripts)) return 1;
  if (scripts.empty()) {
    ToolApp::Tell(folder.string() + ": no .nut scripts to check");
    return 1;
  }
  const auto failures = std::count_if(scripts.begin(), scripts.end(), [](const auto& script) { return !Matches(script); });
  std::cout << scripts.size() << (scripts.size() == 1 ? " script" : " scripts") << " checked, " << failures << " failed\n";
  return failures == 0 ? 0 : 1;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(argc, argv, kUsage, 0, 1, {{"--check", 1}, {"--plain", 0}});
  g_fused = !arguments.Has("--plain");
  if (!arguments.Has("--check")) {
    if (arguments.Plain(0).empty()) arguments.Refuse("give FILE.nut or --check FOLDER");
    const std::string file = arguments.Plain(0);
    if (const std::string why = ToolApp::InputRefusal(file); !why.empty()) {
      ToolApp::Tell(why);
      return 1;
    }
    return Run(file, file) == RunEnd::kRan ? 0 : 1;
  }
  if (!arguments.Plain(0).empty())
    arguments.Refuse("\"" + arguments.Plain(0) + "\" is one word too many (--check runs the scripts of its FOLDER)");
  // A folder that is missing or is none is an input that cannot be read, not a wrong argument.
  if (const std::string why = ToolApp::FolderRefusal(arguments.Value("--check")); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  return Check(arguments.Value("--check"));
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
