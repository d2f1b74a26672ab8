// Growable array of values.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

namespace vost::squirrel {

struct SQArray : SQRefCounted {
  std::vector<ObjectPtr> m_Values;
  SQArray(SQSharedState* ss, SQInteger size) : SQRefCounted(ss), m_Values(size) {}
  void Finalize() override {
    std::vector<ObjectPtr> old;
    old.swap(m_Values);
  }
  SQInteger Size() const { return static_cast<SQInteger>(m_Values.size()); }
  bool Get(SQInteger i, ObjectPtr& out) const {
    if (i < 0 || i >= Size()) return false;
    out = m_Values[i];
    return true;
  }
  bool Set(SQInteger i, const SQObject& v) {
    if (i < 0 || i >= Size()) return false;
    m_Values[i] = v;
    return true;
  }
};

}  // namespace vost::squirrel
