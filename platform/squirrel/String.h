// Interned immutable strings: equal texts share one object, so comparing keys is a pointer test.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

struct SQStringTable;

struct SQString : SQRefCounted {
  SQStringTable* _owner;
  SQString* _nextInBucket = nullptr;
  SQInteger _len;
  SQHash _hash;
  SQChar _val[1];

  SQString(SQStringTable* owner, SQInteger len, SQHash hash)
      : SQRefCounted(nullptr), _owner(owner), _len(len), _hash(hash) {
    _isLeaf = true;
  }
  ~SQString() override;
  static void* operator new(size_t size, SQInteger len) { return ::operator new(size + len); }
  static void operator delete(void* p) { ::operator delete(p); }
  static void operator delete(void* p, SQInteger) { ::operator delete(p); }
};

struct SQStringTable {
  SQStringTable();
  ~SQStringTable();
  SQString* Add(const SQChar* text, SQInteger len);
  SQString* Concat(const SQChar* a, SQInteger alen, const SQChar* b, SQInteger blen);
  void Remove(SQString* s);
  static SQHash Hash(const SQChar* text, SQInteger len);

 private:
  void Grow();
  std::vector<SQString*> _buckets;
  SQInteger _count = 0;
};
