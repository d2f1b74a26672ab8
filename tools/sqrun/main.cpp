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
    "Ends with 1 when a script cannot be read or fails; --check also when an output differs or the\n"
    "folder holds no script.\n";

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

// Runs the script at `path`, named `name` (as on disk) in what it prints: as written when it holds
// no "#include", else joined with its includes; false, with the reason on stderr when it cannot be
// read, when it does not compile or stops with an error. The joined script names its files in the
// program's Shift-JIS, an include as its line writes it: what is printed names them as on disk.
bool Run(const std::filesystem::path& path, const std::string& name) {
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
    return false;
  }
  if (std::string written; !script.includes && ReadFile(full, written))
    return vost::squirrel::RunSquirrelSource(WithoutUtf8Mark(std::move(written)), name, Print, {}, g_fused);
  if (!joined) {
    std::cerr << script.error << "\n";
    return false;
  }
  return vost::squirrel::RunSquirrelSource(std::string(script.text.begin(), script.text.end()), name, Print,
                                           std::move(script.parts), g_fused);
}

int Check(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> scripts;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".nut") scripts.push_back(e.path());
  std::sort(scripts.begin(), scripts.end());
  if (scripts.empty()) {
    ToolApp::Tell(folder.string() + ": no .nut scripts to check");
    return 1;
  }
  int failures = 0;
  for (const auto& script : scripts) {
    std::string expected, actual;
    std::filesystem::path outFile = script;
    outFile.replace_extension(".out");
    if (const std::string why = ToolApp::InputRefusal(outFile); !why.empty() || !ReadFile(outFile, expected)) {
      ToolApp::Tell(why.empty() ? outFile.string() + ": cannot be read (the expected output)" : why);
      ++failures;
      continue;
    }
    g_capture = &actual;
    Run(script, script.filename().string());
    g_capture = nullptr;
    if (actual != expected) {
      std::cerr << script.filename().string() << ": output differs\n--- expected\n" << expected << "\n--- actual\n" << actual << "\n";
      ++failures;
    } else {
      std::cout << script.filename().string() << ": ok\n";
    }
  }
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
    return Run(file, file) ? 0 : 1;
  }
  if (!arguments.Plain(0).empty())
    arguments.Refuse("\"" + arguments.Plain(0) + "\" is one word too many (--check runs the scripts of its FOLDER)");
  if (const std::string why = ToolApp::FolderRefusal(arguments.Value("--check")); !why.empty()) arguments.Refuse(why);
  return Check(arguments.Value("--check"));
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
