// Classic script workloads in the Squirrel engine, each beside the same program in Lua 5.4 when the
// `lua5.4` interpreter is installed (its time includes starting the interpreter, about a millisecond).
#include "platform/squirrel/squirrel.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

namespace {
struct Workload {
  const char* name;
  const char* squirrel;
  const char* lua;
};

const Workload kWorkloads[] = {
    {"fib27",
     "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } return fib(27)",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(27)"},
    {"array_loops",
     "local a = array(100000, 0); for (local i = 0; i < 100000; i++) a[i] = i;"
     "local s = 0; for (local r = 0; r < 20; r++) foreach (v in a) s += v; return s",
     "local a = {} for i = 1, 100000 do a[i] = i - 1 end "
     "local s = 0 for r = 1, 20 do for _, v in ipairs(a) do s = s + v end end return s"},
    {"table_keys",
     "local t = {}; for (local i = 0; i < 50000; i++) t[\"k\" + i] <- i;"
     "local s = 0; for (local r = 0; r < 10; r++) for (local i = 0; i < 50000; i++) s += t[\"k\" + i]; return s",
     "local t = {} for i = 0, 49999 do t[\"k\" .. i] = i end "
     "local s = 0 for r = 1, 10 do for i = 0, 49999 do s = s + t[\"k\" .. i] end end return s"},
    {"string_building",
     "local s = \"\"; for (local i = 0; i < 20000; i++) s += \"ab\"; return s.len()",
     "local s = \"\" for i = 1, 20000 do s = s .. \"ab\" end return #s"},
    {"method_calls",
     "class Counter { n = 0; function add(k) { n += k; return this } }"
     "local c = Counter(); for (local i = 0; i < 1000000; i++) c.add(1); return c.n",
     "local Counter = {} Counter.__index = Counter "
     "function Counter.add(self, k) self.n = self.n + k return self end "
     "local c = setmetatable({n = 0}, Counter) for i = 1, 1000000 do c:add(1) end return c.n"},
};

void RunSquirrel(benchmark::State& state, const Workload* w) {
  HSQUIRRELVM v = sq_open(1024);
  std::string src = w->squirrel;
  if (SQ_FAILED(sq_compilebuffer(v, src.data(), static_cast<SQInteger>(src.size()), w->name, SQTrue))) {
    state.SkipWithError("compile failed");
    sq_close(v);
    return;
  }
  for (auto _ : state) {
    sq_push(v, -1);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) state.SkipWithError("script failed");
    sq_pop(v, 2);
  }
  sq_close(v);
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool LuaInstalled() { return std::system("command -v lua5.4 > /dev/null 2>&1") == 0; }

void RunLua(benchmark::State& state, const Workload* w) {
  if (!LuaInstalled()) {
    state.SkipWithError("lua5.4 is not installed");
    return;
  }
  std::string cmd = std::string("lua5.4 -e '") + w->lua + "' > /dev/null";
  for (auto _ : state) {
    double start = Now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("lua failed");
    state.SetIterationTime(Now() - start);
  }
}

int Register() {
  for (const Workload& w : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("squirrel/") + w.name).c_str(), RunSquirrel, &w)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lua/") + w.name).c_str(), RunLua, &w)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}
const int kRegistered = Register();
}  // namespace
