// Calls between script, native functions, classes and generators; errors and suspension.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/String.h"
#include "platform/squirrel/UserData.h"
#include "platform/squirrel/VM.h"
#include <pthread.h>
#include <cstdarg>
#include <cstdio>

namespace vost::squirrel {

// Counted per thread, not per VM: VMs running on one thread use the same C stack, so they count
// towards one limit.
thread_local SQInteger t_nesting = 0;

// Works out, once per thread, the lowest address that C frames may reach, and keeps it for later
// calls. The first call fixes the value, so it depends on how deep the thread already is at that
// moment.
uintptr_t CStackFloor() {
  thread_local uintptr_t floor = 0;
  if (floor == 0) {
    pthread_attr_t attr;
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &addr, &size);
      pthread_attr_destroy(&attr);
    }
    // The frames have the stack below the first one that asks, not the whole block: a thread's
    // static TLS lies at the block's top (ThreadSanitizer's takes 767 KiB, more than a 512 KiB
    // thread's frames get), and a quarter of the block would leave them nothing.
    const uintptr_t bottom = reinterpret_cast<uintptr_t>(addr);
    // The distance from this frame down to the bottom of the block, capped at the block's size.
    // With 480 KiB below the first caller the reserve is 120 KiB; with 200 KiB a quarter is only
    // 50 KiB, so the 64 KiB minimum applies.
    const uintptr_t frames = std::min<uintptr_t>(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - bottom, size);
    floor = bottom + std::max<size_t>(frames / 4, 64 * 1024);
  }
  return floor;
}

// Two limits, and either is enough: the nesting count, or a frame address below the floor. The C
// stack grows downwards, so a lower address means a deeper call.
bool CStackExhausted() {
  return t_nesting >= SQVM::kMaxNesting || reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < CStackFloor();
}

SQVM::SQVM(SQSharedState* ss, SQInteger stacksize)
    : SQRefCounted(ss, sizeof(SQVM) + std::max<SQInteger>(stacksize, 1024) * sizeof(ObjectPtr)), m_Ss(ss) {
  // The stack never moves: slots and frames are addressed directly while natives run. Both are
  // reserved whole (untouched memory costs nothing) and the stack is constructed as it grows.
  m_Stack.reserve(kMaxStackSlots + kHandlerSlots);
  // Only the starting size is constructed. Later resizes must stay within the reservation above,
  // or the vector would reallocate and every slot reference held by a running native would dangle.
  m_Stack.resize(std::max<SQInteger>(stacksize, 1024));
  m_StackLimit = std::min(kMaxStackSlots, ss->m_MaxContainerSize);
  m_Callstack.Reserve(kMaxFrames + kHandlerFrames + 1);
}

SQVM::~SQVM() { Finalize(); }

// Drops every reference the VM holds but leaves the object itself usable as memory. The destructor
// runs it again, which does no harm: by then the slots are null and the lists are empty.
void SQVM::Finalize() {
  m_Callstack.Clear();
  m_Traps.clear();
  m_Vargs.clear();
  for (ObjectPtr& o : m_Stack) o.Null();
  m_Top = 0;
  m_Stackbase = 0;
  m_Roottable.Null();
  m_Lasterror.Null();
  m_Errorhandler.Null();
  m_Debughook.Null();
  m_SuspendValue.Null();
}

// Slots above the top hold nothing a frame uses (were one to hold a value, that value would count
// as held from outside and stay).
void SQVM::VisitReferences(SQReferenceVisitor& v) {
  for (SQInteger k = 0; k < m_Top; ++k) v.Value(m_Stack[k]);
  v.Values(m_Vargs);
  for (const ObjectPtr* o : {&m_Roottable, &m_Lasterror, &m_Errorhandler, &m_Debughook, &m_SuspendValue}) v.Value(*o);
}

// The new VM has its own stack and frames but uses the same shared state and root table. The error
// handler is copied as it stands now, so replacing it later in one VM doesn't affect the other.
// The debug hook is not passed on.
SQVM* NewThread(SQSharedState* ss, SQVM* friendvm, SQInteger stacksize) {
  auto* t = new SQVM(ss, stacksize);
  t->m_Roottable = friendvm->m_Roottable;
  t->m_Errorhandler = friendvm->m_Errorhandler;
  return t;
}

