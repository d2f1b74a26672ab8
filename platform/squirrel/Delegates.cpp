// Default delegates: the methods every value of a type answers to (`len`, `tostring`, `call`...).
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Library.h"
#include "platform/squirrel/UserData.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
ObjectPtr& Self(HSQUIRRELVM v) { return v->At(1); }
SQInteger Ret(HSQUIRRELVM v, const SQObject& o) {
  v->Push(o);
  return 1;
}

// ---- shared by several types ----
SQInteger any_tostring(HSQUIRRELVM v) {
  sq_tostring(v, 1);
  return 1;
}
SQInteger any_weakref(HSQUIRRELVM v) { return Ret(v, MakeWeakRef(v, Self(v))); }
SQInteger any_len(HSQUIRRELVM v) {
  SQInteger n = sq_getsize(v, 1);
  sq_pushinteger(v, n);
  return 1;
}
SQInteger any_rawin(HSQUIRRELVM v) {
  ObjectPtr tmp;
  return Ret(v, ObjectPtr::Bool(v->GetEx(Self(v), v->At(2), tmp, true) == 1));
}
SQInteger any_clear(HSQUIRRELVM v) {
  sq_clear(v, 1);
  return 0;
}

// ---- numbers ----
SQInteger number_tofloat(HSQUIRRELVM v) {
  SQFloat f;
  sq_getfloat(v, 1, &f);
  return Ret(v, ObjectPtr::Float(f));
}
SQInteger number_tointeger(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 1, &i);
  return Ret(v, ObjectPtr::Integer(i));
}
SQInteger number_tochar(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 1, &i);
  char c = static_cast<char>(i);
  sq_pushstring(v, &c, 1);
  return 1;
}

// ---- strings ----
SQInteger string_tointeger(HSQUIRRELVM v) {
  const SQChar* s;
  sq_getstring(v, 1, &s);
  char* end;
  long n = std::strtol(s, &end, 10);
  if (end == s) return sq_throwerror(v, "cannot convert the string");
  return Ret(v, ObjectPtr::Integer(static_cast<SQInteger>(n)));
}
SQInteger string_tofloat(HSQUIRRELVM v) {
  const SQChar* s;
  sq_getstring(v, 1, &s);
  char* end;
  float f = std::strtof(s, &end);
  if (end == s) return sq_throwerror(v, "cannot convert the string");
  return Ret(v, ObjectPtr::Float(f));
}
bool SliceRange(HSQUIRRELVM v, SQInteger len, SQInteger& start, SQInteger& end) {
  start = 0;
  end = len;
  sq_getinteger(v, 2, &start);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &end);
  if (start < 0) start += len;
  if (end < 0) end += len;
  if (start > end || start < 0 || end > len) {
    v->RaiseError("wrong indexes");
    return false;
  }
  return true;
}
SQInteger string_slice(HSQUIRRELVM v) {
  SQString* s = _string(Self(v));
  SQInteger a, b;
  if (!SliceRange(v, s->_len, a, b)) return SQ_ERROR;
  sq_pushstring(v, s->_val + a, b - a);
  return 1;
}
SQInteger string_find(HSQUIRRELVM v) {
  SQString* s = _string(Self(v));
  const SQChar* sub;
  sq_getstring(v, 2, &sub);
  SQInteger start = 0;
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  if (start < 0 || start > s->_len) return 0;
  const char* p = std::strstr(s->_val + start, sub);
  if (!p) return 0;
  return Ret(v, ObjectPtr::Integer(static_cast<SQInteger>(p - s->_val)));
}
template <int (*Convert)(int)>
SQInteger string_case(HSQUIRRELVM v) {
  SQString* s = _string(Self(v));
  std::string out(s->_val, s->_len);
  for (char& c : out) c = static_cast<char>(Convert(static_cast<unsigned char>(c)));
  sq_pushstring(v, out.data(), static_cast<SQInteger>(out.size()));
  return 1;
}

// ---- tables ----
SQInteger table_rawget(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawget(v, 1)) ? 1 : SQ_ERROR; }
SQInteger table_rawset(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawset(v, 1)) ? 0 : SQ_ERROR; }
SQInteger table_rawdelete(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawdeleteslot(v, 1, SQTrue)) ? 1 : SQ_ERROR; }

