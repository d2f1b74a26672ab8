// The interpreter loop: runs script frames without recursing on the C stack for script-to-script calls.
#include "platform/squirrel/VM.h"
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/IntegerArith.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/UserData.h"
#include <cstring>

namespace vost::squirrel {

namespace {
// The slot an integer index selects in an array; null sends the access down the general path
// (other containers and keys, indexes out of range and their errors).
[[gnu::always_inline]] inline ObjectPtr* ArraySlot(const SQObject& self, const SQObject& key) {
  if (GetType(self) != OT_ARRAY || GetType(key) != OT_INTEGER) return nullptr;
  BudgetedVector<ObjectPtr>& values = As<SQArray>(self)->m_Values;
  auto i = static_cast<SQUnsignedInteger>(AsInteger(key));  // a negative index is out of range
  return i < values.size() ? &values[i] : nullptr;
}
// A table's own slot by any key; the lookup stays out of the loop's code, so the array paths
// keep their registers (it only reads: values the loop holds stay valid across it).
[[gnu::noinline]] ObjectPtr* OwnTableSlot(const SQObject& self, const SQObject& key) {
  return As<SQTable>(self)->Find(key);
}
// The same slot for a write, which has no member cache: a name is looked for first where it was
// last found, a hint this stores (kept apart from the reads for that store).
[[gnu::noinline]] ObjectPtr* WrittenTableSlot(const SQObject& self, const SQObject& key) {
  if (GetType(key) == OT_STRING) return As<SQTable>(self)->FindCached(key, As<SQString>(key)->m_TableNode);
  return As<SQTable>(self)->Find(key);
}
// An array's element by an integer index or a table's own slot by any key, found by `tableSlot`.
template <ObjectPtr* (*tableSlot)(const SQObject&, const SQObject&)>
[[gnu::always_inline]] inline ObjectPtr* ContainerSlot(const SQObject& self, const SQObject& key) {
  return GetType(self) == OT_TABLE ? tableSlot(self, key) : ArraySlot(self, key);
}
// The slot `self[key] = ...` writes when it is an array's element or a table's own slot; null
// sends the write down the general path (delegates, metamethods, errors).
[[gnu::always_inline]] inline ObjectPtr* StoredSlot(const SQObject& self, const SQObject& key) {
  return ContainerSlot<WrittenTableSlot>(self, key);
}
// `t[k] <- v` into a table without delegates (so without `_newslot`) that has room; false sends
// it down the general path (errors among them).
[[gnu::always_inline]] inline bool NewOwnSlot(const SQSharedState* ss, const SQObject& self, const SQObject& key, const SQObject& v) {
  if (GetType(self) != OT_TABLE || As<SQTable>(self)->m_Delegate || GetType(key) == OT_NULL ||
      As<SQTable>(self)->CountUsed() >= ss->m_MaxContainerSize)
    return false;
  As<SQTable>(self)->NewSlot(key, v);
  return true;
}
// `self[key] = v` (kOpSet) into an array's element or a table's own slot, or `self[key] <- v`
// (kOpNewslot) as NewOwnSlot takes it; false sends it down the general path.
[[gnu::always_inline]] inline bool StoreDirectly(const SQSharedState* ss, unsigned op, const SQObject& self, const SQObject& key, const SQObject& v) {
  if (op != kOpSet) return NewOwnSlot(ss, self, key, v);
  ObjectPtr* e = StoredSlot(self, key);
  if (e) *e = v;
  return e;
}
// `delete t[k]` of an own slot of a table without delegates (so without `_delslot`): the slot's
// value, read as a read of it would be, into `value`; false sends the delete down the general
// path (errors among them).
[[gnu::always_inline]] inline bool TakeOwnSlot(const SQObject& self, const SQObject& key, ObjectPtr& value) {
  if (GetType(self) != OT_TABLE || As<SQTable>(self)->m_Delegate || !As<SQTable>(self)->Take(key, value)) return false;
  ReadThroughWeakRef(value);
  return true;
}
// A constant operand: an integer, or a float's bits with kFuseFloat in `flags`.
[[gnu::always_inline]] inline SQFloat ConstantAsFloat(unsigned flags, SQInt32 bits) {
  if (!(flags & kFuseFloat)) return static_cast<SQFloat>(bits);
  SQFloat f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// A fused instruction's second operand (Opcodes.h), the arg `c` of its run's load, when it is an
// integer; false for anything else.
[[gnu::always_inline]] inline bool SecondInteger(const SQInstruction& in, SQInt32 c, const ObjectPtr* stk, SQInteger& y) {
  if (in.b & kFuseConstant) {
    y = c;
    return !(in.b & kFuseFloat);
  }
  if (GetType(stk[c]) != OT_INTEGER) return false;
  y = AsInteger(stk[c]);
  return true;
}
// A fused instruction's second operand as a float when it is a number; false for anything else.
[[gnu::always_inline]] inline bool SecondNumber(const SQInstruction& in, SQInt32 c, const ObjectPtr* stk, SQFloat& y) {
  if (!(in.b & kFuseConstant)) return NumberAsFloat(stk[c], y);
  y = ConstantAsFloat(in.b, c);
  return true;
}
// A fused arithmetic run's chain `load d, op2`, applied to an integer result: true for a run
// without one, false for a float chain, whose value is a float (FloatRunValue).
template <unsigned opcode>
[[gnu::always_inline]] inline bool IntegerChain(const SQInstruction* in, SQInteger& result) {
  if constexpr (!RunHas(opcode, kPartOp2)) {
    return true;
  } else {
    const SQInstruction* op2 = in + kRunPartAt<opcode, kPartOp2>;
    return !(in->b & kFuseChainFloat) && IntegerArith(op2->op, result, op2[-1].arg, result);
  }
}
// The value of a fused `local x, load y, op [, load d, op2]` run (kOpLocalArith*) whose operands
// hold a float (x, y or the chain's d) and are all numbers: `x op y` as its operands' kinds have it
// (two integers give an integer), then the chain in floats. False where an operator does not apply
// (an integer operator failing, a bitwise one on a float): the run then goes one by one.
template <unsigned opcode>
[[gnu::always_inline]] inline bool FloatRunValue(const SQInstruction* in, const ObjectPtr* stk, SQFloat& r) {
  const ObjectPtr& x = stk[in->arg];
  const SQInt32 c = in[kRunPartAt<opcode, kPartOperand>].arg;
  SQInteger integer = 0, result = 0;
  if (GetType(x) == OT_INTEGER && SecondInteger(*in, c, stk, integer)) {
    if (!(in->b & kFuseChainFloat) || !IntegerArith(in->a, AsInteger(x), integer, result)) return false;
    r = static_cast<SQFloat>(result);
  } else if (SQFloat fx = 0, y = 0; IsFloatArith(in->a) && NumberAsFloat(x, fx) && SecondNumber(*in, c, stk, y)) {
    r = FloatArith(in->a, fx, y);
  } else {
    return false;
  }
  if constexpr (!RunHas(opcode, kPartOp2)) {
    return true;
  } else {
    const SQInstruction* op2 = in + kRunPartAt<opcode, kPartOp2>;
    if (!IsFloatArith(op2->op)) return false;
    r = FloatArith(op2->op, r, ConstantAsFloat(in->b & kFuseChainFloat ? kFuseFloat : 0, op2[-1].arg));
    return true;
  }
}
// Whether a fused `local x, load y, compare` run's comparison holds, when x and y are numbers it
// decides on at once (Opcodes.h); false for anything else.
template <unsigned opcode>
[[gnu::always_inline]] inline bool LocalHolds(const SQInstruction& in, const ObjectPtr* stk, bool& holds) {
  const ObjectPtr& x = stk[in.arg];
  const SQInt32 c = (&in)[kRunPartAt<opcode, kPartOperand>].arg;
  if (SQInteger y = 0; GetType(x) == OT_INTEGER && SecondInteger(in, c, stk, y)) {
    holds = IntegerHolds(in.a, AsInteger(x), y);
    return true;
  }
  if (SQFloat fy = 0; GetType(x) == OT_FLOAT && IsOrdering(in.a) && SecondNumber(in, c, stk, fy)) {
    holds = FloatHolds(in.a, AsFloat(x), fy);
    return true;
  }
  return false;
}
// `slot op v` into slot when both are numbers the operator takes as the arithmetic handlers do
// (two integers, or floats among numbers); false for anything else, which goes the general way.
[[gnu::always_inline]] inline bool UpdateNumber(ObjectPtr& slot, unsigned op, const SQObject& v) {
  if (SQInteger r = 0; GetType(slot) == OT_INTEGER && GetType(v) == OT_INTEGER) {
    if (!IntegerArith(op, AsInteger(slot), AsInteger(v), r)) return false;
    slot._unVal.nInteger = r;
    return true;
  }
  SQFloat x = 0, y = 0;
  if (!IsFloatArith(op) || (GetType(slot) != OT_FLOAT && GetType(v) != OT_FLOAT) || !NumberAsFloat(slot, x) || !NumberAsFloat(v, y))
    return false;
  slot.SetFloat(FloatArith(op, x, y));
  return true;
}
// An element read: a stored weak reference too takes the general path.
[[gnu::always_inline]] inline const ObjectPtr* PlainValue(const ObjectPtr* v) {
  return v && GetType(*v) != OT_WEAKREF ? v : nullptr;
}
// An array's element read by an integer index (the shapes of array loops).
[[gnu::always_inline]] inline const ObjectPtr* ArrayElement(const SQObject& self, const SQObject& key) {
  return PlainValue(ArraySlot(self, key));
}
// An array's element or a table's own slot read by any key.
[[gnu::always_inline]] inline const ObjectPtr* StoredElement(const SQObject& self, const SQObject& key) {
  return PlainValue(ContainerSlot<OwnTableSlot>(self, key));
}
// A member a constant name selects on an instance or a class (`A.step`, `A.kSize`) when it is a
// plain stored value; null sends the access down the general path (metamethods, delegates, weak
// references, a class's default methods, errors).
[[gnu::always_inline]] inline const ObjectPtr* CachedMember(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  const ObjectPtr* v;
  if (GetType(self) == OT_INSTANCE) v = As<SQInstance>(self)->FindMember(key, cache);
  else if (GetType(self) == OT_CLASS) v = As<SQClass>(self)->FindMember(key, cache);
  else return nullptr;
  return v && GetType(*v) != OT_WEAKREF ? v : nullptr;
}
// An own slot of a table a constant name selects, when it holds a plain value.
[[gnu::always_inline]] inline const ObjectPtr* CachedSlot(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) != OT_TABLE) return nullptr;
  const ObjectPtr* v = As<SQTable>(self)->FindCached(key, cache.tableNode);
  return v && GetType(*v) != OT_WEAKREF ? v : nullptr;
}
// A method a constant name selects on an instance, or among the default methods of arrays and
// strings (`a.push(v)`, `s.len()`: neither has string-keyed members of its own).
[[gnu::always_inline]] inline const ObjectPtr* CachedMethod(SQSharedState* ss, const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (const ObjectPtr* v = CachedMember(self, key, cache)) return v;
  if ((GetType(self) != OT_ARRAY && GetType(self) != OT_STRING) || GetType(key) != OT_STRING) return nullptr;
  const ObjectPtr& methods = GetType(self) == OT_ARRAY ? ss->m_ArrayDelegate : ss->m_StringDelegate;
  return GetType(methods) == OT_TABLE ? As<SQTable>(methods)->FindCached(key, cache.tableNode) : nullptr;
}
// A plain value a constant name selects in a table's own slots or on an instance or a class (a
// table first: its test is then the only one).
[[gnu::always_inline]] inline const ObjectPtr* CachedValue(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) == OT_TABLE) return CachedSlot(self, key, cache);
  return CachedMember(self, key, cache);
}
// The root table's own slot a name selects past `this`, when it holds a plain value.
[[gnu::always_inline]] inline const ObjectPtr* RootSlotOf(const SQObject& root, const SQObject& key, SQMemberCache& cache) {
  return GetType(root) == OT_TABLE ? PlainValue(As<SQTable>(root)->FindCached(key, cache.rootNode)) : nullptr;
}
// A name an instance's class lacks (a class or a global function named in a method), where 2.2
// looks for it next: when the class has no `_get` and the name is none of the default methods of
// instances, the root table's own slot. Both stay so for the class's life (it is locked, and the
// default methods never change), so the cache keeps that answer for the name (kRootNext).
[[gnu::noinline]] const ObjectPtr* RootSlotPastInstance(SQSharedState* ss, const SQObject& root, const SQClass* c, const SQObject& key, SQMemberCache& cache) {
  const ObjectPtr& methods = ss->m_InstanceDelegate;
  if (GetType(c->m_Metamethods[kMtGet]) != OT_NULL || GetType(methods) != OT_TABLE || As<SQTable>(methods)->Find(key)) return nullptr;
  if (c->m_Id != 0) cache.encoded = SQMemberCache::kRootNext;
  return RootSlotOf(root, key, cache);
}
// A name a table without delegates does not hold, where 2.2 looks for it next: when it is none of
// the default methods of tables, the root table's own slot.
[[gnu::noinline]] const ObjectPtr* RootSlotPastTable(SQSharedState* ss, const SQObject& root, const SQTable* self, const SQObject& key, SQMemberCache& cache) {
  const ObjectPtr& methods = ss->m_TableDelegate;
  if (self->m_Delegate || self->Find(key) || GetType(methods) != OT_TABLE || As<SQTable>(methods)->Find(key)) return nullptr;
  return RootSlotOf(root, key, cache);
}
// The value a name selects as `this`'s member or slot, or past them in the root table (an
// instance's first: its class's cache answers both). Null sends the lookup down the general path.
[[gnu::always_inline]] inline const ObjectPtr* CachedName(SQSharedState* ss, const SQObject& root, const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) == OT_INSTANCE) {
    SQInstance* instance = As<SQInstance>(self);
    if (GetType(instance->m_Classobj) != OT_CLASS) return nullptr;
    const SQClass* c = instance->Class();
    if (c->HasLockedMember(key, cache)) return PlainValue(instance->MemberSlot(cache.encoded));
    if (cache.encoded == SQMemberCache::kRootNext) return RootSlotOf(root, key, cache);
    return RootSlotPastInstance(ss, root, c, key, cache);
  }
  if (GetType(self) != OT_TABLE) return CachedMember(self, key, cache);
  if (const ObjectPtr* v = CachedSlot(self, key, cache)) return v;
  return RootSlotPastTable(ss, root, As<SQTable>(self), key, cache);
}
// A per-instance field a constant name selects, for assignment (class-level members are not
// assignable through an instance).
inline ObjectPtr* CachedField(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) != OT_INSTANCE) return nullptr;
  ObjectPtr* v = As<SQInstance>(self)->FindMember(key, cache);
  return v && (cache.encoded & 1) == 0 ? v : nullptr;
}
// The slot `x.name = x.name op y` changes in place: a table's own slot or an instance's field,
// holding a number; null sends the statement down the general path.
[[gnu::always_inline]] inline ObjectPtr* NumberField(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  ObjectPtr* v = GetType(self) == OT_TABLE ? As<SQTable>(self)->FindCached(key, cache.tableNode) : CachedField(self, key, cache);
  return v && (GetType(*v) == OT_INTEGER || GetType(*v) == OT_FLOAT) ? v : nullptr;
}
// `v = v op y` for a number v and a fused run's operand y, as the operator gives it on numbers;
// false, v unchanged, where the general path has to decide (a failing integer operator, a
// bitwise one on a float, an operand of another kind).
[[gnu::always_inline]] inline bool ArithInPlace(unsigned op, ObjectPtr& v, const SQInstruction& in, SQInt32 c, const ObjectPtr* stk) {
  SQInteger y = 0, r = 0;
  if (GetType(v) == OT_INTEGER && SecondInteger(in, c, stk, y)) {
    if (!IntegerArith(op, AsInteger(v), y, r)) return false;
    v.SetInteger(r);
    return true;
  }
  SQFloat x = 0, fy = 0;
  if (!IsFloatArith(op) || !NumberAsFloat(v, x) || !SecondNumber(in, c, stk, fy)) return false;
  v.SetFloat(FloatArith(op, x, fy));
  return true;
}
// A script function reached through a class (`Base.constructor(...)`, `A.f()`) runs with the
// caller's `this`; everything else gets the object it was found on.
inline const ObjectPtr& ReceiverFor(const ObjectPtr& owner, const ObjectPtr& member, const ObjectPtr& callerThis) {
  return GetType(owner) == OT_CLASS && GetType(member) == OT_CLOSURE ? callerThis : owner;
}
// A call the interpreter loop enters itself: a script function that is no generator's.
[[gnu::always_inline]] inline bool IsScriptCall(const SQObject& f) {
  return GetType(f) == OT_CLOSURE && !As<SQClosure>(f)->Proto()->m_Bgenerator;
}
ObjectPtr NewArray(SQSharedState* ss, SQInteger room) {
  auto* a = new SQArray(ss, 0);
  ObjectPtr held(a);
  a->m_Values.reserve(room);
  return held;
}
// Back in the frame whose `resume` or `foreach` ran a generator: `resume` takes the value it
// yielded or returned; `foreach` takes a yielded value as the next item and ends with the
// generator. Returns the instruction the frame goes on with.
const SQInstruction* BackFromGenerator(SQVM* vm, const SQCallInfo& ci, ObjectPtr&& value, bool yielded) {
  const SQInstruction& at = *ci.ip;
  if (at.op == kOpResume) {
    vm->Top() = std::move(value);
    return ci.ip + 1;
  }
  if (!yielded) return ci.ip + 1 + at.arg;
  vm->m_Stack[ci.base + at.b + 3] = std::move(value);  // the loop's value; its key was counted on resuming
  return ci.ip + 1;
}
// A foreach about to resume its generator counts the item it asks for: position and key are its
// index (0 first) while the generator runs, so a report of a failure there shows it.
// Out of line: inlined, it changed how the interpreter loop keeps its registers (one instruction
// more a step of a float loop).
[[gnu::noinline]] void CountGeneratorItem(ObjectPtr* loop) {  // the container, position, key and value
  SQInteger index = GetType(loop[1]) == OT_INTEGER ? AsInteger(loop[1]) + 1 : 0;
  loop[1].SetInteger(index);
  loop[2].SetInteger(index);
}
// What the interpreter loop keeps of the running frame: its record, its slots from `this` on, and
// its literals with their member caches. The stack and the frame list never move, so these change
// only with the running frame: Reload() after anything that enters or leaves a frame (a call, a
// return, a generator resumed or yielding, an error unwound to a trap) and at nothing else. The
// instruction pointer is the loop's own, set by each of those; the frame's record is told it only
// where something can look (SYNC_IP).
struct SQRunningFrame {
  SQCallInfo* ci;
  ObjectPtr* stk;
  const ObjectPtr* lits;
  SQMemberCache* caches;
  [[gnu::always_inline]] void Reload(SQVM& vm) { Run(vm, &vm.m_Callstack.Back()); }
  // `frame`, the top one, runs now.
  [[gnu::always_inline]] void Run(SQVM& vm, SQCallInfo* frame) { Run(vm.m_Stack.data(), frame); }
  // The same, with the stack's first slot at hand.
  [[gnu::always_inline]] void Run(ObjectPtr* slots, SQCallInfo* frame) { Enter(frame, slots + frame->base, frame->proto); }
  // `frame`, the top one, of script function `p` with its slots from `frameSlots`, runs now.
  [[gnu::always_inline]] void Enter(SQCallInfo* frame, ObjectPtr* frameSlots, SQFunctionProto* p) {
    ci = frame;
    stk = frameSlots;
    lits = p->m_Literals.data();
    caches = p->m_MemberCaches.data();
  }
};
struct NestingGuard {
  SQInteger& n;
  explicit NestingGuard(SQInteger& c) : n(c) {
    ++n;
    ++t_nesting;
  }
  ~NestingGuard() {
    --n;
    --t_nesting;
  }
};
}  // namespace

