// Classes with fields, methods, static members and attributes; instances of them.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/ObjectPtr.h"
#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/Table.h"
#include <vector>

namespace vost::squirrel {

struct SQClassMember {
  ObjectPtr val;
  ObjectPtr attrs;
};

struct SQClass : SQRefCounted {
  // A member index is stored in m_Members as an integer: (index << 1) | 1 for class-level
  // members (methods and statics), index << 1 for per-instance fields.
  SQClass* m_Base = nullptr;
  // Unique for the life of the process (0 once finalized): member caches key on it, and a class's
  // member layout never changes once it is locked, as it is while it has instances.
  uint64_t m_Id;
  SQTable* m_Members;
  std::vector<SQClassMember> m_Defaultvalues;
  std::vector<SQClassMember> m_Methods;
  // Functions named as metamethods are kept here, not as members: they are neither read, listed
  // nor given attributes, only dispatched.
  ObjectPtr m_Metamethods[kMtLast];
  ObjectPtr m_Attributes;
  SQUserPointer m_Typetag = nullptr;
  SQRELEASEHOOK m_Hook = nullptr;
  bool m_Locked = false;

  SQClass(SQSharedState* ss, SQClass* base);
  ~SQClass() override;
  void Finalize() override;
  void VisitReferences(SQReferenceVisitor& v) override;

  bool NewSlot(const SQSharedState* ss, const SQObject& key, const SQObject& val, bool bstatic);
  bool Get(const SQObject& key, ObjectPtr& val) const;
  bool GetMember(const SQObject& key, SQInteger& encoded) const;  // the encoded member index
  SQClassMember* MemberSlot(SQInteger encoded) {
    return (encoded & 1) ? &m_Methods[encoded >> 1] : &m_Defaultvalues[encoded >> 1];
  }
  // Whether a locked class (its members no longer change) has a member, its encoded index then
  // in cache.encoded: through the cache, which keeps a missing name as well as a found one.
  [[gnu::always_inline]] bool HasLockedMember(const SQObject& key, SQMemberCache& cache) const {
    if (cache.classId != m_Id || m_Id == 0) {
      if (!GetMember(key, cache.encoded)) cache.encoded = SQMemberCache::kNoMember;
      cache.classId = m_Id;
    }
    return cache.encoded >= 0;
  }
  // The value of a member a constant name selects, through a cache once the class is locked (an
  // unlocked class's names may still change their place); null when there is none.
  [[gnu::always_inline]] ObjectPtr* FindMember(const SQObject& key, SQMemberCache& cache) {
    return m_Locked && HasLockedMember(key, cache) ? &MemberSlot(cache.encoded)->val : nullptr;
  }
  bool IsDerivedFrom(const SQClass* c) const;
  bool GetMetaMethod(int mm, ObjectPtr& out) const {
    if (GetType(m_Metamethods[mm]) == OT_NULL) return false;
    out = m_Metamethods[mm];
    return true;
  }
};

struct SQInstance : SQRefCounted {
  ObjectPtr m_Classobj;
  std::vector<ObjectPtr> m_Values;
  SQUserPointer m_Userpointer = nullptr;
  SQRELEASEHOOK m_Hook = nullptr;

  SQInstance(SQSharedState* ss, SQClass* c);
  ~SQInstance() override;
  void Finalize() override;
  void VisitReferences(SQReferenceVisitor& v) override {
    v.Value(m_Classobj);
    v.Values(m_Values);
  }
  SQClass* Class() const { return As<SQClass>(m_Classobj); }
  bool Get(const SQObject& key, ObjectPtr& val) const;
  bool Set(const SQObject& key, const SQObject& val);
  // The slot of a member (a field of this instance or a class-level member) through a cache of
  // the name's encoded index (the class is locked: it has an instance); null when it has none.
  [[gnu::always_inline]] ObjectPtr* FindMember(const SQObject& key, SQMemberCache& cache) {
    if (GetType(m_Classobj) != OT_CLASS) return nullptr;
    SQClass* c = Class();
    return c->HasLockedMember(key, cache) ? MemberSlot(cache.encoded) : nullptr;
  }
  // The slot of a member by its encoded index (the class's m_Members).
  ObjectPtr* MemberSlot(SQInteger encoded) {
    return (encoded & 1) ? &Class()->m_Methods[encoded >> 1].val : &m_Values[encoded >> 1];
  }
  bool InstanceOf(const SQClass* c) const { return Class()->IsDerivedFrom(c); }
};

}  // namespace vost::squirrel