// Grows by doubling, so repeated pushes don't resize each time. From 1024 slots, a need for 1100
// gives 2048, while a limit of 1500 would give 1500. A need above the limit fails and changes
// nothing.
bool SQVM::ExtendStack(SQInteger needed) {
  if (needed > m_StackLimit) return false;
  m_Stack.resize(std::min(m_StackLimit, std::max(needed, static_cast<SQInteger>(m_Stack.size()) * 2)));
  return true;
}

bool SQVM::Push(const SQObject& o) {
  if (!GrowStack(m_Top + 1)) return RaiseError("stack overflow");
  m_Stack[m_Top++] = o;
  return true;
}

// Returns false in every case, so callers can write "return RaiseError(...)" or chain it after ||.
// Text beyond 511 characters is cut off. Clearing m_ErrorHandled marks this as a new error that
// has not been reported yet.
bool SQVM::RaiseError(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  m_Lasterror = m_Ss->String(buf);
  m_ErrorHandled = false;
  return false;
}

// Like RaiseError, but the thrown value is kept as it is, so a script can throw a table or an
// instance and not only text.
bool SQVM::RaiseValue(const SQObject& err) {
  m_Lasterror = err;
  m_ErrorHandled = false;
  return false;
}

void SQVM::CallErrorHandler(const SQObject& err) {
  if (GetType(m_Errorhandler) != OT_CLOSURE && GetType(m_Errorhandler) != OT_NATIVECLOSURE) return;
  // Copies, because the handler may itself replace m_Errorhandler or m_Lasterror, and err may
  // refer to the latter.
  ObjectPtr handler = m_Errorhandler, e = err, ignored;
  ObjectPtr saved = m_Lasterror;
  // An overflow is reported from where it happened: the handler runs in the kept headroom.
  SQInteger frameLimit = m_FrameLimit, stackLimit = m_StackLimit;
  m_FrameLimit = kMaxFrames + kHandlerFrames;
  m_StackLimit = kMaxStackSlots + kHandlerSlots;
  // The handler's result and any failure of its own are dropped. The limits and m_Lasterror are
  // put back afterwards, so the error being reported is still the one that goes on to the caller.
  CallWith(handler, m_Roottable, &e, 1, ignored, false);
  m_FrameLimit = frameLimit;
  m_StackLimit = stackLimit;
  m_Lasterror = saved;
}

// Asks the hook whether the script may go on. A returned text stops it with that text; null lets
// it continue only if the hook has also refilled m_StepsLeft. Returning null with the count still
// at -1 ends in "step limit reached", as does having no hook.
bool SQVM::StepsGranted() {
  const SQChar* stop = m_Ss->m_StepLimitHook ? m_Ss->m_StepLimitHook(this, m_Ss->m_StepLimitData) : "step limit reached";
  if (!stop && m_Ss->m_StepsLeft >= 0) return true;
  return RaiseError("%s", stop ? stop : "step limit reached");
}

// Must be called with a script frame on top, because it reads the frame's proto, which is null in
// native frames. The m_InDebugHook flag keeps the hook from being called for the code the hook
// itself runs.
void SQVM::CallDebugHook(char event, SQInteger line) {
  if (m_InDebugHook) return;
  const SQCallInfo& ci = m_Callstack.Back();
  // The hook is copied so it survives replacing itself, and the last error is saved so a failing
  // hook leaves no trace in the script being watched.
  ObjectPtr hook = m_Debughook, ignored, lasterror = m_Lasterror;
  ObjectPtr args[4] = {ObjectPtr::Integer(event), ci.proto->m_Sourcename, ObjectPtr::Integer(line), ci.proto->m_Name};
  m_InDebugHook = true;
  CallWith(hook, m_Roottable, args, 4, ignored, false);
  m_InDebugHook = false;
  m_Lasterror = lasterror;
}

