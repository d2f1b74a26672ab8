// The C API over the VM: stack manipulation, object creation, slots, calls and suspension.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/Library.h"
#include "platform/squirrel/UserData.h"
#include "platform/squirrel/VM.h"
#include <algorithm>
#include <cstring>

using namespace vost::squirrel;

namespace vost::squirrel {
bool ParseTypeMask(const SQChar* mask, std::vector<SQInteger>& out);
}

namespace vost::squirrel {
namespace {
// Records the message as the VM's last error and returns SQ_ERROR, so that a caller can report and
// leave in one statement. The text goes through "%s", so a percent sign in it is not read as a
// format.
SQRESULT Fail(HSQUIRRELVM v, const char* msg) {
  v->RaiseError("%s", msg);
  return SQ_ERROR;
}
// Index 0 is never valid. The lower bound is the bottom of the whole stack, not m_Stackbase, so an
// index can pass here and still lie below the current frame.
bool ValidIndex(HSQUIRRELVM v, SQInteger idx) {
  SQInteger a = v->AbsIndex(idx);
  return idx != 0 && a >= 0 && a < v->m_Top;
}
// A null slot stands in for out-of-range indices so callers never read outside the stack.
ObjectPtr& Slot(HSQUIRRELVM v, SQInteger idx) {
  // One object per thread serves every bad index, so it is cleared on each use; otherwise a value
  // written through an earlier reference would show up here. For a valid index the caller gets the
  // live stack slot itself, which is why functions that pop or run script code before they are
  // done copy it into an ObjectPtr first.
  static thread_local ObjectPtr none;
  if (!ValidIndex(v, idx)) {
    none.Null();
    return none;
  }
  return v->At(idx);
}
}  // namespace
}  // namespace vost::squirrel

HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  auto* ss = new SQSharedState();
  auto* v = new SQVM(ss, initialstacksize);
  // This is the reference the returned handle stands for; sq_close gives it back.
  AddRef(v);
  v->m_IsMain = true;
  v->m_Roottable = ObjectPtr(ss->NewTable());
  RegisterDefaultDelegates(v);
  RegisterBaseLibrary(v);
  return v;
}

// The new thread shares the friend's shared state and is pushed on the friend's stack. The
// returned pointer adds no reference of its own, so an embedder that pops the thread and wants to
// keep it must hold one, for instance through sq_getstackobj and sq_addref.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  SQVM* t = NewThread(friendvm->m_Ss, friendvm, initialstacksize);
  friendvm->Push(ObjectPtr(t));
  return t;
}

void sq_close(HSQUIRRELVM v) {
  // Only the VM made by sq_open may tear things down: threads use the same shared state, which is
  // deleted below.
  if (!v->m_IsMain) return;
  SQSharedState* ss = v->m_Ss;
  // The order matters: the state closes its own objects first, then whatever is still chained is
  // detached, and only then is the state deleted. The loop ends because Detach takes the object
  // off m_Chain.
  ss->CloseAll();
  // Objects the embedder still references are detached so they never touch the freed state.
  while (SQRefCounted* r = ss->m_Chain) r->Detach();
  // If the embedder holds further references to the main VM, the VM object outlives this call, but
  // the shared state goes in either case.
  if (v->m_Refs > 0 && --v->m_Refs == 0) delete v;
  delete ss;
}

// The top value is popped whether or not it is accepted. A value that is neither a function nor
// null leaves the old handler in place; null removes it.
void sq_seterrorhandler(HSQUIRRELVM v) {
  ObjectPtr& h = Slot(v, -1);
  if (GetType(h) == OT_CLOSURE || GetType(h) == OT_NATIVECLOSURE || GetType(h) == OT_NULL) v->m_Errorhandler = h;
  v->Pop();
}

// The foreign pointer belongs to one VM, while the print function below sits in the shared state
// and so applies to all threads of it.
void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->m_Foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->m_Foreignptr; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) { v->m_Ss->m_Printfunc = printfunc; }
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->m_Ss->m_Printfunc; }

