// Value operations: indexing with delegates and metamethods, arithmetic, comparison, conversion.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/String.h"
#include "platform/squirrel/UserData.h"
#include "platform/squirrel/VM.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
const ObjectPtr& DefaultDelegate(SQSharedState* ss, SQObjectType t) {
  static const ObjectPtr none;
  switch (t) {
    case OT_TABLE: return ss->_tableDelegate;
    case OT_ARRAY: return ss->_arrayDelegate;
    case OT_STRING: return ss->_stringDelegate;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: return ss->_numberDelegate;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: return ss->_closureDelegate;
    case OT_GENERATOR: return ss->_generatorDelegate;
    case OT_THREAD: return ss->_threadDelegate;
    case OT_CLASS: return ss->_classDelegate;
    case OT_INSTANCE: return ss->_instanceDelegate;
    case OT_WEAKREF: return ss->_weakrefDelegate;
    default: return none;
  }
}

bool FromDelegateChain(SQTable* t, const SQObject& key, ObjectPtr& dest) {
  for (; t; t = t->_delegate)
    if (t->Get(key, dest)) return true;
  return false;
}

bool ArrayIndex(const SQObject& key, SQInteger& idx) {
  if (type(key) == OT_INTEGER) idx = _integer(key);
  else if (type(key) == OT_FLOAT) idx = static_cast<SQInteger>(_float(key));
  else return false;
  return true;
}
}  // namespace

bool SQVM::GetMetaMethod(const SQObject& o, int mm, ObjectPtr& out) {
  const ObjectPtr& name = _ss->_metamethodNames[mm];
  switch (type(o)) {
    case OT_TABLE: return FromDelegateChain(_table(o)->_delegate, name, out);
    case OT_USERDATA: return FromDelegateChain(_userdata(o)->_delegate, name, out);
    case OT_INSTANCE: return _instance(o)->Class() && _instance(o)->Class()->Get(name, out);
    case OT_CLASS: return mm == MT_INHERITED && _class(o)->Get(name, out);
    default: return false;
  }
}

// Containers hand out the object a stored weak reference points to, not the reference.
int Found(ObjectPtr& dest) {
  if (type(dest) == OT_WEAKREF) dest = ObjectPtr(_weakref(dest)->_obj);
  return 1;
}

int SQVM::GetEx(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw) {
  SQTable* delegate = nullptr;
  switch (type(self)) {
    case OT_TABLE:
      if (_table(self)->Get(key, dest)) return Found(dest);
      if (raw) return 0;
      if (_table(self)->_delegate) {
        if (FromDelegateChain(_table(self)->_delegate, key, dest)) return 1;
        delegate = _table(self)->_delegate;
      }
      break;
    case OT_ARRAY: {
      SQInteger idx;
      if (ArrayIndex(key, idx)) return _array(self)->Get(idx, dest) ? Found(dest) : 0;
      break;
    }
    case OT_STRING: {
      SQInteger idx;
      if (ArrayIndex(key, idx)) {
        if (idx < 0 || idx >= _string(self)->_len) return 0;
        dest = ObjectPtr::Integer(_string(self)->_val[idx]);
        return 1;
      }
      break;
    }
    case OT_INSTANCE:
      if (_instance(self)->Get(key, dest)) return Found(dest);
      break;
    case OT_CLASS:
      if (_class(self)->Get(key, dest)) return Found(dest);
      break;
    case OT_USERDATA: delegate = _userdata(self)->_delegate; break;
    default: break;
  }
  if (raw) return 0;
  ObjectPtr mm;
  if ((delegate || type(self) == OT_INSTANCE || type(self) == OT_USERDATA) && GetMetaMethod(self, MT_GET, mm)) {
    ObjectPtr self2(self), key2(key);
    if (!CallWith(mm, self2, &key2, 1, dest)) return -1;
    return 1;
  }
  if (delegate) return 0;
  const ObjectPtr& dd = DefaultDelegate(_ss, type(self));
  if (type(dd) == OT_TABLE && _table(dd)->Get(key, dest)) return 1;
  return 0;
}

