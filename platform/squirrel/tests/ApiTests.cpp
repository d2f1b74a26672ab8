/*
 * Drives the script VM through its C API the way a host would and checks the printed output, the
 * value stack and the VM state. Each test gets a fresh VM from the Api fixture. Tests that need a
 * native fill in a Host, bind it with Register and then run script text through Load, so that a
 * script call goes to NativeEntry, which recovers the Host from the closure's free variable and
 * passes control to its handler. The handler's return value goes back to the VM unchanged, which
 * is how results, errors and suspensions reach the script. Scripts that suspend are continued from
 * the test with sq_wakeupvm.
 */
#include "platform/squirrel/ScriptHost.h"
#include "platform/squirrel/squirrel.h"
#include "platform/squirrel/tests/FailingAllocations.h"
#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// The embedding pattern of the game's script wrapper: natives bound through one entry point whose
// single free variable is a user pointer to the handler.
struct Host {
  // Filled in by Register, so a handler can use it only once its Host is registered.
  HSQUIRRELVM vm = nullptr;
  std::string log;
  int wakeups = 0;
  // Must be set before a script calls the native: NativeEntry calls it without a null check. Its
  // result follows the VM's convention for natives: 1 returns the value on top of the stack, 0
  // returns nothing, and the results of sq_throwerror and sq_suspendvm must be passed on as they
  // are.
  SQInteger (*handler)(Host*) = nullptr;
};

// The VM pushes a closure's free variables after the arguments, so the Host pointer is found at
// the top index however many arguments the script passed.
SQInteger NativeEntry(HSQUIRRELVM v) {
  SQInteger top = sq_gettop(v);
  if (sq_gettype(v, top) != OT_USERPOINTER) return sq_throwerror(v, "invalid this pointer");
  SQUserPointer p;
  if (SQ_FAILED(sq_getuserpointer(v, top, &p))) return sq_throwerror(v, "invalid get this pointer");
  Host* h = static_cast<Host*>(p);
  return h->handler(h);
}

class Api : public ::testing::Test {
 protected:
  void SetUp() override { m_Vm = OpenCapturingVm(); }
  void TearDown() override {
    // A test may close the VM itself and set m_Vm to null, which keeps it from being closed twice
    // here.
    if (m_Vm) sq_close(m_Vm);
  }

  // Binds `name` in the root table to a closure over `host`. Only the address is stored, so the
  // Host must outlive the script calls that use it. sq_newclosure takes the user pointer off the
  // stack as its one free variable, leaving root table, name and closure; that puts the table at
  // -3 for sq_newslot, and the last pop removes it.
  void Register(const char* name, Host* host) {
    host->vm = m_Vm;
    sq_pushroottable(m_Vm);
    sq_pushstring(m_Vm, name, -1);
    sq_pushuserpointer(m_Vm, host);
    sq_newclosure(m_Vm, NativeEntry, 1);
    sq_newslot(m_Vm, -3, SQFalse);
    sq_pop(m_Vm, 1);
  }

  // Returns false only when compilation fails. The result of sq_call is dropped, so a script that
  // ends in a runtime error or suspends still gives true, and tests must look at the output or the
  // VM state. The compiled closure stays on the stack, because sq_call removes only the arguments.
  bool Load(const std::string& src) {
    if (SQ_FAILED(sq_compilebuffer(m_Vm, src.data(), static_cast<SQInteger>(src.size()), "scene.nut", SQTrue))) return false;
    sq_pushroottable(m_Vm);
    sq_call(m_Vm, 1, SQFalse, SQTrue);
    return true;
  }

  // When the global is missing, nothing is called and the error set by sq_get stays behind as the
  // last error. The root table, and the closure if one was found, are left on the stack, as is
  // harmless for tests that index from the top.
  void CallFunction(const char* name) {
    sq_pushroottable(m_Vm);
    sq_pushstring(m_Vm, name, -1);
    if (SQ_SUCCEEDED(sq_get(m_Vm, -2))) {
      sq_pushroottable(m_Vm);
      sq_call(m_Vm, 1, SQFalse, SQTrue);
    }
  }