// Nothing is suspended here. A native function returns this flag as its own result, and the VM
// acts on it when the function comes back.
SQRESULT sq_suspendvm(HSQUIRRELVM v) {
  (void)v;
  return SQ_SUSPEND_FLAG;
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror) {
  if (!v->m_Suspended) return Fail(v, "cannot resume a vm that is not running any code");
  ObjectPtr value, ret;
  // The wakeup value is whatever the embedder left on top, taken only if the stack reaches beyond
  // the slot after m_SuspendTarget. If it does not, `value` stays null and a null object is passed
  // on.
  if (resumedret && v->m_Top > v->m_SuspendTarget + 1) value = v->Top();
  // sq_call stored the called function here when the call was suspended. It is copied before the
  // code runs on, since a nested sq_call could store another one.
  ObjectPtr callee = v->m_SuspendValue;
  if (!v->Wakeup(resumedret ? &value : nullptr, ret, raiseerror != 0)) return SQ_ERROR;
  // Code that suspends again has no result yet, so neither function nor result is pushed; that is
  // left to the wakeup that runs to the end.
  if (v->m_Suspended) return SQ_OK;
  v->Push(callee);
  if (retval) v->Push(ret);
  return SQ_OK;
}

SQInteger sq_getvmstate(HSQUIRRELVM v) {
  // Tested first because a suspended VM can still have frames on its call stack and would
  // otherwise count as running.
  if (v->m_Suspended) return SQ_VMSTATE_SUSPENDED;
  return v->m_Callstack.Empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// On success one closure is pushed. On failure nothing is pushed and the message becomes the last
// error; `raiseerror` only decides whether the compiler error handler is called as well.
SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror) {
  ObjectPtr proto;
  SQCompileError err;
  if (!CompileScript(v, s, size, sourcename, proto, err)) {
    if (raiseerror && v->m_Ss->m_Compilererrorhandler) {
      const SQChar* source = sourcename ? sourcename : "unnamedbuffer";
      SQInteger line = err.line;
      v->m_Ss->FindWrittenPlace(source, line);
      // 2.2 counts the columns of a text's first line one short: so for a file's first line too.
      const SQInteger column = line == 1 && err.line > 1 && err.column > 1 ? err.column - 1 : err.column;
      v->m_Ss->m_Compilererrorhandler(v, err.message.c_str(), source, line, column);
    }
    v->RaiseError("%s", err.message.c_str());
    return SQ_ERROR;
  }
  v->Push(ObjectPtr(new SQClosure(v->m_Ss, As<SQFunctionProto>(proto))));
  return SQ_OK;
}

SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror) {
  std::string text;
  // A zero from the reader ends the text, so the source cannot contain a zero byte. Each value
  // read is cut down to one char.
  for (SQInteger c; (c = read(p)) != 0;) text.push_back(static_cast<char>(c));
  return sq_compilebuffer(v, text.data(), static_cast<SQInteger>(text.size()), sourcename, raiseerror);
}

// These three settings live in the shared state, so a change made through one thread holds for
// every VM that shares it.
void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->m_Ss->m_Debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->m_Ss->m_Notifyallexceptions = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->m_Ss->m_Compilererrorhandler = f; }

