// Default delegates: the methods every value of a type answers to (`len`, `tostring`, `call`...).
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Library.h"
#include "platform/squirrel/UserData.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace vost::squirrel {

namespace {
// Stack slot 1 holds the value the method was called on, so the script's own arguments start at
// slot 2.
ObjectPtr& Self(HSQUIRRELVM v) { return v->At(1); }
// Pushes the result and returns 1, which tells the VM that the top of the stack is the return
// value. A native that returns 0 yields null, and SQ_ERROR reports a failure.
SQInteger Ret(HSQUIRRELVM v, const SQObject& o) {
  v->Push(o);
  return 1;
}

// ---- shared by several types ----
SQInteger AnyTostring(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_tostring(v, 1)) ? 1 : SQ_ERROR; }
SQInteger AnyWeakref(HSQUIRRELVM v) { return Ret(v, MakeWeakRef(v, Self(v))); }
SQInteger AnyLen(HSQUIRRELVM v) {
  SQInteger n = sq_getsize(v, 1);
  sq_pushinteger(v, n);
  return 1;
}
SQInteger AnyRawin(HSQUIRRELVM v) {
  const ObjectPtr& self = Self(v);
  // A table is searched directly. Classes and instances go through the raw GetEx below, where just
  // an answer of 1 counts as found and the fetched value is dropped.
  if (GetType(self) == OT_TABLE) return Ret(v, ObjectPtr::Bool(As<SQTable>(self)->Find(v->At(2)) != nullptr));
  ObjectPtr tmp;
  return Ret(v, ObjectPtr::Bool(v->GetEx(self, v->At(2), tmp, true) == 1));
}
SQInteger AnyClear(HSQUIRRELVM v) {
  sq_clear(v, 1);
  return 0;
}

// ---- numbers ----
// Numbers and bools as an integer (bools are 0 and 1).
SQInteger IntegerOf(const SQObject& o) {
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
  return GetType(o) == OT_FLOAT ? static_cast<SQInteger>(AsFloat(o)) : AsInteger(o);
}
SQInteger NumberTofloat(HSQUIRRELVM v) {
  const ObjectPtr& o = Self(v);
  return Ret(v, ObjectPtr::Float(GetType(o) == OT_FLOAT ? AsFloat(o) : static_cast<SQFloat>(AsInteger(o))));
}
SQInteger NumberTointeger(HSQUIRRELVM v) { return Ret(v, ObjectPtr::Integer(IntegerOf(Self(v)))); }
SQInteger NumberTochar(HSQUIRRELVM v) {
  // Keeps the low eight bits, so 321 (256 + 65) gives "A". The length is passed explicitly because
  // `c` has no terminator.
  char c = static_cast<char>(IntegerOf(Self(v)));
  sq_pushstring(v, &c, 1);
  return 1;
}

