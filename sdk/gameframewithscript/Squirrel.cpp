/*
 * Wraps one Squirrel VM: it opens it, loads and runs scripts, and lets them call native functions.
 * Load and CallFunction both run their closure through _CallTop, which puts the stack back
 * afterwards, or notes the height if the script suspended itself; a later WakeUp then goes on with
 * the run. A script's call to a native passes through _NativeEntry to the functor's Call, and the
 * Get...Arg methods read the arguments. Open comes first, and functions have to be registered
 * again after each Open, since it closes the previous VM and frees them.
 */
#include "sdk/gameframewithscript/Squirrel.h"

#include "platform/squirrel/ScriptHost.h"
#include "platform/win32/kernel/Readable.h"
#include "platform/win32/Windows.h"
#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/debug/DebugWindow.h"
#include "sdk/base/file/JoinedScript.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace VostGameSDK4th::GameBase {

namespace {

constexpr SQInteger kInitialStackSize = 1024;
constexpr size_t kPrintBufferSize = 2048;
// Set while the error report's call stack is printed: those lines go to the log too.
thread_local bool t_reportingError = false;
// Loop steps between two looks at the clock while a script runs.
constexpr int64_t kStepsBetweenClockReads = 1 << 16;
std::atomic<bool> g_StopLongRuns{false};

// The names scripts are shown by (ShowScriptAs), by the path they are read by.
struct ShownNames {
  std::mutex lock;
  std::unordered_map<std::string, std::string> byFile;
};
// A static inside the function is built on first use, so names can be set before main begins.
ShownNames& Shown() {
  static ShownNames names;
  return names;
}

// The name ReadJoinedScript shows `fileName` by: "" for the path a person reads.
std::string ShownNameOf(const std::string& fileName) {
  ShownNames& shown = Shown();
  std::lock_guard<std::mutex> guard(shown.lock);
  const auto found = shown.byFile.find(fileName);
  return found == shown.byFile.end() ? std::string() : found->second;
}
const std::string kLongRunError =
    "ran " + std::to_string(CSquirrel::kLongRunSeconds) + " seconds without waiting for a frame (Suspend)";

}  // namespace

CSquirrel::~CSquirrel() { Close(); }

void CSquirrel::Close() {
  if (m_VM) sq_close(m_VM);
  m_VM = nullptr;
  m_HeightAfterCall = -1;
  m_Reported.clear();
  // The closures in the VM hold raw pointers to the functors, so these are freed only after
  // sq_close.
  _ReleaseFunctions();
}

bool CSquirrel::Open() {
  Close();
  m_VM = sq_open(kInitialStackSize);
  if (!m_VM) return false;
  sq_setcompilererrorhandler(m_VM, _CompileError);
  sq_newclosure(m_VM, _RuntimeError, 0);
  sq_seterrorhandler(m_VM);
  sq_setprintfunc(m_VM, _PrintFunc);
  vost::squirrel::SetMemoryLimit(m_VM, m_MemoryLimit);
  vost::squirrel::SetStepLimit(m_VM, kStepsBetweenClockReads);
  vost::squirrel::SetStepLimitHook(m_VM, _LongRun, this);
  return true;
}

void CSquirrel::StopLongRuns(bool stop) { g_StopLongRuns = stop; }

void CSquirrel::ShowScriptAs(const std::string& fileName, const std::string& name) {
  ShownNames& shown = Shown();
  std::lock_guard<std::mutex> guard(shown.lock);
  shown.byFile[fileName] = name;
}

// Called before each call and each wake-up, so the time a script spends suspended does not count
// as running.
void CSquirrel::_StartRun() {
  m_RunStart = GetTickCount();
  m_LongRunLogged = false;
}

const SQChar* CSquirrel::_LongRun(HSQUIRRELVM vm, void* self) {
  auto* squirrel = static_cast<CSquirrel*>(self);
  vost::squirrel::SetStepLimit(vm, kStepsBetweenClockReads);
  // Unsigned subtraction: a start of 0xFFFFFF00 and a count of 0x100 now give 0x200, 512 ms.
  const DWORD ran = GetTickCount() - DWORD(squirrel->m_RunStart);  // also across the counter's wrap
  // After the one log line this returns early for the rest of the run, so StopLongRuns(true) set
  // later takes effect from the next run.
  if (squirrel->m_LongRunLogged || ran < DWORD(kLongRunSeconds) * 1000) return nullptr;
  if (g_StopLongRuns) return kLongRunError.c_str();
  squirrel->m_LongRunLogged = true;
  SQStackInfos at{};
  if (SQ_SUCCEEDED(sq_stackinfos(vm, 0, &at)))
    DebugLog("%s:%d: the script %s and runs on", VostReadablePath(at.source).c_str(), int(at.line), kLongRunError.c_str());
  return nullptr;
}

void CSquirrel::SetMemoryLimit(SQInteger bytes) {
  m_MemoryLimit = bytes;
  if (m_VM) vost::squirrel::SetMemoryLimit(m_VM, bytes);
}