[[gnu::always_inline]] inline bool SQVM::Holds(unsigned op, const SQObject& a, const SQObject& b, bool& holds) {
  if (GetType(a) == OT_INTEGER && GetType(b) == OT_INTEGER) {
    holds = IntegerHolds(op, AsInteger(a), AsInteger(b));
    return true;
  }
  return HoldsSlow(op, a, b, holds);
}

[[gnu::always_inline]] inline const SQInstruction* SQVM::BackInCaller(const SQCallInfo& caller, ObjectPtr* callee, ObjectPtr* value, ObjectPtr*& top) {
  const SQInstruction* call = caller.ip;
  if (call->op == kOpCallStatement) {  // its result is dropped at once
    if (value) value->Null();
    top = callee;
    return call + kRunSpan<kOpCallStatement>;
  }
  if (call->op == kOpCallStore) {  // its result goes straight into a local
    ObjectPtr& local = m_Stack[caller.base + call[kRunPartAt<kOpCallStore, kPartStore>].arg];
    if (value) local = std::move(*value);
    else local.Null();
    top = callee;
    return call + kRunSpan<kOpCallStore>;
  }
  if (value) *callee = std::move(*value);
  top = callee + 1;
  return call + 1;
}

// The interpreter loop's vocabulary. These name the loop's own locals (the running frame `ci`,
// `stk`, `lits`, `caches`, `room`; the stack's `slots` and its top `sp`; `ip` and `in`; `tmp`,
// `result`) and its `error` exit. Each is one statement (a `do { } while (0)`, an expression, or a
// handler's labelled block), so that it reads as one wherever it stands, under an `if` too.
// The top lives in the loop's `sp` while handlers run (a register, which no store through a value
// can be taken to change, where m_Top would be read again after every one): m_Top is told it
// before anything the loop calls out to that may read or move the top (a helper, a metamethod, a
// hook, an error), and `sp` is read back after.
#define SAVE_TOP() m_Top = sp - slots
#define LOAD_TOP() sp = slots + m_Top
// Makes the `n` slots from `sp` up exist (they hold null).
#define ROOM_FOR(n)                                                                     \
  do {                                                                                  \
    if (sp + (n) > room) {                                                              \
      if (!GrowStack(static_cast<SQInteger>(sp - slots) + (n))) FAIL("stack overflow"); \
      room = slots + m_Stack.size();                                                    \
    }                                                                                   \
  } while (0)
