// Malformed scripts must give compile errors, never crashes (the libFuzzer harness is
// fuzz/SquirrelCompilerFuzz.cpp; these are quick deterministic checks for every test run).
#include "platform/squirrel/squirrel.h"
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {
void Compile(const std::string& s) {
  HSQUIRRELVM v = sq_open(1024);
  sq_compilebuffer(v, s.data(), static_cast<SQInteger>(s.size()), "fuzz", SQFalse);
  sq_close(v);
}

const char* const kSeeds[] = {
    "class A extends B </ x = 1 /> { constructor(a, ...) { base.constructor(vargv[0]) } static s = 1 }",
    "function f(a) : (b) { foreach (k, v in a) { switch (v) { case 1: break; default: continue } } }",
    "local t = delegate { _get = function(k) { return k } } : { a = [1, 2.5, \"s\", @\"v\"\"\"] }",
    "try { throw 1 } catch (e) { yield resume g; t.x <- ++y[0] >>> 2 ? -x : ~z }",
    "enum E { A, B = -3 } const C = \"c\"; for (local i = 0; i < E.B; i++) ::print(i in t);",
};

// Random cuts, duplications and byte flips of valid scripts: the compiler must reject or accept
// each one cleanly.
TEST(CompilerFuzz, MutatedScriptsNeverCrash) {
  std::mt19937 rng(12345);
  const char alphabet[] = "(){}[];:,.=<>/*-+!~&|^?'\"@#\n abc0123456789\\";
  for (int iteration = 0; iteration < 4000; ++iteration) {
    std::string s = kSeeds[iteration % std::size(kSeeds)];
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      size_t pos = rng() % s.size();
      switch (rng() % 4) {
        case 0: s.erase(pos, 1 + rng() % 8); break;
        case 1: s.insert(pos, s.substr(rng() % s.size(), rng() % 12)); break;
        case 2: s[pos] = alphabet[rng() % (sizeof alphabet - 1)]; break;
        default: s.insert(pos, 1, static_cast<char>(rng() % 256)); break;
      }
    }
    Compile(s);
  }
}

TEST(CompilerFuzz, DeepNestingIsACompileError) {
  std::string s = "local x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
  HSQUIRRELVM v = sq_open(1024);
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, s.data(), static_cast<SQInteger>(s.size()), "deep", SQFalse)));
  sq_close(v);
}
}  // namespace
