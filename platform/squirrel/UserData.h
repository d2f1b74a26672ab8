// Blocks of embedder memory with a delegate and a release hook; weak references.
#pragma once
#include "platform/squirrel/Table.h"

namespace vost::squirrel {

struct SQUserData : SQRefCounted {
  SQInteger m_size;
  SQTable* m_delegate = nullptr;
  SQRELEASEHOOK m_hook = nullptr;
  SQUserPointer m_typetag = nullptr;
  alignas(16) unsigned char m_val[1];

  SQUserData(SQSharedState* ss, SQInteger size) : SQRefCounted(ss), m_size(size) {}
  ~SQUserData() override {
    if (m_hook) m_hook(m_val, m_size);
    SetDelegate(nullptr);
  }
  void Finalize() override { SetDelegate(nullptr); }
  void SetDelegate(SQTable* d) {
    if (d) AddRef(d);
    if (m_delegate) ReleaseRef(m_delegate);
    m_delegate = d;
  }
  static void* operator new(size_t size, SQInteger extra) { return ::operator new(size + extra); }
  static void operator delete(void* p) { ::operator delete(p); }
  static void operator delete(void* p, SQInteger) { ::operator delete(p); }
};

// Refers to a value without keeping it alive; becomes null when the value is destroyed.
struct SQWeakRef : SQRefCounted {
  SQObject m_obj;
  explicit SQWeakRef(SQSharedState* ss) : SQRefCounted(ss) { m_obj._type = OT_NULL; m_obj._unVal.pRefCounted = nullptr; }
  ~SQWeakRef() override {
    if (ISREFCOUNTED(m_obj._type)) m_obj._unVal.pRefCounted->m_weakref = nullptr;
  }
};

inline SQObject BoundThis(const ObjectPtr& env) {
  if (GetType(env) != OT_WEAKREF) return env;
  return As<SQWeakRef>(env)->m_obj;
}

}  // namespace vost::squirrel