// Pushes with `store` applied to the new top slot, which holds null (`Fill(value)`, `SetBool(b)`).
#define PUSH_AS(store) \
  do {                 \
    ROOM_FOR(1);       \
    sp->store;         \
    ++sp;              \
  } while (0)
#define PUSH(v) PUSH_AS(Fill(v))
// Two pushes at once (a callee and its `this`, a container and its key): one check for room.
#define PUSH2(first, second) \
  do {                       \
    ROOM_FOR(2);             \
    sp[0].Fill(first);       \
    sp[1].Fill(second);      \
    sp += 2;                 \
  } while (0)
// Drops the top `n` values (a constant, one to three), clearing each slot from the top down before
// its value is released: written out, as the compiler keeps a loop here.
#define POP(n)                                                            \
  do {                                                                    \
    static_assert((n) >= 1 && (n) <= 3, "POP drops one to three values"); \
    POP1();                                                               \
    if constexpr ((n) > 1) POP1();                                        \
    if constexpr ((n) > 2) POP1();                                        \
  } while (0)
// Drops the top value.
#define POP1() (--sp)->Null()
#define PUSH_INTEGER(n) PUSH_AS(FillInteger(n))
// The running frame's record learns where its instruction stands only where something can look:
// before a call, a metamethod, a hook or an error (reports, stack infos, the return address).
#define SYNC_IP() ci->ip = in
// A call out of the loop that may fail: on failure, the top it leaves is the one the error path takes.
#define CHECK(x)          \
  do {                    \
    SYNC_IP();            \
    SAVE_TOP();           \
    if (!(x)) goto error; \
    LOAD_TOP();           \
  } while (0)
#define FAIL(...)            \
  do {                       \
    SAVE_TOP();              \
    RaiseError(__VA_ARGS__); \
    goto error;              \
  } while (0)
#define TOP() sp[-1]
#define SECOND() sp[-2]
#define THIRD() sp[-3]
// Threaded dispatch: each handler jumps straight to the next one through this table (one
// indirect jump per handler instead of a shared switch; a few percent on call-heavy scripts).
// Such a jump runs no destructors, so handlers hold only numbers, pointers and references: the
// values with destructors are the loop's `tmp` and the helpers' own. GCC would compile such a
// value in a handler and skip its destructor; clang refuses it, and the `squirrel_jumps` test
// parses this file with clang.
#define OP(x) L_##x
// Opcodes come from our compiler only, so the next one needs no range check.
#define NEXT()               \
  do {                       \
    in = ip++;               \
    goto* kHandlers[in->op]; \
  } while (0)
// NEXT() where the next instruction is most likely `expected` (a loop's jump back after its step):
// a direct jump there when it is, saving one of the indirect jumps a turn of a short loop costs.
#define NEXT_EXPECTING(expected)               \
  do {                                         \
    in = ip++;                                 \
    if (in->op == expected) goto L_##expected; \
    goto* kHandlers[in->op];                   \
  } while (0)
// Past the run a fused instruction stands for, to the instruction after it.
#define PAST_RUN(opcode) ip = in + kRunSpan<opcode>
// The instruction of a fused run that is its `part` (Opcodes.h), which holds that part's operand.
#define PART(opcode, part) in[(kRunPartAt<opcode, part>)]
// The local a fused run's closing `poplocal` writes, once past the run (a store ends its run).
#define STORED_LOCAL() stk[ip[-1].arg]
// The debug hook hears of the frame just entered.
#define TELL_ENTERED()                                  \
  do {                                                  \
    if (GetType(m_Debughook) != OT_NULL) [[unlikely]] { \
      CallDebugHook('c', ci->proto->m_FirstLine);       \
      LOAD_TOP();                                       \
    }                                                   \
  } while (0)
// Into the frame a call has just pushed.
#define ENTER_FRAME()      \
  do {                     \
    running.Reload(*this); \
    ip = ci->ip;           \
    TELL_ENTERED();        \
  } while (0)
// Into the frame of script function `callee` a call has just pushed, its slots from slot `base`: its
// parts come from what the call holds, not read back from the record just written.
#define ENTER_CALLED(frame, callee, base) \
  do {                                    \
    running.Enter(frame, base, callee);   \
    ip = (callee)->m_Code.data();         \
    sp = stk + (callee)->m_Nlocals;       \
    TELL_ENTERED();                       \
  } while (0)
// A call of the value in slot `fn`: a script function's frame is entered; anything else runs and
// leaves its result in tmp, unless a native suspended the VM.
#define CALL_AT(fn)                                                                                     \
  do {                                                                                                  \
    if (IsScriptCall(*fn)) {                                                                            \
      SQFunctionProto* callee = As<SQClosure>(*fn)->Proto();                                            \
      SYNC_IP();                                                                                        \
      SAVE_TOP();                                                                                       \
      SQCallInfo* frame = EnterClosure(As<SQClosure>(*fn), fn - slots, in->arg, false, ci->raiseerror); \
      if (!frame) goto error;                                                                           \
      ENTER_CALLED(frame, callee, fn + 1);                                                              \
      NEXT();                                                                                           \
    }                                                                                                   \
    if (GetType(*fn) == OT_NATIVECLOSURE) {                                                             \
      CHECK(CallNative(As<SQNativeClosure>(*fn), fn - slots, in->arg, tmp));                            \
      if (m_SuspendPending) {                                                                           \
        CHECK(Suspend(fn - slots, rootFrame));                                                          \
        ci->ip = ip;                                                                                    \
        ret = std::move(tmp);                                                                           \
        return true;                                                                                    \
      }                                                                                                 \
    } else {                                                                                            \
      bool entered = false;                                                                             \
      CHECK(CallOther(fn - slots, in->arg, tmp, entered));                                              \
      if (entered) {                                                                                    \
        ENTER_FRAME();                                                                                  \
        NEXT();                                                                                         \
      }                                                                                                 \
    }                                                                                                   \
  } while (0)
// Back from a frame to the script frame that called it, with the value in slot `result` (or null).
#define RETURN_FROM(result, hasValue)                                                         \
  do {                                                                                        \
    if (!ci->root && !ci->generator && !ci->constructor && GetType(m_Debughook) == OT_NULL) { \
      ObjectPtr *callee = stk - 1, *at = (result);                                            \
      PopFrame(at ? at : sp, callee); /* the slots cleared from the top down, callee last */  \
      running.Run(slots, ci - 1); /* the frames lie in one array: the caller's is below */    \
      ip = BackInCaller(*ci, callee, at, sp);                                                 \
      NEXT();                                                                                 \
    }                                                                                         \
    SYNC_IP();                                                                                \
    SAVE_TOP();                                                                               \
    if (!(ip = ReturnSlow(hasValue, ret))) return true;                                       \
    running.Reload(*this);                                                                    \
    LOAD_TOP();                                                                               \
    NEXT();                                                                                   \
  } while (0)
// Two numbers one of which is a float (integers whose operator failed go on to its error), or
// anything else the general way.
#define GENERAL_ARITH(op)                                                                                          \
  do {                                                                                                             \
    if (SQFloat x = 0, y = 0; IsFloatArith(op) && (GetType(SECOND()) == OT_FLOAT || GetType(TOP()) == OT_FLOAT) && \
                              NumberAsFloat(SECOND(), x) && NumberAsFloat(TOP(), y)) {                             \
      POP1();                                                                                                      \
      TOP().SetFloat(FloatArith(op, x, y));                                                                        \
      NEXT();                                                                                                      \
    }                                                                                                              \
    CHECK(Arith(op, SECOND(), TOP(), tmp));                                                                        \
    POP1();                                                                                                        \
    TOP() = std::move(tmp);                                                                                        \
    NEXT();                                                                                                        \
  } while (0)
// Each operator's own handler computes on two integers; everything else goes the general way.
#define ARITH_OP(opcode)                                                       \
  OP(opcode) : {                                                               \
    if (GetType(SECOND()) == OT_INTEGER && GetType(TOP()) == OT_INTEGER &&     \
        IntegerArith(opcode, AsInteger(SECOND()), AsInteger(TOP()), result)) { \
      POP1();                                                                  \
      TOP()._unVal.nInteger = result;                                          \
      NEXT();                                                                  \
    }                                                                          \
    GENERAL_ARITH(opcode);                                                     \
  }
#define COMPARE_OP(opcode)                    \
  OP(opcode) : {                              \
    bool r;                                   \
    CHECK(Holds(opcode, SECOND(), TOP(), r)); \
    POP1();                                   \
    TOP().SetBool(r);                         \
    NEXT();                                   \
  }