bool CSquirrel::Load(const std::string& fileName) {
  if (!m_VM) return false;
  Base::File::JoinedScript script;
  if (!Base::File::ReadJoinedScript(fileName, script, ShownNameOf(fileName))) {
    if (!script.error.empty()) DebugLog("%s", script.error.c_str());
    return false;
  }
  // Nothing left after the comments: an empty script, which defines nothing.
  if (script.text.empty()) return true;
  vost::squirrel::SetSourceParts(m_VM, fileName, std::move(script.parts));
  const SQInteger height = sq_gettop(m_VM);
  if (SQ_FAILED(sq_compilebuffer(m_VM, script.text.data(), SQInteger(script.text.size()), fileName.c_str(), SQTrue)))
    return false;
  // Errors while the script runs go to _RuntimeError and do not change the result: true means it
  // compiled and was started.
  _CallTop(height);
  return true;
}

// A function the script does not define is no error: the stack is put back and the result is still
// true. Only a missing VM gives false.
bool CSquirrel::CallFunction(const std::string& functionName) {
  if (!m_VM) return false;
  const SQInteger height = sq_gettop(m_VM);
  sq_pushroottable(m_VM);
  sq_pushstring(m_VM, functionName.c_str(), -1);
  if (SQ_SUCCEEDED(sq_get(m_VM, -2))) {
    _CallTop(height);
  } else {
    sq_settop(m_VM, height);
  }
  return true;
}

// Expects the closure on top of the stack, and height from before it was pushed. The root table
// goes in as the this object, the single parameter. sq_call leaves the closure in place, so
// setting the height back removes it.
void CSquirrel::_CallTop(SQInteger height) {
  _StartRun();
  sq_pushroottable(m_VM);
  sq_call(m_VM, 1, SQFalse, SQTrue);
  // A call that waits ends in a later WakeUp; an earlier waiting call keeps its own height.
  if (IsSuspended()) {
    if (m_HeightAfterCall < 0) m_HeightAfterCall = height;
    return;
  }
  sq_settop(m_VM, height);
}

// If the script suspended again the height is kept for the next WakeUp; -1 means no call is
// waiting.
void CSquirrel::_RestoreHeight() {
  if (m_HeightAfterCall < 0 || IsSuspended()) return;
  sq_settop(m_VM, m_HeightAfterCall);
  m_HeightAfterCall = -1;
}

// Needs an open VM and takes ownership of the functor. sq_newclosure pops the pointer as its one
// free variable, which leaves root table, name and closure; sq_newslot at -3 then pops the last
// two, and sq_pop the table.
void CSquirrel::_RegisterFunctor(const std::string& name, ISqFuncObj* functor) {
  m_Functions.push_back(functor);
  sq_pushroottable(m_VM);
  sq_pushstring(m_VM, name.c_str(), -1);
  sq_pushuserpointer(m_VM, functor);
  sq_newclosure(m_VM, _NativeEntry, 1);
  sq_setnativeclosurename(m_VM, -1, name.c_str());
  sq_newslot(m_VM, -3, SQFalse);
  sq_pop(m_VM, 1);
}

void CSquirrel::_ReleaseFunctions() {
  for (ISqFuncObj* functor : m_Functions) MemoryFree(functor);
  m_Functions.clear();
}

namespace {

// `this` lies below the arguments and the native's free variable above them.
SQInteger ArgumentsGiven(HSQUIRRELVM vm) { return sq_gettop(vm) - 2; }

// "an integer", "a float", "null": how a message names a value of the type.
std::string Described(SQObjectType type) {
  const std::string name = vost::squirrel::TypeName(type);
  if (type == OT_NULL) return name;
  return (std::strchr("aeiou", name[0]) ? "an " : "a ") + name;
}

// A value as the script reads it where the native expected `type` and got another.
const char* DefaultOf(SQObjectType type) {
  // These texts have to agree with what the Get...Arg methods return on a mismatch.
  switch (type) {
    case OT_INTEGER: return "0";
    case OT_FLOAT: return "0.0";
    case OT_BOOL: return "false";
    default: return "\"\"";
  }
}

}  // namespace

void ReportArgumentsPast(CSquirrel* squirrel, int count) {
  const SQInteger given = ArgumentsGiven(squirrel->GetVM());
  if (count == kUncountedArguments || given <= count) return;
  squirrel->ReportAtCaller("%d arguments given, it reads %d: the rest are ignored", int(given), count);
}

// Arguments count from 0 here and from 1 in the messages; slot argument + 2 skips the this object
// at 1. With 2 arguments given, reading index 2 reports "argument 3 is missing", while index 3
// fails silently, so a native reading in order reports only the first gap. Types must match
// exactly: an integer passed where a float is read gives 0.0.
bool CSquirrel::_ArgGiven(int argument, SQObjectType type) {
  const SQInteger given = ArgumentsGiven(m_VM);
  if (argument > given) return false;
  if (argument == given) {
    ReportAtCaller("argument %d is missing", argument + 1);
    return false;
  }
  const SQObjectType actual = sq_gettype(m_VM, argument + 2);
  if (actual == type) return true;
  ReportAtCaller("argument %d is %s where %s is read: it reads as %s", argument + 1, Described(actual).c_str(),
                 Described(type).c_str(), DefaultOf(type));
  return false;
}