  HSQUIRRELVM m_Vm = nullptr;
};

TEST_F(Api, NativeReadsArgumentsByExactTypeTag) {
  Host h;
  h.handler = [](Host* self) -> SQInteger {
    HSQUIRRELVM v = self->vm;
    SQInteger i = 0;
    SQFloat f = 0;
    SQBool b = SQFalse;
    const SQChar* s = "";
    // Arguments start at index 2 because index 1 holds `this`. A value of another type leaves the
    // default in place: in the second call 1.0 is not an integer, 2 not a float, 1 not a bool and
    // null not a string, which logs "0,0,0,;" and returns 0 * 2.
    if (sq_gettype(v, 2) == OT_INTEGER) sq_getinteger(v, 2, &i);
    if (sq_gettype(v, 3) == OT_FLOAT) sq_getfloat(v, 3, &f);
    if (sq_gettype(v, 4) == OT_BOOL) sq_getbool(v, 4, &b);
    if (sq_gettype(v, 5) == OT_STRING) sq_getstring(v, 5, &s);
    // Scaling by ten turns 1.5 into 15, which keeps float formatting out of the expected text.
    self->log += std::to_string(i) + "," + std::to_string(static_cast<int>(f * 10)) + "," + std::to_string(b) + "," + s + ";";
    sq_pushinteger(v, i * 2);
    return 1;
  };
  Register("probe", &h);
  ASSERT_TRUE(Load("print(probe(21, 1.5, true, \"x\") + \" \"); print(probe(1.0, 2, 1, null))"));
  EXPECT_EQ(h.log, "21,15,1,x;0,0,0,;");
  EXPECT_EQ(CapturedOutput(), "42 0");
  EXPECT_EQ(OT_INTEGER, 0x05000002);
  EXPECT_EQ(OT_FLOAT, 0x05000004);
  EXPECT_EQ(OT_BOOL, 0x01000008);
  EXPECT_EQ(OT_STRING, 0x08000010);
  EXPECT_EQ(OT_USERPOINTER, 0x00000800);
}

TEST_F(Api, ThisIsAtIndexOneAndTheFreeVariableOnTop) {
  Host h;
  h.handler = [](Host* self) -> SQInteger {
    HSQUIRRELVM v = self->vm;
    // For f(1, 2) the stack is the root table as `this`, 1, 2 and the user pointer, hence a top of
    // 4.
    self->log = std::to_string(sq_gettop(v)) + " " + std::to_string(sq_gettype(v, 1) == OT_TABLE);
    return 0;
  };
  Register("f", &h);
  ASSERT_TRUE(Load("f(1, 2)"));
  EXPECT_EQ(h.log, "4 1");
}

TEST_F(Api, NativeErrorsAreCatchableByScripts) {
  Host h;
  h.handler = [](Host* self) -> SQInteger { return sq_throwerror(self->vm, "native failed"); };
  Register("fail", &h);
  ASSERT_TRUE(Load("try { fail() } catch (e) { print(\"caught \" + e) }"));
  EXPECT_EQ(CapturedOutput(), "caught native failed");
}

