// The base library: global functions every VM starts with.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Collector.h"
#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/Library.h"
#include "platform/squirrel/UserData.h"
#include <string>

namespace vost::squirrel {

// Expects the target table on the stack's top and leaves it there. With the name and the closure
// pushed above it, the table is at -3, and sq_newslot pops both again. The list ends at the entry
// whose name is null.
void RegisterFunctions(SQVM* v, const SQRegFunction* fns) {
  for (const SQRegFunction* f = fns; f->name; ++f) {
    sq_pushstring(v, f->name, -1);
    sq_newclosure(v, f->f, 0);
    sq_setparamscheck(v, f->nparamscheck, f->typemask);
    sq_setnativeclosurename(v, -1, f->name);
    sq_newslot(v, -3, SQFalse);
  }
}

// Gives 0 when the call stores nothing, so a caller that must tell a missing number from 0 relies
// on its type mask.
SQInteger NumberArgument(SQVM* v, SQInteger idx) {
  SQInteger value = 0;
  sq_getinteger(v, idx, &value);
  return value;
}

const SQChar* StringArgument(SQVM* v, SQInteger idx) {
  const SQChar* value = "";
  sq_getstring(v, idx, &value);
  return value;
}

// An object has one weak reference, made at the first request and kept in m_Weakref, so later
// requests return the same one. Values without a reference count come back as they are.
ObjectPtr MakeWeakRef(SQVM* v, const SQObject& o) {
  if (!ISREFCOUNTED(GetType(o))) return ObjectPtr(o);
  SQRefCounted* target = o._unVal.pRefCounted;
  if (!target->m_Weakref) {
    target->m_Weakref = new SQWeakRef(v->m_Ss);
    target->m_Weakref->m_Obj = o;
  }
  return ObjectPtr(target->m_Weakref);
}

namespace {
SQInteger BasePrint(HSQUIRRELVM v) {
  ObjectPtr s;
  if (!v->ToString(v->At(2), s)) return SQ_ERROR;
  // The text goes in as an argument of "%s", so a percent sign in a script's string is printed,
  // not read as a format.
  if (v->m_Ss->m_Printfunc) v->m_Ss->m_Printfunc(v, "%s", As<SQString>(s)->m_Val);
  return 0;
}

SQInteger BaseArray(HSQUIRRELVM v) {
  const SQInteger n = NumberArgument(v, 2);
  // Both limits are checked before anything is allocated.
  if (n < 0) return sq_throwerror(v, "negative size");
  if (n > v->m_Ss->m_MaxContainerSize) return sq_throwerror(v, kOutOfMemory);
  sq_newarray(v, n);
  // The new array counts too: `array(2)` leaves this, the size and the array, a top of 3;
  // `array(2, 7)` leaves 4, with the fill at position 3. A table given as fill is shared by the
  // elements, not cloned.
  if (sq_gettop(v) > 3) {
    ObjectPtr fill = v->At(3);
    for (ObjectPtr& e : As<SQArray>(v->Top())->m_Values) e = fill;
  }
  return 1;
}

SQInteger BaseType(HSQUIRRELVM v) {
  sq_pushstring(v, TypeName(sq_gettype(v, 2)), -1);
  return 1;
}

SQInteger BaseAssert(HSQUIRRELVM v) {
  if (IsFalse(v->At(2))) return sq_throwerror(v, "assertion failed");
  return 0;
}

SQInteger BaseGetroottable(HSQUIRRELVM v) {
  sq_pushroottable(v);
  return 1;
}

SQInteger BaseSetroottable(HSQUIRRELVM v) {
  // Held here because the call below replaces the VM's own reference; the script gets the previous
  // table back.
  ObjectPtr old = v->m_Roottable;
  sq_push(v, 2);
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  v->Push(old);
  return 1;
}

SQInteger BaseGetconsttable(HSQUIRRELVM v) {
  v->Push(v->m_Ss->m_Consts);
  return 1;
}

SQInteger BaseSetconsttable(HSQUIRRELVM v) {
  // The compiler casts m_Consts to a table without a check of its own, so nothing else may be
  // stored there.
  if (GetType(v->At(2)) != OT_TABLE) return sq_throwerror(v, "table expected");
  ObjectPtr old = v->m_Ss->m_Consts;
  v->m_Ss->m_Consts = v->At(2);
  v->Push(old);
  return 1;
}

SQInteger BaseCompilestring(HSQUIRRELVM v) {
  const SQChar* src = StringArgument(v, 2);
  const SQChar* name = "unnamedbuffer";
  // Position 1 is `this`, so a top of 2 means only the source was given and the default name
  // stays.
  if (sq_gettop(v) > 2) sq_getstring(v, 3, &name);
  if (SQ_FAILED(sq_compilebuffer(v, src, sq_getsize(v, 2), name, SQFalse))) return SQ_ERROR;
  return 1;
}

SQInteger BaseNewthread(HSQUIRRELVM v) {
  ObjectPtr func = v->At(2);
  HSQUIRRELVM t = sq_newthread(v, 1024);
  // The function goes on the new thread's own stack, ready to be called there; the thread itself
  // stays on v's stack as the result.
  t->Push(func);
  return 1;
}

SQInteger BaseSuspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

SQInteger BaseSeterrorhandler(HSQUIRRELVM v) {
  sq_push(v, 2);
  sq_seterrorhandler(v);
  return 0;
}

SQInteger BaseGetstackinfos(HSQUIRRELVM v) {
  const SQInteger level = NumberArgument(v, 2);
  SQStackInfos si;
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) return 0;
  sq_newtable(v);
  // Held apart from the stack, whose top changes as locals are pushed below.
  ObjectPtr t = v->Top();
  auto put = [&](const char* key, const ObjectPtr& val) { As<SQTable>(t)->NewSlot(v->m_Ss->String(key), val); };
  put("func", v->m_Ss->String(si.funcname));
  put("src", v->m_Ss->String(si.source));
  put("line", ObjectPtr::Integer(si.line));
  ObjectPtr locals(v->m_Ss->NewTable());
  // sq_getlocal pushes the value of the local it names, and null ends the list. Each value is
  // popped once stored, so the result table is on top again for the return.
  for (SQUnsignedInteger i = 0;; ++i) {
    const SQChar* name = sq_getlocal(v, level, i);
    if (!name) break;
    As<SQTable>(locals)->NewSlot(v->m_Ss->String(name), v->Top());
    v->Pop();
  }
  put("locals", locals);
  return 1;
}

SQInteger BaseDummy(HSQUIRRELVM) { return 0; }

SQInteger BaseSetdebughook(HSQUIRRELVM v) {
  v->m_Debughook = v->At(2);
  return 0;
}

SQInteger BaseCollectgarbage(HSQUIRRELVM v) {
  // Called from a release hook while a collection is running, this gives 0: Collect refuses to
  // start a second walk.
  sq_pushinteger(v, SQCollector(v->m_Ss).Collect());
  return 1;
}

SQInteger BaseEnabledebuginfo(HSQUIRRELVM v) {
  sq_enabledebuginfo(v, IsFalse(v->At(2)) ? SQFalse : SQTrue);
  return 0;
}

// A positive count is exact and a negative one a minimum, both including `this`: -2 for array
// means the size is required and the fill optional. In the masks '.' takes any type, and "c|o" a
// closure or null. The last entry's null name stops RegisterFunctions.
const SQRegFunction kBaseFunctions[] = {
    {"print", BasePrint, 2, nullptr},
    {"error", BasePrint, 2, nullptr},
    {"array", BaseArray, -2, ".n"},
    {"type", BaseType, 2, nullptr},
    {"assert", BaseAssert, 2, nullptr},
    {"getroottable", BaseGetroottable, 1, nullptr},
    {"setroottable", BaseSetroottable, 2, nullptr},
    {"getconsttable", BaseGetconsttable, 1, nullptr},
    {"setconsttable", BaseSetconsttable, 2, nullptr},
    {"compilestring", BaseCompilestring, -2, ".ss"},
    {"newthread", BaseNewthread, 2, ".c"},
    {"suspend", BaseSuspend, -1, nullptr},
    {"seterrorhandler", BaseSeterrorhandler, 2, ".c|o"},
    {"getstackinfos", BaseGetstackinfos, 2, ".n"},
    {"collectgarbage", BaseCollectgarbage, 1, nullptr},
    {"enabledebuginfo", BaseEnabledebuginfo, 2, nullptr},
    {"dummy", BaseDummy, 1, nullptr},
    {"setdebughook", BaseSetdebughook, 2, ".c|o"},
    {nullptr, nullptr, 0, nullptr},
};
}  // namespace

// The root table stays on the stack throughout, as RegisterFunctions and the slots made after it
// expect it at -3; the last pop restores the stack.
void RegisterBaseLibrary(SQVM* v) {
  sq_pushroottable(v);
  RegisterFunctions(v, kBaseFunctions);
  sq_pushstring(v, "_version_", -1);
  sq_pushstring(v, "Squirrel 2.2.4 stable", -1);
  sq_newslot(v, -3, SQFalse);
  // Sizes in bytes of a character, an integer and a float.
  const std::pair<const char*, SQInteger> sizes[] = {
      {"_charsize_", sizeof(SQChar)}, {"_intsize_", sizeof(SQInteger)}, {"_floatsize_", sizeof(SQFloat)}};
  for (const auto& [name, size] : sizes) {
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, size);
    sq_newslot(v, -3, SQFalse);
  }
  sq_pop(v, 1);
}

}  // namespace vost::squirrel
