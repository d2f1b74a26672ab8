// Runs Squirrel scripts from the command line.
//   sqrun FILE.nut          runs the script, printing to standard output
//   sqrun --check FOLDER    runs every FOLDER/*.nut and compares its output with FOLDER/*.out
#include "platform/squirrel/ScriptHost.h"
#include "tools/common/ToolArguments.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::string* g_capture = nullptr;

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

int Check(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> scripts;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".nut") scripts.push_back(e.path());
  std::sort(scripts.begin(), scripts.end());
  int failures = 0;
  for (const auto& script : scripts) {
    std::string source, expected, actual;
    std::filesystem::path outFile = script;
    outFile.replace_extension(".out");
    if (!ReadFile(script, source) || !ReadFile(outFile, expected)) {
      std::cerr << script << ": cannot read the script or its expected output\n";
      ++failures;
      continue;
    }
    g_capture = &actual;
    vost::squirrel::RunSquirrelSource(source, script.filename().string(), Print);
    g_capture = nullptr;
    if (actual != expected) {
      std::cerr << script.filename().string() << ": output differs\n--- expected\n" << expected << "\n--- actual\n" << actual << "\n";
      ++failures;
    } else {
      std::cout << script.filename().string() << ": ok\n";
    }
  }
  return failures == 0 && !scripts.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(
      argc, argv,
      "usage: sqrun FILE.nut          runs the script, printing to standard output\n"
      "       sqrun --check FOLDER    runs every FOLDER/*.nut and compares its output with FOLDER/*.out\n",
      0, 1, {{"--check", 1}});
  if (arguments.Has("--check") == !arguments.Plain(0).empty()) arguments.Refuse("give FILE.nut or --check FOLDER");
  if (arguments.Has("--check")) {
    std::error_code error;
    if (!std::filesystem::is_directory(arguments.Value("--check"), error))
      arguments.Refuse(arguments.Value("--check") + ": not a folder");
    return Check(arguments.Value("--check"));
  }
  const std::string file = arguments.Plain(0);
  std::string source;
  if (!ReadFile(file, source)) {
    std::cerr << "cannot read " << file << "\n";
    return 1;
  }
  return vost::squirrel::RunSquirrelSource(source, file, Print) ? 0 : 1;
}
