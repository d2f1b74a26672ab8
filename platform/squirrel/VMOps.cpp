// Value operations: indexing with delegates and metamethods, arithmetic, comparison, conversion.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/IntegerArith.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/String.h"
#include "platform/squirrel/UserData.h"
#include "platform/squirrel/VM.h"
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vost::squirrel {

namespace {
const ObjectPtr& DefaultDelegate(SQSharedState* ss, SQObjectType t) {
  static const ObjectPtr none;
  switch (t) {
    case OT_TABLE: return ss->m_TableDelegate;
    case OT_ARRAY: return ss->m_ArrayDelegate;
    case OT_STRING: return ss->m_StringDelegate;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: return ss->m_NumberDelegate;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: return ss->m_ClosureDelegate;
    case OT_GENERATOR: return ss->m_GeneratorDelegate;
    case OT_THREAD: return ss->m_ThreadDelegate;
    case OT_CLASS: return ss->m_ClassDelegate;
    case OT_INSTANCE: return ss->m_InstanceDelegate;
    case OT_WEAKREF: return ss->m_WeakrefDelegate;
    default: return none;
  }
}

// A table's or userdata's metamethods are its delegate's own slots, not the delegate's delegates'.
bool FromDelegate(SQTable* delegate, const SQObject& name, ObjectPtr& dest) {
  return delegate && delegate->Get(name, dest);
}

SQTable* DelegateOf(const SQObject& o) {
  return GetType(o) == OT_TABLE ? As<SQTable>(o)->m_Delegate : As<SQUserData>(o)->m_Delegate;
}

bool ArrayIndex(const SQObject& key, SQInteger& idx) {
  if (GetType(key) == OT_INTEGER) idx = AsInteger(key);
  else if (GetType(key) == OT_FLOAT) idx = static_cast<SQInteger>(AsFloat(key));
  else return false;
  return true;
}
}  // namespace

bool SQVM::GetMetaMethod(const SQObject& o, int mm, ObjectPtr& out) {
  const ObjectPtr& name = m_Ss->m_MetamethodNames[mm];
  switch (GetType(o)) {
    case OT_TABLE: return FromDelegate(As<SQTable>(o)->m_Delegate, name, out);
    case OT_USERDATA: return FromDelegate(As<SQUserData>(o)->m_Delegate, name, out);
    case OT_INSTANCE: return As<SQInstance>(o)->Class() && As<SQInstance>(o)->Class()->GetMetaMethod(mm, out);
    case OT_CLASS: return (mm == kMtInherited || mm == kMtNewmember) && As<SQClass>(o)->GetMetaMethod(mm, out);
    default: return false;
  }
}

bool SQVM::CallMetaMethod(const SQObject& self, int mm, const SQObject* args, SQInteger nargs, ObjectPtr& ret) {
  ObjectPtr method, self2(self);
  return GetMetaMethod(self, mm, method) && CallWith(method, self2, args, nargs, ret);
}

// Containers hand out the object a stored weak reference points to, not the reference.
int Found(ObjectPtr& dest) {
  ReadThroughWeakRef(dest);
  return 1;
}

int SQVM::GetEx(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw) {
  switch (GetType(self)) {
    case OT_TABLE: {
      SQTable* t = As<SQTable>(self);
      if (t->Get(key, dest)) return Found(dest);
      if (t->m_Delegate) return FromDelegates(self, key, dest, raw);
      break;
    }
    case OT_ARRAY: {
      SQInteger idx;
      if (ArrayIndex(key, idx)) return As<SQArray>(self)->Get(idx, dest) ? Found(dest) : 0;
      break;
    }
    case OT_STRING: {
      SQInteger idx;
      if (ArrayIndex(key, idx)) {
        if (idx < 0 || idx >= As<SQString>(self)->m_Len) return 0;
        dest = ObjectPtr::Integer(As<SQString>(self)->m_Val[idx]);
        return 1;
      }
      break;
    }
    case OT_INSTANCE: {
      if (As<SQInstance>(self)->Get(key, dest)) return Found(dest);
      ObjectPtr key2(key);
      if (!raw && CallMetaMethod(self, kMtGet, &key2, 1, dest)) return 1;
      break;  // a failing _get leaves the default methods
    }
    case OT_CLASS:  // a class's default methods can only be called (GetCallee), not read
      return As<SQClass>(self)->Get(key, dest) ? Found(dest) : 0;
    case OT_USERDATA: return As<SQUserData>(self)->m_Delegate ? FromDelegates(self, key, dest, raw) : 0;
    default: break;
  }
  if (raw) return 0;
  const ObjectPtr& dd = DefaultDelegate(m_Ss, GetType(self));
  return GetType(dd) == OT_TABLE && As<SQTable>(dd)->Get(key, dest) ? 1 : 0;
}

// Past the own slots of a table or userdata that has a delegate, in 2.2's order: the slots of its
// delegates, the default methods of tables (the delegates being tables), then the _get of each level.
int SQVM::FromDelegates(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw) {
  for (SQTable* d = DelegateOf(self); d; d = d->m_Delegate)
    if (d->Get(key, dest)) return Found(dest);
  if (raw) return 0;
  const ObjectPtr& methods = DefaultDelegate(m_Ss, OT_TABLE);
  if (GetType(methods) == OT_TABLE && As<SQTable>(methods)->Get(key, dest)) return 1;
  ObjectPtr key2(key);
  return CallThroughDelegates(self, kMtGet, &key2, 1, dest) ? 1 : 0;  // a failing _get means the slot is missing
}

// 2.2 looks a missing slot up in a delegate as it does in the table, so each level of the chain
// (the table, its delegate, that one's delegate...) whose own delegate has the metamethod is
// asked in turn, the deepest level first, until one succeeds.
bool SQVM::CallThroughDelegates(const SQObject& self, int mm, const SQObject* args, SQInteger nargs, ObjectPtr& ret) {
  const SQTable* first = DelegateOf(self);
  if (first && first->m_Delegate) {  // a chain: its deeper levels first
    std::vector<ObjectPtr> deeper;  // outermost first
    for (SQTable* d = DelegateOf(self); d->m_Delegate; d = d->m_Delegate) deeper.emplace_back(d);
    for (auto l = deeper.rbegin(); l != deeper.rend(); ++l)
      if (CallMetaMethod(*l, mm, args, nargs, ret)) return true;
  }
  return CallMetaMethod(self, mm, args, nargs, ret);
}

bool SQVM::IsRunningThis(const SQObject& o) {
  if (m_Callstack.Empty()) return false;
  const SQObject& self = m_Stack[m_Callstack.Back().base];
  if (GetType(self) != GetType(o)) return false;
  switch (GetType(o)) {
    case OT_NULL: return true;
    case OT_INTEGER:
    case OT_BOOL: return AsInteger(o) == AsInteger(self);
    case OT_FLOAT: return std::memcmp(&o._unVal.fFloat, &self._unVal.fFloat, sizeof(SQFloat)) == 0;  // bits, as 2.2
    default: return o._unVal.pRefCounted == self._unVal.pRefCounted;
  }
}

int SQVM::RootSlot(const SQObject& key, ObjectPtr& dest) {
  return GetType(m_Roottable) == OT_TABLE && As<SQTable>(m_Roottable)->Get(key, dest) ? Found(dest) : 0;
}

int SQVM::SetRootSlot(const SQObject& self, const SQObject& key, const SQObject& val) {
  const bool past = GetType(self) & SQOBJECT_DELEGABLE;  // tables, instances and userdata only, as 2.2
  return past && GetType(m_Roottable) == OT_TABLE && As<SQTable>(m_Roottable)->Set(key, val) ? 1 : 0;
}

int SQVM::GetOrRoot(const SQObject& self, const SQObject& key, ObjectPtr& dest) {
  const int r = GetEx(self, key, dest, false);
  return r == 0 && IsRunningThis(self) ? RootSlot(key, dest) : r;
}

int SQVM::SetOrRoot(const SQObject& self, const SQObject& key, const SQObject& val) {
  const int r = SetEx(self, key, val, false);
  return r == 0 && IsRunningThis(self) ? SetRootSlot(self, key, val) : r;
}

bool SQVM::GetCallee(const SQObject& self, const SQObject& key, ObjectPtr& dest) {
  const int r = GetOrRoot(self, key, dest);
  if (r == 1) return true;
  return r == 0 && ClassMethodOrMissing(self, key, dest);
}

bool SQVM::ClassMethodOrMissing(const SQObject& self, const SQObject& key, ObjectPtr& dest) {
  const ObjectPtr& methods = m_Ss->m_ClassDelegate;
  if (GetType(self) == OT_CLASS && GetType(methods) == OT_TABLE && As<SQTable>(methods)->Get(key, dest)) return true;
  return RaiseMissingIndex(key);
}

// Strings and numbers are named by their text, other keys by their type.
bool SQVM::RaiseMissingIndex(const SQObject& key) {
  switch (GetType(key)) {
    case OT_STRING: return RaiseError("the index '%s' does not exist", As<SQString>(key)->m_Val);
    case OT_INTEGER:
    case OT_FLOAT: return RaiseError("the index '%s' does not exist", PrintableValue(key).c_str());
    default: return RaiseError("the index '%s' does not exist", TypeName(GetType(key)));
  }
}

bool SQVM::Get(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw) {
  int r = GetEx(self, key, dest, raw);
  if (r == 0) RaiseMissingIndex(key);
  return r == 1;
}

int SQVM::SetEx(const SQObject& self, const SQObject& key, const SQObject& val, bool raw) {
  switch (GetType(self)) {
    case OT_TABLE: {
      if (As<SQTable>(self)->Set(key, val)) return 1;
      for (SQTable* d = As<SQTable>(self)->m_Delegate; d; d = d->m_Delegate)  // a delegate's slot is set where it is
        if (d->Set(key, val)) return 1;
      break;
    }
    case OT_ARRAY: {
      SQInteger idx;
      if (!ArrayIndex(key, idx)) return 0;
      return As<SQArray>(self)->Set(idx, val) ? 1 : 0;
    }
    case OT_INSTANCE:
      if (As<SQInstance>(self)->Set(key, val)) return 1;
      break;
    default: break;  // class members change only through `<-`
  }
  if (raw) return 0;
  // A failing _set means the slot is missing.
  ObjectPtr args[2] = {ObjectPtr(key), ObjectPtr(val)}, ignored;
  if (GetType(self) == OT_TABLE) return CallThroughDelegates(self, kMtSet, args, 2, ignored) ? 1 : 0;
  return CallMetaMethod(self, kMtSet, args, 2, ignored) ? 1 : 0;
}

bool SQVM::Set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw) {
  int r = SetEx(self, key, val, raw);
  if (r == 0) RaiseMissingIndex(key);
  return r == 1;
}

