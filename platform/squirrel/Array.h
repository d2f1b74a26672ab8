// Growable array of values.
#pragma once
#include "platform/squirrel/SharedState.h"

namespace vost::squirrel {

struct SQArray : SQRefCounted {
  BudgetedVector<ObjectPtr> m_Values;
  SQArray(SQSharedState* ss, SQInteger size)
      : SQRefCounted(ss, sizeof(SQArray)), m_Values(size, ss->Allocator<ObjectPtr>()) {}
  // Swaps the values into a local, so m_Values is already empty when their releases run: one that
  // reaches back into this array finds size 0.
  void Finalize() override {
    BudgetedVector<ObjectPtr> old(m_Values.get_allocator());
    old.swap(m_Values);
  }
  void VisitReferences(SQReferenceVisitor& v) override { v.Values(m_Values); }
  SQInteger Size() const { return static_cast<SQInteger>(m_Values.size()); }
  // A negative index is refused, not counted from the end; on failure out keeps what it held.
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
