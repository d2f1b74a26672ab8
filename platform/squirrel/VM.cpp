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
// keep their registers.
[[gnu::noinline]] ObjectPtr* OwnTableSlot(const SQObject& self, const SQObject& key) {
  return As<SQTable>(self)->Find(key);
}
// The slot `self[key] = ...` writes when it is an array's element or a table's own slot; null
// sends the write down the general path (delegates, metamethods, errors).
[[gnu::always_inline]] inline ObjectPtr* StoredSlot(const SQObject& self, const SQObject& key) {
  return GetType(self) == OT_TABLE ? OwnTableSlot(self, key) : ArraySlot(self, key);
}
// A fused instruction's constant: an integer, or a float's bits with kFuseFloat in b.
[[gnu::always_inline]] inline SQFloat ConstantAsFloat(const SQInstruction& in, SQInt32 bits) {
  if (!(in.b & kFuseFloat)) return static_cast<SQFloat>(bits);
  SQFloat f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// A fused instruction's second operand (Opcodes.h) when it is an integer; false for anything else.
[[gnu::always_inline]] inline bool SecondInteger(const SQInstruction& in, const ObjectPtr* stk, SQInteger& y) {
  if (in.b & kFuseConstant) {
    y = in.c;
    return !(in.b & kFuseFloat);
  }
  if (GetType(stk[in.c]) != OT_INTEGER) return false;
  y = AsInteger(stk[in.c]);
  return true;
}
// A fused instruction's second operand as a float when it is a number; false for anything else.
[[gnu::always_inline]] inline bool SecondNumber(const SQInstruction& in, const ObjectPtr* stk, SQFloat& y) {
  if (!(in.b & kFuseConstant)) return NumberAsFloat(stk[in.c], y);
  y = ConstantAsFloat(in, in.c);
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
  return PlainValue(StoredSlot(self, key));
}
// A member a constant name selects on an instance when it is a plain stored value; null sends
// the access down the general path (metamethods, delegates, weak references, errors).
[[gnu::always_inline]] inline const ObjectPtr* CachedMember(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) != OT_INSTANCE) return nullptr;
  const ObjectPtr* v = As<SQInstance>(self)->FindMember(key, cache);
  return v && GetType(*v) != OT_WEAKREF ? v : nullptr;
}
// An own slot of a table a constant name selects, when it holds a plain value.
[[gnu::always_inline]] inline const ObjectPtr* CachedSlot(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) != OT_TABLE) return nullptr;
  const ObjectPtr* v = As<SQTable>(self)->FindCached(key, cache.tableNode);
  return v && GetType(*v) != OT_WEAKREF ? v : nullptr;
}
// A method a constant name selects on an instance, or among the default methods of arrays
// (`a.push(v)`: an array has no string-keyed members of its own).
[[gnu::always_inline]] inline const ObjectPtr* CachedMethod(SQSharedState* ss, const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (const ObjectPtr* v = CachedMember(self, key, cache)) return v;
  if (GetType(self) != OT_ARRAY || GetType(key) != OT_STRING || GetType(ss->m_ArrayDelegate) != OT_TABLE) return nullptr;
  return As<SQTable>(ss->m_ArrayDelegate)->FindCached(key, cache.tableNode);
}
// A plain value a constant name selects on an instance or in a table's own slots.
[[gnu::always_inline]] inline const ObjectPtr* CachedValue(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (const ObjectPtr* v = CachedMember(self, key, cache)) return v;
  return CachedSlot(self, key, cache);
}
// A per-instance field a constant name selects, for assignment (class-level members are not
// assignable through an instance).
inline ObjectPtr* CachedField(const SQObject& self, const SQObject& key, SQMemberCache& cache) {
  if (GetType(self) != OT_INSTANCE) return nullptr;
  ObjectPtr* v = As<SQInstance>(self)->FindMember(key, cache);
  return v && (cache.encoded & 1) == 0 ? v : nullptr;
}
// A script function reached through a class (`Base.constructor(...)`, `A.f()`) runs with the
// caller's `this`; everything else gets the object it was found on.
inline const ObjectPtr& ReceiverFor(const ObjectPtr& owner, const ObjectPtr& member, const ObjectPtr& callerThis) {
  return GetType(owner) == OT_CLASS && GetType(member) == OT_CLOSURE ? callerThis : owner;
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
// What the interpreter loop keeps of the running frame: its record, its slots from `this` on, its
// literals with their member caches, and how many stack slots exist (pushes below that need no
// growth; it may be stale low, as the stack never shrinks). The stack and the frame list never
// move, so these change only with the running frame: Reload() after anything that enters or
// leaves a frame (a call, a return, a generator resumed or yielding, an error unwound to a trap)
// and at nothing else. The instruction pointer is the loop's own, set by each of those; the frame's
// record is told it only where something can look (SYNC_IP).
struct SQRunningFrame {
  SQCallInfo* ci;
  ObjectPtr* stk;
  const ObjectPtr* lits;
  SQMemberCache* caches;
  SQInteger capacity;
  [[gnu::always_inline]] void Reload(SQVM& vm) {
    capacity = static_cast<SQInteger>(vm.m_Stack.size());
    ci = &vm.m_Callstack.Back();
    stk = &vm.m_Stack[ci->base];
    lits = ci->proto->m_Literals.data();
    caches = ci->proto->m_MemberCaches.data();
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

bool SQVM::Execute(SQInteger rootFrame, ObjectPtr& ret) {
  NestingGuard guard(m_Nesting);
  SQRunningFrame running;
  auto& [ci, stk, lits, caches, capacity] = running;  // the handlers' short names for its parts
  const SQInstruction* ip;
  ObjectPtr tmp;
  SQInteger result;  // of a fused integer operation
  SQOpcode arithOp;  // the operator the general arithmetic path applies
  // Pushes with `store` applied to the new top slot (`= value`, `.SetInteger(n)`).
#define PUSH_AS(store)                                   \
  do {                                                   \
    SQInteger pushAt = m_Top;                            \
    if (pushAt >= capacity) {                            \
      if (!GrowStack(pushAt + 1)) {                      \
        RaiseError("stack overflow");                    \
        goto error;                                      \
      }                                                  \
      capacity = static_cast<SQInteger>(m_Stack.size()); \
    }                                                    \
    m_Stack[pushAt] store;                               \
    m_Top = pushAt + 1;                                  \
  } while (0)
#define PUSH(v) PUSH_AS(= v)
#define PUSH_INTEGER(n) PUSH_AS(.SetInteger(n))
  // The running frame's record learns where its instruction stands only where something can look:
  // before a call, a metamethod, a hook or an error (reports, stack infos, the return address).
#define SYNC_IP() ci->ip = in
#define CHECK(x)      \
  do {                \
    SYNC_IP();        \
    if (!(x)) goto error; \
  } while (0)
#define TOP() m_Stack[m_Top - 1]
#define SECOND() m_Stack[m_Top - 2]
  // Threaded dispatch: a handler jumps straight to the next one through this table (one indirect
  // jump per handler instead of a shared switch; a few percent on call-heavy scripts).
#define OP(x) \
  case x:     \
  L_##x
  static void* const kHandlers[] = {
      &&L_kOpLoadnull, &&L_kOpLoadtrue, &&L_kOpLoadfalse, &&L_kOpLoadint, &&L_kOpLoadfloat, &&L_kOpLoadk,
      &&L_kOpLoadlocal, &&L_kOpSetlocal, &&L_kOpPoplocal, &&L_kOpLoadfree, &&L_kOpLoadroot, &&L_kOpPop,
      &&L_kOpDup, &&L_kOpDup2, &&L_kOpGet, &&L_kOpGetk, &&L_kOpSet, &&L_kOpNewslot, &&L_kOpDelete,
      &&L_kOpGetname, &&L_kOpSetname, &&L_kOpGetparent, &&L_kOpAdd, &&L_kOpSub, &&L_kOpMul, &&L_kOpDiv,
      &&L_kOpMod, &&L_kOpBand, &&L_kOpBor, &&L_kOpBxor, &&L_kOpShl, &&L_kOpShr, &&L_kOpUshr, &&L_kOpNeg,
      &&L_kOpNot, &&L_kOpBnot, &&L_kOpTypeof, &&L_kOpClone, &&L_kOpResume, &&L_kOpEq, &&L_kOpNe, &&L_kOpLt,
      &&L_kOpLe, &&L_kOpGt, &&L_kOpGe, &&L_kOpIn, &&L_kOpInstanceof, &&L_kOpJmp, &&L_kOpJz, &&L_kOpJzk,
      &&L_kOpJnzk, &&L_kOpCall, &&L_kOpTailcall, &&L_kOpPrepcall, &&L_kOpPrepcallk, &&L_kOpReturn,
      &&L_kOpReturnnull, &&L_kOpNewtable, &&L_kOpNewarray, &&L_kOpAppend, &&L_kOpTableslot, &&L_kOpClosure,
      &&L_kOpNewclass, &&L_kOpClassslot, &&L_kOpForeach, &&L_kOpIncl, &&L_kOpIncf, &&L_kOpIncn, &&L_kOpYield,
      &&L_kOpPushtrap, &&L_kOpPoptrap, &&L_kOpThrow, &&L_kOpVargc, &&L_kOpVargv, &&L_kOpDelegate, &&L_kOpLine,
      &&L_kOpLocalArith, &&L_kOpLocalCompare, &&L_kOpConstArith, &&L_kOpConstCompare, &&L_kOpStackArith,
      &&L_kOpArithLocal, &&L_kOpCompareJump, &&L_kOpLoop, &&L_kOpInclStatement, &&L_kOpLocalIndex,
      &&L_kOpLocalIndexLocal, &&L_kOpLocalGetk, &&L_kOpLocalLoadk, &&L_kOpLoadlocal2, &&L_kOpLocalPrepcallk,
      &&L_kOpSetStatement, &&L_kOpDup2Get, &&L_kOpCompoundSet, &&L_kOpGetGet, &&L_kOpGetnameThis,
      &&L_kOpSetnameStatement, &&L_kOpCallStatement,
  };
  static_assert(sizeof kHandlers / sizeof kHandlers[0] == kOpCallStatement + 1, "a handler for every opcode");
  // Opcodes come from our compiler only, so the next one needs no range check. A computed jump
  // runs no destructors: a handler holding a local with one ends with `break` instead.
#define NEXT()             \
  do {                     \
    in = ip++;             \
    goto* kHandlers[in->op]; \
  } while (0)
  // Past the run a fused instruction stands for, to the instruction after it.
#define PAST_RUN() ip = in + in->span
  const SQInstruction* in;  // the instruction being run; ip is the next one
  running.Reload(*this);
  ip = ci->ip;
  for (;;) {
    try {
    in = ip++;
    if (in->op <= kOpCallStatement) goto* kHandlers[in->op];
    switch (in->op) {
      OP(kOpLoadnull): PUSH(ObjectPtr()); NEXT();
      OP(kOpLoadtrue): PUSH_AS(.SetBool(true)); NEXT();
      OP(kOpLoadfalse): PUSH_AS(.SetBool(false)); NEXT();
      OP(kOpLoadint): PUSH_INTEGER(in->arg); NEXT();
      OP(kOpLoadfloat): {
        SQFloat f;
        std::memcpy(&f, &in->arg, sizeof f);
        PUSH_AS(.SetFloat(f));
        NEXT();
      }
      OP(kOpLoadk): PUSH(lits[in->arg]); NEXT();
      OP(kOpLoadlocal): PUSH(stk[in->arg]); NEXT();
      OP(kOpSetlocal): stk[in->arg] = TOP(); NEXT();
      OP(kOpPoplocal): stk[in->arg] = std::move(m_Stack[--m_Top]); NEXT();
      OP(kOpLoadfree): PUSH(As<SQClosure>(ci->closure)->m_Outervalues[in->arg]); NEXT();
      OP(kOpLoadroot): PUSH(m_Roottable); NEXT();
      OP(kOpPop): m_Stack[--m_Top].Null(); NEXT();
      OP(kOpDup): PUSH(TOP()); NEXT();
      OP(kOpDup2):
        PUSH(SECOND());
        PUSH(SECOND());
        NEXT();
      OP(kOpCompoundSet): {
        // `t.n += 1`, `a[i] -= n` on a stored integer with an integer operand: the slot changes in
        // place, as get, load, the operator and set would leave it
        ObjectPtr* e = StoredSlot(SECOND(), TOP());
        if (SQInteger y = 0; e && GetType(*e) == OT_INTEGER && SecondInteger(*in, stk, y) && IntegerArith(in->a, AsInteger(*e), y, result)) {
          e->SetInteger(result);
          PAST_RUN();
          if (in->b & kFuseStatement) {
            SetTop(m_Top - 2);
            NEXT();
          }
          Pop();
          TOP().SetInteger(result);
          NEXT();
        }
        [[fallthrough]];
      }
      OP(kOpDup2Get):
        if (const ObjectPtr* e = StoredElement(SECOND(), TOP())) {  // the element a compound assignment starts from
          ip = in + 2;
          PUSH(*e);
          NEXT();
        }
        goto L_kOpDup2;
      OP(kOpGet):
      OP(kOpGetGet):
        if (const ObjectPtr* e = StoredElement(SECOND(), TOP())) {
          m_Stack[--m_Top].Null();
          TOP() = *e;
          if (in->op == kOpGetGet && (e = ArrayElement(SECOND(), TOP()))) {  // `a[b[i]]`
            m_Stack[--m_Top].Null();
            TOP() = *e;
            PAST_RUN();
          }
          NEXT();
        }
        CHECK(Get(SECOND(), TOP(), tmp, false));
        Pop();
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpGetk):
        if (const ObjectPtr* v = CachedValue(TOP(), lits[in->arg], caches[in->arg])) {
          TOP() = *v;
          NEXT();
        }
        CHECK(Get(TOP(), lits[in->arg], tmp, false));
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpSet):
      OP(kOpNewslot):
      OP(kOpSetStatement): {
        SQOpcode op = static_cast<SQOpcode>(in->op == kOpSetStatement ? in->a : in->op);
        if (ObjectPtr* e = op == kOpSet ? StoredSlot(m_Stack[m_Top - 3], SECOND()) : nullptr) {
          *e = TOP();
        } else if (op == kOpSet) {
          CHECK(Set(m_Stack[m_Top - 3], SECOND(), TOP(), false));
        } else {
          CHECK(NewSlot(m_Stack[m_Top - 3], SECOND(), TOP(), false));
        }
        if (in->op == kOpSetStatement) {  // an assignment statement: its value is not kept
          SetTop(m_Top - 3);
          PAST_RUN();
          NEXT();
        }
        m_Stack[m_Top - 3] = std::move(TOP());
        Pop(2);
        NEXT();
      }
      OP(kOpDelete):
        CHECK(DeleteSlot(SECOND(), TOP(), tmp, false));
        Pop();
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpGetname):
      OP(kOpGetnameThis): {
        if (const ObjectPtr* v = CachedValue(stk[0], lits[in->arg], caches[in->arg])) {
          PUSH(*v);
          if (in->op == kOpGetnameThis) {  // `name(...)`: the callee and `this` at once
            PAST_RUN();
            PUSH(stk[0]);
          }
          NEXT();
        }
        SYNC_IP();
        int r = GetEx(stk[0], lits[in->arg], tmp, false);
        if (r == 0) r = GetEx(m_Roottable, lits[in->arg], tmp, false);
        CHECK(r >= 0);
        if (r == 0) {
          RaiseError("the index '%s' does not exist", As<SQString>(lits[in->arg])->m_Val);
          goto error;
        }
        PUSH(std::move(tmp));
        NEXT();
      }
      OP(kOpSetname):
      OP(kOpSetnameStatement): {
        if (ObjectPtr* v = CachedField(stk[0], lits[in->arg], caches[in->arg])) {
          if (in->op == kOpSetnameStatement) {  // an assignment statement: the value moves into the field
            *v = std::move(m_Stack[--m_Top]);
            PAST_RUN();
          } else {
            *v = TOP();
          }
          NEXT();
        }
        SYNC_IP();
        int r = SetEx(stk[0], lits[in->arg], TOP(), false);
        if (r == 0) r = SetEx(m_Roottable, lits[in->arg], TOP(), false);
        CHECK(r >= 0);
        if (r == 0) {
          RaiseError("the index '%s' does not exist", As<SQString>(lits[in->arg])->m_Val);
          goto error;
        }
        NEXT();
      }
      OP(kOpGetparent): {
        ObjectPtr& o = TOP();
        if (GetType(o) == OT_TABLE) o = As<SQTable>(o)->m_Delegate ? ObjectPtr(As<SQTable>(o)->m_Delegate) : ObjectPtr();
        else if (GetType(o) == OT_CLASS) o = As<SQClass>(o)->m_Base ? ObjectPtr(As<SQClass>(o)->m_Base) : ObjectPtr();
        else {
          RaiseError("the %s type doesn't have a parent slot", TypeName(GetType(o)));
          goto error;
        }
        NEXT();
      }
      // Each operator's own handler computes on two integers; everything else goes the general way.
#define INTEGER_OP(opcode)                                                                                        \
  OP(opcode) :                                                                                                    \
    if (GetType(SECOND()) == OT_INTEGER && GetType(TOP()) == OT_INTEGER && IntegerArith(opcode, AsInteger(SECOND()), AsInteger(TOP()), result)) { \
      m_Stack[--m_Top].Null();                                                                                    \
      TOP()._unVal.nInteger = result;                                                                             \
      NEXT();                                                                                                     \
    }                                                                                                             \
    arithOp = opcode;                                                                                             \
    goto arith;
      INTEGER_OP(kOpAdd) INTEGER_OP(kOpSub) INTEGER_OP(kOpMul) INTEGER_OP(kOpDiv) INTEGER_OP(kOpMod)
      INTEGER_OP(kOpBand) INTEGER_OP(kOpBor) INTEGER_OP(kOpBxor) INTEGER_OP(kOpShl) INTEGER_OP(kOpShr)
      INTEGER_OP(kOpUshr)
#undef INTEGER_OP
      arith:
        // Two numbers one of which is a float (integers whose operator failed go on to its error).
        if (SQFloat x = 0, y = 0; IsFloatArith(arithOp) && (GetType(SECOND()) == OT_FLOAT || GetType(TOP()) == OT_FLOAT) &&
                                  NumberAsFloat(SECOND(), x) && NumberAsFloat(TOP(), y)) {
          m_Stack[--m_Top].Null();
          TOP().SetFloat(FloatArith(arithOp, x, y));
          NEXT();
        }
        CHECK(Arith(arithOp, SECOND(), TOP(), tmp));
        Pop();
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpNeg): {
        ObjectPtr& o = TOP();
        if (GetType(o) == OT_INTEGER) o._unVal.nInteger = WrapSub(0, AsInteger(o));
        else if (GetType(o) == OT_FLOAT) o._unVal.fFloat = -AsFloat(o);
        else if (GetMetaMethod(o, kMtUnm, tmp)) {
          ObjectPtr self = o;
          SYNC_IP();
          if (!CallWith(tmp, self, nullptr, 0, tmp)) {
            RaiseError("attempt to negate a %s", TypeName(GetType(self)));
            goto error;
          }
          TOP() = std::move(tmp);
        } else {
          RaiseError("attempt to negate a %s", TypeName(GetType(o)));
          goto error;
        }
        break;
      }
      OP(kOpNot): TOP().SetBool(IsFalse(TOP())); NEXT();
      OP(kOpBnot):
        if (GetType(TOP()) != OT_INTEGER) {
          RaiseError("attempt to perform a bitwise op on a %s", TypeName(GetType(TOP())));
          goto error;
        }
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
      OP(kOpResume): {
        if (GetType(TOP()) != OT_GENERATOR) {
          RaiseError("trying to resume a '%s',only genenerator can be resumed", TypeName(GetType(TOP())));
          goto error;
        }
        CHECK(EnterGenerator(As<SQGenerator>(TOP()), false, ci->raiseerror));
        running.Reload(*this);
        ip = ci->ip;
        NEXT();
      }
      OP(kOpEq): OP(kOpNe): OP(kOpLt): OP(kOpLe): OP(kOpGt): OP(kOpGe): OP(kOpCompareJump): {
        unsigned op = in->op == kOpCompareJump ? in->a : in->op;
        const ObjectPtr& a = SECOND();
        const ObjectPtr& b = TOP();
        bool r;
        if (GetType(a) == OT_INTEGER && GetType(b) == OT_INTEGER) {
          r = IntegerHolds(op, AsInteger(a), AsInteger(b));
        } else if (SQFloat x = 0, y = 0; IsOrdering(op) && NumberAsFloat(a, x) && NumberAsFloat(b, y)) {
          r = OrderHolds(op, FloatOrder(x, y));
        } else if (op == kOpEq || op == kOpNe) {
          r = IsEqual(a, b) == (op == kOpEq);
        } else {
          SQInteger c;
          CHECK(Compare(a, b, c));
          r = OrderHolds(op, c);
        }
        if (in->op == kOpCompareJump) {  // a loop or `if` condition: branch without materialising the bool
          Pop(2);
          PAST_RUN();
          if (!r) ip += in->d;
          NEXT();
        }
        Pop();
        TOP().SetBool(r);
        NEXT();
      }
      OP(kOpIn): {  // own slots and delegates, never _get or the default delegates
        SYNC_IP();
        int r = GetEx(TOP(), SECOND(), tmp, true);
        CHECK(r >= 0);
        Pop();
        TOP().SetBool(r == 1);
        NEXT();
      }
      OP(kOpInstanceof): {
        if (GetType(TOP()) != OT_CLASS || GetType(SECOND()) != OT_INSTANCE) {
          RaiseError("cannot apply instanceof between a %s and a %s", TypeName(GetType(TOP())), TypeName(GetType(SECOND())));
          goto error;
        }
        bool r = As<SQInstance>(SECOND())->InstanceOf(As<SQClass>(TOP()));
        Pop();
        TOP().SetBool(r);
        NEXT();
      }
      OP(kOpJmp):
      OP(kOpLoop):
        if (in->arg < 0 && --m_Ss->m_StepsLeft < 0) {  // only loops run without end
          SYNC_IP();
          if (!StepsGranted()) goto error;
        }
        // A loop's test `i < n` on integers, at once: into the body or out past this jump
        if (SQInteger y = 0; in->op == kOpLoop && GetType(stk[in->dest]) == OT_INTEGER && SecondInteger(*in, stk, y)) {
          if (IntegerHolds(in->a, AsInteger(stk[in->dest]), y)) ip += in->d;
          NEXT();
        }
        ip += in->arg;
        NEXT();
      OP(kOpJz): {
        bool f = IsFalse(TOP());
        Pop();
        if (f) ip += in->arg;
        NEXT();
      }
      OP(kOpJzk):
        if (IsFalse(TOP())) ip += in->arg;
        else Pop();
        NEXT();
      OP(kOpJnzk):
        if (!IsFalse(TOP())) ip += in->arg;
        else Pop();
        NEXT();
      OP(kOpTailcall): {
        // `return f(...)` to a script function reuses this frame, so the depth does not grow.
        SQInteger funcslot = m_Top - in->arg - 1;
        const ObjectPtr& f = m_Stack[funcslot];
        if (--m_Ss->m_StepsLeft < 0) {
          SYNC_IP();
          if (!StepsGranted()) goto error;
        }
        // A generator function's call makes a generator and runs nothing: the plain call does it.
        if (GetType(f) == OT_CLOSURE && !ci->generator && !ci->constructor && !As<SQClosure>(f)->Proto()->m_Bgenerator &&
            AcceptsArguments(As<SQClosure>(f)->Proto(), in->arg)) {
          bool root = ci->root, raiseerror = ci->raiseerror;
          SQInteger target = ci->base - 1, oldTop = m_Top;
          for (SQInteger k = 0; k <= in->arg; ++k) m_Stack[target + k] = std::move(m_Stack[funcslot + k]);
          m_Top = target + in->arg + 1;
          for (SQInteger k = m_Top; k < oldTop; ++k) m_Stack[k].Null();
          LeaveFrame(false);
          if (!EnterClosure(As<SQClosure>(m_Stack[target]), target, in->arg, root, raiseerror)) {
            Unwind(rootFrame);  // cannot happen after AcceptsArguments: the frame was freed first
            return false;
          }
          running.Reload(*this);
          ip = ci->ip;
          if (GetType(m_Debughook) != OT_NULL) CallDebugHook('c', ci->proto->m_FirstLine);
          NEXT();
        }
        [[fallthrough]];
      }
      OP(kOpCall):
      OP(kOpCallStatement): {
        SQInteger funcslot = m_Top - in->arg - 1;
        const ObjectPtr& f = m_Stack[funcslot];
        if (GetType(f) == OT_CLOSURE && !As<SQClosure>(f)->Proto()->m_Bgenerator) {
          CHECK(EnterClosure(As<SQClosure>(f), funcslot, in->arg, false, ci->raiseerror));
          running.Reload(*this);
          ip = ci->ip;
          if (GetType(m_Debughook) != OT_NULL) CallDebugHook('c', ci->proto->m_FirstLine);
          NEXT();
        }
        if (GetType(f) == OT_CLASS) {  // a script constructor runs in this loop, as any script call
          bool entered;
          CHECK(EnterConstructor(funcslot, in->arg, ci->raiseerror, entered));
          if (entered) {
            running.Reload(*this);
            ip = ci->ip;
            if (GetType(m_Debughook) != OT_NULL) CallDebugHook('c', ci->proto->m_FirstLine);
            NEXT();
          }
        }
        if (GetType(f) == OT_NATIVECLOSURE) {
          CHECK(CallNative(As<SQNativeClosure>(f), funcslot, in->arg, tmp));
          if (m_SuspendPending) {
            m_SuspendPending = false;
            if (m_Nesting != 1 || m_Suspended) {
              RaiseError("cannot suspend through native calls/metamethods");
              goto error;
            }
            m_Suspended = true;
            m_SuspendTarget = funcslot;
            m_SuspendRootFrame = rootFrame;
            m_Top = funcslot + 1;
            ci->ip = ip;
            ret = std::move(tmp);
            return true;
          }
        } else {
          CHECK(Call(funcslot, in->arg, tmp, ci->raiseerror));
        }
        if (in->op == kOpCallStatement) {  // the result is dropped at once
          tmp.Null();
          m_Top = funcslot;
          PAST_RUN();
          NEXT();
        }
        m_Stack[funcslot] = std::move(tmp);
        m_Top = funcslot + 1;
        NEXT();
      }
      OP(kOpPrepcallk):
        if (const ObjectPtr* v = CachedMethod(m_Ss, TOP(), lits[in->arg], caches[in->arg])) {
          PUSH(TOP());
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
      OP(kOpReturn):
      OP(kOpReturnnull): {
        SQInteger funcslot = ci->base - 1;
        if (!ci->root && !ci->generator && !ci->constructor && GetType(m_Debughook) == OT_NULL) {
          // Back to a script caller: the result waits on top while the frame's slots are cleared
          // from the top down, the callee last, then takes the callee's slot.
          SQInteger result = in->op == kOpReturn ? m_Top - 1 : -1;
          PopFrame(result >= 0 ? result : m_Top, funcslot);
          running.Reload(*this);
          ip = ci->ip + ci->ip->span;  // past the call the caller is in
          if (ci->ip->op == kOpCallStatement) {  // its result is dropped at once
            if (result >= 0) m_Stack[result].Null();
            m_Top = funcslot;
            NEXT();
          }
          if (result >= 0) m_Stack[funcslot] = std::move(m_Stack[result]);
          m_Top = funcslot + 1;
          NEXT();
        }
        ObjectPtr v;
        if (in->op == kOpReturn) v = std::move(m_Stack[--m_Top]);
        if (GetType(m_Debughook) != OT_NULL) {
          SYNC_IP();
          CallDebugHook('r', ci->proto->LineAt(in));
        }
        bool root = ci->root, resumed = ci->generator != nullptr;
        if (ci->generator) ci->generator->m_State = SQGenerator::kDead;
        if (ci->constructor) v = std::move(m_Stack[funcslot]);
        LeaveFrame();
        if (root) {
          ret = std::move(v);
          return true;
        }
        running.Reload(*this);
        if (resumed) {
          ip = BackFromGenerator(this, *ci, std::move(v), false);
          break;
        }
        ip = ci->ip + ci->ip->span;
        if (ci->ip->op == kOpCallStatement) {
          m_Top = funcslot;
          break;
        }
        m_Stack[funcslot] = std::move(v);
        m_Top = funcslot + 1;
        break;
      }
      OP(kOpNewtable): PUSH(ObjectPtr(m_Ss->NewTable(in->arg))); NEXT();
      OP(kOpNewarray): {
        auto* a = new SQArray(m_Ss, 0);
        a->m_Values.reserve(in->arg);
        PUSH(ObjectPtr(a));
        NEXT();
      }
      OP(kOpAppend):
        As<SQArray>(SECOND())->m_Values.push_back(std::move(TOP()));
        --m_Top;
        NEXT();
      OP(kOpTableslot):
        CHECK(NewSlot(m_Stack[m_Top - 3], SECOND(), TOP(), false));
        Pop(2);
        NEXT();
      OP(kOpClosure): {
        SQFunctionProto* p = As<SQFunctionProto>(ci->proto->m_Functions[in->arg]);
        auto* c = new SQClosure(m_Ss, p);
        ObjectPtr co(c);
        c->m_Outervalues.resize(p->m_Noutervalues);
        for (SQInteger k = p->m_Noutervalues - 1; k >= 0; --k) c->m_Outervalues[k] = std::move(m_Stack[--m_Top]);
        c->m_Defaultparams.resize(p->m_Ndefaults);
        for (SQInteger k = p->m_Ndefaults - 1; k >= 0; --k) c->m_Defaultparams[k] = std::move(m_Stack[--m_Top]);
        PUSH(co);
        break;
      }
      OP(kOpNewclass): {
        ObjectPtr attrs, base;
        if (in->b) attrs = std::move(m_Stack[--m_Top]);
        if (in->a) {
          base = std::move(m_Stack[--m_Top]);
          if (GetType(base) != OT_CLASS) {
            RaiseError("trying to inherit from a %s", TypeName(GetType(base)));
            goto error;
          }
        }
        auto* c = new SQClass(m_Ss, in->a ? As<SQClass>(base) : nullptr);
        ObjectPtr co(c);
        c->m_Attributes = attrs;
        PUSH(co);
        if (in->a && GetMetaMethod(base, kMtInherited, tmp)) CHECK(CallWith(tmp, co, &attrs, 1, tmp));
        break;
      }
      OP(kOpClassslot): {
        ObjectPtr attrs;
        if (in->b) attrs = std::move(m_Stack[--m_Top]);
        ObjectPtr& cls = m_Stack[m_Top - 3];
        if (GetMetaMethod(cls, kMtNewmember, tmp)) {  // an inherited _newmember places the member itself
          ObjectPtr args[3] = {SECOND(), TOP(), attrs};
          SYNC_IP();
          if (CallWith(tmp, cls, args, 3, tmp)) {
            Pop(2);
            break;
          }
        }
        CHECK(NewSlot(cls, SECOND(), TOP(), in->a != 0));
        SQInteger e;
        if (in->b && As<SQClass>(cls)->GetMember(SECOND(), e)) As<SQClass>(cls)->MemberSlot(e)->attrs = attrs;
        Pop(2);
        break;
      }
      OP(kOpForeach): {
        ObjectPtr* loop = &m_Stack[ci->base + in->b];  // the container, position, key and value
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
        if (GetType(loop[0]) == OT_GENERATOR) {  // resumed in this loop, as `resume` does
          if (As<SQGenerator>(loop[0])->m_State == SQGenerator::kDead) {
            ip += in->arg;
            NEXT();
          }
          CountGeneratorItem(loop);
          CHECK(EnterGenerator(As<SQGenerator>(loop[0]), false, ci->raiseerror));
          running.Reload(*this);
          ip = ci->ip;
          NEXT();
        }
        bool ended;
        CHECK(Foreach(ci->base + in->b, ended));
        if (ended) ip += in->arg;
        NEXT();
      }
      OP(kOpIncl):
      OP(kOpInclStatement): {
        ObjectPtr& v = stk[in->arg];
        SQInteger d = in->a ? -1 : 1;
        if (GetType(v) == OT_INTEGER) {
          SQInteger old = AsInteger(v);
          v._unVal.nInteger = WrapAdd(old, d);
          if (in->op == kOpInclStatement) {  // `i++` as a statement: its value would only be dropped
            PAST_RUN();
            NEXT();
          }
          PUSH_INTEGER(in->b ? old : AsInteger(v));
          NEXT();
        }
        ObjectPtr old = v;
        CHECK(Arith(kOpAdd, old, ObjectPtr::Integer(d), tmp));
        stk[in->arg] = tmp;
        PUSH(in->b ? old : tmp);
        break;
      }
      OP(kOpIncf):
        CHECK(DoIncrement(SECOND(), TOP(), in->a ? -1 : 1, in->b != 0, tmp));
        Pop();
        TOP() = std::move(tmp);
        NEXT();
      OP(kOpIncn): {
        ObjectPtr probe;
        SYNC_IP();
        int r = GetEx(stk[0], lits[in->arg], probe, false);
        CHECK(r >= 0);
        const ObjectPtr& owner = r == 1 ? stk[0] : m_Roottable;
        CHECK(DoIncrement(owner, lits[in->arg], in->a ? -1 : 1, in->b != 0, tmp));
        PUSH(tmp);
        break;
      }
      OP(kOpYield): {
        SQGenerator* gen = ci->generator;
        ObjectPtr v = std::move(m_Stack[--m_Top]);
        SQInteger frame = static_cast<SQInteger>(m_Callstack.Size()) - 1;
        gen->m_Stack.clear();
        for (SQInteger k = ci->base; k < m_Top; ++k) gen->m_Stack.push_back(std::move(m_Stack[k]));
        gen->m_Vargs.assign(std::make_move_iterator(m_Vargs.begin() + ci->vargsbase), std::make_move_iterator(m_Vargs.end()));
        gen->m_Traps.clear();
        for (const SQTrap& t : m_Traps)
          if (t.frame == frame) gen->m_Traps.push_back(t);
        gen->m_Ip = static_cast<SQInteger>(ip - ci->proto->m_Code.data());
        gen->m_State = SQGenerator::kSuspended;
        bool root = ci->root;
        LeaveFrame();
        if (root) {
          ret = std::move(v);
          return true;
        }
        running.Reload(*this);
        ip = BackFromGenerator(this, *ci, std::move(v), true);
        break;
      }
      OP(kOpPushtrap):
        m_Traps.push_back(SQTrap{static_cast<SQInteger>(m_Callstack.Size()) - 1, static_cast<SQInteger>(ip - ci->proto->m_Code.data()) + in->arg, m_Top - ci->base});
        NEXT();
      OP(kOpPoptrap):
        for (SQInteger k = 0; k < in->arg; ++k) m_Traps.pop_back();
        NEXT();
      OP(kOpThrow): {
        ObjectPtr v = std::move(m_Stack[--m_Top]);
        RaiseValue(v);
        goto error;
      }
      OP(kOpVargc): PUSH_INTEGER(ci->nvargs); NEXT();
      OP(kOpVargv): {
        const ObjectPtr& idx = TOP();
        if (!ci->proto->m_Varparams) {
          RaiseError("the function doesn't have var args");
          goto error;
        }
        if (GetType(idx) != OT_INTEGER && GetType(idx) != OT_FLOAT) {
          RaiseError("indexing 'vargv' with %s", TypeName(GetType(idx)));
          goto error;
        }
        SQInteger i = GetType(idx) == OT_INTEGER ? AsInteger(idx) : static_cast<SQInteger>(AsFloat(idx));
        if (i < 0 || i >= ci->nvargs) {
          RaiseError("vargv index out of range");
          goto error;
        }
        TOP() = m_Vargs[ci->vargsbase + i];
        NEXT();
      }
      OP(kOpDelegate): {
        const ObjectPtr& parent = SECOND();
        if (GetType(TOP()) != OT_TABLE) {
          RaiseError("delegating a '%s'", TypeName(GetType(TOP())));
          goto error;
        }
        if (GetType(parent) != OT_TABLE && GetType(parent) != OT_NULL) {
          RaiseError("using '%s' as delegate", TypeName(GetType(parent)));
          goto error;
        }
        if (!As<SQTable>(TOP())->SetDelegate(GetType(parent) == OT_TABLE ? As<SQTable>(parent) : nullptr)) {
          RaiseError("delegate cycle detected");
          goto error;
        }
        SECOND() = std::move(TOP());
        --m_Top;
        NEXT();
      }
      OP(kOpLine):
        if (GetType(m_Debughook) != OT_NULL) {
          SYNC_IP();
          CallDebugHook('l', in->arg);
        }
        NEXT();
      // The fused runs of Opcodes.h: each does its whole run when the values are the plain kind
      // it was made for, else what its first instruction does (the run's others follow).
      OP(kOpLocalArith): {  // `n - 1`, `s = s + i`, `(i & 255) * 3`, `x * 1.5`
        const ObjectPtr& x = stk[in->arg];
        SQInteger y = 0;
        if (GetType(x) == OT_INTEGER && SecondInteger(*in, stk, y) && IntegerArith(in->a, AsInteger(x), y, result) &&
            (!(in->b & kFuseChain) || IntegerArith(in->op2, result, in->d, result))) {
          PAST_RUN();
          if (in->b & kFuseStore) {
            stk[in->dest].SetInteger(result);
            NEXT();
          }
          PUSH_INTEGER(result);
          NEXT();
        }
        if (SQFloat fy = 0; !(in->b & kFuseChain) && GetType(x) == OT_FLOAT && IsFloatArith(in->a) && SecondNumber(*in, stk, fy)) {
          SQFloat r = FloatArith(in->a, AsFloat(x), fy);
          PAST_RUN();
          if (in->b & kFuseStore) {
            stk[in->dest].SetFloat(r);
            NEXT();
          }
          PUSH_AS(.SetFloat(r));
          NEXT();
        }
        goto L_kOpLoadlocal;
      }
      OP(kOpLocalCompare): {  // `i < count`, `x < y`, `m == 0 || ...` on numbers
        const ObjectPtr& x = stk[in->arg];
        bool holds;
        if (SQInteger y = 0; GetType(x) == OT_INTEGER && SecondInteger(*in, stk, y)) {
          holds = IntegerHolds(in->a, AsInteger(x), y);
        } else if (SQFloat fy = 0; GetType(x) == OT_FLOAT && IsOrdering(in->a) && SecondNumber(*in, stk, fy)) {
          holds = OrderHolds(in->a, FloatOrder(AsFloat(x), fy));
        } else {
          goto L_kOpLoadlocal;
        }
        PAST_RUN();
        if (holds == ((in->b & kFuseJumpIfHolds) != 0)) {
          if (in->b & kFuseKeepsValue) PUSH_AS(.SetBool(holds));
          ip += in->d;
        }
        NEXT();
      }
      OP(kOpConstArith): {  // `(expression) op constant`, `v = (...) % 1000`
        ObjectPtr& v = TOP();
        SQFloat x = 0, r;
        if (!(in->b & kFuseFloat) && GetType(v) == OT_INTEGER && IntegerArith(in->a, AsInteger(v), in->arg, result)) {
          PAST_RUN();
          if (in->b & kFuseStore) {
            m_Stack[--m_Top].Null();
            stk[in->dest].SetInteger(result);
            NEXT();
          }
          v._unVal.nInteger = result;
          NEXT();
        }
        if (!IsFloatArith(in->a) || (GetType(v) != OT_FLOAT && !(in->b & kFuseFloat)) || !NumberAsFloat(v, x)) {
          if (in->b & kFuseFloat) goto L_kOpLoadfloat;
          goto L_kOpLoadint;
        }
        r = FloatArith(in->a, x, ConstantAsFloat(*in, in->arg));
        PAST_RUN();
        if (in->b & kFuseStore) {
          m_Stack[--m_Top].Null();
          stk[in->dest].SetFloat(r);
          NEXT();
        }
        v.SetFloat(r);
        NEXT();
      }
      OP(kOpConstCompare): {  // `(expression) == constant` as a condition
        const ObjectPtr& v = TOP();
        bool holds;
        if (SQFloat x = 0; !(in->b & kFuseFloat) && GetType(v) == OT_INTEGER) {
          holds = IntegerHolds(in->a, AsInteger(v), in->arg);
        } else if (IsOrdering(in->a) && (GetType(v) == OT_FLOAT || (in->b & kFuseFloat)) && NumberAsFloat(v, x)) {
          holds = OrderHolds(in->a, FloatOrder(x, ConstantAsFloat(*in, in->arg)));
        } else if (in->b & kFuseFloat) {
          goto L_kOpLoadfloat;
        } else {
          goto L_kOpLoadint;
        }
        m_Stack[--m_Top].Null();
        PAST_RUN();
        if (!holds) ip += in->d;
        NEXT();
      }
      OP(kOpStackArith):  // `(a + b) % 1000`, `v += a * b`
        if (GetType(SECOND()) == OT_INTEGER && GetType(TOP()) == OT_INTEGER && IntegerArith(in->a, AsInteger(SECOND()), AsInteger(TOP()), result) &&
            (!(in->b & kFuseChain) || IntegerArith(in->op2, result, in->d, result))) {
          m_Stack[--m_Top].Null();
          PAST_RUN();
          if (in->b & kFuseStore) {
            m_Stack[--m_Top].Null();
            stk[in->dest].SetInteger(result);
            NEXT();
          }
          TOP()._unVal.nInteger = result;
          NEXT();
        }
        if (SQFloat x = 0, y = 0; in->b == kFuseStore && IsFloatArith(in->a) && (GetType(SECOND()) == OT_FLOAT || GetType(TOP()) == OT_FLOAT) &&
                                  NumberAsFloat(SECOND(), x) && NumberAsFloat(TOP(), y)) {
          Pop(2);  // `x = a * b` on floats: straight into the local
          stk[in->dest].SetFloat(FloatArith(in->a, x, y));
          PAST_RUN();
          NEXT();
        }
        arithOp = static_cast<SQOpcode>(in->a);
        goto arith;
      OP(kOpArithLocal):  // `(expression) op local` on integers
        if (GetType(TOP()) == OT_INTEGER && GetType(stk[in->arg]) == OT_INTEGER &&
            IntegerArith(in->a, AsInteger(TOP()), AsInteger(stk[in->arg]), result)) {
          TOP()._unVal.nInteger = result;
          PAST_RUN();
          NEXT();
        }
        goto L_kOpLoadlocal;
      OP(kOpLocalIndex):  // `(expression)[i]` on an array
        if (const ObjectPtr* e = ArrayElement(TOP(), stk[in->arg])) {
          TOP() = *e;
          PAST_RUN();
          NEXT();
        }
        goto L_kOpLoadlocal;
      OP(kOpLocalIndexLocal):  // `a[i]` with locals
        if (const ObjectPtr* e = StoredElement(stk[in->arg], stk[in->c])) {
          PAST_RUN();
          PUSH(*e);
          NEXT();
        }
        goto L_kOpLoadlocal;
      OP(kOpLocalGetk):  // `local.name`: the value, without the local on the stack between
        if (const ObjectPtr* v = CachedValue(stk[in->arg], lits[in->c], caches[in->c])) {
          PAST_RUN();
          PUSH(*v);
          NEXT();
        }
        goto L_kOpLoadlocal;
      OP(kOpLocalLoadk):  // `t.name = ...`, `t.name += ...`: the local and the name at once
        PAST_RUN();
        PUSH(stk[in->arg]);
        PUSH(lits[in->c]);
        NEXT();
      OP(kOpLoadlocal2):  // `a[i] = a[i] + ...`: two locals at once before a third
        PAST_RUN();
        PUSH(stk[in->arg]);
        PUSH(stk[in->c]);
        NEXT();
      OP(kOpLocalPrepcallk):  // `local.method(...)`: the method and `this` at once
        if (const ObjectPtr* v = CachedMethod(m_Ss, stk[in->arg], lits[in->c], caches[in->c])) {
          PAST_RUN();
          PUSH(*v);
          PUSH(stk[in->arg]);
          NEXT();
        }
        goto L_kOpLoadlocal;
      default:
        RaiseError("invalid instruction");
        goto error;
    }
    continue;
    } catch (const std::bad_alloc&) {  // a container or string could not grow
      RaiseError("%s", kOutOfMemory);
    }
  error:
    SYNC_IP();  // the report and the handler read where the error stands
    bool trapped = !m_Traps.empty() && m_Traps.back().frame >= rootFrame;
    if (!trapped && !m_ErrorHandled && m_Callstack[rootFrame].raiseerror) {
      m_ErrorHandled = true;
      CallErrorHandler(m_Lasterror);
    }
    if (!m_Traps.empty() && m_Traps.back().frame >= rootFrame) {
      SQTrap t = m_Traps.back();
      m_Traps.pop_back();
      Unwind(t.frame + 1);
      running.Reload(*this);
      SetTop(ci->base + t.stacktop);
      m_Stack[m_Top++] = m_Lasterror;
      ip = ci->proto->m_Code.data() + t.target;
      continue;
    }
    Unwind(rootFrame);
    return false;
  }
#undef OP
#undef NEXT
#undef PAST_RUN
#undef PUSH
#undef PUSH_AS
#undef PUSH_INTEGER
#undef FOLD_FLOAT_CONSTANT
#undef CHECK
#undef SYNC_IP
#undef TOP
#undef SECOND
}

}  // namespace vost::squirrel