void CSquirrel::ReportAtCaller(const char* format, ...) {
  char message[kPrintBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  SQStackInfos native{}, caller{};
  std::string line = message;
  // Level 0 is the native itself, level 1 the script function that called it. If either is
  // unavailable, the message is logged without a place.
  if (m_VM && SQ_SUCCEEDED(sq_stackinfos(m_VM, 0, &native)) && SQ_SUCCEEDED(sq_stackinfos(m_VM, 1, &caller)))
    line = VostReadablePath(caller.source) + ":" + std::to_string(caller.line) + ": " + native.funcname + ": " + line;
  // A call in a frame loop would repeat its warning every frame.
  if (m_Reported.insert(line).second) DebugLog("%s", line.c_str());
}

std::string CSquirrel::GetStringArg(int argument) {
  const SQChar* text = nullptr;
  if (!m_VM || !_ArgGiven(argument, OT_STRING) || SQ_FAILED(sq_getstring(m_VM, argument + 2, &text)))
    return std::string();
  return text;
}

int CSquirrel::GetIntArg(int argument) {
  SQInteger value = 0;
  if (!m_VM || !_ArgGiven(argument, OT_INTEGER)) return 0;
  sq_getinteger(m_VM, argument + 2, &value);
  return value;
}

float CSquirrel::GetFloatArg(int argument) {
  SQFloat value = 0.0f;
  if (!m_VM || !_ArgGiven(argument, OT_FLOAT)) return 0.0f;
  sq_getfloat(m_VM, argument + 2, &value);
  return value;
}

bool CSquirrel::GetBoolArg(int argument) {
  SQBool value = SQFalse;
  if (!m_VM || !_ArgGiven(argument, OT_BOOL)) return false;
  sq_getbool(m_VM, argument + 2, &value);
  return value != SQFalse;
}

bool CSquirrel::IsSuspended() { return m_VM && sq_getvmstate(m_VM) == SQ_VMSTATE_SUSPENDED; }

// A native has to return this value to the VM for the pause to take effect; 0 means it was already
// suspended.
int CSquirrel::Suspend() {
  if (!m_VM) return -1;
  if (IsSuspended()) return 0;
  return sq_suspendvm(m_VM);
}

void CSquirrel::WakeUp() {
  if (!IsSuspended()) return;
  _StartRun();
  sq_wakeupvm(m_VM, SQTrue, SQTrue, SQTrue);
  _RestoreHeight();
}

void CSquirrel::_PrintFunc(HSQUIRRELVM, const SQChar* format, ...) {
  auto* window = Base::Auxiliary::CDebugWindow::GetInstance();
  if (!window->IsEnabled() && !t_reportingError) return;
  char line[kPrintBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  const size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = 0;
  if (t_reportingError) {
    DebugLog("%s", line);
  } else {
    window->Output(line);
  }
}

void CSquirrel::_CompileError(HSQUIRRELVM, const SQChar* description, const SQChar* source, SQInteger line,
                              SQInteger column) {
  DebugLog("%s line = (%d) column = (%d) : error %s", VostReadablePath(source).c_str(), int(line), int(column), description);
}

// The standard report: the error, then the call stack with the locals of its innermost frames.
SQInteger CSquirrel::_RuntimeError(HSQUIRRELVM vm) {
  const SQChar* message = "unknown";
  // Slot 1 is the this object and slot 2 the thrown value. Only strings are shown; a script that
  // throws a table is reported as unknown.
  if (sq_gettop(vm) < 2 || SQ_FAILED(sq_getstring(vm, 2, &message))) message = "unknown";
  DebugLog("\nAN ERROR HAS OCCURED [%s]", message);
  // sqstd_printcallstack writes through the VM's print function, so the flag makes _PrintFunc send
  // its lines to the log even with the debug window off.
  t_reportingError = true;
  sqstd_printcallstack(vm);
  t_reportingError = false;
  return 0;
}

SQInteger CSquirrel::_NativeEntry(HSQUIRRELVM vm) {
  // Free variables are pushed after the arguments, so the functor is on top: with 2 arguments, top
  // is 4.
  const SQInteger top = sq_gettop(vm);
  if (sq_gettype(vm, top) != OT_USERPOINTER) return sq_throwerror(vm, "invalid this pointer");
  SQUserPointer functor = nullptr;
  if (SQ_FAILED(sq_getuserpointer(vm, top, &functor)) || !functor)
    return sq_throwerror(vm, "invalid get this pointer");
  return static_cast<ISqFuncObj*>(functor)->Call();
}

}  // namespace VostGameSDK4th::GameBase