int SQVM::RawGet(const SQObject& self, const SQObject& key, ObjectPtr& dest) {
  if (GetType(self) != OT_TABLE) return GetEx(self, key, dest, true);
  return As<SQTable>(self)->Get(key, dest) ? Found(dest) : 0;
}

bool SQVM::RawSet(const SQObject& self, const SQObject& key, const SQObject& val) {
  if (GetType(self) != OT_TABLE) return Set(self, key, val, true);
  if (GetType(key) == OT_NULL) return RaiseError("null key");
  SQTable* t = As<SQTable>(self);
  if (t->CountUsed() >= m_Ss->m_MaxContainerSize && !t->Find(key)) return RaiseError("%s", kOutOfMemory);
  t->NewSlot(key, val);
  return true;
}

bool SQVM::NewSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool bstatic) {
  if (GetType(key) == OT_NULL) return RaiseError("null cannot be used as index");
  switch (GetType(self)) {
    case OT_TABLE:  // a failing _newslot leaves the table to take the slot itself
      if (As<SQTable>(self)->m_Delegate && !As<SQTable>(self)->Find(key) && NewSlotByMetaMethod(self, key, val)) return true;
      return RawSet(self, key, val);
    case OT_CLASS:
      if (!As<SQClass>(self)->NewSlot(m_Ss, key, val, bstatic))
        return RaiseError("trying to modify a class that has already been instantiated");
      return true;
    case OT_INSTANCE:  // only through _newslot; its own error is reported as 2.2 words it
      return NewSlotByMetaMethod(self, key, val) || RaiseError("class instances do not support the new slot operator");
    default: return RaiseError("indexing %s with %s", TypeName(GetType(self)), TypeName(GetType(key)));
  }
}