// ---- strings ----
// A string's number: a float when it holds a '.', else a decimal integer, read as far as it goes
// and held to the integer range.
bool StringNumber(const SQChar* s, ObjectPtr& out) {
  char* end;
  // The '.' alone decides the type: "1.5e3" is read as the float 1500, while "1e3" has no '.' and
  // stops at the integer 1.
  if (std::strchr(s, '.')) {
    double d = std::strtod(s, &end);
    out = ObjectPtr::Float(static_cast<SQFloat>(d));
  } else {
    long long n = std::strtoll(s, &end, 10);
    // "3000000000" becomes 2147483647 here instead of wrapping to a negative number.
    out = ObjectPtr::Integer(static_cast<SQInteger>(std::clamp<long long>(n, INT32_MIN, INT32_MAX)));
  }
  // `end` stays at `s` when no number could be read, as with "abc". `out` has been set by then
  // anyway, so callers must test the result before using it.
  return end != s;
}
SQInteger StringTointeger(HSQUIRRELVM v) {
  ObjectPtr n;
  if (!StringNumber(As<SQString>(Self(v))->m_Val, n)) return sq_throwerror(v, "cannot convert the string");
  // The text may have parsed as a float, so "3.7" passes through IntegerOf and gives 3.
  return Ret(v, ObjectPtr::Integer(IntegerOf(n)));
}
SQInteger StringTofloat(HSQUIRRELVM v) {
  ObjectPtr n;
  if (!StringNumber(As<SQString>(Self(v))->m_Val, n)) return sq_throwerror(v, "cannot convert the string");
  return Ret(v, ObjectPtr::Float(GetType(n) == OT_FLOAT ? AsFloat(n) : static_cast<SQFloat>(AsInteger(n))));
}
// Reads the bounds of a slice from slots 2 and 3; `end` may be left out and then means the full
// length. On success 0 <= start <= end <= len holds, which lets the callers add the bounds to
// pointers and iterators unchecked.
bool SliceRange(HSQUIRRELVM v, SQInteger len, SQInteger& start, SQInteger& end) {
  start = 0;
  end = len;
  sq_getinteger(v, 2, &start);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &end);
  // Negative bounds count from the end and must be converted before the tests below: with len 5,
  // slice(-3, -1) becomes 2 to 4 and yields the items at 2 and 3.
  if (start < 0) start += len;
  if (end < 0) end += len;
  if (start > end) {
    v->RaiseError("wrong indexes");
    return false;
  }
  // With start <= end already known, one test on each side bounds both values. For len 5,
  // slice(-9) leaves start at -4 and fails here.
  if (start < 0 || end > len) {
    v->RaiseError("slice out of range");
    return false;
  }
  return true;
}
SQInteger StringSlice(HSQUIRRELVM v) {
  SQString* s = As<SQString>(Self(v));
  SQInteger a, b;
  if (!SliceRange(v, s->m_Len, a, b)) return SQ_ERROR;
  sq_pushstring(v, s->m_Val + a, b - a);
  return 1;
}
SQInteger StringFind(HSQUIRRELVM v) {
  SQString* s = As<SQString>(Self(v));
  const SQChar* sub = StringArgument(v, 2);
  SQInteger start = 0;
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  if (start < 0 || start >= s->m_Len) return 0;  // nothing is found at the end, not even "".
  const char* p = std::strstr(s->m_Val + start, sub);
  if (!p) return 0;
  // The index counts from the beginning of the string, not from `start`: "abcabc".find("a", 1)
  // gives 3. A miss returns null instead.
  return Ret(v, ObjectPtr::Integer(static_cast<SQInteger>(p - s->m_Val)));
}
// One body serves both case methods, with the C conversion function chosen at compile time. It
// works byte by byte on a copy, so the original string is untouched.
template <int (*Convert)(int)>
SQInteger StringCase(HSQUIRRELVM v) {
  SQString* s = As<SQString>(Self(v));
  std::string out(s->m_Val, s->m_Len);
  // The C functions are undefined for negative values other than EOF, so bytes above 127 must go
  // through unsigned char first.
  for (char& c : out) c = static_cast<char>(Convert(static_cast<unsigned char>(c)));
  sq_pushstring(v, out.data(), static_cast<SQInteger>(out.size()));
  return 1;
}

// ---- tables ----
SQInteger TableRawget(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawget(v, 1)) ? 1 : SQ_ERROR; }
// The key and value are taken from the top of the stack, where the script's arguments already lie.
// The exact count of 3 in kTable guarantees that nothing else is above them.
SQInteger TableRawset(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawset(v, 1)) ? 0 : SQ_ERROR; }
SQInteger TableRawdelete(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_rawdeleteslot(v, 1, SQTrue)) ? 1 : SQ_ERROR; }

