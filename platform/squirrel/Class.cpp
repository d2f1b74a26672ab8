#include "platform/squirrel/Class.h"
#include "platform/squirrel/Function.h"
#include <atomic>

namespace vost::squirrel {

namespace {
std::atomic<uint64_t> g_nextClassId{1};
}

SQClass::SQClass(SQSharedState* ss, SQClass* base)
    : SQRefCounted(ss), m_base(base), m_id(g_nextClassId.fetch_add(1, std::memory_order_relaxed)) {
  m_members = base ? base->m_members->Clone(ss) : new SQTable(ss);
  AddRef(m_members);
  if (base) {
    AddRef(base);
    m_defaultvalues = base->m_defaultvalues;
    m_methods = base->m_methods;
  }
}

SQClass::~SQClass() { Finalize(); }

void SQClass::Finalize() {
  m_id = 0;
  m_defaultvalues.clear();
  m_methods.clear();
  m_attributes.Null();
  if (m_members) {
    m_members->Clear();
    ReleaseRef(m_members);
    m_members = nullptr;
  }
  if (m_base) {
    ReleaseRef(m_base);
    m_base = nullptr;
  }
}

bool SQClass::GetMember(const SQObject& key, SQInteger& encoded) const {
  const ObjectPtr* idx = m_members ? m_members->Find(key) : nullptr;
  if (!idx) return false;
  encoded = AsInteger(*idx);
  return true;
}

bool SQClass::Get(const SQObject& key, ObjectPtr& val) const {
  SQInteger e;
  if (!GetMember(key, e)) return false;
  val = (e & 1) ? m_methods[e >> 1].val : m_defaultvalues[e >> 1].val;
  return true;
}

bool SQClass::NewSlot(const SQObject& key, const SQObject& val, bool bstatic) {
  SQInteger e;
  bool exists = GetMember(key, e);
  bool classLevel = bstatic || GetType(val) == OT_CLOSURE || GetType(val) == OT_NATIVECLOSURE;
  if (exists && ((e & 1) != 0) == classLevel) {
    MemberSlot(e)->val = val;
    return true;
  }
  if (m_locked) return false;  // new fields only before the class is instantiated
  if (classLevel) {
    m_methods.push_back(SQClassMember{ObjectPtr(val), ObjectPtr()});
    e = ((static_cast<SQInteger>(m_methods.size()) - 1) << 1) | 1;
  } else {
    m_defaultvalues.push_back(SQClassMember{ObjectPtr(val), ObjectPtr()});
    e = (static_cast<SQInteger>(m_defaultvalues.size()) - 1) << 1;
  }
  m_members->NewSlot(key, ObjectPtr::Integer(e));
  return true;
}

bool SQClass::IsDerivedFrom(const SQClass* c) const {
  for (const SQClass* k = this; k; k = k->m_base)
    if (k == c) return true;
  return false;
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c) : SQRefCounted(ss), m_classobj(c) {
  c->m_locked = true;
  m_values.reserve(c->m_defaultvalues.size());
  for (const SQClassMember& m : c->m_defaultvalues) m_values.push_back(m.val);
}

SQInstance::~SQInstance() {
  if (m_hook && m_userpointer) m_hook(m_userpointer, 0);
}

void SQInstance::Finalize() {
  m_values.clear();
  m_classobj.Null();
}

bool SQInstance::Get(const SQObject& key, ObjectPtr& val) const {
  if (GetType(m_classobj) != OT_CLASS) return false;
  SQInteger e;
  if (!Class()->GetMember(key, e)) return false;
  val = (e & 1) ? Class()->m_methods[e >> 1].val : m_values[e >> 1];
  return true;
}

bool SQInstance::Set(const SQObject& key, const SQObject& val) {
  if (GetType(m_classobj) != OT_CLASS) return false;
  SQInteger e;
  if (!Class()->GetMember(key, e) || (e & 1)) return false;
  m_values[e >> 1] = val;
  return true;
}

}  // namespace vost::squirrel
