/*
 * Builds classes and their instances and looks up their members. A class maps a name to an encoded
 * index whose low bit chooses between class-level members and fields, and an instance uses the
 * same index on its own values. A derived class starts with copies of its base's members, so a
 * lookup needs no walk up the bases. The first instance locks the class and its bases, which keeps
 * cached indexes and the instances' value lists in step with the layout.
 */
#include "platform/squirrel/Class.h"
#include "platform/squirrel/Function.h"
#include <algorithm>
#include <atomic>
#include <iterator>

namespace vost::squirrel {

namespace {
std::atomic<uint64_t> g_NextClassId{1};
}

// Ids need only be unique, not ordered with other memory, so a relaxed increment is enough.
SQClass::SQClass(SQSharedState* ss, SQClass* base)
    : SQRefCounted(ss, sizeof(SQClass)), m_Base(base), m_Id(g_NextClassId.fetch_add(1, std::memory_order_relaxed)) {
  m_Members = base ? base->m_Members->Clone(ss) : new SQTable(ss);
  // m_Members and m_Base are plain pointers counted by hand: the references taken here are given
  // back in Finalize.
  AddRef(m_Members);
  if (base) {
    AddRef(base);
    m_Defaultvalues = base->m_Defaultvalues;
    m_Methods = base->m_Methods;
    std::copy(std::begin(base->m_Metamethods), std::end(base->m_Metamethods), std::begin(m_Metamethods));
  }
}

SQClass::~SQClass() { Finalize(); }

// Runs from the collector and again from the destructor, so released pointers are set to null. Id
// 0 makes HasLockedMember look the name up again instead of using its cache.
void SQClass::Finalize() {
  m_Id = 0;
  m_Defaultvalues.clear();
  m_Methods.clear();
  for (ObjectPtr& mm : m_Metamethods) mm.Null();
  m_Attributes.Null();
  if (m_Members) {
    m_Members->Clear();
    ReleaseRef(m_Members);
    m_Members = nullptr;
  }
  if (m_Base) {
    ReleaseRef(m_Base);
    m_Base = nullptr;
  }
}

// Must show only references this class counts: the collector subtracts them from the object's
// count, which may not fall below zero.
void SQClass::VisitReferences(SQReferenceVisitor& v) {
  if (m_Base) v.Reference(m_Base);
  if (m_Members) v.Reference(m_Members);
  for (const auto* members : {&m_Defaultvalues, &m_Methods})
    for (const SQClassMember& m : *members) {
      v.Value(m.val);
      v.Value(m.attrs);
    }
  for (const ObjectPtr& mm : m_Metamethods) v.Value(mm);
  v.Value(m_Attributes);
}

bool SQClass::GetMember(const SQObject& key, SQInteger& encoded) const {
  const ObjectPtr* idx = m_Members ? m_Members->Find(key) : nullptr;
  if (!idx) return false;
  encoded = AsInteger(*idx);
  return true;
}

bool SQClass::Get(const SQObject& key, ObjectPtr& val) const {
  SQInteger e;
  if (!GetMember(key, e)) return false;
  // Index 5 is m_Methods[2], index 4 is m_Defaultvalues[2].
  val = (e & 1) ? m_Methods[e >> 1].val : m_Defaultvalues[e >> 1].val;
  return true;
}

bool SQClass::NewSlot(const SQSharedState* ss, const SQObject& key, const SQObject& val, bool bstatic) {
  if (m_Locked) return false;  // members change only before the class or a class derived from it has instances
  SQInteger e;
  const bool exists = GetMember(key, e);
  if (exists && !(e & 1)) {  // a field keeps its place whatever it is given
    m_Defaultvalues[e >> 1].val = val;
    return true;
  }
  const bool function = GetType(val) == OT_CLOSURE || GetType(val) == OT_NATIVECLOSURE;
  const int mm = function ? ss->MetaMethodIndex(key) : -1;
  // A metamethod gets no entry in m_Members, so this comes before the member lists are touched.
  if (mm >= 0) {
    m_Metamethods[mm] = val;
    return true;
  }
  if (exists && (function || bstatic)) {
    m_Methods[e >> 1].val = val;
    return true;
  }
  if (function || bstatic) {
    m_Methods.push_back(SQClassMember{ObjectPtr(val), ObjectPtr()});
    // The third method gets (2 << 1) | 1 = 5; the third field would get 4.
    e = ((static_cast<SQInteger>(m_Methods.size()) - 1) << 1) | 1;
  } else {
    m_Defaultvalues.push_back(SQClassMember{ObjectPtr(val), ObjectPtr()});
    e = (static_cast<SQInteger>(m_Defaultvalues.size()) - 1) << 1;
  }
  m_Members->NewSlot(key, ObjectPtr::Integer(e));
  return true;
}

bool SQClass::IsDerivedFrom(const SQClass* c) const {
  for (const SQClass* k = this; k; k = k->m_Base)
    if (k == c) return true;
  return false;
}

SQInstance::SQInstance(SQSharedState* ss, SQClass* c)
    : SQRefCounted(ss, sizeof(SQInstance) + c->m_Defaultvalues.size() * sizeof(ObjectPtr)), m_Classobj(c) {
  // Bases are locked along with a class, so the walk can stop at the first locked one.
  for (SQClass* k = c; k && !k->m_Locked; k = k->m_Base) k->m_Locked = true;
  m_Values.reserve(c->m_Defaultvalues.size());
  // Values are copied, not cloned: a table used as a default is shared by the instances.
  for (const SQClassMember& m : c->m_Defaultvalues) m_Values.push_back(m.val);
}

SQInstance::~SQInstance() {
  if (m_Hook && m_Userpointer) m_Hook(m_Userpointer, 0);
}

void SQInstance::Finalize() {
  m_Values.clear();
  m_Classobj.Null();
}

bool SQInstance::Get(const SQObject& key, ObjectPtr& val) const {
  // Finalize leaves m_Classobj null, so the type is tested before Class() is used.
  if (GetType(m_Classobj) != OT_CLASS) return false;
  SQInteger e;
  if (!Class()->GetMember(key, e)) return false;
  val = (e & 1) ? Class()->m_Methods[e >> 1].val : m_Values[e >> 1];
  return true;
}

bool SQInstance::Set(const SQObject& key, const SQObject& val) {
  if (GetType(m_Classobj) != OT_CLASS) return false;
  SQInteger e;
  // Methods and statics belong to the class and cannot be set through an instance.
  if (!Class()->GetMember(key, e) || (e & 1)) return false;
  m_Values[e >> 1] = val;
  return true;
}

}  // namespace vost::squirrel