// The value is copied out of its slot before Push changes the stack.
void sq_push(HSQUIRRELVM v, SQInteger idx) { v->Push(ObjectPtr(Slot(v, idx))); }
void sq_pop(HSQUIRRELVM v, SQInteger n) { v->Pop(n); }
void sq_poptop(HSQUIRRELVM v) { v->Pop(1); }
void sq_remove(HSQUIRRELVM v, SQInteger idx) {
  if (!ValidIndex(v, idx)) return;
  // Closes the gap by moving each higher value down one slot, then drops the spare top: removing b
  // from a b c d gives a c d.
  for (SQInteger a = v->AbsIndex(idx); a < v->m_Top - 1; ++a) v->m_Stack[a] = std::move(v->m_Stack[a + 1]);
  v->Pop(1);
}
SQInteger sq_gettop(HSQUIRRELVM v) { return v->m_Top - v->m_Stackbase; }
// Counts from the frame's base, as sq_gettop does, so sq_settop(v, 0) empties the current frame
// without touching the callers' values. A negative count is ignored.
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  if (newtop >= 0) v->SetTop(v->m_Stackbase + newtop);
}
void sq_reservestack(HSQUIRRELVM v, SQInteger nsize) { (void)v, (void)nsize; }
// Compares the value below the top with the top one and leaves both on the stack. The result is 0
// if Compare sets none.
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQInteger r = 0;
  v->Compare(Slot(v, -2), Slot(v, -1), r);
  return r;
}
// Despite the name this copies: the source stack keeps its value.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) { dest->Push(ObjectPtr(Slot(src, idx))); }

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  // The size is passed twice: in parentheses to the class's own operator new, and to the
  // constructor. The payload is zeroed, and it belongs to the userdata, so the returned pointer is
  // good only while that object lives.
  auto* ud = new (static_cast<SQInteger>(size)) SQUserData(v->m_Ss, size);
  std::memset(ud->m_Val, 0, size);
  v->Push(ObjectPtr(ud));
  return ud->m_Val;
}
void sq_newtable(HSQUIRRELVM v) { v->Push(ObjectPtr(v->m_Ss->NewTable())); }
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
  // There is no way to report an error here, so the size is forced into range: -3 gives an empty
  // array, and a size above the limit gives one of exactly the limit.
  v->Push(ObjectPtr(new SQArray(v->m_Ss, std::clamp<SQInteger>(size, 0, v->m_Ss->m_MaxContainerSize))));
}

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  auto* nc = new SQNativeClosure(v->m_Ss, func);
  // Holds a reference to the closure while values are popped, before the stack takes it over.
  ObjectPtr o(nc);
  // No more values are taken than the current frame holds. They keep the order in which they were
  // pushed: with x then y on the stack and n = 2, k = 2 stores x first and k = 1 stores y.
  SQInteger n = std::min<SQInteger>(static_cast<SQInteger>(nfreevars), v->m_Top - v->m_Stackbase);
  for (SQInteger k = n; k > 0; --k) nc->m_Outervalues.push_back(v->m_Stack[v->m_Top - k]);
  v->Pop(n);
  v->Push(o);
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  ObjectPtr& o = Slot(v, -1);
  if (GetType(o) != OT_NATIVECLOSURE) return Fail(v, "native closure expected");
  SQNativeClosure* nc = As<SQNativeClosure>(o);
  nc->m_Nparamscheck = nparamscheck;
  // Without a mask the earlier type checks stay as they are.
  if (typemask && !ParseTypeMask(typemask, nc->m_Typecheck)) return Fail(v, "invalid typemask");
  // Must follow the parsing, because the count comes from the parsed mask: three entries mean
  // three parameters.
  if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->m_Nparamscheck = static_cast<SQInteger>(nc->m_Typecheck.size());
  return SQ_OK;
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_NATIVECLOSURE) return Fail(v, "the object is not a nativeclosure");
  As<SQNativeClosure>(o)->m_Name = v->m_Ss->String(name);
  return SQ_OK;
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  if (!s) v->Push(ObjectPtr());
  else v->Push(v->m_Ss->String(s, len));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->Push(ObjectPtr::Float(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->Push(ObjectPtr::Integer(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->Push(ObjectPtr::Bool(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->Push(ObjectPtr::UserPointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { v->Push(ObjectPtr()); }

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return GetType(Slot(v, idx)); }

// For an unsupported type the SQ_ERROR from Fail is itself the returned size, so callers should
// test for a negative value. Classes and instances are among the unsupported types.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& o = Slot(v, idx);
  switch (GetType(o)) {
    case OT_STRING: return As<SQString>(o)->m_Len;
    case OT_TABLE: return As<SQTable>(o)->CountUsed();
    case OT_ARRAY: return As<SQArray>(o)->Size();
    case OT_USERDATA: return As<SQUserData>(o)->m_Size;
    default: return Fail(v, "type not supported");
  }
}

// Expects the instance below the class and leaves both on the stack. Values of other types give
// false, not an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
  ObjectPtr& inst = Slot(v, -2);
  ObjectPtr& cls = Slot(v, -1);
  return GetType(inst) == OT_INSTANCE && GetType(cls) == OT_CLASS && As<SQInstance>(inst)->InstanceOf(As<SQClass>(cls));
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  // Copied because ToString can run a script's _tostring, which uses the stack.
  ObjectPtr o = Slot(v, idx), s;
  if (!v->ToString(o, s)) return SQ_ERROR;  // a failing _tostring: its error stays the last error
  v->Push(s);
  return SQ_OK;
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) { *b = IsFalse(Slot(v, idx)) ? SQFalse : SQTrue; }

// The pointer is the string object's own storage, not a copy, and is good only while that string
// is alive. Like the getters that follow down to sq_getuserdata, a wrong type returns SQ_ERROR
// without setting the last error.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_STRING) return SQ_ERROR;
  *c = As<SQString>(o)->m_Val;
  return SQ_OK;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  ObjectPtr& o = Slot(v, idx);
  // A bool is accepted as 0 or 1. A float is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (GetType(o) == OT_INTEGER || GetType(o) == OT_BOOL) *i = AsInteger(o);
  else if (GetType(o) == OT_FLOAT) *i = static_cast<SQInteger>(AsFloat(o));
  else return SQ_ERROR;
  return SQ_OK;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  ObjectPtr& o = Slot(v, idx);
  // Unlike sq_getinteger, this refuses a bool.
  if (GetType(o) == OT_FLOAT) *f = AsFloat(o);
  else if (GetType(o) == OT_INTEGER) *f = static_cast<SQFloat>(AsInteger(o));
  else return SQ_ERROR;
  return SQ_OK;
}

// Accepts only a real bool; sq_tobool is the one that applies the script's notion of truth to any
// type.
SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_BOOL) return SQ_ERROR;
  *b = AsInteger(o) ? SQTrue : SQFalse;
  return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_THREAD) return SQ_ERROR;
  *thread = As<SQVM>(o);
  return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_USERPOINTER) return SQ_ERROR;
  *p = o._unVal.pUserPointer;
  return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_USERDATA) return SQ_ERROR;
  *p = As<SQUserData>(o)->m_Val;
  if (typetag) *typetag = As<SQUserData>(o)->m_Typetag;
  return SQ_OK;
}