// ---- arrays ----
BudgetedVector<ObjectPtr>& Values(HSQUIRRELVM v) { return As<SQArray>(Self(v))->m_Values; }
// False (with the error raised) when an array would pass the size limit.
bool RoomFor(HSQUIRRELVM v, size_t size) {
  // `size` is the size the array would have after the change, so this has to run before the values
  // are touched. Reaching the limit exactly is allowed.
  if (size <= static_cast<size_t>(v->m_Ss->m_MaxContainerSize)) return true;
  v->RaiseError("%s", kOutOfMemory);
  return false;
}
SQInteger ArrayAppend(HSQUIRRELVM v) {
  if (!RoomFor(v, Values(v).size() + 1)) return SQ_ERROR;
  Values(v).push_back(v->At(2));
  return 0;
}
SQInteger ArrayExtend(HSQUIRRELVM v) {
  if (!RoomFor(v, Values(v).size() + As<SQArray>(v->At(2))->m_Values.size())) return SQ_ERROR;
  // Extending an array by itself makes both operands the same vector, and inserting a vector's own
  // range into it is not allowed. The copy makes a.extend(a) double the array.
  BudgetedVector<ObjectPtr> other = As<SQArray>(v->At(2))->m_Values;
  Values(v).insert(Values(v).end(), other.begin(), other.end());
  return 0;
}
SQInteger ArrayPop(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR; }
SQInteger ArrayTop(HSQUIRRELVM v) {
  if (Values(v).empty()) return sq_throwerror(v, "top() on a empty array");
  return Ret(v, Values(v).back());
}
SQInteger ArrayInsert(HSQUIRRELVM v) {
  const SQInteger i = NumberArgument(v, 2);
  // An index equal to the size is accepted and appends; ArrayRemove refuses it because no item is
  // there.
  if (i < 0 || i > static_cast<SQInteger>(Values(v).size())) return sq_throwerror(v, "index out of range");
  if (!RoomFor(v, Values(v).size() + 1)) return SQ_ERROR;
  Values(v).insert(Values(v).begin() + i, v->At(3));
  return 0;
}
SQInteger ArrayRemove(HSQUIRRELVM v) {
  const SQInteger i = NumberArgument(v, 2);
  if (i < 0 || i >= static_cast<SQInteger>(Values(v).size())) return sq_throwerror(v, "idx out of range");
  // Holds a reference across the erase, so the value is still alive when it is pushed as the
  // result.
  ObjectPtr removed = Values(v)[i];
  Values(v).erase(Values(v).begin() + i);
  return Ret(v, removed);
}
SQInteger ArrayResize(HSQUIRRELVM v) {
  const SQInteger n = NumberArgument(v, 2);
  // Must come before RoomFor, whose unsigned parameter would turn -1 into a huge size and report
  // the wrong error.
  if (n < 0) return sq_throwerror(v, "negative size");
  if (!RoomFor(v, n)) return SQ_ERROR;
  // The fill value goes just into newly added slots and is null when not given. Shrinking drops
  // items from the end.
  ObjectPtr fill = sq_gettop(v) > 2 ? v->At(3) : ObjectPtr();
  Values(v).resize(n, fill);
  return 0;
}
SQInteger ArrayReverse(HSQUIRRELVM v) {
  std::reverse(Values(v).begin(), Values(v).end());
  return 0;
}
SQInteger ArraySlice(HSQUIRRELVM v) {
  SQInteger a, b;
  if (!SliceRange(v, static_cast<SQInteger>(Values(v).size()), a, b)) return SQ_ERROR;
  // `r` owns the new array from the start. The copy is shallow: tables and other objects inside
  // are shared with the source array.
  ObjectPtr r(new SQArray(v->m_Ss, 0));
  As<SQArray>(r)->m_Values.assign(Values(v).begin() + a, Values(v).begin() + b);
  return Ret(v, r);
}
// A stable bottom-up merge sort that reads only inside the array whatever the comparator answers
// (std::stable_sort's insertion step runs off the front when the answers contradict each other).
template <class Less>
void MergeSort(BudgetedVector<ObjectPtr>& items, Less less) {
  const size_t n = items.size();
  // Uses the same allocator as `items`, which the swap at the end of each pass may depend on.
  BudgetedVector<ObjectPtr> merged(n, items.get_allocator());
  // Each pass merges neighbouring sorted runs of `width` items into runs twice as long. Five items
  // take passes of width 1, 2 and 4.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // Clamping to n handles an incomplete last pair: with n = 5 and width 2, lo = 4 gives mid =
      // hi = 5, so the single leftover item is just moved across.
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      // The right item wins just when it is strictly less, so ties keep their original order. Both
      // indexes are tested against their run's end before a comparison, and `k` advances once for
      // each item taken, so wrong answers can misorder the items but not push an index out of
      // range.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) merged[k++] = std::move(less(items[j], items[i]) ? items[j++] : items[i++]);
      while (i < mid) merged[k++] = std::move(items[i++]);
      while (j < hi) merged[k++] = std::move(items[j++]);
    }
    // After the swap `items` holds the pass's result, both for the next pass and on return; the
    // emptied values left in `merged` are overwritten by the next pass.
    items.swap(merged);
  }
}
// A comparator's number counts by its sign: -0.5 puts the first item first, as -1 does (NaN
// counts as equal).
SQInteger ComparatorSign(const SQObject& answer) {
  // Expects an integer or a float; ArraySort rejects other answers before calling this.
  if (GetType(answer) == OT_INTEGER) return AsInteger(answer);
  const SQFloat f = AsFloat(answer);
  return f < 0 ? -1 : f > 0 ? 1 : 0;
}
SQInteger ArraySort(HSQUIRRELVM v) {
  // Sorts a copy so a comparator that modifies the array cannot break the algorithm.
  BudgetedVector<ObjectPtr> items = Values(v);
  ObjectPtr cmp = sq_gettop(v) > 1 ? v->At(2) : ObjectPtr();
  // Once set, `less` answers false without running more script, so the merge finishes quickly and
  // the error is returned with the sorted copy discarded.
  bool failed = false;
  auto less = [&](const ObjectPtr& a, const ObjectPtr& b) {
    if (failed) return false;
    SQInteger r;
    if (GetType(cmp) == OT_NULL) {
      failed = !v->Compare(a, b, r);
    } else {
      ObjectPtr args[2] = {a, b}, res;
      // The comparator runs with the root table as its `this` and gets the two items as its
      // arguments.
      failed = !v->CallWith(cmp, v->m_Roottable, args, 2, res);
      // An error that already is a string is kept, so the script sees the comparator's own
      // message; other values are replaced by this general one.
      if (failed && GetType(v->m_Lasterror) != OT_STRING) v->RaiseError("compare func failed");
      if (!failed && GetType(res) != OT_INTEGER && GetType(res) != OT_FLOAT)
        failed = !v->RaiseError("Invalid qsort, probably compare function defect");
      r = failed ? 0 : ComparatorSign(res);
    }
    return r < 0;
  };
  MergeSort(items, less);
  if (failed) return SQ_ERROR;
  // Replaces the whole contents, so items the comparator added to or removed from the array during
  // the sort have no effect on the result.
  Values(v) = std::move(items);
  return 0;
}

