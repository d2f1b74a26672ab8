// Classes with fields, methods, static members and attributes; instances of them.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/ObjectPtr.h"
#include "platform/squirrel/Table.h"
#include <vector>

struct SQClassMember {
  ObjectPtr val;
  ObjectPtr attrs;
};

struct SQClass : SQRefCounted {
  // A member index is stored in _members as an integer: (index << 1) | 1 for class-level
  // members (methods and statics), index << 1 for per-instance fields.
  SQClass* _base = nullptr;
  // Unique for the life of the process (0 once finalized): member caches key on it, and a class's
  // member layout never changes once it is locked, as it is while it has instances.
  uint64_t _id;
  SQTable* _members;
  std::vector<SQClassMember> _defaultvalues;
  std::vector<SQClassMember> _methods;
  ObjectPtr _attributes;
  SQUserPointer _typetag = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  bool _locked = false;

  SQClass(SQSharedState* ss, SQClass* base);
  ~SQClass() override;
  void Finalize() override;

  bool NewSlot(const SQObject& key, const SQObject& val, bool bstatic);
  bool Get(const SQObject& key, ObjectPtr& val) const;
  bool GetMember(const SQObject& key, SQInteger& encoded) const;  // the encoded member index
  SQClassMember* MemberSlot(SQInteger encoded) {
    return (encoded & 1) ? &_methods[encoded >> 1] : &_defaultvalues[encoded >> 1];
  }
  bool IsDerivedFrom(const SQClass* c) const;
};

struct SQInstance : SQRefCounted {
  ObjectPtr _classobj;
  std::vector<ObjectPtr> _values;
  SQUserPointer _userpointer = nullptr;
  SQRELEASEHOOK _hook = nullptr;

  SQInstance(SQSharedState* ss, SQClass* c);
  ~SQInstance() override;
  void Finalize() override;
  SQClass* Class() const { return _class(_classobj); }
  bool Get(const SQObject& key, ObjectPtr& val) const;
  bool Set(const SQObject& key, const SQObject& val);
  // The slot of a member (a field of this instance or a class-level member) through a cache of
  // the name's encoded index; null when the class has no such member.
  ObjectPtr* FindMember(const SQObject& key, SQMemberCache& cache) {
    if (type(_classobj) != OT_CLASS) return nullptr;
    SQClass* c = Class();
    if (cache.classId != c->_id || cache.classId == 0) {
      if (!c->GetMember(key, cache.encoded)) return nullptr;
      cache.classId = c->_id;
    }
    return (cache.encoded & 1) ? &c->_methods[cache.encoded >> 1].val : &_values[cache.encoded >> 1];
  }
  bool InstanceOf(const SQClass* c) const { return Class()->IsDerivedFrom(c); }
};
