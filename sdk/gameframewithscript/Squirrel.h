// The one way the script-driven frame talks to Squirrel: a VM that reads scripts with their
// includes, calls global functions by name, binds member functions of the frame's objects as
// global script functions (natives), lets a native suspend the script until the owner wakes it
// on a later frame, and sends what the VM prints to the debug log.
#pragma once

#include "platform/squirrel/squirrel.h"
#include "sdk/base/memory/Allocator.h"

#include <cstdint>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace VostGameSDK4th::GameBase {

class CSquirrel;

// A native's arguments are not counted (RegisterMemberFunction without a count).
inline constexpr int kUncountedArguments = -1;
// Reports the arguments of the running native past the `count` it reads, at the calling line.
void ReportArgumentsPast(CSquirrel* squirrel, int count);

// One callable behind a native. Functors are trivially destructible: they are released with
// MemoryFree without a destructor call.
class ISqFuncObj {
 public:
  virtual int Call() = 0;

 protected:
  ~ISqFuncObj() = default;
};

template <class T>
class CSqMemberFuncObj : public ISqFuncObj {
 public:
  typedef int (T::*Function)(CSquirrel*);

  CSqMemberFuncObj(Function function, T* object, CSquirrel* owner, int argumentCount)
      : m_Function(function), m_Object(object), m_Owner(owner), m_ArgumentCount(argumentCount) {}
  int Call() override {
    ReportArgumentsPast(m_Owner, m_ArgumentCount);
    return (m_Object->*m_Function)(m_Owner);
  }

 private:
  Function m_Function;
  T* m_Object;
  CSquirrel* m_Owner;
  int m_ArgumentCount;
};

// Natives read script argument k at stack index k + 2 and answer the exact type tag only: an
// integer where a float is expected reads 0.0, as scripts written for the game expect. Such an
// argument, a missing one and arguments past those a native reads are logged at the calling
// line. A native pushes at most one result and returns how many it pushed, or Suspend() to make
// the script wait.
class CSquirrel {
 public:
  // What the scripts of one VM may hold in memory before they get "not enough memory".
  static constexpr SQInteger kDefaultMemoryLimit = SQInteger(256) << 20;
  // A script that runs this long without waiting for a frame is logged with its place, once per
  // run, and runs on; after StopLongRuns(true) (script previews) it is stopped there with an error.
  static constexpr int kLongRunSeconds = 5;
  static void StopLongRuns(bool stop);
  // Messages name the script `fileName` (a program's path, as Load is given it) as `name`, and the
  // files it includes beside it beside `name`: a preview names a person's own scene as its command
  // line gave it, whatever path the frame reads it by. Both are program's paths.
  static void ShowScriptAs(const std::string& fileName, const std::string& name);

  CSquirrel() = default;
  virtual ~CSquirrel();
  CSquirrel(const CSquirrel&) = delete;
  CSquirrel& operator=(const CSquirrel&) = delete;

  // Also forgets every native registered before.
  void Close();
  bool Open();
  // For this VM and those opened later; a VM never goes below what it holds already.
  void SetMemoryLimit(SQInteger bytes);
  // False without a VM, for a file (or an include) that cannot be read and for a compile error;
  // a runtime error of the top level is printed and still answers true.
  bool Load(const std::string& fileName);
  // True whenever a VM is open, also when no global of that name exists.
  bool CallFunction(const std::string& functionName);

  // `argumentCount`: how many arguments the native reads; a call with more is logged.
  template <class T>
  void RegisterMemberFunction(const std::string& name, int (T::*function)(CSquirrel*), T* object,
                              int argumentCount = kUncountedArguments) {
    if (!m_VM) return;
    void* place = MemoryAllocate(sizeof(CSqMemberFuncObj<T>));
    if (!place) return;
    _RegisterFunctor(name, new (place) CSqMemberFuncObj<T>(function, object, this, argumentCount));
  }

  // "" for an argument of another type.
  std::string GetStringArg(int argument);
  int GetIntArg(int argument);
  float GetFloatArg(int argument);
  bool GetBoolArg(int argument);
  // Logs "FILE:LINE: NATIVE: MESSAGE" for the running native, placed at the script line calling
  // it; once for each such line while the VM stays open.
  void ReportAtCaller(const char* format, ...) __attribute__((format(printf, 2, 3)));
  HSQUIRRELVM GetVM() { return m_VM; }
  bool IsSuspended();
  // What a native returns to make the script wait for the next WakeUp.
  int Suspend();
  void WakeUp();

 private:
  // True when the running native was given the argument as `type`; the first one missing, and
  // one of another type, are reported.
  bool _ArgGiven(int argument, SQObjectType type);
  // A script call or wake-up begins: the time it runs without waiting is counted from here.
  void _StartRun();
  static const SQChar* _LongRun(HSQUIRRELVM vm, void* self);
  void _RegisterFunctor(const std::string& name, ISqFuncObj* functor);
  void _ReleaseFunctions();
  // Calls what lies on top of the stack with the root table as `this`, then brings the stack
  // back to `height` once the call has ended (after the WakeUp that ends it, when it waits).
  void _CallTop(SQInteger height);
  void _RestoreHeight();
  static void _PrintFunc(HSQUIRRELVM vm, const SQChar* format, ...);
  // Errors reach the game's log as well as the debug window.
  static void _CompileError(HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line,
                            SQInteger column);
  static SQInteger _RuntimeError(HSQUIRRELVM vm);
  static SQInteger _NativeEntry(HSQUIRRELVM vm);

  HSQUIRRELVM m_VM = nullptr;
  std::vector<ISqFuncObj*> m_Functions;
  // The stack height a suspended call returns the stack to when it ends; -1 when none waits.
  SQInteger m_HeightAfterCall = -1;
  SQInteger m_MemoryLimit = kDefaultMemoryLimit;
  uint32_t m_RunStart = 0;  // GetTickCount at the start of the run
  bool m_LongRunLogged = false;
  std::unordered_set<std::string> m_Reported;  // the lines ReportAtCaller has logged
};

}  // namespace VostGameSDK4th::GameBase