// ---- closures ----
// args[0] is the called function's `this`: without it the call has too few parameters.
SQInteger CallClosure(HSQUIRRELVM v, const std::vector<ObjectPtr>& args, bool protect) {
  if (args.empty()) return sq_throwerror(v, "wrong number of parameters");
  ObjectPtr ret;
  // Splits off `this`: with args {t, 1, 2} the function gets t as `this` and two arguments.
  bool ok = v->CallWith(Self(v), args[0], args.data() + 1, static_cast<SQInteger>(args.size()) - 1, ret, !protect);
  if (!ok) return SQ_ERROR;  // pcall only keeps the error handler out
  return Ret(v, ret);
}
SQInteger ClosureCall(HSQUIRRELVM v) {
  std::vector<ObjectPtr> args;
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) args.push_back(v->At(i));
  return CallClosure(v, args, false);
}
SQInteger ClosurePcall(HSQUIRRELVM v) {
  std::vector<ObjectPtr> args;
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) args.push_back(v->At(i));
  return CallClosure(v, args, true);
}
// Copies the list, so the called function may change the array without disturbing its own
// arguments. The first item serves as `this`, and an empty array fails in CallClosure.
std::vector<ObjectPtr> ArrayArguments(HSQUIRRELVM v) {
  const BudgetedVector<ObjectPtr>& values = As<SQArray>(v->At(2))->m_Values;
  return std::vector<ObjectPtr>(values.begin(), values.end());
}
SQInteger ClosureAcall(HSQUIRRELVM v) { return CallClosure(v, ArrayArguments(v), false); }
SQInteger ClosurePacall(HSQUIRRELVM v) { return CallClosure(v, ArrayArguments(v), true); }

