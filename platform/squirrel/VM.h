// One thread of execution: its value stack, call frames and the interpreter.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/SharedState.h"
#include <string>
#include <vector>

struct SQCallInfo {
  SQObject closure;  // kept alive by the stack slot below `base`
  SQFunctionProto* proto;  // null for native frames
  const SQInstruction* ip;
  SQInteger base;  // stack index of `this`
  SQInteger vargsbase;
  SQInteger nvargs;
  SQGenerator* generator;  // set while a resumed generator runs in this frame
  bool root;  // returning leaves the interpreter loop
  bool raiseerror;
};

struct SQVM : SQRefCounted {
  static constexpr SQInteger kMaxFrames = 4000;
  static constexpr SQInteger kMaxNesting = 150;

  SQVM(SQSharedState* ss, SQInteger stacksize);
  ~SQVM() override;
  void Finalize() override;

  // Stack access for the C API (1 is the first slot of the running native, negatives count from the top).
  SQInteger AbsIndex(SQInteger idx) const { return idx > 0 ? _stackbase + idx - 1 : _top + idx; }
  ObjectPtr& At(SQInteger idx) { return _stack[AbsIndex(idx)]; }
  ObjectPtr& Top() { return _stack[_top - 1]; }
  bool Push(const SQObject& o);
  void Pop(SQInteger n = 1) {
    for (; n > 0 && _top > 0; --n) _stack[--_top].Null();
  }
  void SetTop(SQInteger abs) {
    while (_top > abs) _stack[--_top].Null();
    if (abs > _top) _top = abs;
  }

  // Calls the value at stack slot `funcslot` with the nargs values above it (`this` first). On
  // return the slots from funcslot up are cleared; false leaves the error in _lasterror.
  bool Call(SQInteger funcslot, SQInteger nargs, ObjectPtr& ret, bool raiseerror);
  bool CallWith(const SQObject& func, const SQObject& self, const SQObject* args, SQInteger nargs,
                ObjectPtr& ret, bool raiseerror = true);
  bool Wakeup(const SQObject* value, ObjectPtr& ret, bool raiseerror);
  bool ResumeGenerator(SQGenerator* gen, ObjectPtr& ret);

  // Value operations with delegates and metamethods.
  // GetEx/SetEx: 1 done, 0 no such slot, -1 error raised. Get/Set raise the missing slot too.
  int GetEx(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw);
  int SetEx(const SQObject& self, const SQObject& key, const SQObject& val, bool raw);
  bool Get(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw);
  bool Set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw);
  bool NewSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool bstatic);
  bool DeleteSlot(const SQObject& self, const SQObject& key, ObjectPtr& res, bool raw);
  bool Arith(int op, const SQObject& a, const SQObject& b, ObjectPtr& res);
  bool Compare(const SQObject& a, const SQObject& b, SQInteger& res);
  bool ToString(const SQObject& o, ObjectPtr& res);
  bool TypeOf(const SQObject& o, ObjectPtr& res);
  bool Clone(const SQObject& o, ObjectPtr& res);
  bool CreateInstance(SQClass* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret);
  bool GetMetaMethod(const SQObject& o, int mm, ObjectPtr& out);
  static bool IsEqual(const SQObject& a, const SQObject& b);
  std::string PrintableValue(const SQObject& o);

  bool RaiseError(const char* fmt, ...);
  bool RaiseValue(const SQObject& err);
  void CallErrorHandler(const SQObject& err);

  SQSharedState* _ss;
  std::vector<ObjectPtr> _stack;
  SQInteger _top = 0;
  SQInteger _stackbase = 0;
  std::vector<SQCallInfo> _callstack;
  std::vector<SQTrap> _traps;
  std::vector<ObjectPtr> _vargs;
  ObjectPtr _roottable;
  ObjectPtr _lasterror;
  ObjectPtr _errorhandler;
  SQUserPointer _foreignptr = nullptr;
  SQInteger _nesting = 0;  // active interpreter loops on this thread
  bool _errorHandled = false;
  // Suspension state while a native has suspended the VM.
  bool _suspended = false;
  bool _suspendPending = false;
  SQInteger _suspendTarget = 0;
  SQInteger _suspendRootFrame = 0;
  ObjectPtr _suspendValue;
  bool _isMain = false;

 private:
  friend struct SQExecutor;
  bool EnterClosure(SQClosure* c, SQInteger funcslot, SQInteger nargs, bool root, bool raiseerror);
  void LeaveFrame();
  bool MakeGenerator(SQClosure* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret);
  bool CallNative(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret);
  bool CheckNativeParams(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs);
  bool Execute(SQInteger rootFrame, ObjectPtr& ret);
  bool Foreach(SQInteger slot, bool& ended);
  bool DoIncrement(const SQObject& self, const SQObject& key, int delta, bool postfix, ObjectPtr& out);
  void Unwind(SQInteger frame);
};

SQVM* NewThread(SQSharedState* ss, SQVM* friendvm, SQInteger stacksize);

// Frame entry and exit are on every script call: inline for the interpreter loop.
[[gnu::always_inline]] inline bool SQVM::EnterClosure(SQClosure* c, SQInteger funcslot, SQInteger nargs, bool root, bool raiseerror) {
  SQFunctionProto* p = c->Proto();
  if (nargs != p->_nparams && (!p->_varparams || nargs < p->_nparams)) return RaiseError("wrong number of parameters");
  SQInteger base = funcslot + 1;
  if (static_cast<SQInteger>(_callstack.size()) >= kMaxFrames ||
      base + p->_nlocals + 64 >= static_cast<SQInteger>(_stack.size()))
    return RaiseError("stack overflow");
  SQInteger vargsbase = static_cast<SQInteger>(_vargs.size());
  SQInteger nvargs = nargs - p->_nparams;
  for (SQInteger k = p->_nparams; k < nargs; ++k) _vargs.push_back(std::move(_stack[base + k]));
  SetTop(base + p->_nparams);
  _top = base + p->_nlocals;
  _callstack.push_back(SQCallInfo{_stack[funcslot], p, p->_code.data(), base, vargsbase, nvargs, nullptr, root, raiseerror});
  return true;
}

inline void SQVM::LeaveFrame() {
  const SQCallInfo& ci = _callstack.back();
  SQInteger frame = static_cast<SQInteger>(_callstack.size()) - 1;
  while (!_traps.empty() && _traps.back().frame >= frame) _traps.pop_back();
  if (static_cast<SQInteger>(_vargs.size()) != ci.vargsbase) _vargs.resize(ci.vargsbase);
  SetTop(ci.base - 1);
  _callstack.pop_back();
}
