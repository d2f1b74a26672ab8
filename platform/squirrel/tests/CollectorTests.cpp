// Collections free the cycles nothing reaches, give their memory back, and never free what anyone
// still holds (the sanitizer build reports any use of a freed object).
#include "platform/squirrel/Collector.h"
#include "platform/squirrel/VM.h"
#include "platform/squirrel/squirrel.h"
#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using vost::squirrel::SQCollector;
using vost::squirrel::SQRefCounted;

class Collector : public ::testing::Test {
 protected:
  void SetUp() override { m_Vm = OpenCapturingVm(); }
  void TearDown() override { sq_close(m_Vm); }

  // Runs `src` with the root table as `this`; the output says what went wrong.
  bool Run(const std::string& src) {
    if (SQ_FAILED(sq_compilebuffer(m_Vm, src.data(), static_cast<SQInteger>(src.size()), "gc.nut", SQTrue))) return false;
    sq_pushroottable(m_Vm);
    bool ok = SQ_SUCCEEDED(sq_call(m_Vm, 1, SQFalse, SQTrue));
    sq_pop(m_Vm, 1);
    return ok;
  }
  // Calls the global function `name` without compiling anything (which would make objects).
  void Call(const char* name) {
    SQInteger top = sq_gettop(m_Vm);
    sq_pushroottable(m_Vm);
    sq_pushstring(m_Vm, name, -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
    sq_pushroottable(m_Vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(m_Vm, 1, SQFalse, SQTrue))) << CapturedOutput();
    sq_settop(m_Vm, top);
  }
  SQInteger Collect() { return SQCollector(m_Vm->m_Ss).Collect(); }
  size_t Objects() const {
    size_t n = 0;
    for (SQRefCounted* r = m_Vm->m_Ss->m_Chain; r; r = r->m_Next) ++n;
    return n;
  }
  size_t Bytes() const { return m_Vm->m_Ss->m_Memory->m_Used; }

  HSQUIRRELVM m_Vm = nullptr;
};

// The long-running pattern: trees whose children point back at their parents, made and dropped in
// batches with a collection after each. What the batches made is given back every time, so the
// objects and bytes after the tenth batch are those after the first.
TEST_F(Collector, TreesWithBackLinksGiveTheirMemoryBackAtEachCollection) {
  ASSERT_TRUE(Run("class Node {\n"
                  "  up = null; children = null;\n"
                  "  constructor(p) { up = p; children = []; if (p) p.children.append(this); }\n"
                  "}\n"
                  "function batch() {\n"
                  "  for (local i = 0; i < 200; i++) {\n"
                  "    local root = Node(null);\n"
                  "    for (local k = 0; k < 8; k++) Node(root).children.append({ back = root, k = k });\n"
                  "  }\n"
                  "  ::freed <- collectgarbage();\n"
                  "}"))
      << CapturedOutput();
  Call("batch");
  size_t objects = Objects(), bytes = Bytes();
  for (int i = 0; i < 9; ++i) Call("batch");
  EXPECT_EQ(Objects(), objects);
  EXPECT_LE(Bytes(), bytes + 1024);  // table slots may have settled differently; 200 trees are ~500 KB
  // The walk freed the roots and the members only a finalized object held went with them.
  ASSERT_TRUE(Run("print(::freed)"));
  EXPECT_GE(std::stoi(CapturedOutput()), 200) << CapturedOutput();
}

struct Cycle {
  const char* kind;
  const char* make;  // defines make(), which leaves a cycle nothing else reaches
};
const Cycle kCycles[] = {
    {"table", "function make() { local t = {}; t.me <- t; }"},
    {"array", "function make() { local a = [1]; a.append(a); }"},
    {"tables_through_a_delegate", "function make() { local b = {}; b.child <- delegate b : {}; }"},
    {"closure_free_variable", "function make() { local t = {}; t.f <- function() : (t) { return t; }; }"},
    {"default_parameter", "function make() { local t = {}; t.f <- function(x = t) { return x; }; }"},
    {"instance_field", "class C { me = null; constructor() { me = this; } } function make() { C(); }"},
    {"class_static", "function make() { local c = class { static all = []; }; c.all.append(c); }"},
    {"class_attributes", "function make() { local t = {}; t.c <- class </ owner = t /> {}; }"},
    {"suspended_generator",
     "function gen(box) { yield box; } function make() { local box = {}; box.g <- gen(box); resume box.g; }"},
    {"suspended_thread",
     "function body(box) { suspend(box); } function make() { local box = {}; box.t <- newthread(body); "
     "box.t.call(box); }"},
    {"generator_varargs", "function gen(...) { yield vargv[0]; } function make() { local t = {}; t.g <- gen(t); }"},
    {"bound_environment", "function make() { local t = {}; t.f <- (function() {}).bindenv(t); t.w <- t.f; t.me <- t; }"},
    {"weak_reference_inside", "function make() { local t = {}; t.w <- t.weakref(); t.me <- t; }"},
    {"long_chain", "function make() { local head = {}; local first = head; "
                   "for (local i = 0; i < 100000; i++) head = { next = head }; first.loop <- head; }"},
};