// A copy of the function whose calls all run with `this` = the given object (held weakly).
SQInteger ClosureBindenv(HSQUIRRELVM v) {
  const ObjectPtr& f = Self(v);
  ObjectPtr env = MakeWeakRef(v, v->At(2));
  if (GetType(f) == OT_CLOSURE) {
    SQClosure* src = As<SQClosure>(f);
    // The new closure shares the prototype but gets its own lists of outer values and default
    // parameters; the source keeps its own environment.
    auto* c = new SQClosure(v->m_Ss, src->Proto());
    ObjectPtr keep(c);
    c->m_Outervalues = src->m_Outervalues;
    c->m_Defaultparams = src->m_Defaultparams;
    c->m_Env = env;
    return Ret(v, keep);
  }
  SQNativeClosure* src = As<SQNativeClosure>(f);
  auto* c = new SQNativeClosure(v->m_Ss, src->m_Function);
  ObjectPtr keep(c);
  c->m_Outervalues = src->m_Outervalues;
  c->m_Name = src->m_Name;
  // The argument checks are copied too, so the bound native accepts the same calls as the source.
  c->m_Nparamscheck = src->m_Nparamscheck;
  c->m_Typecheck = src->m_Typecheck;
  c->m_Env = env;
  return Ret(v, keep);
}
ObjectPtr ParameterName(const SQFunctionProto* p, SQInteger k) {
  // A parameter is live from the first instruction, so both the slot and a start at 0 must match.
  // Slot 0 gives "this", which SQFuncState's constructor declares there. Null is returned when no
  // record fits.
  for (const SQLocalVarInfo& lv : p->m_Localvarinfos)
    if (lv.pos == k && lv.startOp == 0) return lv.name;
  return ObjectPtr();
}
// name, parameters and source of a script function; name, parameter check and masks of a native.
SQInteger ClosureGetinfos(HSQUIRRELVM v) {
  SQSharedState* ss = v->m_Ss;
  ObjectPtr info(ss->NewTable());
  auto put = [&](const char* key, const ObjectPtr& val) { As<SQTable>(info)->NewSlot(ss->String(key), val); };
  const ObjectPtr& f = Self(v);
  if (GetType(f) == OT_CLOSURE) {
    SQFunctionProto* p = As<SQClosure>(f)->Proto();
    ObjectPtr params(new SQArray(ss, 0));
    for (SQInteger k = 0; k < p->m_Nparams; ++k) As<SQArray>(params)->m_Values.push_back(ParameterName(p, k));
    if (p->m_Varparams) As<SQArray>(params)->m_Values.push_back(ss->String("..."));
    put("native", ObjectPtr::Bool(false));
    put("name", p->m_Name);
    put("src", p->m_Sourcename);
    put("parameters", params);
    put("varargs", ObjectPtr::Bool(p->m_Varparams));
  } else {
    SQNativeClosure* nc = As<SQNativeClosure>(f);
    // Stays null when the native has no type masks, so scripts see null instead of an empty array.
    ObjectPtr masks;
    if (!nc->m_Typecheck.empty()) {
      masks = ObjectPtr(new SQArray(ss, 0));
      for (SQInteger m : nc->m_Typecheck) As<SQArray>(masks)->m_Values.push_back(ObjectPtr::Integer(m));
    }
    put("native", ObjectPtr::Bool(true));
    put("name", nc->m_Name);
    put("paramscheck", ObjectPtr::Integer(nc->m_Nparamscheck));
    put("typecheck", masks);
  }
  return Ret(v, info);
}

// ---- generators ----
SQInteger GeneratorGetstatus(HSQUIRRELVM v) {
  // Indexed by the generator's state value, so the order of the names must follow the state enum.
  static const char* const kNames[] = {"running", "suspended", "dead"};
  sq_pushstring(v, kNames[As<SQGenerator>(Self(v))->m_State], -1);
  return 1;
}