// What a fused run's first instruction does, for values that are not the kind it was made for.
#define PUSH_CONSTANT()                                   \
  do {                                                    \
    if (in->b & kFuseFloat) {                             \
      PUSH_AS(SetFloat(ConstantAsFloat(in->b, in->arg))); \
    } else {                                              \
      PUSH_INTEGER(in->arg);                              \
    }                                                     \
  } while (0)
// dup2, get: the element a compound assignment starts from, or the dup2 alone.
#define DUP2_GET()                                             \
  do {                                                         \
    if (const ObjectPtr* e = StoredElement(SECOND(), TOP())) { \
      PAST_RUN(kOpDup2Get);                                    \
      PUSH(*e);                                                \
      NEXT();                                                  \
    }                                                          \
    PUSH2(SECOND(), TOP());                                    \
    NEXT();                                                    \
  } while (0)
// The fused arithmetic runs, one handler for each tail (Opcodes.h). A local's: `n - 1`, `s = s + i`,
// `(i & 255) * 3`, `x * 1.5`.
#define LOCAL_ARITH(opcode)                                                                                        \
  OP(opcode) : {                                                                                                   \
    constexpr bool store = RunHas(opcode, kPartStore);                                                             \
    const ObjectPtr& x = stk[in->arg];                                                                             \
    if (SQInteger y = 0; GetType(x) == OT_INTEGER && SecondInteger(*in, PART(opcode, kPartOperand).arg, stk, y) && \
                         IntegerArith(in->a, AsInteger(x), y, result) && IntegerChain<opcode>(in, result)) {       \
      PAST_RUN(opcode);                                                                                            \
      if constexpr (store) {                                                                                       \
        STORED_LOCAL().SetInteger(result);                                                                         \
        NEXT_EXPECTING(kOpLoop); /* a loop's step; a value pushed is no statement's end */                         \
      } else {                                                                                                     \
        PUSH_INTEGER(result);                                                                                      \
        NEXT();                                                                                                    \
      }                                                                                                            \
    }                                                                                                              \
    if (SQFloat r = 0; FloatRunValue<opcode>(in, stk, r)) {                                                        \
      PAST_RUN(opcode);                                                                                            \
      if constexpr (store) {                                                                                       \
        STORED_LOCAL().SetFloat(r);                                                                                \
      } else {                                                                                                     \
        PUSH_AS(SetFloat(r));                                                                                      \
      }                                                                                                            \
      NEXT();                                                                                                      \
    }                                                                                                              \
    PUSH(x);                                                                                                       \
    NEXT();                                                                                                        \
  }
// `s + (i ^ j)`, `s = (s + (i ^ j)) & 0xFFFF`: a local and an operation on two more, at once.
#define LOCAL_OUTER_ARITH(opcode)                                                                                                  \
  OP(opcode) : {                                                                                                                   \
    const ObjectPtr &x = stk[in->arg], &c = stk[PART(opcode, kPartKey).arg];                                                       \
    if (SQInteger y = 0, inner = 0;                                                                                                \
        GetType(x) == OT_INTEGER && GetType(c) == OT_INTEGER && SecondInteger(*in, PART(opcode, kPartIntOperand).arg, stk, y) &&   \
        IntegerArith(in->a, AsInteger(c), y, inner) && IntegerArith(PART(opcode, kPartOuterOp).op, AsInteger(x), inner, result) && \
        IntegerChain<opcode>(in, result)) {                                                                                        \
      PAST_RUN(opcode);                                                                                                            \
      if constexpr (RunHas(opcode, kPartStore)) {                                                                                  \
        STORED_LOCAL().SetInteger(result);                                                                                         \
      } else {                                                                                                                     \
        PUSH_INTEGER(result);                                                                                                      \
      }                                                                                                                            \
      NEXT();                                                                                                                      \
    }                                                                                                                              \
    PUSH(x);                                                                                                                       \
    NEXT();                                                                                                                        \
  }
// `(expression) op constant`, `v = (...) % 1000`
#define CONST_ARITH(opcode)                                                                                        \
  OP(opcode) : {                                                                                                   \
    constexpr bool store = RunHas(opcode, kPartStore);                                                             \
    ObjectPtr& v = TOP();                                                                                          \
    SQFloat x = 0;                                                                                                 \
    if (!(in->b & kFuseFloat) && GetType(v) == OT_INTEGER && IntegerArith(in->a, AsInteger(v), in->arg, result)) { \
      v._unVal.nInteger = result;                                                                                  \
    } else if (IsFloatArith(in->a) && (GetType(v) == OT_FLOAT || (in->b & kFuseFloat)) && NumberAsFloat(v, x)) {   \
      v.SetFloat(FloatArith(in->a, x, ConstantAsFloat(in->b, in->arg)));                                           \
    } else {                                                                                                       \
      PUSH_CONSTANT();                                                                                             \
      NEXT();                                                                                                      \
    }                                                                                                              \
    PAST_RUN(opcode);                                                                                              \
    if constexpr (store) {                                                                                         \
      STORED_LOCAL() = std::move(*--sp);                                                                           \
    }                                                                                                              \
    NEXT();                                                                                                        \
  }
// `(a + b) % 1000`, `v += a * b`
#define STACK_ARITH(opcode)                                                                                             \
  OP(opcode) : {                                                                                                        \
    constexpr bool chain = RunHas(opcode, kPartOp2), store = RunHas(opcode, kPartStore);                                \
    if (GetType(SECOND()) == OT_INTEGER && GetType(TOP()) == OT_INTEGER &&                                              \
        IntegerArith(in->a, AsInteger(SECOND()), AsInteger(TOP()), result) && IntegerChain<opcode>(in, result)) {       \
      POP1();                                                                                                           \
      PAST_RUN(opcode);                                                                                                 \
      if constexpr (store) {                                                                                            \
        POP1();                                                                                                         \
        STORED_LOCAL().SetInteger(result);                                                                              \
      } else {                                                                                                          \
        TOP()._unVal.nInteger = result;                                                                                 \
      }                                                                                                                 \
      NEXT();                                                                                                           \
    }                                                                                                                   \
    if constexpr (store && !(chain)) { /* `x = a * b` on floats: straight into the local */                             \
      if (SQFloat x = 0, y = 0; IsFloatArith(in->a) && (GetType(SECOND()) == OT_FLOAT || GetType(TOP()) == OT_FLOAT) && \
                                NumberAsFloat(SECOND(), x) && NumberAsFloat(TOP(), y)) {                                \
        POP(2);                                                                                                         \
        PAST_RUN(opcode);                                                                                               \
        STORED_LOCAL().SetFloat(FloatArith(in->a, x, y));                                                               \
        NEXT();                                                                                                         \
      }                                                                                                                 \
    }                                                                                                                   \
    GENERAL_ARITH(in->a);                                                                                               \
  }
// `t.n += 1`, `a[i] -= n` on a stored integer with an integer operand: the slot changes in place,
// as get, load, the operator and set would leave it
#define COMPOUND_SET(opcode)                                                                                                \
  OP(opcode) : {                                                                                                            \
    ObjectPtr* e = StoredSlot(SECOND(), TOP());                                                                             \
    if (SQInteger y = 0; e && GetType(*e) == OT_INTEGER && SecondInteger(*in, PART(opcode, kPartIntOperand).arg, stk, y) && \
                         IntegerArith(in->a, AsInteger(*e), y, result)) {                                                   \
      e->SetInteger(result);                                                                                                \
      PAST_RUN(opcode);                                                                                                     \
      POP1();                                                                                                               \
      if constexpr (RunHas(opcode, kPartPop)) {                                                                             \
        POP1();                                                                                                             \
      } else {                                                                                                              \
        TOP().SetInteger(result);                                                                                           \
      }                                                                                                                     \
      NEXT();                                                                                                               \
    }                                                                                                                       \
    DUP2_GET();                                                                                                             \
  }
// Only loops run without end: each backward jump counts a step.
#define COUNT_STEP()                                    \
  do {                                                  \
    if (--m_Ss->m_StepsLeft < 0) CHECK(StepsGranted()); \
  } while (0)

