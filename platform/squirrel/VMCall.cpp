// Calls between script, native functions, classes and generators; errors and suspension.
#include "platform/squirrel/Array.h"
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/String.h"
#include "platform/squirrel/UserData.h"
#include "platform/squirrel/VM.h"
#include <cstdarg>
#include <cstdio>

SQVM::SQVM(SQSharedState* ss, SQInteger stacksize) : SQRefCounted(ss), _ss(ss) {
  // The stack never moves: slots and frames are addressed directly while natives run.
  _stack.resize(stacksize < 1024 ? 16384 : stacksize * 16);
  _callstack.reserve(kMaxFrames + 1);
}

SQVM::~SQVM() { Finalize(); }

void SQVM::Finalize() {
  _callstack.clear();
  _traps.clear();
  _vargs.clear();
  for (ObjectPtr& o : _stack) o.Null();
  _top = 0;
  _stackbase = 0;
  _roottable.Null();
  _lasterror.Null();
  _errorhandler.Null();
  _suspendValue.Null();
}

SQVM* NewThread(SQSharedState* ss, SQVM* friendvm, SQInteger stacksize) {
  auto* t = new SQVM(ss, stacksize);
  t->_roottable = friendvm->_roottable;
  t->_errorhandler = friendvm->_errorhandler;
  return t;
}

bool SQVM::Push(const SQObject& o) {
  if (_top >= static_cast<SQInteger>(_stack.size())) return RaiseError("stack overflow");
  _stack[_top++] = o;
  return true;
}

bool SQVM::RaiseError(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  _lasterror = _ss->String(buf);
  _errorHandled = false;
  return false;
}

bool SQVM::RaiseValue(const SQObject& err) {
  _lasterror = err;
  _errorHandled = false;
  return false;
}

void SQVM::CallErrorHandler(const SQObject& err) {
  if (type(_errorhandler) != OT_CLOSURE && type(_errorhandler) != OT_NATIVECLOSURE) return;
  ObjectPtr handler = _errorhandler, e = err, ignored;
  ObjectPtr saved = _lasterror;
  CallWith(handler, _roottable, &e, 1, ignored, false);
  _lasterror = saved;
}

bool SQVM::CallWith(const SQObject& func, const SQObject& self, const SQObject* args, SQInteger nargs,
                    ObjectPtr& ret, bool raiseerror) {
  SQInteger funcslot = _top;
  if (!Push(func) || !Push(self)) return false;
  for (SQInteger k = 0; k < nargs; ++k)
    if (!Push(args[k])) {
      SetTop(funcslot);
      return false;
    }
  return Call(funcslot, nargs + 1, ret, raiseerror);
}

bool SQVM::Call(SQInteger funcslot, SQInteger nargs, ObjectPtr& ret, bool raiseerror) {
  if (_nesting >= kMaxNesting) {
    SetTop(funcslot);
    return RaiseError("stack overflow");
  }
  ObjectPtr f = _stack[funcslot];
  switch (type(f)) {
    case OT_CLOSURE: {
      SQClosure* c = _closure(f);
      if (c->Proto()->_bgenerator) return MakeGenerator(c, funcslot, nargs, ret);
      if (!EnterClosure(c, funcslot, nargs, true, raiseerror)) {
        SetTop(funcslot);
        return false;
      }
      return Execute(static_cast<SQInteger>(_callstack.size()) - 1, ret);
    }
    case OT_NATIVECLOSURE: {
      bool ok = CallNative(_nativeclosure(f), funcslot, nargs, ret);
      if (ok && _suspendPending) {
        _suspendPending = false;
        return RaiseError("cannot suspend through native calls");
      }
      return ok;
    }
    case OT_CLASS: return CreateInstance(_class(f), funcslot, nargs, ret);
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
      ObjectPtr mm;
      if (GetMetaMethod(f, MT_CALL, mm)) {
        // _call(original this, args...) runs with the called object as its `this`.
        if (!Push(ObjectPtr())) return false;
        for (SQInteger k = _top - 1; k > funcslot; --k) _stack[k] = std::move(_stack[k - 1]);
        _stack[funcslot] = mm;
        _stack[funcslot + 1] = f;
        return Call(funcslot, nargs + 1, ret, raiseerror);
      }
      break;
    }
    default: break;
  }
  SetTop(funcslot);
  return RaiseError("attempt to call '%s'", TypeName(type(f)));
}

