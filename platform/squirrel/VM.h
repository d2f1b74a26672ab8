// One thread of execution: its value stack, call frames and the interpreter.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/UserData.h"
#include <sys/mman.h>
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vost::squirrel {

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
  bool constructor = false;  // returns the instance waiting in the callee's slot, not its result
  // Built in place on every script call.
  SQCallInfo(const SQObject& closure, SQFunctionProto* proto, const SQInstruction* ip, SQInteger base, SQInteger vargsbase,
             SQInteger nvargs, SQGenerator* generator, bool root, bool raiseerror)
      : closure(closure), proto(proto), ip(ip), base(base), vargsbase(vargsbase), nvargs(nvargs), generator(generator),
        root(root), raiseerror(raiseerror) {}
};

// Storage straight from the kernel: a large reservation costs nothing until its pages are touched
// (and no allocator bookkeeping runs over it).
template <class T>
struct ReservedPages {
  using value_type = T;
  ReservedPages() = default;
  template <class U>
  ReservedPages(const ReservedPages<U>&) {}  // NOLINT: allocators convert
  T* allocate(size_t n) {
    void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { munmap(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const ReservedPages<U>&) const { return true; }
  template <class U>
  bool operator!=(const ReservedPages<U>&) const { return false; }
};

// The call frames, reserved once: frames never move (natives and the interpreter hold them), and
// entering one is a store without the growth path of a vector (callers check for room first).
class SQFrameList {
 public:
  SQFrameList() = default;
  SQFrameList(const SQFrameList&) = delete;
  SQFrameList& operator=(const SQFrameList&) = delete;
  ~SQFrameList() {
    if (m_Frames) ReservedPages<SQCallInfo>().deallocate(m_Frames, static_cast<size_t>(m_Limit - m_Frames));
  }
  // Once, before the first frame.
  void Reserve(size_t n) {
    m_Frames = m_End = ReservedPages<SQCallInfo>().allocate(n);
    m_Limit = m_Frames + n;
  }
  size_t Size() const { return static_cast<size_t>(m_End - m_Frames); }
  bool Empty() const { return m_End == m_Frames; }
  void Clear() { m_End = m_Frames; }
  SQCallInfo& operator[](size_t k) { return m_Frames[k]; }
  SQCallInfo& Back() { return m_End[-1]; }  // one load: the top frame is on every call and return
  // The new top frame.
  template <class... Args>
  [[gnu::always_inline]] SQCallInfo* Emplace(Args&&... args) {
    assert(m_End != m_Limit && "every caller checks FrameRoom, which keeps within the reservation");
    return new (m_End++) SQCallInfo(std::forward<Args>(args)...);
  }
  void Pop() { --m_End; }

 private:
  SQCallInfo* m_Frames = nullptr;
  SQCallInfo* m_End = nullptr;  // past the top frame
  SQCallInfo* m_Limit = nullptr;  // past the reservation
};
static_assert(std::is_trivially_destructible_v<SQCallInfo>, "frames are dropped without a destructor");

struct SQVM : SQRefCounted {
  // Script-to-script calls take no C stack, so depth is bounded only by these reservations; the
  // value stack and frame list are reserved once and never move (natives hold slot references).
  static constexpr SQInteger kMaxFrames = 200000;
  static constexpr SQInteger kMaxStackSlots = 1 << 21;
  // Headroom kept for the error handler that reports an overflow.
  static constexpr SQInteger kHandlerFrames = 256;
  static constexpr SQInteger kHandlerSlots = 16384;
  // Interpreter loops nested on the C stack (natives, metamethods, threads) per OS thread.
  static constexpr SQInteger kMaxNesting = 150;
  // A native call, or a script function called from C, finding this many interpreter loops and
  // native calls of its VM in progress (counted as 2.2 counts them) fails with "Native stack
  // overflow" (so a metamethod nests 99 deep).
  static constexpr SQInteger kMaxNativeCalls = 100;

  SQVM(SQSharedState* ss, SQInteger stacksize);
  ~SQVM() override;
  void Finalize() override;
  void VisitReferences(SQReferenceVisitor& v) override;

  // Stack access for the C API (1 is the first slot of the running native, negatives count from the top).
  SQInteger AbsIndex(SQInteger idx) const { return idx > 0 ? m_Stackbase + idx - 1 : m_Top + idx; }
  ObjectPtr& At(SQInteger idx) { return m_Stack[AbsIndex(idx)]; }
  ObjectPtr& Top() { return m_Stack[m_Top - 1]; }
  bool Push(const SQObject& o);
  // Makes slots below `needed` usable; false when that passes the reservation.
  [[gnu::always_inline]] bool GrowStack(SQInteger needed) {
    return needed <= static_cast<SQInteger>(m_Stack.size()) || ExtendStack(needed);
  }
  bool ExtendStack(SQInteger needed);
  static bool AcceptsArguments(const SQFunctionProto* p, SQInteger nargs) {
    return nargs == p->m_Nparams || (nargs > p->m_Nparams ? p->m_Varparams : p->m_Nparams - nargs <= p->m_Ndefaults);
  }
  bool FrameRoom() const { return static_cast<SQInteger>(m_Callstack.Size()) < m_FrameLimit; }
  [[gnu::always_inline]] void Pop(SQInteger n = 1) { SetTop(std::max<SQInteger>(m_Top - n, 0)); }
  // Slots are cleared from the top down, each before its value is released, and the top is
  // counted in a register meanwhile (releasing never reads the stack).
  [[gnu::always_inline]] void SetTop(SQInteger abs) {
    ObjectPtr* slots = m_Stack.data();
    for (SQInteger k = m_Top; k > abs;) slots[--k].Null();
    m_Top = abs;
  }

  // Calls the value at stack slot `funcslot` with the nargs values above it (`this` first). On
  // return the slots from funcslot up are cleared; false leaves the error in m_Lasterror.
  bool Call(SQInteger funcslot, SQInteger nargs, ObjectPtr& ret, bool raiseerror);
  bool CallWith(const SQObject& func, const SQObject& self, const SQObject* args, SQInteger nargs,
                ObjectPtr& ret, bool raiseerror = false);
  bool Wakeup(const SQObject* value, ObjectPtr& ret, bool raiseerror);
  // Runs the generator to its next yield or its end in an interpreter loop of its own (for natives).
  bool ResumeGenerator(SQGenerator* gen, ObjectPtr& ret, bool raiseerror = false);

  // Value operations with delegates and metamethods.
  // GetEx/SetEx: 1 done, 0 no such slot, -1 error raised. Get/Set raise the missing slot too.
  int GetEx(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw);
  int SetEx(const SQObject& self, const SQObject& key, const SQObject& val, bool raw);
  bool Get(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw);
  // As GetEx and SetEx (not raw) for an instruction: a slot the running function's `this` lacks is
  // then looked for in the root table's own slots (RootSlot) when `self` is that `this`.
  int GetOrRoot(const SQObject& self, const SQObject& key, ObjectPtr& dest);
  int SetOrRoot(const SQObject& self, const SQObject& key, const SQObject& val);
  // Whether `o` is the running script function's `this`: 2.2 takes any value of the same kind and
  // raw value for it (`local s = this; s.f()`, a number or string equal to a number or string `this`).
  bool IsRunningThis(const SQObject& o);
  // The root table's own slot, past `this`: never its delegates, its metamethods or the default
  // methods of tables. 0 when there is none or the root is no table; a store also when `this` is
  // no table, instance or userdata.
  int RootSlot(const SQObject& key, ObjectPtr& dest);
  int SetRootSlot(const SQObject& self, const SQObject& key, const SQObject& val);
  // GetEx past the own slots of a table or userdata with a delegate.
  int FromDelegates(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw);
  // Metamethod `mm` of a table or userdata and of each delegate in its chain, as 2.2 asks them.
  bool CallThroughDelegates(const SQObject& self, int mm, const SQObject* args, SQInteger nargs, ObjectPtr& ret);
  // The function a call `self.key(...)` calls: as GetOrRoot, then a class's default methods.
  bool GetCallee(const SQObject& self, const SQObject& key, ObjectPtr& dest);
  // GetCallee's slot not found: a class's default method, else the missing index raised.
  [[gnu::cold, gnu::noinline]] bool ClassMethodOrMissing(const SQObject& self, const SQObject& key, ObjectPtr& dest);
  bool Set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw);
  bool NewSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool bstatic);
  bool NewSlotByMetaMethod(const SQObject& self, const SQObject& key, const SQObject& val);
  // rawget/rawset: on a table its own slots only (rawset makes one), no delegate or metamethod;
  // on other values as GetEx/Set with `raw`.
  int RawGet(const SQObject& self, const SQObject& key, ObjectPtr& dest);
  bool RawSet(const SQObject& self, const SQObject& key, const SQObject& val);
  bool DeleteSlot(const SQObject& self, const SQObject& key, ObjectPtr& res, bool raw);
  bool Arith(int op, const SQObject& a, const SQObject& b, ObjectPtr& res);
  bool Compare(const SQObject& a, const SQObject& b, SQInteger& res);
  bool ToString(const SQObject& o, ObjectPtr& res);
  // A value's text for concatenation: strings as they are, integers formatted into `buf`,
  // everything else through ToString (kept alive in `holder`).
  bool TextOf(const SQObject& o, char (&buf)[24], ObjectPtr& holder, std::string_view& text);
  bool TypeOf(const SQObject& o, ObjectPtr& res);
  bool Clone(const SQObject& o, ObjectPtr& res);
  bool CreateInstance(SQClass* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret);
  bool GetMetaMethod(const SQObject& o, int mm, ObjectPtr& out);
  // Calls metamethod `mm` of `self`: false when it has none or it fails.
  bool CallMetaMethod(const SQObject& self, int mm, const SQObject* args, SQInteger nargs, ObjectPtr& ret);
  static bool IsEqual(const SQObject& a, const SQObject& b);
  std::string PrintableValue(const SQObject& o);
  std::string CompareOperand(const SQObject& o);