bool SQVM::NewSlotByMetaMethod(const SQObject& self, const SQObject& key, const SQObject& val) {
  ObjectPtr args[2] = {ObjectPtr(key), ObjectPtr(val)}, ignored;
  return CallMetaMethod(self, kMtNewslot, args, 2, ignored);
}

bool SQVM::DeleteSlot(const SQObject& self, const SQObject& key, ObjectPtr& res, bool raw) {
  ObjectPtr key2(key);
  if (GetType(self) == OT_INSTANCE)  // only through _delslot, as NewSlot
    return CallMetaMethod(self, kMtDelslot, &key2, 1, res) || RaiseError("cannot delete a slot from instance");
  if (GetType(self) != OT_TABLE) return RaiseError("attempt to delete a slot from a %s", TypeName(GetType(self)));
  // A failing _delslot leaves the table to delete the slot itself.
  if (!raw && CallMetaMethod(self, kMtDelslot, &key2, 1, res)) return true;
  if (!As<SQTable>(self)->Take(key, res)) return RaiseMissingIndex(key);
  ReadThroughWeakRef(res);  // as a read of the slot would
  return true;
}

bool SQVM::IsEqual(const SQObject& a, const SQObject& b) {
  if (GetType(a) == GetType(b)) return RawEqual(a, b);
  if ((GetType(a) & SQOBJECT_NUMERIC) && (GetType(b) & SQOBJECT_NUMERIC)) {
    SQFloat x = GetType(a) == OT_INTEGER ? static_cast<SQFloat>(AsInteger(a)) : AsFloat(a);
    SQFloat y = GetType(b) == OT_INTEGER ? static_cast<SQFloat>(AsInteger(b)) : AsFloat(b);
    return x == y;
  }
  return false;
}

