// Classes with fields, methods, static members and attributes; instances of them.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/ObjectPtr.h"
#include "platform/squirrel/Table.h"
#include <vector>

namespace vost::squirrel {

struct SQClassMember {
  ObjectPtr val;
  ObjectPtr attrs;
};

struct SQClass : SQRefCounted {
  // A member index is stored in m_members as an integer: (index << 1) | 1 for class-level
  // members (methods and statics), index << 1 for per-instance fields.
  SQClass* m_base = nullptr;
  // Unique for the life of the process (0 once finalized): member caches key on it, and a class's
  // member layout never changes once it is locked, as it is while it has instances.
  uint64_t m_id;
  SQTable* m_members;
  std::vector<SQClassMember> m_defaultvalues;
  std::vector<SQClassMember> m_methods;
  ObjectPtr m_attributes;
  SQUserPointer m_typetag = nullptr;
  SQRELEASEHOOK m_hook = nullptr;
  bool m_locked = false;

  SQClass(SQSharedState* ss, SQClass* base);
  ~SQClass() override;
  void Finalize() override;

  bool NewSlot(const SQObject& key, const SQObject& val, bool bstatic);
  bool Get(const SQObject& key, ObjectPtr& val) const;
  bool GetMember(const SQObject& key, SQInteger& encoded) const;  // the encoded member index
  SQClassMember* MemberSlot(SQInteger encoded) {
    return (encoded & 1) ? &m_methods[encoded >> 1] : &m_defaultvalues[encoded >> 1];
  }
  bool IsDerivedFrom(const SQClass* c) const;
};

struct SQInstance : SQRefCounted {
  ObjectPtr m_classobj;
  std::vector<ObjectPtr> m_values;
  SQUserPointer m_userpointer = nullptr;
  SQRELEASEHOOK m_hook = nullptr;

  SQInstance(SQSharedState* ss, SQClass* c);
  ~SQInstance() override;
  void Finalize() override;
  SQClass* Class() const { return As<SQClass>(m_classobj); }
  bool Get(const SQObject& key, ObjectPtr& val) const;
  bool Set(const SQObject& key, const SQObject& val);
  // The slot of a member (a field of this instance or a class-level member) through a cache of
  // the name's encoded index; null when the class has no such member.
  ObjectPtr* FindMember(const SQObject& key, SQMemberCache& cache) {
    if (GetType(m_classobj) != OT_CLASS) return nullptr;
    SQClass* c = Class();
    if (cache.classId != c->m_id || cache.classId == 0) {
      if (!c->GetMember(key, cache.encoded)) return nullptr;
      cache.classId = c->m_id;
    }
    return (cache.encoded & 1) ? &c->m_methods[cache.encoded >> 1].val : &m_values[cache.encoded >> 1];
  }
  bool InstanceOf(const SQClass* c) const { return Class()->IsDerivedFrom(c); }
};

}  // namespace vost::squirrel