  // The steps of SetStepLimit ran out: true when the host's hook grants more; else the error is
  // raised.
  bool StepsGranted();
  // Tells the debug hook of an event in the top frame (a script frame).
  void CallDebugHook(char event, SQInteger line);
  bool RaiseError(const char* fmt, ...);
  bool RaiseValue(const SQObject& err);
  // "the index '...' does not exist" for `key`.
  bool RaiseMissingIndex(const SQObject& key);
  void CallErrorHandler(const SQObject& err);

  SQSharedState* m_Ss;
  std::vector<ObjectPtr, ReservedPages<ObjectPtr>> m_Stack;
  SQInteger m_Top = 0;
  SQInteger m_Stackbase = 0;
  SQFrameList m_Callstack;
  std::vector<SQTrap> m_Traps;
  std::vector<ObjectPtr> m_Vargs;
  ObjectPtr m_Roottable;
  ObjectPtr m_Lasterror;
  ObjectPtr m_Errorhandler;
  ObjectPtr m_Debughook;  // called with 'c', 'r' and 'l' events, or null
  bool m_InDebugHook = false;
  SQUserPointer m_Foreignptr = nullptr;
  SQInteger m_Nesting = 0;  // active interpreter loops of this VM
  SQInteger m_NativeCalls = 0;  // native functions of this VM running
  SQInteger m_StackLimit = 0;
  SQInteger m_FrameLimit = kMaxFrames;
  bool m_ErrorHandled = false;
  // Suspension state while a native has suspended the VM.
  bool m_Suspended = false;
  bool m_SuspendPending = false;
  SQInteger m_SuspendTarget = 0;
  SQInteger m_SuspendRootFrame = 0;
  ObjectPtr m_SuspendValue;
  bool m_IsMain = false;

