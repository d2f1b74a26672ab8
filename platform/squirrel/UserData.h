// Blocks of embedder memory with a delegate and a release hook; weak references.
#pragma once
#include "platform/squirrel/Table.h"

namespace vost::squirrel {

struct SQUserData : SQRefCounted {
  SQInteger m_Size;
  SQTable* m_Delegate = nullptr;
  SQRELEASEHOOK m_Hook = nullptr;
  SQUserPointer m_Typetag = nullptr;
  alignas(16) unsigned char m_Val[1];

  SQUserData(SQSharedState* ss, SQInteger size) : SQRefCounted(ss, sizeof(SQUserData) + size), m_Size(size) {}
  ~SQUserData() override {
    if (m_Hook) m_Hook(m_Val, m_Size);
    SetDelegate(nullptr);
  }
  void Finalize() override { SetDelegate(nullptr); }
  void VisitReferences(SQReferenceVisitor& v) override {
    if (m_Delegate) v.Reference(m_Delegate);
  }
  void SetDelegate(SQTable* d) {
    if (d) AddRef(d);
    if (m_Delegate) ReleaseRef(m_Delegate);
    m_Delegate = d;
  }
  static void* operator new(size_t size, SQInteger extra) { return ::operator new(size + extra); }
  static void operator delete(void* p) { ::operator delete(p); }
  static void operator delete(void* p, SQInteger) { ::operator delete(p); }
};

// Refers to a value without keeping it alive; becomes null when the value is destroyed.
struct SQWeakRef : SQRefCounted {
  SQObject m_Obj;
  explicit SQWeakRef(SQSharedState* ss) : SQRefCounted(ss, sizeof(SQWeakRef)) { m_Obj._type = OT_NULL; m_Obj._unVal.pRefCounted = nullptr; }
  ~SQWeakRef() override {
    if (ISREFCOUNTED(m_Obj._type)) m_Obj._unVal.pRefCounted->m_Weakref = nullptr;
  }
  bool ReportedByCollection() const override { return false; }  // m_Obj is not counted
};

// A value read out of a container: a stored weak reference reads as its object, or null once gone.
inline void ReadThroughWeakRef(ObjectPtr& v) {
  if (GetType(v) == OT_WEAKREF) v = ObjectPtr(As<SQWeakRef>(v)->m_Obj);
}

inline SQObject BoundThis(const ObjectPtr& env) {
  if (GetType(env) != OT_WEAKREF) return env;
  return As<SQWeakRef>(env)->m_Obj;
}

}  // namespace vost::squirrel