// An instance cannot carry a tag of its own; sq_gettypetag answers for an instance with the tag of
// its class.
SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) == OT_USERDATA) As<SQUserData>(o)->m_Typetag = typetag;
  else if (GetType(o) == OT_CLASS) As<SQClass>(o)->m_Typetag = typetag;
  else return Fail(v, "invalid object type");
  return SQ_OK;
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) == OT_USERDATA) *typetag = As<SQUserData>(o)->m_Typetag;
  else if (GetType(o) == OT_CLASS) *typetag = As<SQClass>(o)->m_Typetag;
  else if (GetType(o) == OT_INSTANCE) *typetag = As<SQInstance>(o)->Class()->m_Typetag;
  else return Fail(v, "invalid object type");
  return SQ_OK;
}

// Any other type is ignored without an error.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) == OT_USERDATA) As<SQUserData>(o)->m_Hook = hook;
  else if (GetType(o) == OT_INSTANCE) As<SQInstance>(o)->m_Hook = hook;
  else if (GetType(o) == OT_CLASS) As<SQClass>(o)->m_Hook = hook;
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_CLOSURE) return Fail(v, "the object is not a closure");
  *nparams = static_cast<SQUnsignedInteger>(As<SQClosure>(o)->Proto()->m_Nparams);
  *nfreevars = static_cast<SQUnsignedInteger>(As<SQClosure>(o)->m_Outervalues.size());
  return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  As<SQInstance>(o)->m_Userpointer = p;
  return SQ_OK;
}

// The user pointer is written before the tag is checked, so callers must go by the result and not
// by `p`. A null tag skips the check.
SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_INSTANCE) return Fail(v, "the object is not a class instance");
  *p = As<SQInstance>(o)->m_Userpointer;
  if (typetag) {
    // Walks from the instance's class up through its bases, so a tag set on a base class also
    // matches instances of derived classes.
    for (SQClass* c = As<SQInstance>(o)->Class(); c; c = c->m_Base)
      if (c->m_Typetag == typetag) return SQ_OK;
    return Fail(v, "invalid type tag");
  }
  return SQ_OK;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  SQClass* base = nullptr;
  if (hasbase) {
    ObjectPtr& b = Slot(v, -1);
    if (GetType(b) != OT_CLASS) return Fail(v, "invalid base type");
    base = As<SQClass>(b);
  }
  // The new class is built while the base is still on the stack, since `base` is a plain pointer
  // and that slot may hold the last reference to it.
  ObjectPtr c(new SQClass(v->m_Ss, base));
  if (hasbase) v->Pop();
  v->Push(c);
  return SQ_OK;
}