// The loop's handlers are entered by computed jumps, and GCC aligns few of them: where each one
// falls decided how many fetches its first instructions take, so what a shape cost moved with
// changes elsewhere in the loop. Every label of this function starts on a 16-byte boundary, so that
// a shape's cost no longer depends on where its handlers happen to fall. The padding before a label
// that code falls through to runs as no-ops: asked for on the whole library, it also ran in every
// loop of the native calls, the collector and the tables (trees: 1.8 % more instructions), so it is
// asked for here only. Aligning only the handlers' entries (-falign-jumps=16, --param
// align-threshold=10000) runs no padding but loses the call loop's gain. Clang has no such option.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("align-labels=16")
#endif
bool SQVM::Execute(SQInteger rootFrame, ObjectPtr& ret) {
  NestingGuard guard(m_Nesting);
  SQRunningFrame running;
  auto& [ci, stk, lits, caches] = running;  // the handlers' short names for its parts
  ObjectPtr* const slots = m_Stack.data();  // the stack never moves
  ObjectPtr* sp = slots + m_Top;  // past the top value
  // Past the slots that exist (pushes below need no growth). It may be stale low, as the stack
  // never shrinks: read once, and again where a push finds it short.
  ObjectPtr* room = slots + m_Stack.size();
  const SQInstruction* ip;
  const SQInstruction* in;  // the instruction being run; ip is the next one
  ObjectPtr tmp;
  SQInteger result;  // of a fused integer operation
#define HANDLER(name, ...) &&L_kOp##name,
  static void* const kHandlers[] = {VOST_SQ_PLAIN_OPCODES(HANDLER) VOST_SQ_FUSED_RUNS(HANDLER)};
#undef HANDLER
  static_assert(std::size(kHandlers) == kOpcodeCount, "a handler for every opcode");

  running.Reload(*this);
  ip = ci->ip;
  for (;;) {  // once, and again after each error a trap catches
    try {
      NEXT();
      OP(kOpLoadnull): PUSH(ObjectPtr()); NEXT();
      OP(kOpLoadtrue): PUSH_AS(SetBool(true)); NEXT();
      OP(kOpLoadfalse): PUSH_AS(SetBool(false)); NEXT();
      OP(kOpLoadint): PUSH_INTEGER(in->arg); NEXT();
      OP(kOpLoadfloat): PUSH_AS(SetFloat(ConstantAsFloat(kFuseFloat, in->arg))); NEXT();
      OP(kOpLoadk): PUSH(lits[in->arg]); NEXT();
      OP(kOpLoadlocal): PUSH(stk[in->arg]); NEXT();
      OP(kOpSetlocal): stk[in->arg] = TOP(); NEXT();
      OP(kOpPoplocal): stk[in->arg] = std::move(*--sp); NEXT();
      OP(kOpLoadfree): PUSH(As<SQClosure>(ci->closure)->m_Outervalues[in->arg]); NEXT();
      OP(kOpLoadroot): PUSH(m_Roottable); NEXT();
      OP(kOpPop): POP1(); NEXT();
      OP(kOpDup): PUSH(TOP()); NEXT();
      OP(kOpDup2): PUSH2(SECOND(), TOP()); NEXT();
      OP(kOpGet):
        if (const ObjectPtr* e = StoredElement(SECOND(), TOP())) {
          POP1();
          TOP() = *e;
          NEXT();
        }
        CHECK(GetInto(SECOND(), TOP()));
        POP1();
        NEXT();
      OP(kOpGetk):
        if (const ObjectPtr* v = CachedValue(TOP(), lits[in->arg], caches[in->arg])) {
          TOP() = *v;
          NEXT();
        }
        CHECK(GetInto(TOP(), lits[in->arg]));
        NEXT();
      OP(kOpSet):
        if (ObjectPtr* e = StoredSlot(THIRD(), SECOND())) *e = TOP();
        else CHECK(StoreFromStack(kOpSet));
        THIRD() = std::move(TOP());
        POP(2);
        NEXT();
      OP(kOpNewslot):
        if (!NewOwnSlot(m_Ss, THIRD(), SECOND(), TOP())) CHECK(StoreFromStack(kOpNewslot));
        THIRD() = std::move(TOP());
        POP(2);
        NEXT();
      OP(kOpDelete):
        if (!TakeOwnSlot(SECOND(), TOP(), tmp)) CHECK(DeleteSlot(SECOND(), TOP(), tmp, false));
        POP1();
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpGetname):
        if (const ObjectPtr* v = CachedName(m_Ss, m_Roottable, stk[0], lits[in->arg], caches[in->arg])) {
          PUSH(*v);
          NEXT();
        }
        CHECK(PushName(stk[0], lits[in->arg]));
        NEXT();
      OP(kOpSetname):
        if (ObjectPtr* v = CachedField(stk[0], lits[in->arg], caches[in->arg])) *v = TOP();
        else CHECK(SetName(stk[0], lits[in->arg], TOP()));
        NEXT();
      OP(kOpGetparent): CHECK(ReplaceWithParent(TOP())); NEXT();
      ARITH_OP(kOpAdd) ARITH_OP(kOpSub) ARITH_OP(kOpMul) ARITH_OP(kOpDiv) ARITH_OP(kOpMod) ARITH_OP(kOpBand)
      ARITH_OP(kOpBor) ARITH_OP(kOpBxor) ARITH_OP(kOpShl) ARITH_OP(kOpShr) ARITH_OP(kOpUshr)
      OP(kOpNeg):
        if (GetType(TOP()) == OT_INTEGER) TOP()._unVal.nInteger = WrapSub(0, AsInteger(TOP()));
        else if (GetType(TOP()) == OT_FLOAT) TOP()._unVal.fFloat = -AsFloat(TOP());
        else CHECK(NegateByMetamethod(TOP()));
        NEXT();
      OP(kOpNot): TOP().SetBool(IsFalse(TOP())); NEXT();
      OP(kOpBnot):
        if (GetType(TOP()) != OT_INTEGER) FAIL("attempt to perform a bitwise op on a %s", TypeName(GetType(TOP())));
        TOP()._unVal.nInteger = ~AsInteger(TOP());
        NEXT();
      OP(kOpTypeof):
        CHECK(TypeOf(TOP(), tmp));
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpClone):
        CHECK(Clone(TOP(), tmp));
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpResume):
        if (GetType(TOP()) != OT_GENERATOR) FAIL("trying to resume a '%s',only genenerator can be resumed", TypeName(GetType(TOP())));
        CHECK(EnterGenerator(As<SQGenerator>(TOP()), false, ci->raiseerror));
        running.Reload(*this);
        ip = ci->ip;
        NEXT();
      COMPARE_OP(kOpEq) COMPARE_OP(kOpNe) COMPARE_OP(kOpLt) COMPARE_OP(kOpLe) COMPARE_OP(kOpGt) COMPARE_OP(kOpGe)
      OP(kOpIn): CHECK(InOnStack()); NEXT();  // own slots and delegates, never _get or the default delegates
      OP(kOpInstanceof): CHECK(InstanceOfOnStack()); NEXT();
      OP(kOpJmp):
        if (in->arg < 0) COUNT_STEP();
        ip += in->arg;
        NEXT();
      OP(kOpJz):  // the tested value is the top, popped as it is tested
        if (IsFalse(TOP())) ip += in->arg;
        POP1();
        NEXT();
      OP(kOpJzk):
        if (IsFalse(TOP())) ip += in->arg;
        else POP1();
        NEXT();
      OP(kOpJnzk):
        if (!IsFalse(TOP())) ip += in->arg;
        else POP1();
        NEXT();
      OP(kOpTailcall): {
      // `return f(...)` to a script function reuses this frame, so the depth does not grow.
        ObjectPtr* fn = sp - in->arg - 1;  // the callee, then `this` and the arguments
        COUNT_STEP();
      // A generator function's call makes a generator and runs nothing: the plain call does it.
        if (IsScriptCall(*fn) && !ci->generator && !ci->constructor && AcceptsArguments(As<SQClosure>(*fn)->Proto(), in->arg)) {
          SQFunctionProto* callee = As<SQClosure>(*fn)->Proto();
          ObjectPtr* const base = stk;  // the callee's slots start where this frame's did
          SAVE_TOP();
          SQCallInfo* frame = TailCall(fn - slots, in->arg);
          if (!frame) {
            Unwind(rootFrame);  // cannot happen after AcceptsArguments: the frame was freed first
            return false;
          }
          ENTER_CALLED(frame, callee, base);
          NEXT();
        }
        CALL_AT(fn);
        *fn = std::move(tmp);
        sp = fn + 1;
        NEXT();
      }
      OP(kOpCall): {
        ObjectPtr* fn = sp - in->arg - 1;  // the callee, then `this` and the arguments
        CALL_AT(fn);
        *fn = std::move(tmp);
        sp = fn + 1;
        NEXT();
      }
      OP(kOpPrepcallk):
        if (const ObjectPtr* v = CachedMethod(m_Ss, TOP(), lits[in->arg], caches[in->arg])) {
          PUSH(ReceiverFor(TOP(), *v, stk[0]));
          SECOND() = *v;
          NEXT();
        }
        CHECK(GetCallee(TOP(), lits[in->arg], tmp));
        PUSH(ReceiverFor(TOP(), tmp, stk[0]));
        SECOND() = std::move(tmp);
        NEXT();
      OP(kOpPrepcall):
        CHECK(GetCallee(SECOND(), TOP(), tmp));
        TOP() = ReceiverFor(SECOND(), tmp, stk[0]);
        SECOND() = std::move(tmp);
        NEXT();
      OP(kOpReturn): RETURN_FROM(sp - 1, true);
      OP(kOpReturnnull): RETURN_FROM(nullptr, false);
      OP(kOpNewtable): PUSH(ObjectPtr(m_Ss->NewTable(in->arg))); NEXT();
      OP(kOpNewarray): PUSH(NewArray(m_Ss, in->arg)); NEXT();
      OP(kOpAppend):
        As<SQArray>(SECOND())->m_Values.push_back(std::move(TOP()));
        --sp;
        NEXT();
      OP(kOpTableslot):
        CHECK(NewSlot(THIRD(), SECOND(), TOP(), false));
        POP(2);
        NEXT();
      OP(kOpClosure): CHECK(PushClosure(in->arg)); NEXT();
      OP(kOpNewclass): CHECK(PushClass(in->a != 0, in->b != 0)); NEXT();
      OP(kOpClassslot): CHECK(PlaceClassMember(in->a != 0, in->b != 0)); NEXT();
      OP(kOpForeach): {
        ObjectPtr* loop = &stk[in->b];  // the container, position, key and value
        if (GetType(loop[0]) == OT_ARRAY) {  // arrays step here, without a call
          SQInteger pos = GetType(loop[1]) == OT_INTEGER ? AsInteger(loop[1]) : 0;
          const BudgetedVector<ObjectPtr>& values = As<SQArray>(loop[0])->m_Values;
          if (pos >= static_cast<SQInteger>(values.size())) {
            ip += in->arg;
            NEXT();
          }
          loop[1].SetInteger(pos + 1);
          loop[2].SetInteger(pos);
          loop[3] = values[pos];
          ReadThroughWeakRef(loop[3]);
          NEXT();
        }
        if (GetType(loop[0]) == OT_TABLE) {  // and tables, up to the slots made when the walk began
          if (StepWalk(ci->base + in->b, As<SQTable>(loop[0]), loop[2], loop[3]) < 0) {
            ip += in->arg;
            NEXT();
          }
          ReadThroughWeakRef(loop[3]);
          NEXT();
        }
        if (GetType(loop[0]) == OT_GENERATOR && As<SQGenerator>(loop[0])->m_State != SQGenerator::kDead) {
          CountGeneratorItem(loop);
          CHECK(EnterGenerator(As<SQGenerator>(loop[0]), false, ci->raiseerror));  // resumed in this loop, as `resume` does
          running.Reload(*this);
          ip = ci->ip;
          NEXT();
        }
        bool ended = true;
        if (GetType(loop[0]) != OT_GENERATOR) CHECK(Foreach(ci->base + in->b, ended));
        if (ended) ip += in->arg;
        NEXT();
      }
      OP(kOpIncl):
        if (ObjectPtr& v = stk[in->arg]; GetType(v) == OT_INTEGER) {
          SQInteger old = AsInteger(v);
          v._unVal.nInteger = WrapAdd(old, in->a ? -1 : 1);
          PUSH_INTEGER(in->b ? old : AsInteger(v));
          NEXT();
        }
        CHECK(IncrementLocal(stk[in->arg], in->a ? -1 : 1, in->b != 0, true));
        NEXT();
      OP(kOpIncf):
        CHECK(DoIncrement(SECOND(), TOP(), in->a ? -1 : 1, in->b != 0, tmp));
        POP1();
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpIncn): CHECK(IncrementName(stk[0], lits[in->arg], in->a ? -1 : 1, in->b != 0)); NEXT();
      OP(kOpCompound): CHECK(CompoundOnStack(in->a, false)); NEXT();
      OP(kOpYield):
        SAVE_TOP();
        if (!(ip = YieldFrame(ip, ret))) return true;
        running.Reload(*this);
        LOAD_TOP();
        NEXT();
      OP(kOpPushtrap):
        m_Traps.push_back(SQTrap{static_cast<SQInteger>(m_Callstack.Size()) - 1, static_cast<SQInteger>(ip - ci->proto->m_Code.data()) + in->arg, static_cast<SQInteger>(sp - slots) - ci->base});
        NEXT();
      OP(kOpPoptrap):
        for (SQInteger k = 0; k < in->arg; ++k) m_Traps.pop_back();
        NEXT();
      OP(kOpThrow):
        RaiseValue(TOP());
        POP1();
        SAVE_TOP();
        goto error;
      OP(kOpVargc): PUSH_INTEGER(ci->nvargs); NEXT();
      OP(kOpVargv): CHECK(ReplaceWithVararg(TOP())); NEXT();
      OP(kOpDelegate): CHECK(DelegateOnStack()); NEXT();
      OP(kOpLine):
        if (GetType(m_Debughook) != OT_NULL) {
          SYNC_IP();
          SAVE_TOP();
          CallDebugHook('l', in->arg);
          LOAD_TOP();
        }
        NEXT();
    // The fused runs of Opcodes.h: each does its whole run when the values are the plain kind
    // it was made for, else what its first instruction does (the run's others follow).
      LOCAL_ARITH(kOpLocalArith)
      LOCAL_ARITH(kOpLocalArithStore)
      LOCAL_ARITH(kOpLocalArithChain)
      LOCAL_ARITH(kOpLocalArithChainStore)
      OP(kOpLocalCompare): {  // `i < count`, `x < y`, `m == 0 || ...` on numbers
        bool holds;
        if (!LocalHolds<kOpLocalCompare>(*in, stk, holds)) {
          PUSH(stk[in->arg]);
          NEXT();
        }
        PAST_RUN(kOpLocalCompare);
        if (holds == ((in->b & kFuseJumpIfHolds) != 0)) {
          if (in->b & kFuseKeepsValue) PUSH_AS(SetBool(holds));
          ip += PART(kOpLocalCompare, kPartCondJump).arg;
        }
        NEXT();
      }
      OP(kOpLocalCompareValue): {  // `... || n == 0`: the test whose value a jump takes on
        bool holds;
        if (!LocalHolds<kOpLocalCompareValue>(*in, stk, holds)) {
          PUSH(stk[in->arg]);
          NEXT();
        }
        PAST_RUN(kOpLocalCompareValue);
        PUSH_AS(SetBool(holds));
        NEXT();
      }
      LOCAL_OUTER_ARITH(kOpLocalOuterArith)
      LOCAL_OUTER_ARITH(kOpLocalOuterArithStore)
      LOCAL_OUTER_ARITH(kOpLocalOuterArithChainStore)
      CONST_ARITH(kOpConstArith)
      CONST_ARITH(kOpConstArithStore)
      OP(kOpConstCompare): {  // `(expression) == constant` as a condition
        const ObjectPtr& v = TOP();
        bool holds;
        if (SQFloat x = 0; !(in->b & kFuseFloat) && GetType(v) == OT_INTEGER) {
          holds = IntegerHolds(in->a, AsInteger(v), in->arg);
        } else if (IsOrdering(in->a) && (GetType(v) == OT_FLOAT || (in->b & kFuseFloat)) && NumberAsFloat(v, x)) {
          holds = FloatHolds(in->a, x, ConstantAsFloat(in->b, in->arg));
        } else {
          PUSH_CONSTANT();
          NEXT();
        }
        POP1();
        PAST_RUN(kOpConstCompare);
        if (!holds) ip += PART(kOpConstCompare, kPartJz).arg;
        NEXT();
      }
      STACK_ARITH(kOpStackArithStore)
      STACK_ARITH(kOpStackArithChain)
      STACK_ARITH(kOpStackArithChainStore)
      OP(kOpConstLocalArith): {  // `1023 - k`, `2 * x`: a constant on the left of a local, on numbers
        const ObjectPtr& x = stk[PART(kOpConstLocalArith, kPartKey).arg];
        if (GetType(x) == OT_INTEGER && !(in->b & kFuseFloat) && IntegerArith(in->a, in->arg, AsInteger(x), result)) {
          PAST_RUN(kOpConstLocalArith);
          PUSH_INTEGER(result);
          NEXT();
        }
        if (SQFloat fx = 0; IsFloatArith(in->a) && ((in->b & kFuseFloat) || GetType(x) == OT_FLOAT) && NumberAsFloat(x, fx)) {
          PAST_RUN(kOpConstLocalArith);
          PUSH_AS(SetFloat(FloatArith(in->a, ConstantAsFloat(in->b, in->arg), fx)));
          NEXT();
        }
        PUSH_CONSTANT();
        NEXT();
      }
      OP(kOpArithLocal):  // `(expression) op local` on integers
        if (GetType(TOP()) == OT_INTEGER && GetType(stk[in->arg]) == OT_INTEGER && IntegerArith(in->a, AsInteger(TOP()), AsInteger(stk[in->arg]), result)) {
          TOP()._unVal.nInteger = result;
          PAST_RUN(kOpArithLocal);
          NEXT();
        }
        PUSH(stk[in->arg]);
        NEXT();
      OP(kOpCompareJump): {  // a loop or `if` condition: branch without making the bool
        bool holds;
        CHECK(Holds(in->a, SECOND(), TOP(), holds));
        POP(2);
        PAST_RUN(kOpCompareJump);
        if (!holds) ip += PART(kOpCompareJump, kPartJz).arg;
        NEXT();
      }
      OP(kOpLoop): {  // a loop's test `i < n` on integers, at once: into the body or out past this jump
        COUNT_STEP();
        const SQInstruction* test = ip + in->arg;  // a kOpLocalCompare run
        if (SQInteger y = 0; GetType(stk[test->arg]) == OT_INTEGER &&
                             SecondInteger(*in, test[kRunPartAt<kOpLocalCompare, kPartOperand>].arg, stk, y)) {
          // A branch, not a selected address: the next dispatch need not wait for the test.
          if (IntegerHolds(in->a, AsInteger(stk[test->arg]), y)) [[likely]] {
            ip = test + kRunSpan<kOpLocalCompare>;
            NEXT();
          }
          NEXT();
        }
        ip = test;
        NEXT();
      }
      OP(kOpInclStatement):  // `i++` as a statement: its value would only be dropped
        if (GetType(stk[in->arg]) == OT_INTEGER) stk[in->arg]._unVal.nInteger = WrapAdd(AsInteger(stk[in->arg]), in->a ? -1 : 1);
        else CHECK(IncrementLocal(stk[in->arg], in->a ? -1 : 1, false, false));
        PAST_RUN(kOpInclStatement);
        NEXT_EXPECTING(kOpLoop);
      OP(kOpLocalIndex):  // `(expression)[i]` on an array
        if (const ObjectPtr* e = ArrayElement(TOP(), stk[in->arg])) {
          TOP() = *e;
          PAST_RUN(kOpLocalIndex);
          NEXT();
        }
        PUSH(stk[in->arg]);
        NEXT();
      OP(kOpLocalIndexLocal):  // `a[i]` with locals
        if (const ObjectPtr* e = StoredElement(stk[in->arg], stk[PART(kOpLocalIndexLocal, kPartKey).arg])) {
          PAST_RUN(kOpLocalIndexLocal);
          PUSH(*e);
          NEXT();
        }
        PUSH(stk[in->arg]);
        NEXT();
      OP(kOpLocalGetk):  // `local.name`: the value, without the local on the stack between
        if (const ObjectPtr* v = CachedValue(stk[in->arg], lits[PART(kOpLocalGetk, kPartGetk).arg], caches[PART(kOpLocalGetk, kPartGetk).arg])) {
          PAST_RUN(kOpLocalGetk);
          PUSH(*v);
          NEXT();
        }
        PUSH(stk[in->arg]);
        NEXT();
      OP(kOpLocalLoadk):  // `t.name = ...`, `t.name += ...`: the local and the name at once
        PAST_RUN(kOpLocalLoadk);
        PUSH2(stk[in->arg], lits[PART(kOpLocalLoadk, kPartLoadk).arg]);
        NEXT();
      OP(kOpLoadlocal2):  // `a[i] = v`, `f(x, y)`: two locals at once
        PAST_RUN(kOpLoadlocal2);
        PUSH2(stk[in->arg], stk[PART(kOpLoadlocal2, kPartKey).arg]);
        NEXT();
      OP(kOpLocalPrepcallk):  // `local.method(...)`: the method and `this` at once
        if (const ObjectPtr* v = CachedMethod(m_Ss, stk[in->arg], lits[PART(kOpLocalPrepcallk, kPartPrepcallk).arg], caches[PART(kOpLocalPrepcallk, kPartPrepcallk).arg])) {
          PAST_RUN(kOpLocalPrepcallk);
          PUSH2(*v, ReceiverFor(stk[in->arg], *v, stk[0]));
          NEXT();
        }
        PUSH(stk[in->arg]);
        NEXT();
      OP(kOpLocalFieldArithStore): {  // `s += t.x` on numbers: the local changes, nothing pushed
        constexpr unsigned kRun = kOpLocalFieldArithStore;
        const ObjectPtr& x = stk[in->arg];
        const SQInt32 name = PART(kRun, kPartGetk).arg;
        if (const ObjectPtr* v = CachedValue(stk[PART(kRun, kPartKey).arg], lits[name], caches[name])) {
          if (GetType(x) == OT_INTEGER && GetType(*v) == OT_INTEGER && IntegerArith(in->a, AsInteger(x), AsInteger(*v), result)) {
            PAST_RUN(kRun);
            STORED_LOCAL().SetInteger(result);
            NEXT();
          }
          if (SQFloat a = 0, b = 0; IsFloatArith(in->a) && (GetType(x) == OT_FLOAT || GetType(*v) == OT_FLOAT) &&
                                    NumberAsFloat(x, a) && NumberAsFloat(*v, b)) {
            PAST_RUN(kRun);
            STORED_LOCAL().SetFloat(FloatArith(in->a, a, b));
            NEXT();
          }
        }
        PUSH(x);  // on as the run's loadlocal would
        NEXT();
      }
      OP(kOpSetStatement):  // an assignment statement: its value is not kept
        if (!StoreDirectly(m_Ss, in->a, THIRD(), SECOND(), TOP())) CHECK(StoreFromStack(in->a));
        POP(3);
        PAST_RUN(kOpSetStatement);
        NEXT();
      OP(kOpDup2Get): DUP2_GET();
      COMPOUND_SET(kOpCompoundSet)
      COMPOUND_SET(kOpCompoundSetStatement)
      OP(kOpFieldArithStatement): {  // `t.n = t.n + 3` on a number: the slot changes where it is
        const SQInt32 name = PART(kOpFieldArithStatement, kPartLoadk).arg;
        if (ObjectPtr* v = NumberField(stk[in->arg], lits[name], caches[name]);
            v && ArithInPlace(in->a, *v, *in, PART(kOpFieldArithStatement, kPartOperand).arg, stk)) {
          PAST_RUN(kOpFieldArithStatement);
          NEXT();
        }
        ip = &PART(kOpFieldArithStatement, kPartLocalAgain);  // on as the run's loadlocal, loadk would
        PUSH2(stk[in->arg], lits[name]);
        NEXT();
      }
      OP(kOpFieldStoreArithStatement): {  // `t.x <- i & 0xFF`: the slot made or set, nothing pushed between
        constexpr unsigned kRun = kOpFieldStoreArithStatement;
        const ObjectPtr& x = stk[PART(kRun, kPartKey).arg];
        const ObjectPtr& name = lits[PART(kRun, kPartLoadk).arg];
        if (SQInteger y = 0; GetType(x) == OT_INTEGER && SecondInteger(*in, PART(kRun, kPartIntOperand).arg, stk, y) &&
                             IntegerArith(in->a, AsInteger(x), y, result)) {
          tmp.SetInteger(result);
          if (StoreDirectly(m_Ss, PART(kRun, kPartSlotStore).op, stk[in->arg], name, tmp)) {
            PAST_RUN(kRun);
            NEXT();
          }
        }
        PUSH2(stk[in->arg], name);  // on as the run's loadlocal, loadk would: the value is computed again
        ip = &PART(kRun, kPartKey);
        NEXT();
      }
      OP(kOpFieldDeleteStatement): {  // `delete t.x`: the slot goes, its value with it
        const ObjectPtr& name = lits[PART(kOpFieldDeleteStatement, kPartLoadk).arg];
        if (TakeOwnSlot(stk[in->arg], name, tmp)) {
          tmp.Null();
          PAST_RUN(kOpFieldDeleteStatement);
          NEXT();
        }
        PUSH2(stk[in->arg], name);
        ip = &PART(kOpFieldDeleteStatement, kPartDelete);
        NEXT();
      }
      OP(kOpCompoundStatement):  // `a[i] += f(i)`: the value is not kept
        CHECK(CompoundOnStack(in->a, true));
        PAST_RUN(kOpCompoundStatement);
        NEXT();
      OP(kOpGetGet):
        if (const ObjectPtr* e = StoredElement(SECOND(), TOP())) {
          POP1();
          TOP() = *e;
          if ((e = ArrayElement(SECOND(), TOP()))) {  // `a[b[i]]`
            POP1();
            TOP() = *e;
            PAST_RUN(kOpGetGet);
          }
          NEXT();
        }
        CHECK(GetInto(SECOND(), TOP()));
        POP1();
        NEXT();
      OP(kOpGetnameThis):  // `name(...)`: the callee and `this` at once
        if (const ObjectPtr* v = CachedName(m_Ss, m_Roottable, stk[0], lits[in->arg], caches[in->arg])) {
          PAST_RUN(kOpGetnameThis);
          PUSH2(*v, stk[0]);
          NEXT();
        }
        CHECK(PushName(stk[0], lits[in->arg]));
        NEXT();
      OP(kOpSetnameStatement):  // an assignment statement: the value moves into the field
        if (ObjectPtr* v = CachedField(stk[0], lits[in->arg], caches[in->arg])) {
          *v = std::move(*--sp);
          PAST_RUN(kOpSetnameStatement);
          NEXT();
        }
        CHECK(SetName(stk[0], lits[in->arg], TOP()));
        NEXT();
      OP(kOpCallStatement): {  // the result is dropped at once
        ObjectPtr* fn = sp - in->arg - 1;  // the callee, then `this` and the arguments
        CALL_AT(fn);
        tmp.Null();
        sp = fn;
        PAST_RUN(kOpCallStatement);
        NEXT();
      }
      OP(kOpCallStore): {  // `x = f(...)`: the result into the local at once
        ObjectPtr* fn = sp - in->arg - 1;  // the callee, then `this` and the arguments
        CALL_AT(fn);
        sp = fn;
        PAST_RUN(kOpCallStore);
        STORED_LOCAL() = std::move(tmp);
        NEXT();
      }
    } catch (const std::bad_alloc&) {  // a container or string could not grow
      // Thrown by the loop's own code, `sp` holds the top; by a helper, m_Top. The slots between
      // the two hold null, so the higher one loses nothing.
      m_Top = std::max(m_Top, static_cast<SQInteger>(sp - slots));
      RaiseError("%s", kOutOfMemory);
    }
  error:  // m_Top holds the top
    SYNC_IP();  // the report and the handler read where the error stands
    if (!CatchAtTrap(rootFrame)) return false;
    running.Reload(*this);
    LOAD_TOP();
    ip = ci->ip;
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