// Lays out a call on top of the stack and runs it. Here nargs leaves out `this`, while Call counts
// it: the debug hook's 4 arguments become 5.
bool SQVM::CallWith(const SQObject& func, const SQObject& self, const SQObject* args, SQInteger nargs,
                    ObjectPtr& ret, bool raiseerror) {
  SQInteger funcslot = m_Top;
  if (!Push(func) || !Push(self)) return false;
  for (SQInteger k = 0; k < nargs; ++k)
    if (!Push(args[k])) {
      SetTop(funcslot);
      return false;
    }
  return Call(funcslot, nargs + 1, ret, raiseerror);
}

// Expects the callee at funcslot, `this` in the next slot and the arguments after it, with nargs
// counting `this`. The local copy f keeps the callee alive while its slot is overwritten or
// cleared.
bool SQVM::Call(SQInteger funcslot, SQInteger nargs, ObjectPtr& ret, bool raiseerror) {
  if (CStackExhausted()) {
    SetTop(funcslot);
    return RaiseError("stack overflow");
  }
  ObjectPtr f = m_Stack[funcslot];
  switch (GetType(f)) {
    case OT_CLOSURE: {
      SQClosure* c = As<SQClosure>(f);
      // Calling a generator function runs none of its body: the arguments are stored in a new
      // generator, and the code starts at the first resume.
      if (c->Proto()->m_Bgenerator) return MakeGenerator(c, funcslot, nargs, ret);
      // A script function called from C (a metamethod, a native's callback) counts among the
      // nested native calls.
      const bool entered = (m_Nesting + m_NativeCalls < kMaxNativeCalls || RaiseError("Native stack overflow")) &&
                           EnterClosure(c, funcslot, nargs, true, raiseerror);
      if (!entered) {
        SetTop(funcslot);
        return false;
      }
      // Only after the frame is entered, since the hook reads the function's names from the top
      // frame.
      if (GetType(m_Debughook) != OT_NULL) CallDebugHook('c', c->Proto()->m_FirstLine);
      return Execute(static_cast<SQInteger>(m_Callstack.Size()) - 1, ret);
    }
    case OT_NATIVECLOSURE: {
      bool ok = CallNative(As<SQNativeClosure>(f), funcslot, nargs, ret);
      // CallNative only notes that the native asked to suspend. Here the caller is C++ code
      // waiting for a result, whose C frames cannot be set aside, so the request becomes an error.
      if (ok && m_SuspendPending) {
        m_SuspendPending = false;
        return RaiseError("cannot suspend through native calls/metamethods");
      }
      return ok;
    }
    case OT_CLASS: return CreateInstance(As<SQClass>(f), funcslot, nargs, ret);
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      ObjectPtr mm;
      if (GetMetaMethod(f, kMtCall, mm)) {
        // _call(original this, args...) runs with the called object as its `this`.
        if (!Push(ObjectPtr())) return false;
        // Moves the whole call up one slot, from the top down so nothing is overwritten before it
        // is copied. With funcslot 10, [f, this, a] becomes [mm, f, this, a] in slots 10 to 13,
        // and nargs goes from 2 to 3.
        for (SQInteger k = m_Top - 1; k > funcslot; --k) m_Stack[k] = std::move(m_Stack[k - 1]);
        m_Stack[funcslot] = mm;
        m_Stack[funcslot + 1] = f;
        // Whatever fails in _call (its argument count included) is the call's own failure.
        if (Call(funcslot, nargs + 1, ret, false)) return true;
        return RaiseError("attempt to call '%s'", TypeName(GetType(f)));
      }
      break;
    }
    default: break;
  }
  SetTop(funcslot);
  return RaiseError("attempt to call '%s'", TypeName(GetType(f)));
}

// The instance exists before its constructor runs and is passed to it as `this`; what the
// constructor returns is ignored. Without a constructor the arguments are dropped unchecked. ret
// is set only on success, so a failed constructor yields no instance.
bool SQVM::CreateInstance(SQClass* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret) {
  ObjectPtr inst(new SQInstance(m_Ss, c));
  ObjectPtr ctor;
  if (c->Get(m_Ss->m_ConstructorName, ctor)) {
    m_Stack[funcslot] = ctor;
    m_Stack[funcslot + 1] = inst;
    ObjectPtr ignored;
    if (!Call(funcslot, nargs, ignored, true)) return false;
  } else {
    SetTop(funcslot);
  }
  ret = std::move(inst);
  return true;
}