bool SQVM::Get(const SQObject& self, const SQObject& key, ObjectPtr& dest, bool raw) {
  int r = GetEx(self, key, dest, raw);
  if (r == 0) {
    if (type(key) == OT_STRING) RaiseError("the index '%s' does not exist", _string(key)->_val);
    else RaiseError("the index '%s' does not exist", PrintableValue(key).c_str());
  }
  return r == 1;
}

int SQVM::SetEx(const SQObject& self, const SQObject& key, const SQObject& val, bool raw) {
  switch (type(self)) {
    case OT_TABLE:
      if (_table(self)->Set(key, val)) return 1;
      break;
    case OT_ARRAY: {
      SQInteger idx;
      if (!ArrayIndex(key, idx)) return 0;
      return _array(self)->Set(idx, val) ? 1 : 0;
    }
    case OT_INSTANCE:
      if (_instance(self)->Set(key, val)) return 1;
      break;
    case OT_CLASS: {
      SQInteger e;
      if (_class(self)->GetMember(key, e)) {
        _class(self)->MemberSlot(e)->val = val;
        return 1;
      }
      break;
    }
    default: break;
  }
  ObjectPtr mm;
  if (!raw && GetMetaMethod(self, MT_SET, mm)) {
    ObjectPtr args[2] = {ObjectPtr(key), ObjectPtr(val)}, ignored;
    ObjectPtr self2(self);
    return CallWith(mm, self2, args, 2, ignored) ? 1 : -1;
  }
  return 0;
}

bool SQVM::Set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw) {
  int r = SetEx(self, key, val, raw);
  if (r == 0) {
    if (type(key) == OT_STRING) RaiseError("the index '%s' does not exist", _string(key)->_val);
    else RaiseError("the index '%s' does not exist", PrintableValue(key).c_str());
  }
  return r == 1;
}

bool SQVM::NewSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool bstatic) {
  if (type(key) == OT_NULL) return RaiseError("null cannot be used as index");
  switch (type(self)) {
    case OT_TABLE: {
      ObjectPtr mm;
      if (_table(self)->_delegate && !_table(self)->Find(key) && GetMetaMethod(self, MT_NEWSLOT, mm)) {
        ObjectPtr args[2] = {ObjectPtr(key), ObjectPtr(val)}, ignored, self2(self);
        return CallWith(mm, self2, args, 2, ignored);
      }
      _table(self)->NewSlot(key, val);
      return true;
    }
    case OT_CLASS:
      if (!_class(self)->NewSlot(key, val, bstatic))
        return RaiseError("trying to modify a class that has already been instantiated");
      return true;
    default: return RaiseError("indexing %s with %s", TypeName(type(self)), TypeName(type(key)));
  }
}

bool SQVM::DeleteSlot(const SQObject& self, const SQObject& key, ObjectPtr& res, bool raw) {
  if (type(self) != OT_TABLE) return RaiseError("cannot delete a slot from %s", TypeName(type(self)));
  ObjectPtr mm;
  if (!raw && GetMetaMethod(self, MT_DELSLOT, mm)) {
    ObjectPtr self2(self), key2(key);
    return CallWith(mm, self2, &key2, 1, res);
  }
  ObjectPtr* slot = _table(self)->Find(key);
  if (!slot) {
    if (type(key) == OT_STRING) return RaiseError("the index '%s' does not exist", _string(key)->_val);
    return RaiseError("the index '%s' does not exist", PrintableValue(key).c_str());
  }
  res = *slot;
  _table(self)->Remove(key);
  return true;
}

bool SQVM::IsEqual(const SQObject& a, const SQObject& b) {
  if (type(a) == type(b)) return RawEqual(a, b);
  if ((type(a) & SQOBJECT_NUMERIC) && (type(b) & SQOBJECT_NUMERIC)) {
    SQFloat x = type(a) == OT_INTEGER ? static_cast<SQFloat>(_integer(a)) : _float(a);
    SQFloat y = type(b) == OT_INTEGER ? static_cast<SQFloat>(_integer(b)) : _float(b);
    return x == y;
  }
  return false;
}