// Makes the bare instance only; the class's script constructor is not called.
SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& c = Slot(v, idx);
  if (GetType(c) != OT_CLASS) return Fail(v, "the object is not a class");
  v->Push(ObjectPtr(new SQInstance(v->m_Ss, As<SQClass>(c))));
  return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr c = Slot(v, idx);
  if (GetType(c) != OT_CLASS) return Fail(v, "setattributes works only on classes");
  // Everything is copied before the pop, since `idx` and these slots mean something else
  // afterwards. From here on the key and value are consumed even if the member is not found, while
  // the type check above leaves them in place.
  ObjectPtr key = Slot(v, -2), val = Slot(v, -1), old;
  v->Pop(2);
  // A null key addresses the attributes of the class itself, any other key those of one member.
  // The previous attributes are pushed in exchange.
  if (GetType(key) == OT_NULL) {
    old = As<SQClass>(c)->m_Attributes;
    As<SQClass>(c)->m_Attributes = val;
  } else {
    SQInteger e;
    if (!As<SQClass>(c)->GetMember(key, e)) return Fail(v, "wrong index");
    old = As<SQClass>(c)->MemberSlot(e)->attrs;
    As<SQClass>(c)->MemberSlot(e)->attrs = val;
  }
  v->Push(old);
  return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr c = Slot(v, idx);
  if (GetType(c) != OT_CLASS) return Fail(v, "getattributes works only on classes");
  ObjectPtr key = Slot(v, -1);
  v->Pop();
  if (GetType(key) == OT_NULL) {
    v->Push(As<SQClass>(c)->m_Attributes);
    return SQ_OK;
  }
  SQInteger e;
  if (!As<SQClass>(c)->GetMember(key, e)) return Fail(v, "wrong index");
  v->Push(As<SQClass>(c)->MemberSlot(e)->attrs);
  return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_INSTANCE) return Fail(v, "the object must be a class instance");
  v->Push(As<SQInstance>(o)->m_Classobj);
  return SQ_OK;
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) != OT_CLASS) return Fail(v, "the object must be a class");
  v->Push(As<SQClass>(o)->m_Base ? ObjectPtr(As<SQClass>(o)->m_Base) : ObjectPtr());
  return SQ_OK;
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr o = Slot(v, idx);
  v->Push(MakeWeakRef(v, o));
}

void sq_pushroottable(HSQUIRRELVM v) { v->Push(v->m_Roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->Push(v->m_Ss->m_Registry); }

SQRESULT sq_setroottable(HSQUIRRELVM v) {
  ObjectPtr& o = Slot(v, -1);
  if (GetType(o) != OT_TABLE && GetType(o) != OT_NULL) return Fail(v, "ivalid type");
  // Assigned before the pop, because `o` refers to the very slot being popped. A refused value
  // stays on the stack.
  v->m_Roottable = o;
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  // Object, key and value must all be in the current frame. The failures up to the type check
  // leave them there; once NewSlot has run, key and value are popped whatever its result.
  if (sq_gettop(v) < 3) return Fail(v, "not enough params in the stack");
  ObjectPtr self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
  if (GetType(self) != OT_TABLE && GetType(self) != OT_CLASS) return Fail(v, "invalid param type");
  bool ok = v->NewSlot(self, key, val, bstatic != 0);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  ObjectPtr self = Slot(v, idx), key = Slot(v, -1), res;
  // The key is consumed even when the deletion fails, and `self` was fetched first because the pop
  // shifts negative indices.
  v->Pop();
  if (!v->DeleteSlot(self, key, res, false)) return SQ_ERROR;
  if (pushval) v->Push(res);
  return SQ_OK;
}

// Works on tables alone and takes the entry directly instead of through the VM's DeleteSlot.
// Deleting a missing key still succeeds.
SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  ObjectPtr self = Slot(v, idx), key = Slot(v, -1), res;
  v->Pop();
  if (GetType(self) != OT_TABLE) return Fail(v, "the object is not a table");
  if (As<SQTable>(self)->Take(key, res)) ReadThroughWeakRef(res);  // a missing key gives null
  if (pushval) v->Push(res);
  return SQ_OK;
}