namespace {
char ArithSymbol(int op) {
  switch (op) {
    case kOpAdd: return '+';
    case kOpSub: return '-';
    case kOpMul: return '*';
    case kOpDiv: return '/';
    default: return '%';
  }
}
int ArithMeta(int op) {
  switch (op) {
    case kOpAdd: return kMtAdd;
    case kOpSub: return kMtSub;
    case kOpMul: return kMtMul;
    case kOpDiv: return kMtDiv;
    default: return kMtModulo;
  }
}
}  // namespace

bool SQVM::Arith(int op, const SQObject& a, const SQObject& b, ObjectPtr& res) {
  bool bitwise = op >= kOpBand && op <= kOpUshr;
  if (GetType(a) == OT_INTEGER && GetType(b) == OT_INTEGER) {
    SQInteger r;
    if (IntegerArith(op, AsInteger(a), AsInteger(b), r)) {
      res = ObjectPtr::Integer(r);
      return true;
    }
    if (AsInteger(b) != 0) return RaiseError("integer overflow");  // INT_MIN / -1: no 32-bit result
    return RaiseError(op == kOpDiv ? "division by zero" : "modulo by zero");
  }
  if (bitwise) return RaiseError("bitwise op between '%s' and '%s'", TypeName(GetType(a)), TypeName(GetType(b)));
  if ((GetType(a) & SQOBJECT_NUMERIC) && (GetType(b) & SQOBJECT_NUMERIC)) {
    SQFloat x = 0, y = 0;
    NumberAsFloat(a, x);
    NumberAsFloat(b, y);
    res = ObjectPtr::Float(FloatArith(op, x, y));
    return true;
  }
  if (op == kOpAdd && (GetType(a) == OT_STRING || GetType(b) == OT_STRING)) {
    ObjectPtr sa, sb;
    char abuf[24], bbuf[24];
    std::string_view ta, tb;
    if (!TextOf(a, abuf, sa, ta) || !TextOf(b, bbuf, sb, tb)) return false;
    if (static_cast<int64_t>(ta.size()) + static_cast<int64_t>(tb.size()) > m_Ss->m_MaxStringLength) return RaiseError("%s", kOutOfMemory);
    res = ObjectPtr(m_Ss->m_Strings.Concat(ta.data(), static_cast<SQInteger>(ta.size()), tb.data(), static_cast<SQInteger>(tb.size())));
    return true;
  }
  ObjectPtr mm;
  if (GetMetaMethod(a, ArithMeta(op), mm)) {
    ObjectPtr self(a), other(b);
    if (CallWith(mm, self, &other, 1, res, false)) return true;
  }
  return RaiseError("arith op %c on between '%s' and '%s'", ArithSymbol(op), TypeName(GetType(a)), TypeName(GetType(b)));
}