TEST_F(Api, SuspendAndWakeUpAcrossManyFrames) {
  Host h;
  h.handler = [](Host* self) -> SQInteger { return sq_suspendvm(self->vm); };
  Register("wait", &h);
  ASSERT_TRUE(Load("function scene() { for (local i = 0; i < 50; i++) { print(i + \" \"); local r = wait(); if (r != null) print(\"got \" + r) } print(\"end\") }"));
  CallFunction("scene");
  int frames = 0;
  // The bound of 100 ends the loop if the script never finishes. CallFunction itself runs up to
  // the first wait() with i at 0, and each wake-up reaches the next one, so the 50th returns from
  // the wait at i = 49 and lets the loop end.
  while (sq_getvmstate(m_Vm) == SQ_VMSTATE_SUSPENDED && frames < 100) {
    ++frames;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(m_Vm, SQTrue, SQTrue, SQTrue)));
  }
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(sq_getvmstate(m_Vm), SQ_VMSTATE_IDLE);
  std::string out = CapturedOutput();
  // A non-null result from wait() would put "got" between the numbers, so this also shows that
  // those waits returned null.
  EXPECT_EQ(out.substr(0, 6), "0 1 2 ");
  EXPECT_EQ(out.substr(out.size() - 6), "49 end");
}

TEST_F(Api, SuspensionKeepsNestedScriptFrames) {
  Host h;
  h.handler = [](Host* self) -> SQInteger { return sq_suspendvm(self->vm); };
  Register("wait", &h);
  // wait() is called from step() inside a foreach in scene(), so both frames, the iterator and the
  // running total must survive each suspension: 2 + 4 + 6 = 12.
  ASSERT_TRUE(Load("function step(n) { wait(); return n * 2 }\nfunction scene() { local total = 0; foreach (n in [1, 2, 3]) total += step(n); print(\"total \" + total) }"));
  CallFunction("scene");
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(sq_getvmstate(m_Vm), SQ_VMSTATE_SUSPENDED);
    EXPECT_EQ(CapturedOutput(), "");
    sq_wakeupvm(m_Vm, SQTrue, SQTrue, SQTrue);
  }
  EXPECT_EQ(sq_getvmstate(m_Vm), SQ_VMSTATE_IDLE);
  EXPECT_EQ(CapturedOutput(), "total 12");
}

TEST_F(Api, ErrorsAfterWakeUpPrintTheCallStack) {
  Host h;
  h.handler = [](Host* self) -> SQInteger { return sq_suspendvm(self->vm); };
  Register("wait", &h);
  ASSERT_TRUE(Load("function scene() {\n  wait()\n  local t = {}\n  return t.missing\n}"));
  CallFunction("scene");
  EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(m_Vm, SQTrue, SQTrue, SQTrue)));
  EXPECT_NE(CapturedOutput().find("*FUNCTION [scene()] scene.nut line [4]"), std::string::npos) << CapturedOutput();
  EXPECT_EQ(sq_getvmstate(m_Vm), SQ_VMSTATE_IDLE);
  sq_getlasterror(m_Vm);
  const SQChar* err = "";
  sq_getstring(m_Vm, -1, &err);
  EXPECT_STREQ(err, "the index 'missing' does not exist");
}

TEST_F(Api, WakeUpDeliversThePushedValue) {
  Host h;
  h.handler = [](Host* self) -> SQInteger { return sq_suspendvm(self->vm); };
  Register("wait", &h);
  ASSERT_TRUE(Load("local r = wait(); print(\"r=\" + r)"));
  ASSERT_EQ(sq_getvmstate(m_Vm), SQ_VMSTATE_SUSPENDED);
  // The first SQTrue passed to sq_wakeupvm makes it take the value on top of the stack as the
  // result of the pending wait().
  sq_pushinteger(m_Vm, 99);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(m_Vm, SQTrue, SQFalse, SQTrue)));
  EXPECT_EQ(CapturedOutput(), "r=99");
  // The script has run to its end, so there is no suspended call left to resume.
  EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(m_Vm, SQTrue, SQFalse, SQTrue)));
}

TEST_F(Api, SuspendingThroughANestedCallIsAnError) {
  Host h;
  h.handler = [](Host* self) -> SQInteger { return sq_suspendvm(self->vm); };
  Register("wait", &h);
  // The comparator is run by the native sort, whose C++ frame can't be set aside and resumed
  // later. The suspension therefore becomes an ordinary script error, which the catch receives.
  ASSERT_TRUE(Load("function g() { wait() } try { [1, 2].sort(function(a, b) { g(); return 0 }) } catch (e) { print(e) }"));
  EXPECT_EQ(CapturedOutput(), "cannot suspend through native calls/metamethods");
  EXPECT_EQ(sq_getvmstate(m_Vm), SQ_VMSTATE_IDLE);
}

