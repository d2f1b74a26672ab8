#include "platform/squirrel/Table.h"
#include "platform/squirrel/String.h"
#include <cstring>

SQHash HashKey(const SQObject& key) {
  switch (type(key)) {
    case OT_STRING: return _string(key)->_hash;
    case OT_INTEGER:
    case OT_BOOL: return static_cast<SQHash>(_integer(key)) * 2654435761u;
    case OT_FLOAT: {
      SQHash h;
      std::memcpy(&h, &key._unVal.fFloat, sizeof h);
      return h * 2654435761u;
    }
    default: return static_cast<SQHash>(reinterpret_cast<uintptr_t>(key._unVal.pRefCounted) >> 3);
  }
}

SQTable::SQTable(SQSharedState* ss, SQInteger sizeHint) : SQRefCounted(ss) {
  SQInteger n = 4;
  while (n < sizeHint) n *= 2;
  _buckets.assign(n, -1);
}

SQTable::~SQTable() { SetDelegate(nullptr); }

void SQTable::Finalize() {
  Clear();
  SetDelegate(nullptr);
}

void SQTable::SetDelegate(SQTable* d) {
  if (d) AddRef(d);
  if (_delegate) ReleaseRef(_delegate);
  _delegate = d;
}

SQInteger SQTable::Lookup(const SQObject& key) const {
  for (SQInteger i = _buckets[HashKey(key) & (_buckets.size() - 1)]; i >= 0; i = _nodes[i].next)
    if (RawEqual(_nodes[i].key, key)) return i;
  return -1;
}

bool SQTable::Get(const SQObject& key, ObjectPtr& val) const {
  SQInteger i = Lookup(key);
  if (i < 0) return false;
  val = _nodes[i].val;
  return true;
}

ObjectPtr* SQTable::Find(const SQObject& key) {
  SQInteger i = Lookup(key);
  return i < 0 ? nullptr : &_nodes[i].val;
}

bool SQTable::Set(const SQObject& key, const SQObject& val) {
  ObjectPtr* slot = Find(key);
  if (!slot) return false;
  *slot = val;
  return true;
}

void SQTable::NewSlot(const SQObject& key, const SQObject& val) {
  if (Set(key, val)) return;
  if (static_cast<SQInteger>(_nodes.size()) >= static_cast<SQInteger>(_buckets.size())) {
    // Compact away removed nodes before growing.
    Rehash(_used + 1 > static_cast<SQInteger>(_buckets.size()) / 2 ? _buckets.size() * 2 : _buckets.size());
  }
  SQInteger b = HashKey(key) & (_buckets.size() - 1);
  _nodes.push_back(Node{ObjectPtr(key), ObjectPtr(val), _buckets[b]});
  _buckets[b] = static_cast<SQInteger>(_nodes.size()) - 1;
  ++_used;
}

bool SQTable::Remove(const SQObject& key) {
  SQInteger b = HashKey(key) & (_buckets.size() - 1);
  for (SQInteger* link = &_buckets[b]; *link >= 0; link = &_nodes[*link].next) {
    Node& n = _nodes[*link];
    if (!RawEqual(n.key, key)) continue;
    *link = n.next;
    n.next = -1;
    ObjectPtr k = std::move(n.key), v = std::move(n.val);  // released after the table is consistent
    --_used;
    return true;
  }
  return false;
}

void SQTable::Rehash(SQInteger buckets) {
  std::vector<Node> old;
  old.swap(_nodes);
  _buckets.assign(buckets, -1);
  _nodes.reserve(buckets);
  for (Node& n : old) {
    if (type(n.key) == OT_NULL) continue;
    SQInteger b = HashKey(n.key) & (buckets - 1);
    _nodes.push_back(Node{std::move(n.key), std::move(n.val), _buckets[b]});
    _buckets[b] = static_cast<SQInteger>(_nodes.size()) - 1;
  }
}

void SQTable::Clear() {
  std::vector<Node> old;
  old.swap(_nodes);
  _buckets.assign(4, -1);
  _used = 0;
}

SQInteger SQTable::Next(SQInteger pos, ObjectPtr& key, ObjectPtr& val) const {
  for (SQInteger i = pos; i < static_cast<SQInteger>(_nodes.size()); ++i) {
    if (type(_nodes[i].key) == OT_NULL) continue;
    key = _nodes[i].key;
    val = _nodes[i].val;
    return i;
  }
  return -1;
}

SQTable* SQTable::Clone(SQSharedState* ss) const {
  auto* t = new SQTable(ss, _used);
  for (const Node& n : _nodes)
    if (type(n.key) != OT_NULL) t->NewSlot(n.key, n.val);
  t->SetDelegate(_delegate);
  return t;
}