 private:
  // Pushes the frame of script function `c`, called with the `nargs` values above `funcslot`:
  // the new top frame, or null when the call fails (the error raised).
  SQCallInfo* EnterClosure(SQClosure* c, SQInteger funcslot, SQInteger nargs, bool root, bool raiseerror);
  // The same for any call: other counts, a bound environment, a stack to grow, the errors.
  SQCallInfo* EnterClosureFully(SQClosure* c, SQInteger funcslot, SQInteger nargs, bool root, bool raiseerror);
  // A call with other than the declared count: fills default parameters; false when the count is wrong.
  bool FillArguments(SQClosure* c, SQInteger funcslot, SQInteger& nargs);
  // Pops the top frame; its slots are cleared unless a tail call has already moved into them.
  void LeaveFrame(bool clearSlots = true);
  // Pops the top frame, clearing the slots below `top` down to `clearFrom` (the caller sets the top).
  void PopFrame(ObjectPtr* top, ObjectPtr* clearFrom);
  bool MakeGenerator(SQClosure* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret);
  // A call of the class at `funcslot` from a script frame: with a script constructor, makes the
  // instance and enters the constructor's frame (true, `entered`); false on an error.
  bool EnterConstructor(SQInteger funcslot, SQInteger nargs, bool raiseerror, bool& entered);
  bool CallNative(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret);
  bool CheckNativeParams(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs);
  bool Execute(SQInteger rootFrame, ObjectPtr& ret);
  // Pushes the frame of a generator being resumed, above the top; a script's `resume` and
  // `foreach` run it in their own loop (not `root`), which its yield or end returns to.
  bool EnterGenerator(SQGenerator* gen, bool root, bool raiseerror);
  bool Foreach(SQInteger slot, bool& ended);
  SQCount StepWalk(SQInteger slot, SQTable* t, ObjectPtr& key, ObjectPtr& val);
  bool DoIncrement(const SQObject& self, const SQObject& key, int delta, bool postfix, ObjectPtr& out);
  // self[key] = self[key] op operand, through delegates and metamethods (and past `this` to the
  // root table): the value read and the value stored.
  bool UpdateSlot(const SQObject& self, const SQObject& key, unsigned op, const SQObject& operand, ObjectPtr& old, ObjectPtr& updated);
  void Unwind(SQInteger frame);