// Enters a script constructor as a frame of the running loop, without a nested Execute. Returning
// true with entered false means there is no constructor, or a native or generator one: the stack
// is untouched and the caller must take another route. False means an error was raised.
bool SQVM::EnterConstructor(SQInteger funcslot, SQInteger nargs, bool raiseerror, bool& entered) {
  ObjectPtr cls = m_Stack[funcslot], ctor;
  entered = As<SQClass>(cls)->Get(m_Ss->m_ConstructorName, ctor) && GetType(ctor) == OT_CLOSURE &&
            !As<SQClosure>(ctor)->Proto()->m_Bgenerator;
  if (!entered) return true;
  // The instance takes the callee's slot once the frame is entered: the class it holds keeps the
  // constructor alive meanwhile.
  ObjectPtr inst(new SQInstance(m_Ss, As<SQClass>(cls)));
  m_Stack[funcslot] = ctor;
  m_Stack[funcslot + 1] = inst;
  if (!EnterClosure(As<SQClosure>(ctor), funcslot, nargs, false, raiseerror)) return false;
  m_Stack[funcslot] = std::move(inst);
  m_Callstack.Back().constructor = true;
  return true;
}

// Removes frames until `frame` of them are left, so the one with that index goes too: with 5
// frames, Unwind(3) drops indexes 4 and 3.
void SQVM::Unwind(SQInteger frame) {
  while (static_cast<SQInteger>(m_Callstack.Size()) > frame) {
    // Done before the frame goes, while its generator can still be reached. The generator's values
    // were moved onto the stack being dropped, so it must never be resumed.
    if (m_Callstack.Back().generator) m_Callstack.Back().generator->m_State = SQGenerator::kDead;
    LeaveFrame();
  }
}

// Copies the call's arguments into the generator, so nothing of the call stays on the VM's stack.
bool SQVM::MakeGenerator(SQClosure* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret) {
  SQFunctionProto* p = c->Proto();
  if (nargs != p->m_Nparams && !FillArguments(c, funcslot, nargs)) {
    SetTop(funcslot);
    return RaiseError("wrong number of parameters");
  }
  auto* gen = new SQGenerator(m_Ss, c);
  ret = ObjectPtr(gen);
  SQInteger base = funcslot + 1;
  if (GetType(c->m_Env) != OT_NULL) m_Stack[base] = BoundThis(c->m_Env);
  for (SQInteger k = 0; k < p->m_Nparams; ++k) gen->m_Stack.push_back(m_Stack[base + k]);
  // The remaining locals start null: 2 parameters and 5 locals give 2 copied values and 3 nulls.
  gen->m_Stack.resize(p->m_Nlocals);
  for (SQInteger k = p->m_Nparams; k < nargs; ++k) gen->m_Vargs.push_back(m_Stack[base + k]);
  SetTop(funcslot);
  return true;
}