namespace vost::squirrel {
namespace {
SQRESULT SetSlot(HSQUIRRELVM v, SQInteger idx, bool raw) {
  // Copies, since a non-raw set may run a metamethod that uses the stack. Key and value are popped
  // on success and failure alike.
  ObjectPtr self = Slot(v, idx), key = Slot(v, -2), val = Slot(v, -1);
  bool ok = raw ? v->RawSet(self, key, val) : v->Set(self, key, val, false);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
}
SQRESULT GetSlot(HSQUIRRELVM v, SQInteger idx, bool raw) {
  // `idx` counts with the key still on the stack: for a table just below its key it is -2, and
  // after the pop the same table would be -1.
  ObjectPtr self = Slot(v, idx), key = Slot(v, -1), res;
  v->Pop();
  int r = raw ? v->RawGet(self, key, res) : v->GetEx(self, key, res, false);
  // A result of 1 means found and 0 means missing, which needs its message raised here. Any other
  // result is a failure that gets no new message, so an error raised during the lookup stays the
  // last one.
  if (r == 0) v->RaiseError("the index doesn't exist");
  if (r != 1) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}
}  // namespace
}  // namespace vost::squirrel

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) { return SetSlot(v, idx, false); }
SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) { return SetSlot(v, idx, true); }
SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) { return GetSlot(v, idx, false); }
SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) { return GetSlot(v, idx, true); }

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& a = Slot(v, idx);
  if (GetType(a) != OT_ARRAY) return Fail(v, "the object is not an array");
  // The limit is checked before growing. On either failure the value stays on the stack; only
  // success pops it.
  if (static_cast<SQInteger>(As<SQArray>(a)->m_Values.size()) >= v->m_Ss->m_MaxContainerSize) return Fail(v, kOutOfMemory);
  As<SQArray>(a)->m_Values.push_back(Slot(v, -1));
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  ObjectPtr a = Slot(v, idx);
  if (GetType(a) != OT_ARRAY) return Fail(v, "the object is not an array");
  if (As<SQArray>(a)->m_Values.empty()) return Fail(v, "empty array");
  // Moved out first, so that when the value is not pushed its reference is dropped only after the
  // array has already shrunk.
  ObjectPtr last = std::move(As<SQArray>(a)->m_Values.back());
  As<SQArray>(a)->m_Values.pop_back();
  if (pushval) v->Push(last);
  return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  ObjectPtr& a = Slot(v, idx);
  if (GetType(a) != OT_ARRAY) return Fail(v, "the object is not an array");
  if (newsize < 0) return Fail(v, "negative size");
  if (newsize > v->m_Ss->m_MaxContainerSize) return Fail(v, kOutOfMemory);
  // Growing fills the new places with null: from 2 to 4 elements adds two nulls.
  As<SQArray>(a)->m_Values.resize(newsize);
  return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& a = Slot(v, idx);
  if (GetType(a) != OT_ARRAY) return Fail(v, "the object is not an array");
  std::reverse(As<SQArray>(a)->m_Values.begin(), As<SQArray>(a)->m_Values.end());
  return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr self = Slot(v, idx), d = Slot(v, -1);
  // Null removes the delegate. The delegate is popped only on success, so every failure leaves it
  // on the stack.
  if (GetType(d) != OT_TABLE && GetType(d) != OT_NULL) return Fail(v, "invalid type");
  SQTable* t = GetType(d) == OT_TABLE ? As<SQTable>(d) : nullptr;
  if (GetType(self) == OT_TABLE) {
    // A table may refuse, as when A delegates to B and B is then given A, since a lookup along
    // such a chain would not end.
    if (!As<SQTable>(self)->SetDelegate(t)) return Fail(v, "delegate cycle detected");
  } else if (GetType(self) == OT_USERDATA) As<SQUserData>(self)->SetDelegate(t);
  else return Fail(v, "wrong type");
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& self = Slot(v, idx);
  SQTable* d = GetType(self) == OT_TABLE ? As<SQTable>(self)->m_Delegate : GetType(self) == OT_USERDATA ? As<SQUserData>(self)->m_Delegate : nullptr;
  if (GetType(self) != OT_TABLE && GetType(self) != OT_USERDATA) return Fail(v, "wrong type");
  // An object without a delegate pushes null and still succeeds.
  v->Push(d ? ObjectPtr(d) : ObjectPtr());
  return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr o = Slot(v, idx), res;
  if (!v->Clone(o, res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  ObjectPtr self = Slot(v, idx), val = Slot(v, -1);
  std::vector<ObjectPtr>* outers = GetType(self) == OT_CLOSURE ? &As<SQClosure>(self)->m_Outervalues
                                   : GetType(self) == OT_NATIVECLOSURE ? &As<SQNativeClosure>(self)->m_Outervalues
                                                                    : nullptr;
  // Since `nval` is unsigned, a negative number passed in becomes a huge one and fails the same
  // test. The closure is changed in place, so everyone holding it sees the new value.
  if (!outers || nval >= outers->size()) return Fail(v, "invalid free var index");
  (*outers)[nval] = val;
  v->Pop();
  return SQ_OK;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  // Iterator protocol: the slot above the object holds the position (null to start); on success
  // the position is updated and key and value are pushed.
  ObjectPtr self = Slot(v, idx);
  // A reference to the top slot, so the position must be written back before key and value are
  // pushed over it.
  ObjectPtr& iter = v->Top();
  SQInteger pos = GetType(iter) == OT_INTEGER ? AsInteger(iter) : 0;
  ObjectPtr key, val;
  if (GetType(self) == OT_ARRAY) {
    // The end of the iteration is SQ_ERROR with no error raised and no push, whereas an
    // unsupported type does set the last error. For an array of two, null gives element 0,
    // position 1 gives element 1, and position 2 ends it.
    if (pos >= As<SQArray>(self)->Size()) return SQ_ERROR;
    key = ObjectPtr::Integer(pos);
    val = As<SQArray>(self)->m_Values[pos];
    iter = ObjectPtr::Integer(pos + 1);
  } else if (GetType(self) == OT_TABLE) {  // a table's position is a count, wider than an integer
    // Next returns the position of the entry it found, or a negative number at the end. The search
    // resumes one past that entry, and a position may come back as a user pointer instead of an
    // integer.
    SQCount n = As<SQTable>(self)->Next(GetType(iter) == OT_USERPOINTER ? AsCount(iter) : pos, key, val);
    if (n < 0) return SQ_ERROR;
    iter = CountValue(n + 1);
  } else {
    return Fail(v, "cannot iterate this type");
  }
  v->Push(key);
  v->Push(val);
  return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) == OT_TABLE) As<SQTable>(o)->Clear();
  else if (GetType(o) == OT_ARRAY) As<SQArray>(o)->m_Values.clear();
  else return Fail(v, "clear only works on table and array");
  return SQ_OK;
}

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  // The function lies just below its parameters: with m_Top 10 and 3 parameters it is in slot 6
  // and the parameters are in 7 to 9. At least one parameter is needed because `this` counts as
  // one.
  SQInteger funcslot = v->m_Top - params - 1;
  if (params < 1 || funcslot < v->m_Stackbase) return Fail(v, "not enough params in the stack");
  // Copied so that the function can be pushed again after the call, on failure too. A caller
  // therefore has to pop it in both cases.
  ObjectPtr callee = v->m_Stack[funcslot], ret;
  if (!v->Call(funcslot, params, ret, raiseerror != 0)) {
    v->Push(callee);
    return SQ_ERROR;
  }
  // A suspended call has no result yet. The function is kept for sq_wakeupvm, which pushes it and
  // the result once the code has finished.
  if (v->m_Suspended) {
    v->m_SuspendValue = callee;
    return SQ_OK;
  }
  v->Push(callee);
  if (retval) v->Push(ret);
  return SQ_OK;
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  // The copy keeps the generator alive while it runs. It stays on the stack, and the result is
  // pushed above it.
  ObjectPtr g = Slot(v, -1), ret;
  if (GetType(g) != OT_GENERATOR) return Fail(v, "only generators can be resumed");
  if (!v->ResumeGenerator(As<SQGenerator>(g), ret, raiseerror != SQFalse)) return SQ_ERROR;
  if (retval) v->Push(ret);
  return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  // Level 0 is the innermost call. On success the variable's value is pushed and its name
  // returned; a null result pushes nothing, as for native frames, which have no proto.
  SQInteger frame = static_cast<SQInteger>(v->m_Callstack.Size()) - 1 - static_cast<SQInteger>(level);
  if (frame < 0) return nullptr;
  const SQCallInfo& ci = v->m_Callstack[frame];
  if (!ci.proto) return nullptr;
  // The free variables come first, as 2.2.4 lists them.
  const std::vector<ObjectPtr>& outers = ci.proto->m_Outernames;
  if (idx < outers.size() && GetType(ci.closure) == OT_CLOSURE) {
    v->Push(As<SQClosure>(ci.closure)->m_Outervalues[idx]);
    return As<SQString>(outers[idx])->m_Val;
  }
  // The rest of the index counts only the locals live at the frame's current instruction: with 2
  // free variables, index 3 becomes 1, the second live local.
  idx -= outers.size();
  SQInteger op = ci.ip - ci.proto->m_Code.data();
  SQUnsignedInteger n = 0;
  for (const SQLocalVarInfo& lv : ci.proto->m_Localvarinfos) {
    // Both ends of the range are included.
    if (op < lv.startOp || op > lv.endOp) continue;
    if (n++ == idx) {
      v->Push(v->m_Stack[ci.base + lv.pos]);
      return As<SQString>(lv.name)->m_Val;
    }
  }
  return nullptr;
}