#undef ROOM_FOR
#undef PUSH_AS
#undef PUSH2
#undef PUSH
#undef PUSH_INTEGER
#undef SYNC_IP
#undef SAVE_TOP
#undef LOAD_TOP
#undef POP
#undef POP1
#undef THIRD
#undef CHECK
#undef FAIL
#undef TOP
#undef SECOND
#undef OP
#undef NEXT
#undef NEXT_EXPECTING
#undef PART
#undef PAST_RUN
#undef STORED_LOCAL
#undef LOCAL_ARITH
#undef LOCAL_OUTER_ARITH
#undef CONST_ARITH
#undef STACK_ARITH
#undef COMPOUND_SET
#undef ENTER_FRAME
#undef ENTER_CALLED
#undef TELL_ENTERED
#undef CALL_AT
#undef RETURN_FROM
#undef ARITH_OP
#undef GENERAL_ARITH
#undef COMPARE_OP
#undef PUSH_CONSTANT
#undef DUP2_GET
#undef COUNT_STEP

// The interpreter loop's slow paths: metamethods, the other kinds of values, and errors.

bool SQVM::GetInto(ObjectPtr& obj, const SQObject& key) {
  ObjectPtr v;
  const int r = GetOrRoot(obj, key, v);
  if (r == 0) RaiseMissingIndex(key);
  if (r != 1) return false;
  obj = std::move(v);
  return true;
}