bool SQVM::CreateInstance(SQClass* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret) {
  ObjectPtr inst(new SQInstance(_ss, c));
  ObjectPtr ctor;
  if (c->Get(_ss->_constructorName, ctor)) {
    _stack[funcslot] = ctor;
    _stack[funcslot + 1] = inst;
    ObjectPtr ignored;
    if (!Call(funcslot, nargs, ignored, true)) return false;
  } else {
    SetTop(funcslot);
  }
  ret = std::move(inst);
  return true;
}

void SQVM::Unwind(SQInteger frame) {
  while (static_cast<SQInteger>(_callstack.size()) > frame) {
    if (_callstack.back().generator) _callstack.back().generator->_state = SQGenerator::eDead;
    LeaveFrame();
  }
}

bool SQVM::MakeGenerator(SQClosure* c, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret) {
  SQFunctionProto* p = c->Proto();
  if (nargs != p->_nparams && (!p->_varparams || nargs < p->_nparams)) {
    SetTop(funcslot);
    return RaiseError("wrong number of parameters");
  }
  auto* gen = new SQGenerator(_ss, c);
  ret = ObjectPtr(gen);
  SQInteger base = funcslot + 1;
  for (SQInteger k = 0; k < p->_nparams; ++k) gen->_stack.push_back(_stack[base + k]);
  gen->_stack.resize(p->_nlocals);
  for (SQInteger k = p->_nparams; k < nargs; ++k) gen->_vargs.push_back(_stack[base + k]);
  SetTop(funcslot);
  return true;
}

bool SQVM::ResumeGenerator(SQGenerator* gen, ObjectPtr& ret) {
  if (gen->_state == SQGenerator::eDead) return RaiseError("resuming dead generator");
  if (gen->_state == SQGenerator::eRunning) return RaiseError("resuming active generator");
  if (_nesting >= kMaxNesting || static_cast<SQInteger>(_callstack.size()) >= kMaxFrames) return RaiseError("stack overflow");
  SQInteger funcslot = _top;
  SQInteger base = funcslot + 1;
  if (base + static_cast<SQInteger>(gen->_stack.size()) + 64 >= static_cast<SQInteger>(_stack.size()))
    return RaiseError("stack overflow");
  ObjectPtr keep(gen);
  _stack[_top++] = gen->_genclosure;
  for (ObjectPtr& v : gen->_stack) _stack[_top++] = std::move(v);
  gen->_stack.clear();
  SQInteger vargsbase = static_cast<SQInteger>(_vargs.size());
  SQInteger nvargs = static_cast<SQInteger>(gen->_vargs.size());
  for (ObjectPtr& v : gen->_vargs) _vargs.push_back(std::move(v));
  gen->_vargs.clear();
  SQInteger frame = static_cast<SQInteger>(_callstack.size());
  SQFunctionProto* p = _closure(gen->_genclosure)->Proto();
  _callstack.push_back(SQCallInfo{gen->_genclosure, p, p->_code.data() + gen->_ip, base, vargsbase, nvargs, gen, true, true});
  for (const SQTrap& t : gen->_traps) _traps.push_back(SQTrap{frame, t.target, t.stacktop});
  gen->_traps.clear();
  gen->_state = SQGenerator::eRunning;
  return Execute(frame, ret);
}

bool SQVM::Wakeup(const SQObject* value, ObjectPtr& ret, bool raiseerror) {
  if (!_suspended) return RaiseError("cannot resume a vm that is not running any code");
  _suspended = false;
  _stack[_suspendTarget] = value ? ObjectPtr(*value) : ObjectPtr();
  SetTop(_suspendTarget + 1);
  _callstack[_suspendRootFrame].raiseerror = raiseerror;
  return Execute(_suspendRootFrame, ret);
}