// Sets up the frame for a script function. On failure it returns null with the error raised and no
// frame added; the arguments are still on the stack, and the caller has to clear them.
SQCallInfo* SQVM::EnterClosureFully(SQClosure* c, SQInteger funcslot, SQInteger nargs, bool root, bool raiseerror) {
  SQFunctionProto* p = c->Proto();
  if (nargs != p->m_Nparams && !FillArguments(c, funcslot, nargs)) {
    RaiseError("wrong number of parameters");
    return nullptr;
  }
  SQInteger base = funcslot + 1;
  // Reserves the locals and 64 slots more in one check, before any frame state changes.
  if (!FrameRoom() || !GrowStack(base + p->m_Nlocals + 64)) {
    RaiseError("stack overflow");
    return nullptr;
  }
  if (GetType(c->m_Env) != OT_NULL) m_Stack[base] = BoundThis(c->m_Env);
  // All frames share m_Vargs; each remembers where its own part starts and how long it is.
  SQInteger vargsbase = static_cast<SQInteger>(m_Vargs.size());
  SQInteger nvargs = nargs - p->m_Nparams;
  assert(m_Top == base + nargs && "the arguments are the top of the stack");
  if (nvargs > 0) {  // the variable arguments move aside; the locals above the parameters start null
    // With 2 parameters and 4 arguments, the values at base + 2 and base + 3 move to m_Vargs. Left
    // in place, they would appear as initial values of the locals there.
    for (SQInteger k = p->m_Nparams; k < nargs; ++k) m_Vargs.push_back(std::move(m_Stack[base + k]));
    SetTop(base + p->m_Nparams);
  }
  // Raises the top over the locals without writing them. This relies on slots above the top being
  // null, which holds because SetTop clears what it drops.
  m_Top = base + p->m_Nlocals;
  return m_Callstack.Emplace(m_Stack[funcslot], p, p->m_Code.data(), base, vargsbase, nvargs, nullptr, root, raiseerror);
}

// Called only when the count doesn't match. Extra arguments are accepted if the function takes
// variable ones; missing ones come from the defaults, which belong to the last parameters. nargs
// is updated for the caller.
bool SQVM::FillArguments(SQClosure* c, SQInteger funcslot, SQInteger& nargs) {
  SQFunctionProto* p = c->Proto();
  if (nargs > p->m_Nparams) return p->m_Varparams;
  SQInteger missing = p->m_Nparams - nargs;
  if (missing > p->m_Ndefaults || !GrowStack(funcslot + 1 + p->m_Nparams)) return false;
  // With 4 parameters, 2 defaults and 3 arguments, one is missing, so k starts at 1 and only the
  // last default is used. With 1 argument, 3 are missing, more than the 2 defaults, and the check
  // above has already failed.
  for (SQInteger k = p->m_Ndefaults - missing; k < p->m_Ndefaults; ++k) m_Stack[funcslot + 1 + nargs++] = c->m_Defaultparams[k];
  m_Top = funcslot + 1 + nargs;
  return true;
}

// Moves the generator's saved values, variable arguments and traps back into the VM and adds a
// frame that continues at m_Ip. The state and room checks come first, so a refused resume leaves
// the generator's contents as they were.
bool SQVM::EnterGenerator(SQGenerator* gen, bool root, bool raiseerror) {
  if (gen->m_State == SQGenerator::kDead) return RaiseError("resuming dead generator");
  if (gen->m_State == SQGenerator::kRunning) return RaiseError("resuming active generator");
  SQInteger funcslot = m_Top;
  SQInteger base = funcslot + 1;
  if (!FrameRoom() || !GrowStack(base + static_cast<SQInteger>(gen->m_Stack.size()) + 64)) return RaiseError("stack overflow");
  m_Stack[m_Top++] = gen->m_Genclosure;
  for (ObjectPtr& v : gen->m_Stack) m_Stack[m_Top++] = std::move(v);
  gen->m_Stack.clear();
  SQInteger vargsbase = static_cast<SQInteger>(m_Vargs.size());
  SQInteger nvargs = static_cast<SQInteger>(gen->m_Vargs.size());
  for (ObjectPtr& v : gen->m_Vargs) m_Vargs.push_back(std::move(v));
  gen->m_Vargs.clear();
  // Taken before Emplace, so the count equals the index the new frame will get.
  SQInteger frame = static_cast<SQInteger>(m_Callstack.Size());
  SQFunctionProto* p = As<SQClosure>(gen->m_Genclosure)->Proto();
  m_Callstack.Emplace(gen->m_Genclosure, p, p->m_Code.data() + gen->m_Ip, base, vargsbase, nvargs, gen, root, raiseerror);
  // Traps are tied to a frame by index, and a generator may be resumed at a different depth each
  // time, so they get the new index here.
  for (const SQTrap& t : gen->m_Traps) m_Traps.push_back(SQTrap{frame, t.target, t.stacktop});
  gen->m_Traps.clear();
  gen->m_State = SQGenerator::kRunning;
  return true;
}