// ---- threads ----
SQInteger ThreadCall(HSQUIRRELVM v) {
  SQVM* t = As<SQVM>(Self(v));
  // The thread must be idle and still have its function at the bottom of its stack, which is read
  // just below.
  if (sq_getvmstate(t) != SQ_VMSTATE_IDLE || t->m_Top < 1) return sq_throwerror(v, "wrong status");
  ObjectPtr func = t->m_Stack[0], ret;
  SQInteger funcslot = t->m_Top;
  t->Push(func);
  t->Push(t->m_Roottable);
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) t->Push(v->At(i));
  // Counts `this` but not the function: th.call(5, 6) pushes the function, the root table, 5 and
  // 6, which gives 3.
  const SQInteger nargs = t->m_Top - funcslot - 1;
  const bool wrongCount = GetType(func) == OT_CLOSURE && !SQVM::AcceptsArguments(As<SQClosure>(func)->Proto(), nargs);
  if (!t->Call(funcslot, nargs, ret, false)) {
    // A wrong argument count is reported from the thread's own stack, empty as nothing started.
    if (wrongCount) t->CallErrorHandler(t->m_Lasterror);
    // Each VM keeps its own last error, so it is carried over to the caller, together with the
    // flag that says whether it has been handled.
    v->m_Lasterror = t->m_Lasterror;
    v->m_ErrorHandled = t->m_ErrorHandled;
    return SQ_ERROR;
  }
  if (t->m_Suspended) t->m_SuspendValue = func;
  return Ret(v, ret);
}
SQInteger ThreadWakeup(HSQUIRRELVM v) {
  SQVM* t = As<SQVM>(Self(v));
  // Tested before the suspended flag, so a thread that wakes itself or is inside a call gets the
  // "running" message and not the "idle" one.
  if (t == v || t->m_Nesting > 0) return sq_throwerror(v, "cannot wakeup a running thread");
  if (!t->m_Suspended) return sq_throwerror(v, "cannot wakeup a idle thread");
  // The optional argument is handed to the thread as it resumes; null is handed over when it is
  // missing.
  ObjectPtr val = sq_gettop(v) > 1 ? v->At(2) : ObjectPtr(), ret;
  if (!t->Wakeup(&val, ret, true)) {
    v->m_Lasterror = t->m_Lasterror;
    v->m_ErrorHandled = t->m_ErrorHandled;
    return SQ_ERROR;
  }
  return Ret(v, ret);
}
SQInteger ThreadGetstatus(HSQUIRRELVM v) {
  // Indexed by sq_getvmstate, so the order must match the SQ_VMSTATE constants.
  static const char* const kNames[] = {"idle", "running", "suspended"};
  sq_pushstring(v, kNames[sq_getvmstate(As<SQVM>(Self(v)))], -1);
  return 1;
}

// ---- classes and instances ----
SQInteger ClassGetattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getattributes(v, 1)) ? 1 : SQ_ERROR; }
SQInteger ClassSetattributes(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_setattributes(v, 1)) ? 1 : SQ_ERROR; }
SQInteger ClassInstance(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_createinstance(v, 1)) ? 1 : SQ_ERROR; }
SQInteger InstanceGetclass(HSQUIRRELVM v) { return SQ_SUCCEEDED(sq_getclass(v, 1)) ? 1 : SQ_ERROR; }

// ---- weak references ----
SQInteger WeakrefRef(HSQUIRRELVM v) { return Ret(v, ObjectPtr(As<SQWeakRef>(Self(v))->m_Obj)); }

