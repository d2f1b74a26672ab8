// Interned immutable strings: equal texts share one object, so comparing keys is a pointer test.
#pragma once
#include "platform/squirrel/MemoryBudget.h"
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

namespace vost::squirrel {

struct SQStringTable;

struct SQString : SQRefCounted {
  SQStringTable* m_Owner;
  SQString* m_NextInBucket = nullptr;
  SQInteger m_Len;
  SQHash m_Hash;
  // Where a table last found this name among its nodes: a hint for writes by name, which have no
  // member cache of their own; trusted only while that node holds this string (SQTable::FindCached).
  SQInteger m_TableNode = -1;
  SQChar m_Val[1];

  SQString(SQStringTable* owner, SQInteger len, SQHash hash)
      : SQRefCounted(nullptr, 0), m_Owner(owner), m_Len(len), m_Hash(hash) {
    m_IsLeaf = true;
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
  SQMemoryBudget* m_Budget = nullptr;  // charged for each string's bytes while it is listed

 private:
  void Grow();
  std::vector<SQString*> m_Buckets;
  SQInteger m_Count = 0;
};

}  // namespace vost::squirrel