TEST_F(Api, AStepLimitEndsEndlessLoopsAndTailCalls) {
  vost::squirrel::SetStepLimit(m_Vm, 1000);
  ASSERT_TRUE(Load("local n = 0; try { while (true) n++ } catch (e) { print(e + \" \" + (n > 900)) }"));
  EXPECT_NE(CapturedOutput().find("step limit reached true"), std::string::npos) << CapturedOutput();
  // The first loop used up its steps, so the second script needs a new allowance. Its `return f(n
  // + 1)` is a tail call that reuses the frame, so it would not end in a stack overflow.
  vost::squirrel::SetStepLimit(m_Vm, 1000);
  ASSERT_TRUE(Load("function f(n) { return f(n + 1) } f(0)"));
  EXPECT_NE(CapturedOutput().find("AN ERROR HAS OCCURED [step limit reached]"), std::string::npos) << CapturedOutput();
}

// A host's hook asked each time the steps run out: granting more lets the loop go on, an answer
// stops it with that error in its place.
TEST_F(Api, AStepLimitHookGrantsMoreStepsOrStopsTheScriptWithItsError) {
  struct Watch {
    int asked = 0;
    static const SQChar* Hook(HSQUIRRELVM v, void* data) {
      auto* watch = static_cast<Watch*>(data);
      if (++watch->asked == 5) return "ran too long";
      // New steps have to be granted before returning null, which tells the VM to carry on.
      vost::squirrel::SetStepLimit(v, 100);
      return nullptr;
    }
  } watch;
  vost::squirrel::SetStepLimit(m_Vm, 100);
  vost::squirrel::SetStepLimitHook(m_Vm, &Watch::Hook, &watch);
  ASSERT_TRUE(Load("local n = 0; try { while (true) n++ } catch (e) { print(e + \" \" + n) }"));
  EXPECT_EQ(CapturedOutput(), "ran too long 505");  // five times 101 steps
  EXPECT_EQ(watch.asked, 5);
  CapturedOutput().clear();
  watch.asked = 0;
  vost::squirrel::SetStepLimit(m_Vm, 100);
  // The hook is asked after 101 and 202 steps; a third request would come at 303, past the 300
  // tail calls that this needs.
  ASSERT_TRUE(Load("function f(n) { if (n == 300) return n; return f(n + 1) } print(f(0))"));
  EXPECT_EQ(CapturedOutput(), "300");
  EXPECT_EQ(watch.asked, 2);
}

// Scripts that keep what they make without end, each in a different kind of value. The step
// limit only ends a run the memory limit failed to end.
TEST_F(Api, GrowingWithoutEndEndsInNotEnoughMemoryAndGivesTheMemoryBack) {
  const char* growers[] = {
      "local t = {}; for (;; n++) t[n] <- n",  // one table's slots
      "local head = null; for (;; n++) head = {next = head}",  // a chain of small tables
      "local a = []; for (;; n++) a.push(\"text \" + n)",  // distinct strings
      "local a = []; for (;; n++) a.push(function() { return n })",  // closures
  };
  for (const char* grower : growers) {
    vost::squirrel::SetMemoryLimit(m_Vm, 8 << 20);
    std::string counts[2];
    for (std::string& count : counts) {
      CapturedOutput().clear();
      // The allowance is renewed for each run, so the second doesn't start with what the first
      // left over.
      vost::squirrel::SetStepLimit(m_Vm, 3000000);
      ASSERT_TRUE(Load(std::string("local n = 0; try { ") + grower + " } catch (e) { print(e + \" \" + n) }"));
      ASSERT_EQ(CapturedOutput().rfind("not enough memory ", 0), 0u) << grower << ": " << CapturedOutput();
      // "not enough memory " is 18 characters long, so what remains is the n the script had
      // reached.
      count = CapturedOutput().substr(18);
    }
    // The second run reaches as far: what the first made was counted back when it was freed.
    EXPECT_NEAR(std::stod(counts[1]), std::stod(counts[0]), std::stod(counts[0]) / 20) << grower;
  }
}