bool SQVM::StoreFromStack(unsigned op) {
  ObjectPtr& obj = m_Stack[m_Top - 3];
  if (op == kOpNewslot) return NewSlot(obj, m_Stack[m_Top - 2], Top(), false);
  const int r = SetOrRoot(obj, m_Stack[m_Top - 2], Top());
  if (r == 0) RaiseMissingIndex(m_Stack[m_Top - 2]);
  return r == 1;
}

// Out of the loop: its handlers' code stays as it was, and a compound assignment costs a call.
bool SQVM::CompoundOnStack(unsigned op, bool statement) {
  ObjectPtr old, updated;
  const ObjectPtr* operands = &m_Stack[m_Top - 3];  // the container, the key and the value
  if (ObjectPtr* e = StoredSlot(operands[0], operands[1]); e && UpdateNumber(*e, op, operands[2])) updated = *e;
  else if (!UpdateSlot(operands[0], operands[1], op, operands[2], old, updated)) return false;
  Pop(statement ? 3 : 2);
  if (!statement) m_Stack[m_Top - 1] = std::move(updated);
  return true;
}

bool SQVM::PushName(const SQObject& self, const SQObject& name) {
  ObjectPtr v;
  int r = GetEx(self, name, v, false);
  if (r == 0) r = RootSlot(name, v);
  if (r < 0) return false;
  if (r == 0) return RaiseMissingIndex(name);
  return Push(v);
}

bool SQVM::SetName(const SQObject& self, const SQObject& name, const SQObject& v) {
  int r = SetEx(self, name, v, false);
  if (r == 0) r = SetRootSlot(self, name, v);
  if (r < 0) return false;
  return r == 1 || RaiseMissingIndex(name);
}

bool SQVM::ReplaceWithParent(ObjectPtr& o) {
  if (GetType(o) == OT_TABLE) o = As<SQTable>(o)->m_Delegate ? ObjectPtr(As<SQTable>(o)->m_Delegate) : ObjectPtr();
  else if (GetType(o) == OT_CLASS) o = As<SQClass>(o)->m_Base ? ObjectPtr(As<SQClass>(o)->m_Base) : ObjectPtr();
  else return RaiseError("the %s type doesn't have a parent slot", TypeName(GetType(o)));
  return true;
}

bool SQVM::NegateByMetamethod(ObjectPtr& o) {
  ObjectPtr mm, r;
  if (!GetMetaMethod(o, kMtUnm, mm)) return RaiseError("attempt to negate a %s", TypeName(GetType(o)));
  ObjectPtr self = o;
  if (!CallWith(mm, self, nullptr, 0, r)) return RaiseError("attempt to negate a %s", TypeName(GetType(self)));
  o = std::move(r);
  return true;
}