// ---- arrays ----
std::vector<ObjectPtr>& Values(HSQUIRRELVM v) { return _array(Self(v))->_values; }
SQInteger array_append(HSQUIRRELVM v) {
  Values(v).push_back(v->At(2));
  return 0;
}
SQInteger array_extend(HSQUIRRELVM v) {
  std::vector<ObjectPtr> other = _array(v->At(2))->_values;
  Values(v).insert(Values(v).end(), other.begin(), other.end());
  return 0;
}
SQInteger array_pop(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR; }
SQInteger array_top(HSQUIRRELVM v) {
  if (Values(v).empty()) return sq_throwerror(v, "top() on a empty array");
  return Ret(v, Values(v).back());
}
SQInteger array_insert(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  if (i < 0 || i > static_cast<SQInteger>(Values(v).size())) return sq_throwerror(v, "index out of range");
  Values(v).insert(Values(v).begin() + i, v->At(3));
  return 0;
}
SQInteger array_remove(HSQUIRRELVM v) {
  SQInteger i;
  sq_getinteger(v, 2, &i);
  if (i < 0 || i >= static_cast<SQInteger>(Values(v).size())) return sq_throwerror(v, "idx out of range");
  ObjectPtr removed = Values(v)[i];
  Values(v).erase(Values(v).begin() + i);
  return Ret(v, removed);
}
SQInteger array_resize(HSQUIRRELVM v) {
  SQInteger n;
  sq_getinteger(v, 2, &n);
  if (n < 0) return sq_throwerror(v, "negative size");
  ObjectPtr fill = sq_gettop(v) > 2 ? v->At(3) : ObjectPtr();
  Values(v).resize(n, fill);
  return 0;
}
SQInteger array_reverse(HSQUIRRELVM v) {
  std::reverse(Values(v).begin(), Values(v).end());
  return 0;
}
SQInteger array_slice(HSQUIRRELVM v) {
  SQInteger a, b;
  if (!SliceRange(v, static_cast<SQInteger>(Values(v).size()), a, b)) return SQ_ERROR;
  auto* r = new SQArray(v->_ss, 0);
  r->_values.assign(Values(v).begin() + a, Values(v).begin() + b);
  return Ret(v, ObjectPtr(r));
}
SQInteger array_sort(HSQUIRRELVM v) {
  // Sorts a copy so a comparator that modifies the array cannot break the algorithm.
  std::vector<ObjectPtr> items = Values(v);
  ObjectPtr cmp = sq_gettop(v) > 1 ? v->At(2) : ObjectPtr();
  bool failed = false;
  auto less = [&](const ObjectPtr& a, const ObjectPtr& b) {
    if (failed) return false;
    SQInteger r;
    if (type(cmp) == OT_NULL) {
      failed = !v->Compare(a, b, r);
    } else {
      ObjectPtr args[2] = {a, b}, res;
      failed = !v->CallWith(cmp, v->_roottable, args, 2, res);
      if (!failed && type(res) != OT_INTEGER) failed = !v->RaiseError("compare func failed");
      r = failed ? 0 : _integer(res);
    }
    return r < 0;
  };
  std::stable_sort(items.begin(), items.end(), less);
  if (failed) return SQ_ERROR;
  Values(v) = std::move(items);
  return 0;
}

// ---- closures ----
SQInteger CallClosure(HSQUIRRELVM v, const std::vector<ObjectPtr>& args, bool protect) {
  ObjectPtr ret;
  ObjectPtr self = args.empty() ? v->_roottable : args[0];
  bool ok = v->CallWith(Self(v), self, args.empty() ? nullptr : args.data() + 1,
                        args.empty() ? 0 : static_cast<SQInteger>(args.size()) - 1, ret, !protect);
  if (!ok) return protect ? 0 : SQ_ERROR;
  return Ret(v, ret);
}
SQInteger closure_call(HSQUIRRELVM v) {
  std::vector<ObjectPtr> args;
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) args.push_back(v->At(i));
  return CallClosure(v, args, false);
}
SQInteger closure_pcall(HSQUIRRELVM v) {
  std::vector<ObjectPtr> args;
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) args.push_back(v->At(i));
  return CallClosure(v, args, true);
}
SQInteger closure_acall(HSQUIRRELVM v) { return CallClosure(v, _array(v->At(2))->_values, false); }
SQInteger closure_pacall(HSQUIRRELVM v) { return CallClosure(v, _array(v->At(2))->_values, true); }

// ---- generators ----
SQInteger generator_getstatus(HSQUIRRELVM v) {
  static const char* const kNames[] = {"running", "suspended", "dead"};
  sq_pushstring(v, kNames[_generator(Self(v))->_state], -1);
  return 1;
}

// ---- threads ----
SQInteger thread_call(HSQUIRRELVM v) {
  SQVM* t = _thread(Self(v));
  if (sq_getvmstate(t) != SQ_VMSTATE_IDLE || t->_top < 1) return sq_throwerror(v, "wrong status");
  ObjectPtr func = t->_stack[0], ret;
  SQInteger funcslot = t->_top;
  t->Push(func);
  t->Push(t->_roottable);
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) t->Push(v->At(i));
  if (!t->Call(funcslot, t->_top - funcslot - 1, ret, true)) {
    v->_lasterror = t->_lasterror;
    v->_errorHandled = t->_errorHandled;
    return SQ_ERROR;
  }
  if (t->_suspended) t->_suspendValue = func;
  return Ret(v, ret);
}
SQInteger thread_wakeup(HSQUIRRELVM v) {
  SQVM* t = _thread(Self(v));
  if (!t->_suspended) return sq_throwerror(v, "cannot wakeup a idle thread");
  ObjectPtr val = sq_gettop(v) > 1 ? v->At(2) : ObjectPtr(), ret;
  if (!t->Wakeup(&val, ret, true)) {
    v->_lasterror = t->_lasterror;
    v->_errorHandled = t->_errorHandled;
    return SQ_ERROR;
  }
  return Ret(v, ret);
}
SQInteger thread_getstatus(HSQUIRRELVM v) {
  static const char* const kNames[] = {"idle", "running", "suspended"};
  sq_pushstring(v, kNames[sq_getvmstate(_thread(Self(v)))], -1);
  return 1;
}