// Closing frees every object, the cycles a script left when it ran out of memory included,
// without asking for memory: a host whose scripts ran out can always close.
TEST_F(Api, ClosingAfterRunningOutNeedsNoMemory) {
  vost::squirrel::SetMemoryLimit(m_Vm, 4 << 20);
  ASSERT_TRUE(Load("class C { me = null; constructor() { me = this } }\n"
                   "try { for (;;) { local a = {}; local b = [a, C()]; a.b <- b } } catch (e) { print(e) }"));
  EXPECT_EQ(CapturedOutput(), "not enough memory");
  // Created only now so that the script above could still allocate, while the close below cannot.
  FailingAllocations failing;
  sq_close(m_Vm);
  // Keeps TearDown from closing the VM a second time.
  m_Vm = nullptr;
}

TEST_F(Api, MissingGlobalLeavesTheLastError) {
  CallFunction("nothing");
  sq_getlasterror(m_Vm);
  const SQChar* err = "";
  sq_getstring(m_Vm, -1, &err);
  EXPECT_STREQ(err, "the index doesn't exist");
}

TEST_F(Api, CompileErrorsReportSourceLineAndColumn) {
  EXPECT_FALSE(Load("local a = 1\nlocal b = = 2\n"));
  EXPECT_EQ(CapturedOutput(), "scene.nut line = (2) column = (12) : error expression expected\n");
}

TEST_F(Api, RuntimeErrorsPrintTheCallStack) {
  // outer() stores the result in a local before returning it; a direct `return inner(1)` would be
  // a tail call and its frame would be missing from the expected trace. In inner(), y is 1 + 1 =
  // 2, and an integer has no slot `nope`.
  ASSERT_TRUE(Load("function inner(x) {\n  local y = x + 1\n  return y.nope\n}\nfunction outer() { local r = inner(1); return r }\nouter()"));
  std::string out = CapturedOutput();
  EXPECT_NE(out.find("AN ERROR HAS OCCURED [the index 'nope' does not exist]"), std::string::npos) << out;
  EXPECT_NE(out.find("*FUNCTION [inner()] scene.nut line [3]\n*FUNCTION [outer()] scene.nut line [5]\n*FUNCTION [main()] scene.nut line [6]"),
            std::string::npos) << out;
  EXPECT_NE(out.find("[y] 2\n[x] 1\n"), std::string::npos) << out;
}

TEST_F(Api, RunawayRecursionRaisesAScriptError) {
  // The `+ 1` after the call keeps it from being a tail call, so each level holds its own frame
  // until the stack limit is reached.
  ASSERT_TRUE(Load("function f(n) { return f(n + 1) + 1 } try { f(0) } catch (e) { print(e) }"));
  EXPECT_EQ(CapturedOutput(), "stack overflow");
}

TEST_F(Api, StackManipulation) {
  SQInteger base = sq_gettop(m_Vm);
  sq_pushinteger(m_Vm, 1);
  sq_pushstring(m_Vm, "two", -1);
  sq_pushfloat(m_Vm, 3.5f);
  // Copies the 1 to the top, giving 1, "two", 3.5, 1. Removing -2 then drops the 3.5, which leaves
  // "two" at -2 for sq_tostring.
  sq_push(m_Vm, -3);
  EXPECT_EQ(sq_gettop(m_Vm), base + 4);
  sq_remove(m_Vm, -2);
  EXPECT_EQ(sq_gettype(m_Vm, -1), OT_INTEGER);
  sq_tostring(m_Vm, -2);
  const SQChar* s;
  sq_getstring(m_Vm, -1, &s);
  EXPECT_STREQ(s, "two");
  sq_settop(m_Vm, base);
  EXPECT_EQ(sq_gettop(m_Vm), base);
  // An index above the top reads as null.
  EXPECT_EQ(sq_gettype(m_Vm, 50), OT_NULL);
}