bool SQVM::ResumeGenerator(SQGenerator* gen, ObjectPtr& ret, bool raiseerror) {
  if (CStackExhausted()) return RaiseError("stack overflow");
  // The running code may drop the last outside reference to the generator, so one is held until
  // Execute returns.
  ObjectPtr keep(gen);
  if (!EnterGenerator(gen, true, raiseerror)) return false;
  return Execute(static_cast<SQInteger>(m_Callstack.Size()) - 1, ret);
}

// Continues a suspended VM. The given value, or null, goes into the slot that waits for the
// suspended call's result, and everything above it is cleared. m_Suspended is reset first, so a
// second wakeup while the code runs is refused.
bool SQVM::Wakeup(const SQObject* value, ObjectPtr& ret, bool raiseerror) {
  if (!m_Suspended) return RaiseError("cannot resume a vm that is not running any code");
  m_Suspended = false;
  m_Stack[m_SuspendTarget] = value ? ObjectPtr(*value) : ObjectPtr();
  SetTop(m_SuspendTarget + 1);
  // The root frame now answers to this caller, so this call's choice about raising errors replaces
  // the earlier one.
  m_Callstack[m_SuspendRootFrame].raiseerror = raiseerror;
  return Execute(m_SuspendRootFrame, ret);
}

namespace {
// One letter gives one mask. -1 has every bit set and accepts any type; 0 means an unknown letter,
// which ParseTypeMask rejects.
SQInteger TypeMaskOf(char c) {
  switch (c) {
    case 'o': return _RT_NULL;
    case 'i': return _RT_INTEGER;
    case 'f': return _RT_FLOAT;
    case 'n': return _RT_INTEGER | _RT_FLOAT;
    case 's': return _RT_STRING;
    case 't': return _RT_TABLE;
    case 'a': return _RT_ARRAY;
    case 'u': return _RT_USERDATA;
    case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'b': return _RT_BOOL;
    case 'g': return _RT_GENERATOR;
    case 'p': return _RT_USERPOINTER;
    case 'v': return _RT_THREAD;
    case 'x': return _RT_INSTANCE;
    case 'y': return _RT_CLASS;
    case 'r': return _RT_WEAKREF;
    case '.': return -1;
    default: return 0;
  }
}
}  // namespace

// Builds one mask per parameter, starting with `this`; '|' joins letters into one. "t.i|fs" gives
// four: table, anything, integer or float, string. An unknown letter returns false and leaves the
// masks parsed so far in out.
bool ParseTypeMask(const SQChar* mask, std::vector<SQInteger>& out) {
  out.clear();
  SQInteger cur = 0;
  for (const SQChar* p = mask; *p; ++p) {
    if (*p == '|') continue;
    SQInteger m = TypeMaskOf(*p);
    if (m == 0) return false;
    cur |= m;
    if (p[1] != '|') {
      out.push_back(cur);
      cur = 0;
    }
  }
  return true;
}

namespace {
// The type names a parameter mask allows, as "integer|float".
std::string MaskText(SQInteger mask) {
  static constexpr SQObjectType kTypesByBit[] = {
      OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE, OT_ARRAY, OT_USERDATA, OT_CLOSURE,
      OT_NATIVECLOSURE, OT_GENERATOR, OT_USERPOINTER, OT_THREAD, OT_FUNCPROTO, OT_CLASS, OT_INSTANCE, OT_WEAKREF};
  std::string text;
  for (size_t k = 0; k < sizeof kTypesByBit / sizeof kTypesByBit[0]; ++k) {
    if (!(mask & _RAW_TYPE(kTypesByBit[k]))) continue;
    if (!text.empty()) text += '|';
    text += TypeName(kTypesByBit[k]);
  }
  return text;
}
// k counts from `this` as 0, so the first argument a script writes is reported as parameter 1.
[[gnu::cold, gnu::noinline]] bool RaiseParamType(SQVM* v, SQInteger k, const SQObject& arg, SQInteger mask) {
  return v->RaiseError("parameter %d has an invalid type '%s' ; expected: '%s'", static_cast<int>(k), TypeName(GetType(arg)),
                       MaskText(mask).c_str());
}
}  // namespace

