// Classic script workloads, each run in one go as a whole process by our runner (`sqrun`), by the
// reference Squirrel 2.2.4 interpreter when $VOST_SQ_REFERENCE names it at run time and by Lua 5.4
// when `lua5.4` is installed;
// the engine also runs each script in this process (no start-up cost: the figure to profile).
// Every program prints its result, and the runs of one workload must agree.
#include "platform/squirrel/squirrel.h"
#include "testsupport/ScratchFolder.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>

namespace {
struct Workload {
  const char* name;
  const char* squirrel;  // also valid Squirrel 2.2.4
  const char* lua;
};

const Workload kWorkloads[] = {
    {"fib27",
     "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }\nprint(fib(27))",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end io.write(fib(27))"},
    {"array_loops",
     "local a = array(100000, 0)\nfor (local i = 0; i < 100000; i++) a[i] = i\n"
     "local s = 0\nfor (local r = 0; r < 20; r++) foreach (v in a) s += v\nprint(s)",
     "local a = {} for i = 1, 100000 do a[i] = i - 1 end "
     "local s = 0 for r = 1, 20 do for _, v in ipairs(a) do s = s + v end end io.write(s)"},
    {"table_keys",
     "local t = {}\nfor (local i = 0; i < 50000; i++) t[\"k\" + i] <- i\n"
     "local s = 0\nfor (local r = 0; r < 10; r++) for (local i = 0; i < 50000; i++) s += t[\"k\" + i]\nprint(s)",
     "local t = {} for i = 0, 49999 do t[\"k\" .. i] = i end "
     "local s = 0 for r = 1, 10 do for i = 0, 49999 do s = s + t[\"k\" .. i] end end io.write(s)"},
    {"string_building",
     "local s = \"\"\nfor (local i = 0; i < 20000; i++) s += \"ab\"\nprint(s.len())",
     "local s = \"\" for i = 1, 20000 do s = s .. \"ab\" end io.write(#s)"},
    {"method_calls",
     "class Counter { n = 0; function add(k) { n += k; return this } }\n"
     "local c = Counter()\nfor (local i = 0; i < 1000000; i++) c.add(1)\nprint(c.n)",
     "local Counter = {} Counter.__index = Counter "
     "function Counter.add(self, k) self.n = self.n + k return self end "
     "local c = setmetatable({n = 0}, Counter) for i = 1, 1000000 do c:add(1) end io.write(c.n)"},
    {"generator_loop",
     "function numbers(n) { for (local i = 0; i < n; i++) yield i }\n"
     "local s = 0\nforeach (v in numbers(300000)) s += v\nprint(s)",
     "local function numbers(n) return coroutine.wrap(function() for i = 0, n - 1 do coroutine.yield(i) end end) end "
     "local s = 0 for v in numbers(300000) do s = s + v end io.write(s)"},
};

std::string g_printed;

void Capture(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[256];
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_printed += buf;
}

void RunInProcess(benchmark::State& state, const Workload* w) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, Capture);
  std::string src = w->squirrel;
  if (SQ_FAILED(sq_compilebuffer(v, src.data(), static_cast<SQInteger>(src.size()), w->name, SQTrue))) {
    state.SkipWithError("compile failed");
    sq_close(v);
    return;
  }
  for (auto _ : state) {
    g_printed.clear();
    sq_push(v, -1);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) state.SkipWithError("script failed");
    sq_pop(v, 1);
  }
  state.SetLabel(g_printed);
  sq_close(v);
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::filesystem::path ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

// The programs as files, in a folder of this run that goes when the run ends.
struct ScriptFolder {
  std::filesystem::path path = vost::test::MakeScratchFolder("vost-bench-scripts");
  ScriptFolder() { std::filesystem::create_directories(path); }
  ~ScriptFolder() { std::filesystem::remove_all(path); }
};
std::filesystem::path ScriptFile(const Workload* w, const char* ext, const char* text) {
  static ScriptFolder folder;
  std::filesystem::path p = folder.path / (std::string(w->name) + ext);
  std::ofstream(p) << text;
  return p;
}

// Runs `program script` as a process, its output into `out` and nothing on its input; the
// program is looked up on PATH when it names no folder. The paths are arguments of their own, so
// any folder works. Whether it ran and exited 0.
bool RunOnce(const std::string& program, const std::filesystem::path& script, const std::filesystem::path& out) {
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  const bool redirected =
      posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
      posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) == 0 &&
      posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO) == 0;
  std::string programArgument = program, scriptArgument = script.string();
  char* const arguments[] = {programArgument.data(), scriptArgument.data(), nullptr};
  pid_t child = 0;
  const bool started = redirected && posix_spawnp(&child, program.c_str(), &files, nullptr, arguments, environ) == 0;
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  return started && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `interpreter script` as a process per iteration; the label is what it printed.
void RunProcess(benchmark::State& state, const std::string& interpreter, const std::filesystem::path& script) {
  if (interpreter.empty()) {
    state.SkipWithError("not installed");
    return;
  }
  std::filesystem::path out = script;
  out += ".out";
  for (auto _ : state) {
    double start = Now();
    if (!RunOnce(interpreter, script, out)) state.SkipWithError("the program failed");
    state.SetIterationTime(Now() - start);
  }
  std::ifstream in(out);
  std::string printed;
  std::getline(in, printed);
  state.SetLabel(printed);
  std::filesystem::remove(out);
}

std::string Runner() {
  std::filesystem::path p = ThisProgram().parent_path().parent_path() / "tools/sqrun/sqrun";
  return std::filesystem::exists(p) ? p.string() : "";
}

// The reference interpreter is found where the run names it, never by a folder compiled in.
std::string Reference() {
  const char* named = std::getenv("VOST_SQ_REFERENCE");
  return named && std::filesystem::exists(named) ? std::string(named) : "";
}

std::string Lua() { return std::system("command -v lua5.4 > /dev/null 2>&1") == 0 ? "lua5.4" : ""; }

int Register() {
  for (const Workload& w : kWorkloads) {
    std::filesystem::path nut = ScriptFile(&w, ".nut", w.squirrel), lua = ScriptFile(&w, ".lua", w.lua);
    std::string name = w.name;
    benchmark::RegisterBenchmark((name + "/engine").c_str(), RunInProcess, &w)->Unit(benchmark::kMillisecond);
    const std::pair<const char*, std::pair<std::string, std::filesystem::path>> processes[] = {
        {"/sqrun", {Runner(), nut}}, {"/sq-2.2.4", {Reference(), nut}}, {"/lua5.4", {Lua(), lua}}};
    for (const auto& [suffix, run] : processes)
      benchmark::RegisterBenchmark((name + suffix).c_str(), RunProcess, run.first, run.second)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  }
  return 0;
}
const int kRegistered = Register();
}  // namespace