bool SQVM::Compare(const SQObject& a, const SQObject& b, SQInteger& res) {
  if ((GetType(a) & SQOBJECT_NUMERIC) && (GetType(b) & SQOBJECT_NUMERIC)) {
    if (GetType(a) == OT_INTEGER && GetType(b) == OT_INTEGER) {
      const SQInteger c = IntegerOrder(AsInteger(a), AsInteger(b));
      res = c < 0 ? -1 : c > 0 ? 1 : 0;
      return true;
    }
    SQFloat x = 0, y = 0;
    NumberAsFloat(a, x);
    NumberAsFloat(b, y);
    res = FloatOrder(x, y);
    return true;
  }
  if (GetType(a) == GetType(b)) {
    if (GetType(a) == OT_STRING) {
      int c = std::strcmp(As<SQString>(a)->m_Val, As<SQString>(b)->m_Val);
      res = c < 0 ? -1 : c > 0 ? 1 : 0;
      return true;
    }
    if (GetType(a) == OT_BOOL) {  // false before true
      res = AsInteger(a) - AsInteger(b);
      return true;
    }
    if (a._unVal.pRefCounted == b._unVal.pRefCounted) {  // a value is equal to itself, whatever its _cmp says
      res = 0;
      return true;
    }
    ObjectPtr mm, r;
    if (GetMetaMethod(a, kMtCmp, mm)) {
      ObjectPtr self(a), other(b);
      if (CallWith(mm, self, &other, 1, r)) {  // a failing _cmp leaves the values ordered as without one
        if (GetType(r) != OT_INTEGER)
          return RaiseError("comparsion between '%s' and '%s'", CompareOperand(a).c_str(), CompareOperand(b).c_str());
        res = AsInteger(r);
        return true;
      }
    }
    // other values of one type order by identity
    res = a._unVal.pRefCounted < b._unVal.pRefCounted ? -1 : 1;
    return true;
  }
  // null orders before every other type
  if (GetType(a) == OT_NULL || GetType(b) == OT_NULL) {
    res = GetType(a) == OT_NULL ? -1 : 1;
    return true;
  }
  return RaiseError("comparsion between '%s' and '%s'", CompareOperand(a).c_str(), CompareOperand(b).c_str());
}

// Numbers and strings appear in comparison errors as their values (a float to 14 digits),
// everything else as its type.
std::string SQVM::CompareOperand(const SQObject& o) {
  SQObjectType t = GetType(o);
  if (t == OT_FLOAT) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(AsFloat(o)));
    return buf;
  }
  return t == OT_INTEGER || t == OT_STRING ? PrintableValue(o) : TypeName(t);
}