TEST_F(Api, TablesArraysAndCalls) {
  sq_newtable(m_Vm);
  sq_pushstring(m_Vm, "k", -1);
  sq_newarray(m_Vm, 0);
  sq_pushinteger(m_Vm, 5);
  sq_arrayappend(m_Vm, -2);
  sq_newslot(m_Vm, -3, SQFalse);
  sq_pushstring(m_Vm, "k", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
  EXPECT_EQ(sq_getsize(m_Vm, -1), 1);
  sq_pop(m_Vm, 2);
  ASSERT_TRUE(Load("function add(a, b) { return a + b }"));
  sq_pushroottable(m_Vm);
  sq_pushstring(m_Vm, "add", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
  sq_pushroottable(m_Vm);
  sq_pushinteger(m_Vm, 2);
  sq_pushinteger(m_Vm, 40);
  // The count of 3 includes `this`. The arguments are replaced by the result, with the closure
  // still below it at -2.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(m_Vm, 3, SQTrue, SQTrue)));
  SQInteger r = 0;
  sq_getinteger(m_Vm, -1, &r);
  EXPECT_EQ(r, 42);
  EXPECT_EQ(sq_gettype(m_Vm, -2), OT_CLOSURE);
}

TEST_F(Api, ReferencesKeepObjectsAliveOffTheStack) {
  sq_newtable(m_Vm);
  HSQOBJECT ref;
  sq_getstackobj(m_Vm, -1, &ref);
  // sq_getstackobj only copies the handle without taking a reference, so this must come before the
  // pop, which would otherwise free the table.
  sq_addref(m_Vm, &ref);
  sq_pop(m_Vm, 1);
  sq_pushobject(m_Vm, ref);
  sq_pushstring(m_Vm, "x", -1);
  sq_pushinteger(m_Vm, 9);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(m_Vm, -3, SQFalse)));
  EXPECT_EQ(sq_getsize(m_Vm, -1), 1);
  sq_pop(m_Vm, 1);
  // True means that the last reference went: the table's stack slot was popped just before.
  EXPECT_TRUE(sq_release(m_Vm, &ref));
}

TEST_F(Api, IteratesTablesAndArraysWithNext) {
  ASSERT_TRUE(Load("::data <- [10, 20, 30]"));
  sq_pushroottable(m_Vm);
  sq_pushstring(m_Vm, "data", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
  // A null iterator starts the walk. Each sq_next updates it in place and pushes key and value
  // above it, so popping two brings it back to the top. The sum is (0 + 1 + 2) + (10 + 20 + 30) =
  // 63.
  sq_pushnull(m_Vm);
  SQInteger sum = 0;
  while (SQ_SUCCEEDED(sq_next(m_Vm, -2))) {
    SQInteger k, val;
    sq_getinteger(m_Vm, -2, &k);
    sq_getinteger(m_Vm, -1, &val);
    sum += k + val;
    sq_pop(m_Vm, 2);
  }
  EXPECT_EQ(sum, 63);
}

TEST_F(Api, CompilesFromAReaderAndSwapsTheRootTable) {
  struct Reader {
    const char* p;
  } reader{"x <- 5; print(x)"};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compile(m_Vm, [](SQUserPointer up) -> SQInteger {
    auto* r = static_cast<Reader*>(up);
    // Hands over one character per call, and 0 marks the end of the source.
    return *r->p ? *r->p++ : 0;
  }, &reader, "reader", SQTrue)));
  sq_newtable(m_Vm);
  sq_pushroottable(m_Vm);
  // With the old root table as its delegate, the new one still finds `print`, while `x <- 5`
  // creates its slot in the new table.
  sq_setdelegate(m_Vm, -2);
  // One copy is consumed by sq_setroottable and the other remains as `this` for sq_call.
  sq_push(m_Vm, -1);
  sq_setroottable(m_Vm);
  sq_call(m_Vm, 1, SQFalse, SQTrue);
  EXPECT_EQ(CapturedOutput(), "5");
}