namespace {
char ArithSymbol(int op) {
  switch (op) {
    case OP_ADD: return '+';
    case OP_SUB: return '-';
    case OP_MUL: return '*';
    case OP_DIV: return '/';
    default: return '%';
  }
}
int ArithMeta(int op) {
  switch (op) {
    case OP_ADD: return MT_ADD;
    case OP_SUB: return MT_SUB;
    case OP_MUL: return MT_MUL;
    case OP_DIV: return MT_DIV;
    default: return MT_MODULO;
  }
}
SQInteger Wrap(int64_t v) { return static_cast<SQInteger>(static_cast<uint32_t>(v)); }
}  // namespace

bool SQVM::Arith(int op, const SQObject& a, const SQObject& b, ObjectPtr& res) {
  bool bitwise = op >= OP_BAND && op <= OP_USHR;
  if (type(a) == OT_INTEGER && type(b) == OT_INTEGER) {
    int64_t x = _integer(a), y = _integer(b);
    SQInteger r;
    switch (op) {
      case OP_ADD: r = Wrap(x + y); break;
      case OP_SUB: r = Wrap(x - y); break;
      case OP_MUL: r = Wrap(x * y); break;
      case OP_DIV:
        if (y == 0) return RaiseError("division by zero");
        r = Wrap(x / y);
        break;
      case OP_MOD:
        if (y == 0) return RaiseError("modulo by zero");
        r = Wrap(x % y);
        break;
      case OP_BAND: r = static_cast<SQInteger>(x & y); break;
      case OP_BOR: r = static_cast<SQInteger>(x | y); break;
      case OP_BXOR: r = static_cast<SQInteger>(x ^ y); break;
      case OP_SHL: r = Wrap(static_cast<uint32_t>(x) << (y & 31)); break;
      case OP_SHR: r = static_cast<SQInteger>(x) >> (y & 31); break;
      default: r = static_cast<SQInteger>(static_cast<uint32_t>(x) >> (y & 31)); break;
    }
    res = ObjectPtr::Integer(r);
    return true;
  }
  if (bitwise) return RaiseError("bitwise op between '%s' and '%s'", TypeName(type(a)), TypeName(type(b)));
  if ((type(a) & SQOBJECT_NUMERIC) && (type(b) & SQOBJECT_NUMERIC)) {
    SQFloat x = type(a) == OT_INTEGER ? static_cast<SQFloat>(_integer(a)) : _float(a);
    SQFloat y = type(b) == OT_INTEGER ? static_cast<SQFloat>(_integer(b)) : _float(b);
    SQFloat r;
    switch (op) {
      case OP_ADD: r = x + y; break;
      case OP_SUB: r = x - y; break;
      case OP_MUL: r = x * y; break;
      case OP_DIV: r = x / y; break;
      default: r = std::fmod(x, y); break;
    }
    res = ObjectPtr::Float(r);
    return true;
  }
  if (op == OP_ADD && (type(a) == OT_STRING || type(b) == OT_STRING)) {
    ObjectPtr sa, sb;
    if (!ToString(a, sa) || !ToString(b, sb)) return false;
    res = ObjectPtr(_ss->_strings.Concat(_string(sa)->_val, _string(sa)->_len, _string(sb)->_val, _string(sb)->_len));
    return true;
  }
  ObjectPtr mm;
  if (GetMetaMethod(a, ArithMeta(op), mm)) {
    ObjectPtr self(a), other(b);
    return CallWith(mm, self, &other, 1, res);
  }
  return RaiseError("arith op %c on between '%s' and '%s'", ArithSymbol(op), TypeName(type(a)), TypeName(type(b)));
}