  // The interpreter loop's slow paths (VM.cpp): metamethods, the other kinds of values, errors.
  // Each does what its instruction does (Opcodes.h) on the top of the stack; false when it raised
  // an error.
  bool GetInto(ObjectPtr& obj, const SQObject& key);  // obj = obj[key]
  bool StoreFromStack(unsigned op);  // kOpSet or kOpNewslot on [obj key v], which stays
  // kOpCompound on [obj key v]: [obj[key] op v], or [] for a statement's
  [[gnu::noinline]] bool CompoundOnStack(unsigned op, bool statement);
  bool PushName(const SQObject& self, const SQObject& name);  // this.name, else the root's own slot
  bool SetName(const SQObject& self, const SQObject& name, const SQObject& v);
  bool ReplaceWithParent(ObjectPtr& o);
  bool NegateByMetamethod(ObjectPtr& o);
  // Whether comparison `op` holds between a and b.
  bool Holds(unsigned op, const SQObject& a, const SQObject& b, bool& holds);
  bool HoldsSlow(unsigned op, const SQObject& a, const SQObject& b, bool& holds);
  bool InOnStack();
  bool InstanceOfOnStack();
  // `return f(...)`: the callee, a script function, takes the running frame's place; its frame,
  // or null when entering it failed.
  SQCallInfo* TailCall(SQInteger funcslot, SQInteger nargs);
  // A call of anything but a script function or a native: its result in `result`, or `entered`
  // when a script constructor's frame was pushed for the loop to run.
  bool CallOther(SQInteger funcslot, SQInteger nargs, ObjectPtr& result, bool& entered);
  // A native called from the loop asked to suspend the VM: its value goes to the host.
  bool Suspend(SQInteger funcslot, SQInteger rootFrame);
  // Leaves the top frame with its result (or null) where its caller takes it; the instruction the
  // caller goes on with, or null when it was the loop's root frame (its result in `ret`).
  const SQInstruction* ReturnSlow(bool hasValue, ObjectPtr& ret);
  // Back in `caller`, the top frame, after a call from it returned to its slot `callee`: `top` is
  // where the stack's top now stands (past it).
  const SQInstruction* BackInCaller(const SQCallInfo& caller, ObjectPtr* callee, ObjectPtr* value, ObjectPtr*& top);
  bool PushClosure(SQInteger index);
  bool PushClass(bool hasBase, bool hasAttributes);
  bool PlaceClassMember(bool isStatic, bool hasAttributes);
  bool IncrementLocal(ObjectPtr& v, int delta, bool postfix, bool push);
  bool IncrementName(const SQObject& self, const SQObject& name, int delta, bool postfix);
  // Suspends the generator running in the top frame, which goes on at `ip` when resumed; as ReturnSlow.
  const SQInstruction* YieldFrame(const SQInstruction* ip, ObjectPtr& ret);
  bool ReplaceWithVararg(ObjectPtr& index);
  bool DelegateOnStack();
  // After an error: true when a trap of the loop's frames catches it (the frame it is in goes on
  // at its catch block), else the frames are unwound.
  bool CatchAtTrap(SQInteger rootFrame);
};

