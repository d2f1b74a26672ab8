// Blocks of embedder memory with a delegate and a release hook; weak references.
#pragma once
#include "platform/squirrel/Table.h"

struct SQUserData : SQRefCounted {
  SQInteger _size;
  SQTable* _delegate = nullptr;
  SQRELEASEHOOK _hook = nullptr;
  SQUserPointer _typetag = nullptr;
  alignas(16) unsigned char _val[1];

  SQUserData(SQSharedState* ss, SQInteger size) : SQRefCounted(ss), _size(size) {}
  ~SQUserData() override {
    if (_hook) _hook(_val, _size);
    SetDelegate(nullptr);
  }
  void Finalize() override { SetDelegate(nullptr); }
  void SetDelegate(SQTable* d) {
    if (d) AddRef(d);
    if (_delegate) ReleaseRef(_delegate);
    _delegate = d;
  }
  static void* operator new(size_t size, SQInteger extra) { return ::operator new(size + extra); }
  static void operator delete(void* p) { ::operator delete(p); }
  static void operator delete(void* p, SQInteger) { ::operator delete(p); }
};

// Refers to a value without keeping it alive; becomes null when the value is destroyed.
struct SQWeakRef : SQRefCounted {
  SQObject _obj;
  explicit SQWeakRef(SQSharedState* ss) : SQRefCounted(ss) { _obj._type = OT_NULL; _obj._unVal.pRefCounted = nullptr; }
  ~SQWeakRef() override {
    if (ISREFCOUNTED(_obj._type)) _obj._unVal.pRefCounted->_weakref = nullptr;
  }
};