bool SQVM::Compare(const SQObject& a, const SQObject& b, SQInteger& res) {
  if ((type(a) & SQOBJECT_NUMERIC) && (type(b) & SQOBJECT_NUMERIC)) {
    if (type(a) == OT_INTEGER && type(b) == OT_INTEGER) {
      res = _integer(a) < _integer(b) ? -1 : _integer(a) > _integer(b) ? 1 : 0;
      return true;
    }
    SQFloat x = type(a) == OT_INTEGER ? static_cast<SQFloat>(_integer(a)) : _float(a);
    SQFloat y = type(b) == OT_INTEGER ? static_cast<SQFloat>(_integer(b)) : _float(b);
    res = x < y ? -1 : x > y ? 1 : 0;
    return true;
  }
  if (type(a) == type(b)) {
    if (type(a) == OT_STRING) {
      int c = std::strcmp(_string(a)->_val, _string(b)->_val);
      res = c < 0 ? -1 : c > 0 ? 1 : 0;
      return true;
    }
    ObjectPtr mm, r;
    if (GetMetaMethod(a, MT_CMP, mm)) {
      ObjectPtr self(a), other(b);
      if (!CallWith(mm, self, &other, 1, r)) return false;
      if (type(r) != OT_INTEGER) return RaiseError("_cmp must return an integer");
      res = _integer(r);
      return true;
    }
  }
  return RaiseError("comparsion between '%s' and '%s'", TypeName(type(a)), TypeName(type(b)));
}

std::string SQVM::PrintableValue(const SQObject& o) {
  char buf[64];
  switch (type(o)) {
    case OT_STRING: return std::string(_string(o)->_val, _string(o)->_len);
    case OT_INTEGER: std::snprintf(buf, sizeof buf, "%d", _integer(o)); break;
    case OT_FLOAT: std::snprintf(buf, sizeof buf, "%g", static_cast<double>(_float(o))); break;
    case OT_BOOL: return _integer(o) ? "true" : "false";
    case OT_NULL: return "null";
    case OT_USERPOINTER: std::snprintf(buf, sizeof buf, "(userpointer : %p)", o._unVal.pUserPointer); break;
    default: std::snprintf(buf, sizeof buf, "(%s : %p)", TypeName(type(o)), static_cast<void*>(o._unVal.pRefCounted)); break;
  }
  return buf;
}

bool SQVM::ToString(const SQObject& o, ObjectPtr& res) {
  if (type(o) == OT_STRING) {
    res = o;
    return true;
  }
  ObjectPtr mm;
  if (GetMetaMethod(o, MT_TOSTRING, mm)) {
    ObjectPtr self(o);
    if (!CallWith(mm, self, nullptr, 0, res)) return false;
    if (type(res) == OT_STRING) return true;
  }
  std::string s = PrintableValue(o);
  res = _ss->String(s.data(), static_cast<SQInteger>(s.size()));
  return true;
}

bool SQVM::TypeOf(const SQObject& o, ObjectPtr& res) {
  ObjectPtr mm;
  if (GetMetaMethod(o, MT_TYPEOF, mm)) {
    ObjectPtr self(o);
    return CallWith(mm, self, nullptr, 0, res);
  }
  res = _ss->String(TypeName(type(o)));
  return true;
}

bool SQVM::Clone(const SQObject& o, ObjectPtr& res) {
  switch (type(o)) {
    case OT_TABLE: res = ObjectPtr(_table(o)->Clone(_ss)); break;
    case OT_ARRAY: {
      auto* a = new SQArray(_ss, 0);
      a->_values = _array(o)->_values;
      res = ObjectPtr(a);
      break;
    }
    case OT_INSTANCE: {
      auto* inst = new SQInstance(_ss, _instance(o)->Class());
      res = ObjectPtr(inst);
      inst->_values = _instance(o)->_values;
      break;
    }
    default: res = o; return true;
  }
  ObjectPtr mm, ignored, original(o);
  if (GetMetaMethod(res, MT_CLONED, mm)) return CallWith(mm, res, &original, 1, ignored);
  return true;
}
