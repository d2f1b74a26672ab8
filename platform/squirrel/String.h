// Interned immutable strings: equal texts share one object, so comparing keys is a pointer test.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

namespace vost::squirrel {

struct SQStringTable;

struct SQString : SQRefCounted {
  SQStringTable* m_owner;
  SQString* m_nextInBucket = nullptr;
  SQInteger m_len;
  SQHash m_hash;
  SQChar m_val[1];

  SQString(SQStringTable* owner, SQInteger len, SQHash hash)
      : SQRefCounted(nullptr), m_owner(owner), m_len(len), m_hash(hash) {
    m_isLeaf = true;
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
  std::vector<SQString*> m_buckets;
  SQInteger m_count = 0;
};

}  // namespace vost::squirrel
