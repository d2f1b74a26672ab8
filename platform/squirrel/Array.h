// Growable array of values.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

struct SQArray : SQRefCounted {
  std::vector<ObjectPtr> _values;
  SQArray(SQSharedState* ss, SQInteger size) : SQRefCounted(ss), _values(size) {}
  void Finalize() override {
    std::vector<ObjectPtr> old;
    old.swap(_values);
  }
  SQInteger Size() const { return static_cast<SQInteger>(_values.size()); }
  bool Get(SQInteger i, ObjectPtr& out) const {
    if (i < 0 || i >= Size()) return false;
    out = _values[i];
    return true;
  }
  bool Set(SQInteger i, const SQObject& v) {
    if (i < 0 || i >= Size()) return false;
    _values[i] = v;
    return true;
  }
};
