// The base library: global functions every VM starts with.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/Library.h"
#include "platform/squirrel/UserData.h"
#include <string>

void RegisterFunctions(SQVM* v, const SQRegFunction* fns) {
  for (const SQRegFunction* f = fns; f->name; ++f) {
    sq_pushstring(v, f->name, -1);
    sq_newclosure(v, f->f, 0);
    sq_setparamscheck(v, f->nparamscheck, f->typemask);
    sq_setnativeclosurename(v, -1, f->name);
    sq_newslot(v, -3, SQFalse);
  }
}

ObjectPtr MakeWeakRef(SQVM* v, const SQObject& o) {
  if (!ISREFCOUNTED(type(o))) return ObjectPtr(o);
  SQRefCounted* target = o._unVal.pRefCounted;
  if (!target->_weakref) {
    target->_weakref = new SQWeakRef(v->_ss);
    target->_weakref->_obj = o;
  }
  return ObjectPtr(target->_weakref);
}

namespace {
SQInteger base_print(HSQUIRRELVM v) {
  ObjectPtr s;
  if (!v->ToString(v->At(2), s)) return SQ_ERROR;
  if (v->_ss->_printfunc) v->_ss->_printfunc(v, "%s", _string(s)->_val);
  return 0;
}

SQInteger base_array(HSQUIRRELVM v) {
  SQInteger n;
  sq_getinteger(v, 2, &n);
  if (n < 0) return sq_throwerror(v, "negative size");
  sq_newarray(v, n);
  if (sq_gettop(v) > 3) {
    ObjectPtr fill = v->At(3);
    for (ObjectPtr& e : _array(v->Top())->_values) e = fill;
  }
  return 1;
}

SQInteger base_type(HSQUIRRELVM v) {
  sq_pushstring(v, TypeName(sq_gettype(v, 2)), -1);
  return 1;
}

SQInteger base_assert(HSQUIRRELVM v) {
  if (IsFalse(v->At(2))) return sq_throwerror(v, "assertion failed");
  return 0;
}

SQInteger base_getroottable(HSQUIRRELVM v) {
  sq_pushroottable(v);
  return 1;
}

SQInteger base_setroottable(HSQUIRRELVM v) {
  ObjectPtr old = v->_roottable;
  sq_push(v, 2);
  if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
  v->Push(old);
  return 1;
}

SQInteger base_getconsttable(HSQUIRRELVM v) {
  v->Push(v->_ss->_consts);
  return 1;
}

SQInteger base_setconsttable(HSQUIRRELVM v) {
  if (type(v->At(2)) != OT_TABLE) return sq_throwerror(v, "table expected");
  ObjectPtr old = v->_ss->_consts;
  v->_ss->_consts = v->At(2);
  v->Push(old);
  return 1;
}

SQInteger base_compilestring(HSQUIRRELVM v) {
  const SQChar* src;
  const SQChar* name = "unnamedbuffer";
  sq_getstring(v, 2, &src);
  if (sq_gettop(v) > 2) sq_getstring(v, 3, &name);
  if (SQ_FAILED(sq_compilebuffer(v, src, sq_getsize(v, 2), name, SQFalse))) return SQ_ERROR;
  return 1;
}

SQInteger base_newthread(HSQUIRRELVM v) {
  ObjectPtr func = v->At(2);
  HSQUIRRELVM t = sq_newthread(v, 1024);
  t->Push(func);
  return 1;
}

SQInteger base_suspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

SQInteger base_seterrorhandler(HSQUIRRELVM v) {
  sq_push(v, 2);
  sq_seterrorhandler(v);
  return 0;
}

SQInteger base_getstackinfos(HSQUIRRELVM v) {
  SQInteger level;
  sq_getinteger(v, 2, &level);
  SQStackInfos si;
  if (SQ_FAILED(sq_stackinfos(v, level, &si))) return 0;
  sq_newtable(v);
  ObjectPtr t = v->Top();
  auto put = [&](const char* key, const ObjectPtr& val) { _table(t)->NewSlot(v->_ss->String(key), val); };
  put("func", v->_ss->String(si.funcname));
  put("src", v->_ss->String(si.source));
  put("line", ObjectPtr::Integer(si.line));
  ObjectPtr locals(v->_ss->NewTable());
  for (SQUnsignedInteger i = 0;; ++i) {
    const SQChar* name = sq_getlocal(v, level, i);
    if (!name) break;
    _table(locals)->NewSlot(v->_ss->String(name), v->Top());
    v->Pop();
  }
  put("locals", locals);
  return 1;
}

SQInteger base_collectgarbage(HSQUIRRELVM v) {
  sq_pushinteger(v, 0);
  return 1;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
  sq_enabledebuginfo(v, IsFalse(v->At(2)) ? SQFalse : SQTrue);
  return 0;
}

const SQRegFunction kBaseFunctions[] = {
    {"print", base_print, 2, nullptr},
    {"error", base_print, 2, nullptr},
    {"array", base_array, -2, ".n"},
    {"type", base_type, 2, nullptr},
    {"assert", base_assert, 2, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"seterrorhandler", base_seterrorhandler, 2, ".c|o"},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"collectgarbage", base_collectgarbage, 1, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
}  // namespace

void RegisterBaseLibrary(SQVM* v) {
  sq_pushroottable(v);
  RegisterFunctions(v, kBaseFunctions);
  sq_pushstring(v, "_version_", -1);
  sq_pushstring(v, "Squirrel 2.2", -1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}