// ---- classes and instances ----
SQInteger class_getattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getattributes(v, 1)) ? 1 : SQ_ERROR; }
SQInteger class_setattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_setattributes(v, 1)) ? 1 : SQ_ERROR; }
SQInteger class_instance(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_createinstance(v, 1)) ? 1 : SQ_ERROR; }
SQInteger instance_getclass(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getclass(v, 1)) ? 1 : SQ_ERROR; }

// ---- weak references ----
SQInteger weakref_ref(HSQUIRRELVM v) { return Ret(v, ObjectPtr(_weakref(Self(v))->_obj)); }

const SQRegFunction kNumber[] = {
    {"tofloat", number_tofloat, 1, "n|b"}, {"tointeger", number_tointeger, 1, "n|b"},
    {"tostring", any_tostring, 1, "."}, {"tochar", number_tochar, 1, "n|b"},
    {"weakref", any_weakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kString[] = {
    {"len", any_len, 1, "s"}, {"tointeger", string_tointeger, 1, "s"}, {"tofloat", string_tofloat, 1, "s"},
    {"tostring", any_tostring, 1, "."}, {"slice", string_slice, -2, "snn"}, {"find", string_find, -2, "ssn"},
    {"tolower", string_case<std::tolower>, 1, "s"}, {"toupper", string_case<std::toupper>, 1, "s"},
    {"weakref", any_weakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kTable[] = {
    {"len", any_len, 1, "t"}, {"rawget", table_rawget, 2, "t"}, {"rawset", table_rawset, 3, "t"},
    {"rawdelete", table_rawdelete, 2, "t"}, {"rawin", any_rawin, 2, "t"}, {"weakref", any_weakref, 1, nullptr},
    {"tostring", any_tostring, 1, "."}, {"clear", any_clear, 1, "t"}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kArray[] = {
    {"len", any_len, 1, "a"}, {"append", array_append, 2, "a"}, {"push", array_append, 2, "a"},
    {"extend", array_extend, 2, "aa"}, {"pop", array_pop, 1, "a"}, {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"}, {"remove", array_remove, 2, "an"}, {"resize", array_resize, -2, "an"},
    {"sort", array_sort, -1, "ac"}, {"reverse", array_reverse, 1, "a"}, {"slice", array_slice, -2, "ann"},
    {"weakref", any_weakref, 1, nullptr}, {"tostring", any_tostring, 1, "."}, {"clear", any_clear, 1, "a"},
    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kClosure[] = {
    {"call", closure_call, -1, "c"}, {"pcall", closure_pcall, -1, "c"}, {"acall", closure_acall, 2, "ca"},
    {"pacall", closure_pacall, 2, "ca"}, {"weakref", any_weakref, 1, nullptr}, {"tostring", any_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kGenerator[] = {
    {"getstatus", generator_getstatus, 1, "g"}, {"weakref", any_weakref, 1, nullptr},
    {"tostring", any_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kThread[] = {
    {"call", thread_call, -1, "v"}, {"wakeup", thread_wakeup, -1, "v"}, {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", any_weakref, 1, nullptr}, {"tostring", any_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kClass[] = {
    {"getattributes", class_getattributes, 2, "y."}, {"setattributes", class_setattributes, 3, "y.."},
    {"rawin", any_rawin, 2, "y"}, {"weakref", any_weakref, 1, nullptr}, {"tostring", any_tostring, 1, "."},
    {"instance", class_instance, 1, "y"}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kInstance[] = {
    {"getclass", instance_getclass, 1, "x"}, {"rawin", any_rawin, 2, "x"}, {"weakref", any_weakref, 1, nullptr},
    {"tostring", any_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kWeakref[] = {
    {"ref", weakref_ref, 1, "r"}, {"weakref", any_weakref, 1, nullptr}, {"tostring", any_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr}};

ObjectPtr MakeDelegate(SQVM* v, const SQRegFunction* fns) {
  sq_newtable(v);
  RegisterFunctions(v, fns);
  ObjectPtr t = v->Top();
  v->Pop();
  return t;
}
}  // namespace

void RegisterDefaultDelegates(SQVM* v) {
  SQSharedState* ss = v->_ss;
  ss->_numberDelegate = MakeDelegate(v, kNumber);
  ss->_stringDelegate = MakeDelegate(v, kString);
  ss->_tableDelegate = MakeDelegate(v, kTable);
  ss->_arrayDelegate = MakeDelegate(v, kArray);
  ss->_closureDelegate = MakeDelegate(v, kClosure);
  ss->_generatorDelegate = MakeDelegate(v, kGenerator);
  ss->_threadDelegate = MakeDelegate(v, kThread);
  ss->_classDelegate = MakeDelegate(v, kClass);
  ss->_instanceDelegate = MakeDelegate(v, kInstance);
  ss->_weakrefDelegate = MakeDelegate(v, kWeakref);
}
