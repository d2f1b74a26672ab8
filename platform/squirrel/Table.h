// Hash table with chained nodes in one vector; iteration walks the node vector.
#pragma once
#include "platform/squirrel/MemoryBudget.h"
#include "platform/squirrel/ObjectPtr.h"
#include "platform/squirrel/String.h"

namespace vost::squirrel {

// Keys hash by value (numbers by their bits, strings by their text's hash) or by identity.
inline SQHash HashKey(const SQObject& key) {
  if (GetType(key) == OT_STRING) [[likely]] return As<SQString>(key)->m_Hash;  // most keys are names
  switch (GetType(key)) {
    case OT_INTEGER:
    case OT_BOOL: return static_cast<SQHash>(AsInteger(key)) * 2654435761u;
    case OT_FLOAT: {
      SQHash h;
      std::memcpy(&h, &key._unVal.fFloat, sizeof h);
      return h * 2654435761u;
    }
    default: return static_cast<SQHash>(reinterpret_cast<uintptr_t>(key._unVal.pRefCounted) >> 3);
  }
}

// A count of slots a table has made. Walks step by it and it is never renumbered, so it is wider
// than a script integer: it cannot wrap in practice.
using SQCount = int64_t;
// A count kept in a stack slot no script sees (a walk's), whole: a user pointer's bits carry it.
inline ObjectPtr CountValue(SQCount n) { return ObjectPtr::UserPointer(reinterpret_cast<SQUserPointer>(static_cast<intptr_t>(n))); }
inline SQCount AsCount(const SQObject& o) { return static_cast<SQCount>(reinterpret_cast<intptr_t>(o._unVal.pUserPointer)); }
// Sets a slot to a count; one that holds a count already takes the new one's bits alone.
[[gnu::always_inline]] inline void SetCount(ObjectPtr& slot, SQCount n) {
  if (GetType(slot) == OT_USERPOINTER) slot._unVal.pUserPointer = reinterpret_cast<SQUserPointer>(static_cast<intptr_t>(n));
  else slot = CountValue(n);
}

struct SQTable : SQRefCounted {
  struct Node {
    ObjectPtr key;
    ObjectPtr val;
    SQInteger next;
    SQCount born;  // the table's count of slots made when this one was: walks step by it
  };
  SQTable* m_Delegate = nullptr;

  explicit SQTable(SQSharedState* ss, SQInteger sizeHint = 0);
  ~SQTable() override;
  void Finalize() override;
  void VisitReferences(SQReferenceVisitor& v) override;

  bool Get(const SQObject& key, ObjectPtr& val) const;
  // Slot lookups run in the interpreter's fast paths: inline.
  ObjectPtr* Find(const SQObject& key) {
    SQInteger i = Lookup(key);
    return i < 0 ? nullptr : &m_Nodes[i].val;
  }
  const ObjectPtr* Find(const SQObject& key) const { return const_cast<SQTable*>(this)->Find(key); }
  bool Set(const SQObject& key, const SQObject& val);  // existing slots only
  void NewSlot(const SQObject& key, const SQObject& val);
  bool Remove(const SQObject& key);
  // Removes an own slot and hands out its value; false, and nothing changes, when there is none.
  bool Take(const SQObject& key, ObjectPtr& value);
  void Clear();
  SQInteger CountUsed() const { return m_Used; }
  // Iteration in creation order: finds the first slot made at or after `from` and before `end`
  // (counts of slots made, as SlotsMade gives) and returns when it was made, or -1. A walk steps
  // by these counts, not by places, as removed slots go when the table grows; one bounded by the
  // count it began with visits none of the slots its own body adds, and ends however many it adds.
  SQCount Next(SQCount from, ObjectPtr& key, ObjectPtr& val, SQCount end) const;
  SQCount Next(SQCount from, ObjectPtr& key, ObjectPtr& val) const { return Next(from, key, val, m_SlotsMade); }
  SQCount SlotsMade() const { return m_SlotsMade; }
  // Tests start an empty table's count where a narrower one would have wrapped.
  void StartCountAt(SQCount made) {
    assert(m_Nodes.empty());
    m_SlotsMade = made;
  }
  SQTable* Clone(SQSharedState* ss) const;
  // False (and nothing changes) when `d` would make a delegate cycle.
  bool SetDelegate(SQTable* d);
  // The value of an own slot keyed by a constant: `node` remembers where it was last found and is
  // trusted only while that node still holds the same key (names are interned, so identity).
  [[gnu::always_inline]] ObjectPtr* FindCached(const SQObject& key, SQInteger& node) {
    if (static_cast<size_t>(node) * sizeof(Node) < NodeBytes()) {  // -1, none yet, is past every size
      Node& n = m_Nodes[node];
      if (n.key._type == key._type && n.key._unVal.pRefCounted == key._unVal.pRefCounted) return &n.val;
    }
    node = Lookup(key);
    return node >= 0 ? &m_Nodes[node].val : nullptr;
  }

 private:
  // The nodes' size in bytes: counting them would divide by a node's size.
  size_t NodeBytes() const {
    return static_cast<size_t>(reinterpret_cast<const char*>(m_Nodes.data() + m_Nodes.size()) - reinterpret_cast<const char*>(m_Nodes.data()));
  }
  SQInteger Lookup(const SQObject& key) const {
    if (GetType(key) == OT_STRING) return LookupName(As<SQString>(key));
    for (SQInteger i = m_Buckets[HashKey(key) & (m_Buckets.size() - 1)]; i >= 0; i = m_Nodes[i].next)
      if (RawEqual(m_Nodes[i].key, key)) return i;
    return -1;
  }
  // Most keys are names: strings are interned, so the node holding the same string is the one.
  SQInteger LookupName(const SQString* name) const {
    for (SQInteger i = m_Buckets[name->m_Hash & (m_Buckets.size() - 1)]; i >= 0; i = m_Nodes[i].next)
      if (m_Nodes[i].key._unVal.pRefCounted == name && GetType(m_Nodes[i].key) == OT_STRING) return i;
    return -1;
  }
  void Rehash(SQInteger buckets);
  void Compact();
  SQInteger FirstMadeFrom(SQCount from) const;
  BudgetedVector<Node> m_Nodes;
  BudgetedVector<SQInteger> m_Buckets;
  SQInteger m_Used = 0;
  SQCount m_SlotsMade = 0;
};

}  // namespace vost::squirrel