// On every native call: in line there, its error text out of line.
[[gnu::always_inline]] inline bool SQVM::CheckNativeParams(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs) {
  SQInteger n = nc->m_Nparamscheck;
  // A positive count must match exactly, a negative one is a minimum, and 0 checks nothing. `this`
  // is included: -2 asks for at least one argument besides it.
  if ((n > 0 && nargs != n) || (n < 0 && nargs < -n)) return RaiseError("wrong number of parameters");
  // Arguments beyond the masks go unchecked, and masks for optional arguments that were not passed
  // are skipped.
  const SQInteger checked = std::min(static_cast<SQInteger>(nc->m_Typecheck.size()), nargs);
  const SQInteger* masks = nc->m_Typecheck.data();
  const ObjectPtr* args = &m_Stack[funcslot + 1];
  for (SQInteger k = 0; k < checked; ++k)
    if (masks[k] != -1 && !(_RAW_TYPE(GetType(args[k])) & masks[k])) return RaiseParamType(this, k, args[k], masks[k]);
  return true;
}

// Runs a native function in a frame of its own and leaves its result in ret. All checks come
// before the frame is added, so a refused call only has to clear its slots.
bool SQVM::CallNative(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret) {
  bool ok = m_Nesting + m_NativeCalls < kMaxNativeCalls || RaiseError("Native stack overflow");
  ok = ok && CheckNativeParams(nc, funcslot, nargs);
  // Room for the outer values, which are stored below without a further check, and 64 slots for
  // the native to push onto.
  if (ok && (!FrameRoom() || !GrowStack(m_Top + static_cast<SQInteger>(nc->m_Outervalues.size()) + 64)))
    ok = RaiseError("stack overflow");
  if (!ok) {
    SetTop(funcslot);
    return false;
  }
  SQInteger base = funcslot + 1;
  if (GetType(nc->m_Env) != OT_NULL) m_Stack[base] = BoundThis(nc->m_Env);
  // The outer values lie directly above the arguments, so a native finds them at the top of its
  // stack when it starts.
  for (const ObjectPtr& o : nc->m_Outervalues) m_Stack[m_Top++] = o;
  // The native may release the last other reference to its own closure, so one is held until the
  // call is over.
  ObjectPtr keep(nc);
  // The frame is built in place from the callee's slot: one assembled aside, or from a local, is
  // stored in parts and reloaded whole, which stalls the processor on every native call.
  m_Callstack.Emplace(m_Stack[funcslot], nullptr, nullptr, base, static_cast<SQInteger>(m_Vargs.size()), 0, nullptr, false,
                      false);
  // Natives may call one another through the VM, so the outer native's base has to return before
  // it goes on using its slots.
  SQInteger savedBase = m_Stackbase;
  m_Stackbase = base;
  SQInteger r;
  ++m_NativeCalls;
  try {
    r = nc->m_Function(this);
  } catch (const std::bad_alloc&) {
    // RaiseError returns false, so r is SQ_ERROR and running out of memory takes the normal error
    // path below. Catching it here also ensures the counter, base and frame are restored.
    r = RaiseError("%s", kOutOfMemory) ? 0 : SQ_ERROR;
  }
  --m_NativeCalls;
  m_Stackbase = savedBase;
  m_Callstack.Pop();
  if (r == SQ_SUSPEND_FLAG) {
    m_SuspendPending = true;
    // The value passed to suspend travels in ret with a true result; m_SuspendPending is what
    // tells the caller this was not an ordinary return.
    ret = m_Top > base ? Top() : ObjectPtr();
  } else if (r < 0) {
    // A native may return failure without setting an error, and a null last error would give the
    // caller nothing to report.
    if (GetType(m_Lasterror) == OT_NULL) RaiseError("unknown error");
    m_ErrorHandled = false;  // an error crossing a native call is reported again by the loop it reaches
    SetTop(funcslot);
    return false;
  } else if (r > 0 && m_Top > base) {
    ret = std::move(Top());  // its slot is cleared with the others below
  } else {
    ret.Null();
  }
  SetTop(funcslot);
  return true;
}