// The value is pushed, but the returned text is a fixed label for the kind of closure, not the
// variable's name.
const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  ObjectPtr& o = Slot(v, idx);
  if (GetType(o) == OT_CLOSURE && nval < As<SQClosure>(o)->m_Outervalues.size()) {
    v->Push(As<SQClosure>(o)->m_Outervalues[nval]);
    return "@free";
  }
  if (GetType(o) == OT_NATIVECLOSURE && nval < As<SQNativeClosure>(o)->m_Outervalues.size()) {
    v->Push(As<SQNativeClosure>(o)->m_Outervalues[nval]);
    return "@NATIVE";
  }
  return nullptr;
}

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  v->RaiseError("%s", err);
  return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v) { v->m_Lasterror.Null(); }
void sq_getlasterror(HSQUIRRELVM v) { v->Push(v->m_Lasterror); }

// The object handed out holds no reference, so it must be given to sq_addref if it is to outlive
// its stack slot. A bad index yields null and still SQ_OK.
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  *po = Slot(v, idx);
  return SQ_OK;
}
void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->Push(obj); }
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {
  (void)v;
  if (ISREFCOUNTED(po->_type)) AddRef(po->_unVal.pRefCounted);
}
SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) {
  (void)v;
  if (!ISREFCOUNTED(po->_type)) return SQTrue;
  // Read before the release, which may destroy the object. The handle is not cleared, so after the
  // last release it must not be used until sq_resetobject or a new value.
  bool last = po->_unVal.pRefCounted->m_Refs == 1;
  ReleaseRef(po->_unVal.pRefCounted);
  return last ? SQTrue : SQFalse;
}
// Only overwrites the handle; a reference held through it has to be released beforehand.
void sq_resetobject(HSQOBJECT* po) {
  po->_type = OT_NULL;
  po->_unVal.pRefCounted = nullptr;
}
const SQChar* sq_objtostring(HSQOBJECT* o) { return o->_type == OT_STRING ? As<SQString>(*o)->m_Val : nullptr; }
SQBool sq_objtobool(HSQOBJECT* o) { return IsFalse(*o) ? SQFalse : SQTrue; }
SQInteger sq_objtointeger(HSQOBJECT* o) {
  // Other types give 0 without an error, and that includes a bool, which sq_getinteger would
  // convert.
  return o->_type == OT_INTEGER ? o->_unVal.nInteger : o->_type == OT_FLOAT ? static_cast<SQInteger>(o->_unVal.fFloat) : 0;
}
SQFloat sq_objtofloat(HSQOBJECT* o) {
  return o->_type == OT_FLOAT ? o->_unVal.fFloat : o->_type == OT_INTEGER ? static_cast<SQFloat>(o->_unVal.nInteger) : 0;
}

// Level 0 is the innermost call. The strings filled in belong to the VM's objects or are literals,
// so the caller must not free them.
SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger frame = static_cast<SQInteger>(v->m_Callstack.Size()) - 1 - level;
  if (level < 0 || frame < 0) return SQ_ERROR;
  const SQCallInfo& ci = v->m_Callstack[frame];
  si->funcname = "unknown";
  if (ci.proto) {
    if (GetType(ci.proto->m_Name) == OT_STRING) si->funcname = As<SQString>(ci.proto->m_Name)->m_Val;
    si->source = GetType(ci.proto->m_Sourcename) == OT_STRING ? As<SQString>(ci.proto->m_Sourcename)->m_Val : "unknown";
    si->line = ci.proto->LineAt(ci.ip);
    // Turns the compiled position into the written one, changing both fields in place.
    v->m_Ss->FindWrittenPlace(si->source, si->line);
  } else {
    // A frame without a proto is taken to be a native call, so its closure is cast without a type
    // check.
    const ObjectPtr& name = As<SQNativeClosure>(ci.closure)->m_Name;
    if (GetType(name) == OT_STRING) si->funcname = As<SQString>(name)->m_Val;
    si->source = "NATIVE";
    si->line = -1;
  }
  return SQ_OK;
}