namespace {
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

bool SQVM::CheckNativeParams(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs) {
  SQInteger n = nc->_nparamscheck;
  if ((n > 0 && nargs != n) || (n < 0 && nargs < -n)) return RaiseError("wrong number of parameters");
  for (SQInteger k = 0; k < static_cast<SQInteger>(nc->_typecheck.size()) && k < nargs; ++k) {
    SQInteger mask = nc->_typecheck[k];
    const ObjectPtr& a = _stack[funcslot + 1 + k];
    if (mask != -1 && !(_RAW_TYPE(type(a)) & mask))
      return RaiseError("parameter %d has an invalid type '%s'", static_cast<int>(k), TypeName(type(a)));
  }
  return true;
}

bool SQVM::CallNative(SQNativeClosure* nc, SQInteger funcslot, SQInteger nargs, ObjectPtr& ret) {
  bool ok = CheckNativeParams(nc, funcslot, nargs);
  if (ok && (static_cast<SQInteger>(_callstack.size()) >= kMaxFrames ||
             _top + static_cast<SQInteger>(nc->_outervalues.size()) + 64 >= static_cast<SQInteger>(_stack.size())))
    ok = RaiseError("stack overflow");
  if (!ok) {
    SetTop(funcslot);
    return false;
  }
  SQInteger base = funcslot + 1;
  for (const ObjectPtr& o : nc->_outervalues) _stack[_top++] = o;
  ObjectPtr keep(nc);
  _callstack.push_back(SQCallInfo{keep, nullptr, nullptr, base, static_cast<SQInteger>(_vargs.size()), 0, nullptr, false, false});
  SQInteger savedBase = _stackbase;
  _stackbase = base;
  SQInteger r = nc->_function(this);
  _stackbase = savedBase;
  _callstack.pop_back();
  if (r == SQ_SUSPEND_FLAG) {
    _suspendPending = true;
    ret = _top > base ? Top() : ObjectPtr();
  } else if (r < 0) {
    if (type(_lasterror) == OT_NULL) RaiseError("unknown error");
    SetTop(funcslot);
    return false;
  } else {
    ret = r > 0 && _top > base ? Top() : ObjectPtr();
  }
  SetTop(funcslot);
  return true;
}

bool SQVM::Foreach(SQInteger slot, bool& ended) {
  ObjectPtr container = _stack[slot];
  ObjectPtr& iter = _stack[slot + 1];
  ObjectPtr& key = _stack[slot + 2];
  ObjectPtr& val = _stack[slot + 3];
  SQInteger pos = type(iter) == OT_INTEGER ? _integer(iter) : 0;
  ended = false;
  switch (type(container)) {
    case OT_ARRAY: {
      SQArray* a = _array(container);
      if (pos >= a->Size()) break;
      key = ObjectPtr::Integer(pos);
      val = a->_values[pos];
      iter = ObjectPtr::Integer(pos + 1);
      return true;
    }
    case OT_TABLE:
    case OT_CLASS: {
      SQTable* t = type(container) == OT_TABLE ? _table(container) : _class(container)->_members;
      SQInteger n = t ? t->Next(pos, key, val) : -1;
      if (n < 0) break;
      if (type(container) == OT_CLASS) val = _class(container)->MemberSlot(_integer(val))->val;
      iter = ObjectPtr::Integer(n + 1);
      return true;
    }
    case OT_STRING: {
      SQString* s = _string(container);
      if (pos >= s->_len) break;
      key = ObjectPtr::Integer(pos);
      val = ObjectPtr::Integer(s->_val[pos]);
      iter = ObjectPtr::Integer(pos + 1);
      return true;
    }
    case OT_INSTANCE: {
      ObjectPtr mm, next;
      if (GetMetaMethod(container, MT_NEXTI, mm)) {
        if (!CallWith(mm, container, &iter, 1, next)) return false;
        if (type(next) == OT_NULL) break;
        if (!Get(container, next, val, false)) return false;
        key = next;
        _stack[slot + 1] = next;
        return true;
      }
      SQTable* t = _instance(container)->Class()->_members;
      SQInteger n = t->Next(pos, key, val);
      if (n < 0) break;
      SQInteger e = _integer(val);
      val = (e & 1) ? _instance(container)->Class()->_methods[e >> 1].val : _instance(container)->_values[e >> 1];
      iter = ObjectPtr::Integer(n + 1);
      return true;
    }
    case OT_GENERATOR: {
      SQGenerator* g = _generator(container);
      if (g->_state == SQGenerator::eDead) break;
      ObjectPtr r;
      if (!ResumeGenerator(g, r)) return false;
      if (g->_state == SQGenerator::eDead) break;
      _stack[slot + 2] = ObjectPtr::Integer(pos);
      _stack[slot + 3] = r;
      _stack[slot + 1] = ObjectPtr::Integer(pos + 1);
      return true;
    }
    default: return RaiseError("cannot iterate %s", TypeName(type(container)));
  }
  ended = true;
  return true;
}

bool SQVM::DoIncrement(const SQObject& self, const SQObject& key, int delta, bool postfix, ObjectPtr& out) {
  ObjectPtr obj(self), k(key), old, updated;
  if (!Get(obj, k, old, false)) return false;
  if (!Arith(OP_ADD, old, ObjectPtr::Integer(delta), updated)) return false;
  if (!Set(obj, k, updated, false)) return false;
  out = postfix ? old : updated;
  return true;
}