// Interpreter loops active on this OS thread, over every VM.
extern thread_local SQInteger t_nesting;
// The lowest address this OS thread's interpreter loops and the compiler may reach: a quarter of
// the thread's stack below the first frame that asks (at least 64 KiB) stays free for natives, the
// error handler and the host.
uintptr_t CStackFloor();
// True when another nested interpreter loop could overflow this OS thread's C stack.
bool CStackExhausted();

SQVM* NewThread(SQSharedState* ss, SQVM* friendvm, SQInteger stacksize);

// Frame entry and exit are on every script call: inline for the interpreter loop. A call with
// exactly the declared parameters, no bound environment and room on both stacks only records its
// frame; everything else is out of line, so the loop's copies stay short and keep their values in
// registers.
[[gnu::always_inline]] inline SQCallInfo* SQVM::EnterClosure(SQClosure* c, SQInteger funcslot, SQInteger nargs, bool root, bool raiseerror) {
  SQFunctionProto* p = c->Proto();
  SQInteger base = funcslot + 1;
  SQInteger top = base + p->m_Nlocals;
  if (nargs != p->m_Nparams || GetType(c->m_Env) != OT_NULL || !FrameRoom() || top + 64 > static_cast<SQInteger>(m_Stack.size())) [[unlikely]] {
    return EnterClosureFully(c, funcslot, nargs, root, raiseerror);
  }
  assert(m_Top == base + nargs && "the arguments are the top of the stack");
  m_Top = top;  // the locals above the parameters are null: the slots above the top always are
  return m_Callstack.Emplace(m_Stack[funcslot], p, p->m_Code.data(), base, static_cast<SQInteger>(m_Vargs.size()), 0, nullptr, root, raiseerror);
}

inline void SQVM::LeaveFrame(bool clearSlots) {
  SQInteger clearFrom = clearSlots ? m_Callstack.Back().base - 1 : m_Top;
  PopFrame(m_Stack.data() + m_Top, m_Stack.data() + clearFrom);
  m_Top = clearFrom;
}

[[gnu::always_inline]] inline void SQVM::PopFrame(ObjectPtr* top, ObjectPtr* clearFrom) {
  const SQCallInfo& ci = m_Callstack.Back();
  while (!m_Traps.empty() && m_Traps.back().frame >= static_cast<SQInteger>(m_Callstack.Size()) - 1) m_Traps.pop_back();
  // The top frame's variable arguments are the last ones held: only a frame with some drops any.
  assert(static_cast<SQInteger>(m_Vargs.size()) == ci.vargsbase + ci.nvargs);
  if (ci.nvargs != 0) m_Vargs.resize(ci.vargsbase);
  while (top > clearFrom) (--top)->Null();
  m_Callstack.Pop();
}

// A walk over a table ends at the slots it held when the walk began (or, after the loop's local
// moved to another table, when the walk reached that one): a body adding a slot each visit would
// never end otherwise. The three slots above the loop's value remember the table, its count then
// and the walk's place, as counts (SQCount), wider than the position the loop shows (a script
// integer, as 2.2 shows it): a place is trusted only while that position is the place cut short.
// Finds the next slot, sets the key and value, and returns when the slot was made, or -1.
[[gnu::always_inline]] inline SQCount SQVM::StepWalk(SQInteger slot, SQTable* t, ObjectPtr& key, ObjectPtr& val) {
  ObjectPtr* loop = &m_Stack[slot];
  SQCount from;
  if (loop[4]._unVal.pRefCounted == t && GetType(loop[4]) == OT_TABLE && GetType(loop[1]) == OT_INTEGER &&
      GetType(loop[6]) == OT_USERPOINTER && AsInteger(loop[1]) == static_cast<SQInteger>(AsCount(loop[6]))) {
    from = AsCount(loop[6]);
  } else {
    from = GetType(loop[1]) == OT_INTEGER ? AsInteger(loop[1]) : 0;
    loop[4] = ObjectPtr(t);
    SetCount(loop[5], t->SlotsMade());
  }
  const SQCount found = t->Next(from, key, val, AsCount(loop[5]));
  if (found >= 0) {
    loop[1].SetInteger(static_cast<SQInteger>(found + 1));
    SetCount(loop[6], found + 1);
  }
  return found;
}

}  // namespace vost::squirrel