// Takes one loop step over four slots: container, iterator, key and value. It returns false only
// on an error; a finished walk returns true with ended set.
bool SQVM::Foreach(SQInteger slot, bool& ended) {
  ObjectPtr container = m_Stack[slot];
  // References are fine even across the metamethod call below, because the stack never moves.
  ObjectPtr& iter = m_Stack[slot + 1];
  ObjectPtr& key = m_Stack[slot + 2];
  ObjectPtr& val = m_Stack[slot + 3];
  // An iterator that isn't an integer starts the walk at 0. For an array of 2, the iterator
  // becomes 1, then 2, and the third call ends the loop.
  SQInteger pos = GetType(iter) == OT_INTEGER ? AsInteger(iter) : 0;
  ended = false;
  switch (GetType(container)) {
    case OT_ARRAY: {
      SQArray* a = As<SQArray>(container);
      // The size is read again at each step, so an array that shrinks during the loop ends it
      // early without a read past the end.
      if (pos >= a->Size()) break;
      key = ObjectPtr::Integer(pos);
      val = a->m_Values[pos];
      ReadThroughWeakRef(val);
      iter = ObjectPtr::Integer(pos + 1);
      return true;
    }
    case OT_CLASS: {  // a table steps in the loop's own instruction
      SQTable* t = As<SQClass>(container)->m_Members;
      if (!t || StepWalk(slot, t, key, val) < 0) break;
      // The member table stores indexes, so val first receives an index and is then replaced by
      // the value of that member.
      val = As<SQClass>(container)->MemberSlot(AsInteger(val))->val;
      ReadThroughWeakRef(val);
      return true;
    }
    case OT_STRING: {
      SQString* s = As<SQString>(container);
      if (pos >= s->m_Len) break;
      key = ObjectPtr::Integer(pos);
      val = ObjectPtr::Integer(s->m_Val[pos]);
      iter = ObjectPtr::Integer(pos + 1);
      return true;
    }
    case OT_INSTANCE: {
      ObjectPtr mm, next;
      if (GetMetaMethod(container, kMtNexti, mm)) {
        // _nexti gets the previous index and returns the next one, or null to end the loop. The
        // value is then read from the instance with that index, so an index that cannot be read is
        // an error.
        if (!CallWith(mm, container, &iter, 1, next)) return RaiseError("_nexti failed");
        if (GetType(next) == OT_NULL) break;
        if (!Get(container, next, val, false)) return RaiseError("_nexti returned an invalid idx");
        key = next;
        m_Stack[slot + 1] = next;
        return true;
      }
      return RaiseError("_nexti failed");
    }
    default: return RaiseError("cannot iterate %s", TypeName(GetType(container)));
  }
  ended = true;
  return true;
}

// Serves both ++ and --, through the sign of delta. With 5 in the slot and a delta of 1, the slot
// becomes 6, and out is 5 for postfix or 6 for prefix.
bool SQVM::DoIncrement(const SQObject& self, const SQObject& key, int delta, bool postfix, ObjectPtr& out) {
  ObjectPtr old, updated;
  if (!UpdateSlot(self, key, kOpAdd, ObjectPtr::Integer(delta), old, updated)) return false;
  out = postfix ? old : updated;
  return true;
}

// Reads a slot, applies the operator and writes the result back, handing out both values. If the
// arithmetic fails, nothing is written.
bool SQVM::UpdateSlot(const SQObject& self, const SQObject& key, unsigned op, const SQObject& operand, ObjectPtr& old, ObjectPtr& updated) {
  // Copies: a metamethod may grow the stack the arguments lie on.
  ObjectPtr obj(self), k(key), v(operand);
  int r = GetOrRoot(obj, k, old);
  if (r == 1) {
    if (!Arith(op, old, v, updated)) return false;
    r = SetOrRoot(obj, k, updated);
  }
  // Only 0 means the index is missing and needs an error raised here. Any result other than 0 or 1
  // is passed on as a failure without a new message.
  if (r == 0) RaiseMissingIndex(k);
  return r == 1;
}

}  // namespace vost::squirrel