bool SQVM::HoldsSlow(unsigned op, const SQObject& a, const SQObject& b, bool& holds) {
  if (SQFloat x = 0, y = 0; IsOrdering(op) && NumberAsFloat(a, x) && NumberAsFloat(b, y)) {
    holds = FloatHolds(op, x, y);
  } else if (op == kOpEq || op == kOpNe) {
    holds = IsEqual(a, b) == (op == kOpEq);
  } else {
    SQInteger c;
    if (!Compare(a, b, c)) return false;
    holds = OrderHolds(op, c);
  }
  return true;
}

bool SQVM::InOnStack() {
  ObjectPtr v;
  int r = GetEx(Top(), m_Stack[m_Top - 2], v, true);
  if (r < 0) return false;
  Pop();
  Top().SetBool(r == 1);
  return true;
}

bool SQVM::InstanceOfOnStack() {
  const ObjectPtr& cls = Top();
  const ObjectPtr& obj = m_Stack[m_Top - 2];
  if (GetType(cls) != OT_CLASS || GetType(obj) != OT_INSTANCE)
    return RaiseError("cannot apply instanceof between a %s and a %s", TypeName(GetType(cls)), TypeName(GetType(obj)));
  bool r = As<SQInstance>(obj)->InstanceOf(As<SQClass>(cls));
  Pop();
  Top().SetBool(r);
  return true;
}

SQCallInfo* SQVM::TailCall(SQInteger funcslot, SQInteger nargs) {
  const SQCallInfo& ci = m_Callstack.Back();
  const bool root = ci.root, raiseerror = ci.raiseerror;
  const SQInteger target = ci.base - 1, top = target + nargs + 1;  // the callee and its arguments are the top
  ObjectPtr* slots = m_Stack.data();  // the stack never moves; a local the releases below cannot change
  for (SQInteger k = 0; k <= nargs; ++k) slots[target + k] = std::move(slots[funcslot + k]);
  // The frame's other slots; those moved from, funcslot up, are null already.
  for (SQInteger k = top; k < funcslot; ++k) slots[k].Null();
  m_Top = top;
  PopFrame(slots + top, slots + top);  // its traps and variable arguments; its slots are the callee's now
  return EnterClosure(As<SQClosure>(slots[target]), target, nargs, root, raiseerror);
}

bool SQVM::CallOther(SQInteger funcslot, SQInteger nargs, ObjectPtr& result, bool& entered) {
  bool raiseerror = m_Callstack.Back().raiseerror;
  entered = false;
  // A script constructor runs in the caller's loop, as any script call.
  if (GetType(m_Stack[funcslot]) == OT_CLASS && (!EnterConstructor(funcslot, nargs, raiseerror, entered) || entered)) return entered;
  return Call(funcslot, nargs, result, raiseerror);
}

bool SQVM::Suspend(SQInteger funcslot, SQInteger rootFrame) {
  m_SuspendPending = false;
  if (m_Nesting != 1 || m_Suspended) return RaiseError("cannot suspend through native calls/metamethods");
  m_Suspended = true;
  m_SuspendTarget = funcslot;
  m_SuspendRootFrame = rootFrame;
  m_Top = funcslot + 1;
  return true;
}

const SQInstruction* SQVM::ReturnSlow(bool hasValue, ObjectPtr& ret) {
  ObjectPtr v;
  if (hasValue) v = std::move(m_Stack[--m_Top]);
  SQCallInfo& ci = m_Callstack.Back();
  if (GetType(m_Debughook) != OT_NULL) CallDebugHook('r', ci.proto->LineAt(ci.ip));
  bool root = ci.root, resumed = ci.generator != nullptr;
  SQInteger funcslot = ci.base - 1;
  if (ci.generator) ci.generator->m_State = SQGenerator::kDead;
  if (ci.constructor) v = std::move(m_Stack[funcslot]);
  LeaveFrame();
  if (root) {
    ret = std::move(v);
    return nullptr;
  }
  if (resumed) return BackFromGenerator(this, m_Callstack.Back(), std::move(v), false);
  ObjectPtr* top;
  const SQInstruction* next = BackInCaller(m_Callstack.Back(), &m_Stack[funcslot], &v, top);
  m_Top = static_cast<SQInteger>(top - m_Stack.data());
  return next;
}

bool SQVM::PushClosure(SQInteger index) {
  SQFunctionProto* p = As<SQFunctionProto>(m_Callstack.Back().proto->m_Functions[index]);
  auto* c = new SQClosure(m_Ss, p);
  ObjectPtr co(c);
  c->m_Outervalues.resize(p->m_Outernames.size());
  for (SQInteger k = static_cast<SQInteger>(p->m_Outernames.size()) - 1; k >= 0; --k) c->m_Outervalues[k] = std::move(m_Stack[--m_Top]);
  c->m_Defaultparams.resize(p->m_Ndefaults);
  for (SQInteger k = p->m_Ndefaults - 1; k >= 0; --k) c->m_Defaultparams[k] = std::move(m_Stack[--m_Top]);
  return Push(co);
}

bool SQVM::PushClass(bool hasBase, bool hasAttributes) {
  ObjectPtr attrs, base, mm;
  if (hasAttributes) attrs = std::move(m_Stack[--m_Top]);
  if (hasBase) {
    base = std::move(m_Stack[--m_Top]);
    if (GetType(base) != OT_CLASS) return RaiseError("trying to inherit from a %s", TypeName(GetType(base)));
  }
  auto* c = new SQClass(m_Ss, hasBase ? As<SQClass>(base) : nullptr);
  ObjectPtr co(c);
  c->m_Attributes = attrs;
  if (!Push(co)) return false;
  ObjectPtr ignored;
  return !hasBase || !GetMetaMethod(base, kMtInherited, mm) || CallWith(mm, co, &attrs, 1, ignored);
}

bool SQVM::PlaceClassMember(bool isStatic, bool hasAttributes) {
  ObjectPtr attrs, mm, ignored;
  if (hasAttributes) attrs = std::move(m_Stack[--m_Top]);
  ObjectPtr& cls = m_Stack[m_Top - 3];
  ObjectPtr& key = m_Stack[m_Top - 2];
  if (GetMetaMethod(cls, kMtNewmember, mm)) {  // an inherited _newmember places the member itself
    ObjectPtr args[3] = {key, Top(), attrs};
    if (CallWith(mm, cls, args, 3, ignored)) {
      Pop(2);
      return true;
    }
  }
  if (!NewSlot(cls, key, Top(), isStatic)) return false;
  SQInteger e;
  if (hasAttributes && As<SQClass>(cls)->GetMember(key, e)) As<SQClass>(cls)->MemberSlot(e)->attrs = attrs;
  Pop(2);
  return true;
}

bool SQVM::IncrementLocal(ObjectPtr& v, int delta, bool postfix, bool push) {
  ObjectPtr old = v, updated;
  if (!Arith(kOpAdd, old, ObjectPtr::Integer(delta), updated)) return false;
  v = updated;
  return !push || Push(postfix ? old : updated);
}

bool SQVM::IncrementName(const SQObject& self, const SQObject& name, int delta, bool postfix) {
  ObjectPtr v;
  return DoIncrement(self, name, delta, postfix, v) && Push(v);
}

const SQInstruction* SQVM::YieldFrame(const SQInstruction* ip, ObjectPtr& ret) {
  SQCallInfo& ci = m_Callstack.Back();
  SQGenerator* gen = ci.generator;
  ObjectPtr v = std::move(m_Stack[--m_Top]);
  SQInteger frame = static_cast<SQInteger>(m_Callstack.Size()) - 1;
  gen->m_Stack.clear();
  for (SQInteger k = ci.base; k < m_Top; ++k) gen->m_Stack.push_back(std::move(m_Stack[k]));
  gen->m_Vargs.assign(std::make_move_iterator(m_Vargs.begin() + ci.vargsbase), std::make_move_iterator(m_Vargs.end()));
  gen->m_Traps.clear();
  for (const SQTrap& t : m_Traps)
    if (t.frame == frame) gen->m_Traps.push_back(t);
  gen->m_Ip = static_cast<SQInteger>(ip - ci.proto->m_Code.data());
  gen->m_State = SQGenerator::kSuspended;
  bool root = ci.root;
  LeaveFrame();
  if (root) {
    ret = std::move(v);
    return nullptr;
  }
  return BackFromGenerator(this, m_Callstack.Back(), std::move(v), true);
}

bool SQVM::ReplaceWithVararg(ObjectPtr& index) {
  const SQCallInfo& ci = m_Callstack.Back();
  if (!ci.proto->m_Varparams) return RaiseError("the function doesn't have var args");
  if (GetType(index) != OT_INTEGER && GetType(index) != OT_FLOAT) return RaiseError("indexing 'vargv' with %s", TypeName(GetType(index)));
  SQInteger i = GetType(index) == OT_INTEGER ? AsInteger(index) : static_cast<SQInteger>(AsFloat(index));
  if (i < 0 || i >= ci.nvargs) return RaiseError("vargv index out of range");
  index = m_Vargs[ci.vargsbase + i];
  return true;
}

bool SQVM::DelegateOnStack() {
  ObjectPtr& parent = m_Stack[m_Top - 2];
  if (GetType(Top()) != OT_TABLE) return RaiseError("delegating a '%s'", TypeName(GetType(Top())));
  if (GetType(parent) != OT_TABLE && GetType(parent) != OT_NULL) return RaiseError("using '%s' as delegate", TypeName(GetType(parent)));
  if (!As<SQTable>(Top())->SetDelegate(GetType(parent) == OT_TABLE ? As<SQTable>(parent) : nullptr)) return RaiseError("delegate cycle detected");
  parent = std::move(Top());
  --m_Top;
  return true;
}

bool SQVM::CatchAtTrap(SQInteger rootFrame) {
  bool trapped = !m_Traps.empty() && m_Traps.back().frame >= rootFrame;
  if (!trapped && !m_ErrorHandled && m_Callstack[rootFrame].raiseerror) {
    m_ErrorHandled = true;
    CallErrorHandler(m_Lasterror);
  }
  if (m_Traps.empty() || m_Traps.back().frame < rootFrame) {
    Unwind(rootFrame);
    return false;
  }
  SQTrap t = m_Traps.back();
  m_Traps.pop_back();
  Unwind(t.frame + 1);
  SQCallInfo& ci = m_Callstack.Back();
  SetTop(ci.base + t.stacktop);
  m_Stack[m_Top++] = m_Lasterror;
  ci.ip = ci.proto->m_Code.data() + t.target;
  return true;
}

}  // namespace vost::squirrel