// Each entry gives the name, function, argument count and type mask. Counts include `this`: a
// positive one is exact, a negative one is a minimum. The mask has one item per slot, with "|"
// joining alternatives and "." taking any type; a null mask skips the type check. The entry with a
// null name ends the list.
const SQRegFunction kNumber[] = {
    {"tofloat", NumberTofloat, 1, "n|b"}, {"tointeger", NumberTointeger, 1, "n|b"},
    {"tostring", AnyTostring, 1, "."}, {"tochar", NumberTochar, 1, "n|b"},
    {"weakref", AnyWeakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kString[] = {
    {"len", AnyLen, 1, "s"}, {"tointeger", StringTointeger, 1, "s"}, {"tofloat", StringTofloat, 1, "s"},
    {"tostring", AnyTostring, 1, "."}, {"slice", StringSlice, -1, "snn"}, {"find", StringFind, -2, "ssn"},
    {"tolower", StringCase<std::tolower>, 1, "s"}, {"toupper", StringCase<std::toupper>, 1, "s"},
    {"weakref", AnyWeakref, 1, nullptr}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kTable[] = {
    {"len", AnyLen, 1, "t"}, {"rawget", TableRawget, 2, "t"}, {"rawset", TableRawset, 3, "t"},
    {"rawdelete", TableRawdelete, 2, "t"}, {"rawin", AnyRawin, 2, "t"}, {"weakref", AnyWeakref, 1, nullptr},
    {"tostring", AnyTostring, 1, "."}, {"clear", AnyClear, 1, "t"}, {nullptr, nullptr, 0, nullptr}};
// These masks do work the functions rely on: "aa" for extend is what allows ArrayExtend to cast
// slot 2 to SQArray without a test.
const SQRegFunction kArray[] = {
    {"len", AnyLen, 1, "a"}, {"append", ArrayAppend, 2, "a"}, {"push", ArrayAppend, 2, "a"},
    {"extend", ArrayExtend, 2, "aa"}, {"pop", ArrayPop, 1, "a"}, {"top", ArrayTop, 1, "a"},
    {"insert", ArrayInsert, 3, "an"}, {"remove", ArrayRemove, 2, "an"}, {"resize", ArrayResize, -2, "an"},
    {"sort", ArraySort, -1, "ac"}, {"reverse", ArrayReverse, 1, "a"}, {"slice", ArraySlice, -1, "ann"},
    {"weakref", AnyWeakref, 1, nullptr}, {"tostring", AnyTostring, 1, "."}, {"clear", AnyClear, 1, "a"},
    {nullptr, nullptr, 0, nullptr}};
// The "ca" mask likewise backs the cast in ArrayArguments, and bindenv takes an instance, a class
// or a table as its environment.
const SQRegFunction kClosure[] = {
    {"call", ClosureCall, -1, "c"}, {"pcall", ClosurePcall, -1, "c"}, {"acall", ClosureAcall, 2, "ca"},
    {"pacall", ClosurePacall, 2, "ca"}, {"bindenv", ClosureBindenv, 2, "cx|y|t"},
    {"getinfos", ClosureGetinfos, 1, "c"}, {"weakref", AnyWeakref, 1, nullptr}, {"tostring", AnyTostring, 1, "."},
    {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kGenerator[] = {
    {"getstatus", GeneratorGetstatus, 1, "g"}, {"weakref", AnyWeakref, 1, nullptr},
    {"tostring", AnyTostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kThread[] = {
    {"call", ThreadCall, -1, "v"}, {"wakeup", ThreadWakeup, -1, "v"}, {"getstatus", ThreadGetstatus, 1, "v"},
    {"weakref", AnyWeakref, 1, nullptr}, {"tostring", AnyTostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kClass[] = {
    {"getattributes", ClassGetattributes, 2, "y."}, {"setattributes", ClassSetattributes, 3, "y.."},
    {"rawin", AnyRawin, 2, "y"}, {"weakref", AnyWeakref, 1, nullptr}, {"tostring", AnyTostring, 1, "."},
    {"instance", ClassInstance, 1, "y"}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kInstance[] = {
    {"getclass", InstanceGetclass, 1, "x"}, {"rawin", AnyRawin, 2, "x"}, {"weakref", AnyWeakref, 1, nullptr},
    {"tostring", AnyTostring, 1, "."}, {nullptr, nullptr, 0, nullptr}};
const SQRegFunction kWeakref[] = {
    {"ref", WeakrefRef, 1, "r"}, {"weakref", AnyWeakref, 1, nullptr}, {"tostring", AnyTostring, 1, "."},
    {nullptr, nullptr, 0, nullptr}};

// Builds the table on the VM's stack, where RegisterFunctions fills it. `t` must take its
// reference before the Pop, or the table could be freed; the stack ends at its former height.
ObjectPtr MakeDelegate(SQVM* v, const SQRegFunction* fns) {
  sq_newtable(v);
  RegisterFunctions(v, fns);
  ObjectPtr t = v->Top();
  v->Pop();
  return t;
}
}  // namespace

// Stores the method tables in the shared state, so VMs that share it answer to the same methods.
// Numbers and bools use one table, as the "n|b" masks in kNumber show.
void RegisterDefaultDelegates(SQVM* v) {
  SQSharedState* ss = v->m_Ss;
  ss->m_NumberDelegate = MakeDelegate(v, kNumber);
  ss->m_StringDelegate = MakeDelegate(v, kString);
  ss->m_TableDelegate = MakeDelegate(v, kTable);
  ss->m_ArrayDelegate = MakeDelegate(v, kArray);
  ss->m_ClosureDelegate = MakeDelegate(v, kClosure);
  ss->m_GeneratorDelegate = MakeDelegate(v, kGenerator);
  ss->m_ThreadDelegate = MakeDelegate(v, kThread);
  ss->m_ClassDelegate = MakeDelegate(v, kClass);
  ss->m_InstanceDelegate = MakeDelegate(v, kInstance);
  ss->m_WeakrefDelegate = MakeDelegate(v, kWeakref);
}

}  // namespace vost::squirrel
