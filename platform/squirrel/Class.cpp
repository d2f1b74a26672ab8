#include "platform/squirrel/Class.h"
#include "platform/squirrel/Function.h"
#include <atomic>

namespace {
std::atomic<uint64_t> g_nextClassId{1};
}

SQClass::SQClass(SQSharedState* ss, SQClass* base)
    : SQRefCounted(ss), _base(base), _id(g_nextClassId.fetch_add(1, std::memory_order_relaxed)) {
  _members = base ? base->_members->Clone(ss) : new SQTable(ss);
  AddRef(_members);
  if (base) {
    AddRef(base);
    base->_locked = true;
    _defaultvalues = base->_defaultvalues;
    _methods = base->_methods;
  }
}

SQClass::~SQClass() { Finalize(); }

void SQClass::Finalize() {
  _id = 0;
  _defaultvalues.clear();
  _methods.clear();
  _attributes.Null();
  if (_members) {
    _members->Clear();
    ReleaseRef(_members);
    _members = nullptr;
  }
  if (_base) {
    ReleaseRef(_base);
    _base = nullptr;
  }
}

bool SQClass::GetMember(const SQObject& key, SQInteger& encoded) const {
  const ObjectPtr* idx = _members ? _members->Find(key) : nullptr;
  if (!idx) return false;
  encoded = _integer(*idx);
  return true;
}

bool SQClass::Get(const SQObject& key, ObjectPtr& val) const {
  SQInteger e;
  if (!GetMember(key, e)) return false;
  val = (e & 1) ? _methods[e >> 1].val : _defaultvalues[e >> 1].val;
  return true;
}

bool SQClass::NewSlot(const SQObject& key, const SQObject& val, bool bstatic) {
  SQInteger e;
  bool exists = GetMember(key, e);
  bool classLevel = bstatic || type(val) == OT_CLOSURE || type(val) == OT_NATIVECLOSURE;
  if (type(val) == OT_CLOSURE && type(_closure(val)->_ownerclass) == OT_NULL) _closure(val)->_ownerclass = ObjectPtr(this);
  if (exists && ((e & 1) != 0) == classLevel) {
    MemberSlot(e)->val = val;
    return true;
  }
  if (_locked) return false;  // new fields only before the class is instantiated or inherited
  if (classLevel) {
    _methods.push_back(SQClassMember{ObjectPtr(val), ObjectPtr()});
    e = ((static_cast<SQInteger>(_methods.size()) - 1) << 1) | 1;
  } else {
    _defaultvalues.push_back(SQClassMember{ObjectPtr(val), ObjectPtr()});
    e = (static_cast<SQInteger>(_defaultvalues.size()) - 1) << 1;
  }
  _members->NewSlot(key, ObjectPtr::Integer(e));
  return true;
}

bool SQClass::IsDerivedFrom(const SQClass* c) const {
  for (const SQClass* k = this; k; k = k->_base)
    if (k == c) return true;
  return false;
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c) : SQRefCounted(ss), _classobj(c) {
  c->_locked = true;
  _values.reserve(c->_defaultvalues.size());
  for (const SQClassMember& m : c->_defaultvalues) _values.push_back(m.val);
}

SQInstance::~SQInstance() {
  if (_hook && _userpointer) _hook(_userpointer, 0);
}

void SQInstance::Finalize() {
  _values.clear();
  _classobj.Null();
}

bool SQInstance::Get(const SQObject& key, ObjectPtr& val) const {
  if (type(_classobj) != OT_CLASS) return false;
  SQInteger e;
  if (!Class()->GetMember(key, e)) return false;
  val = (e & 1) ? Class()->_methods[e >> 1].val : _values[e >> 1];
  return true;
}

bool SQInstance::Set(const SQObject& key, const SQObject& val) {
  if (type(_classobj) != OT_CLASS) return false;
  SQInteger e;
  if (!Class()->GetMember(key, e) || (e & 1)) return false;
  _values[e >> 1] = val;
  return true;
}