std::string SQVM::PrintableValue(const SQObject& o) {
  char buf[64];
  switch (GetType(o)) {
    case OT_STRING: return std::string(As<SQString>(o)->m_Val, As<SQString>(o)->m_Len);
    case OT_INTEGER: std::snprintf(buf, sizeof buf, "%d", AsInteger(o)); break;
    case OT_FLOAT: std::snprintf(buf, sizeof buf, "%g", static_cast<double>(AsFloat(o))); break;
    case OT_BOOL: return AsInteger(o) ? "true" : "false";
    case OT_NULL: return "null";
    case OT_USERPOINTER: std::snprintf(buf, sizeof buf, "(userpointer : %p)", o._unVal.pUserPointer); break;
    default: std::snprintf(buf, sizeof buf, "(%s : 0x%p)", TypeName(GetType(o)), static_cast<void*>(o._unVal.pRefCounted)); break;
  }
  return buf;
}

bool SQVM::TextOf(const SQObject& o, char (&buf)[24], ObjectPtr& holder, std::string_view& text) {
  switch (GetType(o)) {
    case OT_STRING: text = std::string_view(As<SQString>(o)->m_Val, As<SQString>(o)->m_Len); return true;
    case OT_INTEGER: {  // the common "name" + number, without printf
      auto r = std::to_chars(buf, buf + sizeof buf, AsInteger(o));
      text = std::string_view(buf, r.ptr - buf);
      return true;
    }
    default:
      if (!ToString(o, holder)) return false;
      text = std::string_view(As<SQString>(holder)->m_Val, As<SQString>(holder)->m_Len);
      return true;
  }
}

bool SQVM::ToString(const SQObject& o, ObjectPtr& res) {
  if (GetType(o) == OT_STRING) {
    res = o;
    return true;
  }
  ObjectPtr mm;
  if (GetMetaMethod(o, kMtTostring, mm)) {
    ObjectPtr self(o);
    // A _tostring that fails (or tries to suspend) leaves the default text.
    if (CallWith(mm, self, nullptr, 0, res) && GetType(res) == OT_STRING) return true;
  }
  // null reads as an object with no address, as 2.2 writes it
  std::string s = GetType(o) == OT_NULL ? "(null : 0x(nil))" : PrintableValue(o);
  res = m_Ss->String(s.data(), static_cast<SQInteger>(s.size()));
  return true;
}

bool SQVM::TypeOf(const SQObject& o, ObjectPtr& res) {
  ObjectPtr mm;
  if (GetMetaMethod(o, kMtTypeof, mm)) {
    ObjectPtr self(o);
    if (CallWith(mm, self, nullptr, 0, res)) return true;  // a failing _typeof leaves the type's own name
  }
  res = m_Ss->String(TypeName(GetType(o)));
  return true;
}

bool SQVM::Clone(const SQObject& o, ObjectPtr& res) {
  switch (GetType(o)) {
    case OT_TABLE: res = ObjectPtr(As<SQTable>(o)->Clone(m_Ss)); break;
    case OT_ARRAY: {
      res = ObjectPtr(new SQArray(m_Ss, 0));
      As<SQArray>(res)->m_Values = As<SQArray>(o)->m_Values;
      break;
    }
    case OT_INSTANCE: {
      auto* inst = new SQInstance(m_Ss, As<SQInstance>(o)->Class());
      res = ObjectPtr(inst);
      inst->m_Values = As<SQInstance>(o)->m_Values;
      break;
    }
    default: return RaiseError("cloning a %s", TypeName(GetType(o)));
  }
  ObjectPtr mm, ignored, original(o);
  if (GetMetaMethod(res, kMtCloned, mm)) CallWith(mm, res, &original, 1, ignored);  // the copy stands even if _cloned fails
  return true;
}

}  // namespace vost::squirrel