// A release hook is a plain function pointer and can't capture, so it reports through this global.
int g_Released = 0;
TEST_F(Api, UserDataReleaseHookRunsWhenTheLastReferenceGoes) {
  g_Released = 0;
  auto* p = static_cast<int*>(sq_newuserdata(m_Vm, sizeof(int)));
  *p = 7;
  sq_setreleasehook(m_Vm, -1, [](SQUserPointer up, SQInteger) -> SQInteger {
    g_Released = *static_cast<int*>(up);
    return 0;
  });
  EXPECT_EQ(g_Released, 0);
  sq_pop(m_Vm, 1);
  EXPECT_EQ(g_Released, 7);
}

// A host's userdata finds its delegate's slots first and asks the delegate's _get only for the rest.
TEST_F(Api, UserDataReadsItsDelegateBeforeItsGetter) {
  ASSERT_TRUE(Load("methods <- { size = 3, _get = function(k) { return \"got \" + k } }"));
  sq_pushroottable(m_Vm);
  sq_pushstring(m_Vm, "ud", -1);
  sq_newuserdata(m_Vm, 4);
  sq_pushroottable(m_Vm);
  sq_pushstring(m_Vm, "methods", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
  // Drops the root table from between them, so that the userdata is at -2 and its future delegate
  // on top.
  sq_remove(m_Vm, -2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(m_Vm, -2)));
  sq_newslot(m_Vm, -3, SQFalse);
  sq_pop(m_Vm, 1);
  ASSERT_TRUE(Load("print(ud.size + \" \" + ud.zz)"));
  EXPECT_EQ(CapturedOutput(), "3 got zz");
}

TEST_F(Api, ClassesFromC) {
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(m_Vm, SQFalse)));
  sq_pushstring(m_Vm, "n", -1);
  sq_pushinteger(m_Vm, 3);
  sq_newslot(m_Vm, -3, SQFalse);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(m_Vm, -1)));
  sq_pushstring(m_Vm, "n", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
  SQInteger n = 0;
  sq_getinteger(m_Vm, -1, &n);
  EXPECT_EQ(n, 3);
  sq_pop(m_Vm, 1);
  // Puts the class above the instance, so that the top two values are the pair sq_instanceof
  // compares.
  sq_push(m_Vm, -2);
  EXPECT_TRUE(sq_instanceof(m_Vm));
}

// Clearing head drops the only reference to the first of 200000 linked tables, and each one freed
// releases the next. A release that recursed per table would nest just as deep in the C++ stack.
TEST_F(Api, LongChainsAreReleasedWithoutDeepRecursion) {
  ASSERT_TRUE(Load("local head = null; for (local i = 0; i < 200000; i++) head = { next = head }\nhead = null; print(\"ok\")"));
  EXPECT_EQ(CapturedOutput(), "ok");
}

// Both the instance and the table refer to themselves, so their reference counts can't reach zero
// on their own. They are still held by `keep` when the body ends, and are released by the sq_close
// in TearDown.
TEST_F(Api, CyclesAreReleasedWhenTheVmCloses) {
  // Leak checking under the sanitizer build catches anything not freed here.
  ASSERT_TRUE(Load("local a = {}\na.self <- a; class C { me = null; constructor() { me = this } }\n::keep <- [C(), a]"));
  EXPECT_EQ(CapturedOutput(), "");
}

}  // namespace