class Cycles : public Collector, public ::testing::WithParamInterface<Cycle> {};

TEST_P(Cycles, AreFreedByACollectionAndOnlyThen) {
  ASSERT_TRUE(Run(GetParam().make)) << CapturedOutput();
  Collect();
  size_t objects = Objects(), bytes = Bytes();
  Call("make");
  EXPECT_GT(Objects(), objects) << "the cycle should outlive the call";
  EXPECT_GT(Collect(), 0);
  EXPECT_EQ(Objects(), objects);
  EXPECT_LE(Bytes(), bytes);
  EXPECT_EQ(Collect(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Cycles, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.kind); });

// Cycles held each by one kind of reference a collection must honour, through collections started
// by a script and by the host.
TEST_F(Collector, KeepsWhatAnyoneHolds) {
  ASSERT_TRUE(Run(R"(
    function cycle(tag) { local t = { tag = tag }; t.me <- t; t.list <- [t, tag]; return t; }
    ::inRoot <- cycle("root");
    local free = cycle("free");
    ::outer <- function() : (free) { return free.me.tag; };
    ::derived <- delegate cycle("delegate") : {};
    function holder(t) { yield t.tag; yield t.me.tag; }
    ::gen <- holder(cycle("generator"));
    ::th <- newthread(function(t) { local again = suspend(t.tag); return t.me.tag + again; });
    ::th.call(cycle("thread"));
    ::registered <- cycle("registry");
    ::onStack <- cycle("stack");
    ::held <- cycle("handle");
    function check() {
      local seen = inRoot.me.tag + outer() + derived.tag + (resume gen) + onStack.me.list[1];
      return seen + th.wakeup("!") + (resume gen);
    })"))
      << CapturedOutput();
  // The last references: the host's handle, a value left on the VM's stack, the registry.
  auto pushGlobal = [this](const char* name) {
    sq_pushroottable(m_Vm);
    sq_pushstring(m_Vm, name, -1);
    sq_get(m_Vm, -2);
    sq_remove(m_Vm, -2);
  };
  HSQOBJECT handle;
  pushGlobal("held");
  sq_getstackobj(m_Vm, -1, &handle);
  sq_addref(m_Vm, &handle);
  sq_pop(m_Vm, 1);
  sq_pushregistrytable(m_Vm);
  sq_pushstring(m_Vm, "registered", -1);
  pushGlobal("registered");
  sq_newslot(m_Vm, -3, SQFalse);
  sq_pop(m_Vm, 1);
  pushGlobal("onStack");  // stays on the stack
  ASSERT_TRUE(Run("::stackWeak <- ::onStack.weakref(); delete ::onStack; delete ::held; delete ::registered\n"
                  "collectgarbage()"));
  size_t objects = Objects();
  EXPECT_EQ(Collect(), 0);
  ASSERT_TRUE(Run("::onStack <- ::stackWeak; print(check())")) << CapturedOutput();
  EXPECT_EQ(CapturedOutput(), "rootfreedelegategeneratorstackthread!generator");
  sq_pushregistrytable(m_Vm);
  sq_pushstring(m_Vm, "registered", -1);
  sq_get(m_Vm, -2);
  sq_remove(m_Vm, -2);
  sq_pushobject(m_Vm, handle);
  for (const char* name : {"handle", "registry"}) {  // from the top down
    sq_pushstring(m_Vm, "me", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
    sq_pushstring(m_Vm, "tag", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
    const SQChar* tag = nullptr;
    sq_getstring(m_Vm, -1, &tag);
    EXPECT_STREQ(tag, name);
    sq_pop(m_Vm, 3);
  }
  EXPECT_EQ(Objects(), objects);
  sq_release(m_Vm, &handle);
}

// A native starting a collection keeps its own arguments and what it holds by handle only.
HSQOBJECT g_Handle;
TEST_F(Collector, ANativeCollectingKeepsItsArgumentsAndHandles) {
  sq_pushroottable(m_Vm);
  sq_pushstring(m_Vm, "collectHolding", -1);
  sq_newclosure(m_Vm, [](HSQUIRRELVM v) -> SQInteger {
    sq_getstackobj(v, 3, &g_Handle);
    sq_addref(v, &g_Handle);
    sq_settop(v, 2);  // the handle is all that holds the second argument now
    sq_pushinteger(v, SQCollector(v->m_Ss).Collect());
    return 1;
  }, 0);
  sq_newslot(m_Vm, -3, SQFalse);
  sq_pop(m_Vm, 1);
  ASSERT_TRUE(Run("function cycle(tag) { local t = { tag = tag }; t.me <- t; return t; }\n"
                  "local freed = collectHolding(cycle(\"argument\"), cycle(\"handle\"));\n"
                  "print(freed + \" \")"))
      << CapturedOutput();
  sq_pushobject(m_Vm, g_Handle);
  sq_pushstring(m_Vm, "tag", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
  const SQChar* tag = nullptr;
  sq_getstring(m_Vm, -1, &tag);
  EXPECT_STREQ(tag, "handle");
  sq_pop(m_Vm, 2);
  EXPECT_EQ(CapturedOutput(), "0 ");
  sq_release(m_Vm, &g_Handle);
  EXPECT_EQ(Collect(), 2);  // both cycles, now that nothing holds them
}

// A release hook of a freed object that calls collectgarbage() again finds a collection running:
// it frees nothing and the walk in progress goes on.
HSQUIRRELVM g_Vm;
SQInteger g_Nested;
TEST_F(Collector, ACollectionStartedDuringOneDoesNothing) {
  g_Vm = m_Vm;
  g_Nested = -1;
  ASSERT_TRUE(Run("function cycleWith(data) { local t = { data = data }; t.me <- t; t.more <- [t, {}]; }"));
  sq_pushroottable(m_Vm);
  sq_pushstring(m_Vm, "cycleWith", -1);
  sq_get(m_Vm, -2);
  sq_pushroottable(m_Vm);
  sq_newuserdata(m_Vm, 4);
  sq_setreleasehook(m_Vm, -1, [](SQUserPointer, SQInteger) -> SQInteger {
    sq_pushroottable(g_Vm);
    sq_pushstring(g_Vm, "collectgarbage", -1);
    sq_get(g_Vm, -2);
    sq_pushroottable(g_Vm);
    sq_call(g_Vm, 1, SQTrue, SQFalse);
    sq_getinteger(g_Vm, -1, &g_Nested);
    sq_pop(g_Vm, 3);
    return 0;
  });
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(m_Vm, 2, SQFalse, SQTrue)));
  sq_pop(m_Vm, 2);
  EXPECT_GT(Collect(), 0);
  EXPECT_EQ(g_Nested, 0);
}

// Random graphs of tables, instances, arrays, closures and suspended generators: a collection frees
// exactly the nodes the script's own walk from its roots cannot reach (their weak references turn
// null) and every reached node still reads as before. Collections also run from inside a generator
// and a thread while they build.
TEST_F(Collector, RandomGraphsKeepExactlyWhatTheirRootsReach) {
  ASSERT_TRUE(Run(R"(
    seed <- 1;
    function random(n) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return (seed >> 8) % n; }
    class Node { id = 0; edges = null; constructor(i, e) { id = i; edges = e; } }
    function yielder(edges) { for (;;) yield edges; }
    function makeNode(i) {
      local edges = [];
      switch (random(5)) {
        case 0: return { id = i, edges = edges };
        case 1: return Node(i, edges);
        case 2: return [i, edges];
        case 3: return { id = i, get = function() : (edges) { return edges; } };
        default: { local g = yielder(edges); resume g; return { id = i, gen = g }; }
      }
    }
    function idOf(n) { return typeof n == "array" ? n[0] : n.id; }
    function edgesOf(n) {
      if (typeof n == "array") return n[1];
      if ("get" in n) return n.get();
      if ("gen" in n) return resume n.gen;
      return n.edges;
    }
    function link(nodes, count) {
      for (local k = 0; k < count; k++) {
        local from = nodes[random(nodes.len())];
        edgesOf(from).append(nodes[random(nodes.len())]);
        if (random(50) == 0) collectgarbage();  // while the builder holds every node
      }
    }
    function reach(roots) {
      local seen = {}, todo = clone roots, sum = 0;
      while (todo.len() > 0) {
        local n = todo.pop();
        local id = idOf(n);
        if (id in seen) continue;
        seen[id] <- true;
        sum += id * 7 + 1;
        foreach (e in edgesOf(n)) todo.push(e);
      }
      return { count = seen.len(), sum = sum };
    }
    function trial(s, size) {
      seed = s;
      local nodes = [], weak = [];
      for (local i = 0; i < size; i++) nodes.append(makeNode(i));
      local builder = newthread(function(n, c) { link(n, c / 2); suspend(); link(n, c - c / 2); });
      builder.call(nodes, size * 2);
      collectgarbage();  // with the builder suspended
      builder.wakeup();
      foreach (n in nodes) weak.append(n.weakref());
      local roots = [];
      for (local k = random(4); k >= 0; k--) roots.append(nodes[random(size)]);
      nodes = null;
      builder = null;
      local before = reach(roots);
      local inside = function() : (roots) { yield collectgarbage(); yield reach(roots); }, inner = null;
      foreach (r in inside()) if (typeof r != "integer") inner = r;
      collectgarbage();
      local after = reach(roots), alive = 0;
      for (local k = 0; k < size; k++) if (weak[k] != null) alive++;
      if (alive != before.count || inner.sum != before.sum || after.count != before.count || after.sum != before.sum)
        print("seed " + s + ": " + alive + " alive, " + before.count + " reached, then " + inner.count + ", " + after.count + "\n");
    }
    for (local s = 1; s <= 40; s++) trial(s, 5 + s * 5);
    print("done");
  )")) << CapturedOutput();
  EXPECT_EQ(CapturedOutput(), "done");
}

}  // namespace
