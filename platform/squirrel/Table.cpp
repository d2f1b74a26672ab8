#include "platform/squirrel/Table.h"
#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/String.h"
#include <algorithm>
#include <cstring>

namespace vost::squirrel {

SQTable::SQTable(SQSharedState* ss, SQInteger sizeHint)
    : SQRefCounted(ss, sizeof(SQTable)), m_Nodes(ss->Allocator<Node>()), m_Buckets(ss->Allocator<SQInteger>()) {
  SQInteger n = 4;
  while (n < sizeHint) n *= 2;
  m_Buckets.assign(n, -1);
  m_Nodes.reserve(sizeHint);  // a literal's slots, made at once after: no node array grown twice
}

SQTable::~SQTable() { SetDelegate(nullptr); }

void SQTable::Finalize() {
  Clear();
  SetDelegate(nullptr);
}

void SQTable::VisitReferences(SQReferenceVisitor& v) {
  for (const Node& n : m_Nodes) {
    v.Value(n.key);
    v.Value(n.val);
  }
  if (m_Delegate) v.Reference(m_Delegate);
}

bool SQTable::SetDelegate(SQTable* d) {
  // A table with one reference (the caller's) is nobody's delegate, so it cannot close a cycle.
  if (m_Refs > 1)
    for (SQTable* t = d; t; t = t->m_Delegate)
      if (t == this) return false;
  if (d) AddRef(d);
  if (m_Delegate) ReleaseRef(m_Delegate);
  m_Delegate = d;
  return true;
}

bool SQTable::Get(const SQObject& key, ObjectPtr& val) const {
  SQInteger i = Lookup(key);
  if (i < 0) return false;
  val = m_Nodes[i].val;
  return true;
}

bool SQTable::Set(const SQObject& key, const SQObject& val) {
  ObjectPtr* slot = Find(key);
  if (!slot) return false;
  *slot = val;
  return true;
}

void SQTable::NewSlot(const SQObject& key, const SQObject& val) {
  if (ObjectPtr* slot = Find(key)) {
    *slot = val;
    return;
  }
  if (static_cast<SQInteger>(m_Nodes.size()) >= static_cast<SQInteger>(m_Buckets.size())) {
    if (m_Used + 1 > static_cast<SQInteger>(m_Buckets.size()) / 2) Rehash(m_Buckets.size() * 2);
    else Compact();  // removed slots' nodes make the room
  }
  SQInteger b = HashKey(key) & (m_Buckets.size() - 1);
  m_Nodes.push_back(Node{ObjectPtr(key), ObjectPtr(val), m_Buckets[b], m_SlotsMade++});
  m_Buckets[b] = static_cast<SQInteger>(m_Nodes.size()) - 1;
  ++m_Used;
}

bool SQTable::Remove(const SQObject& key) {
  ObjectPtr value;  // released after the table is consistent
  return Take(key, value);
}

bool SQTable::Take(const SQObject& key, ObjectPtr& value) {
  SQInteger* link = &m_Buckets[HashKey(key) & (m_Buckets.size() - 1)];
  while (*link >= 0 && !RawEqual(m_Nodes[*link].key, key)) link = &m_Nodes[*link].next;
  if (*link < 0) return false;
  Node& n = m_Nodes[*link];
  *link = n.next;
  --m_Used;
  ObjectPtr k = std::move(n.key);  // released after the table is consistent
  value = std::move(n.val);
  // The slot made last leaves no node behind: a slot removed and made again, over and over,
  // then never fills the nodes with removed ones.
  if (&n == &m_Nodes.back()) m_Nodes.pop_back();
  else n.next = -1;
  return true;
}

// The new storage is allocated before anything moves: when it cannot be, the table is unchanged.
// Slots keep their counts, so a walk in progress goes on where it was.
void SQTable::Rehash(SQInteger buckets) {
  BudgetedVector<SQInteger> newBuckets(buckets, -1, m_Buckets.get_allocator());
  BudgetedVector<Node> old(m_Nodes.get_allocator());
  old.reserve(buckets);
  old.swap(m_Nodes);
  m_Buckets.swap(newBuckets);
  for (Node& n : old) {
    if (GetType(n.key) == OT_NULL) continue;
    SQInteger b = HashKey(n.key) & (buckets - 1);
    m_Nodes.push_back(Node{std::move(n.key), std::move(n.val), m_Buckets[b], n.born});
    m_Buckets[b] = static_cast<SQInteger>(m_Nodes.size()) - 1;
  }
}

// Drops the removed slots' nodes where they stand, the rest in order with their counts: the
// storage stays, so a table whose slots come and go allocates nothing.
void SQTable::Compact() {
  std::fill(m_Buckets.begin(), m_Buckets.end(), -1);
  SQInteger kept = 0;
  for (Node& n : m_Nodes) {
    if (GetType(n.key) == OT_NULL) continue;  // a removed slot's value went with its key
    Node& to = m_Nodes[kept];
    if (&to != &n) {
      to.key = std::move(n.key);
      to.val = std::move(n.val);
      to.born = n.born;
    }
    SQInteger b = HashKey(to.key) & (m_Buckets.size() - 1);
    to.next = m_Buckets[b];
    m_Buckets[b] = kept++;
  }
  m_Nodes.resize(kept);
}

void SQTable::Clear() {
  BudgetedVector<Node> old(m_Nodes.get_allocator());
  old.swap(m_Nodes);
  m_Buckets.assign(4, -1);
  m_Used = 0;
}

// Where the slot made at `from` stands, or the first made after it, when removed slots have gone
// (until then the slots stand as many places apart as they were made: Next looks there first).
SQInteger SQTable::FirstMadeFrom(SQCount from) const {
  auto at = std::lower_bound(m_Nodes.begin(), m_Nodes.end(), from, [](const Node& n, SQCount b) { return n.born < b; });
  return static_cast<SQInteger>(at - m_Nodes.begin());
}

SQCount SQTable::Next(SQCount from, ObjectPtr& key, ObjectPtr& val, SQCount end) const {
  const SQInteger size = static_cast<SQInteger>(m_Nodes.size());
  const SQCount ahead = size > 0 ? from - m_Nodes[0].born : 0;
  SQInteger i = ahead >= 0 && ahead < size ? static_cast<SQInteger>(ahead) : size;
  if (i >= size || m_Nodes[i].born != from) i = FirstMadeFrom(from);
  for (; i < size && m_Nodes[i].born < end; ++i) {
    if (GetType(m_Nodes[i].key) == OT_NULL) continue;
    key = m_Nodes[i].key;
    val = m_Nodes[i].val;
    return m_Nodes[i].born;
  }
  return -1;
}

SQTable* SQTable::Clone(SQSharedState* ss) const {
  auto* t = new SQTable(ss, m_Used);
  for (const Node& n : m_Nodes)
    if (GetType(n.key) != OT_NULL) t->NewSlot(n.key, n.val);
  t->SetDelegate(m_Delegate);
  return t;
}

}  // namespace vost::squirrel
