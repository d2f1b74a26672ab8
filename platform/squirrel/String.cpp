#include "platform/squirrel/String.h"
#include <cstring>

SQString::~SQString() {
  if (_owner) _owner->Remove(this);
}

SQStringTable::SQStringTable() : _buckets(256, nullptr) {}

SQStringTable::~SQStringTable() {
  // Strings still referenced when the VM closes are detached; their owners free them.
  for (SQString* head : _buckets)
    for (SQString* s = head; s; s = s->_nextInBucket) s->_owner = nullptr;
}

SQHash SQStringTable::Hash(const SQChar* text, SQInteger len) {
  // Long strings hash about 32 sampled characters so building text stays linear.
  SQInteger step = (len >> 5) + 1;
  SQHash h = 2166136261u ^ static_cast<SQHash>(len);
  for (SQInteger i = len; i >= step; i -= step) h = (h ^ static_cast<unsigned char>(text[i - 1])) * 16777619u;
  return h;
}

SQString* SQStringTable::Add(const SQChar* text, SQInteger len) {
  return Concat(text, len, nullptr, 0);
}

SQString* SQStringTable::Concat(const SQChar* a, SQInteger alen, const SQChar* b, SQInteger blen) {
  SQInteger len = alen + blen;
  auto* s = new (len) SQString(this, len, 0);
  std::memcpy(s->_val, a, alen);
  if (blen) std::memcpy(s->_val + alen, b, blen);
  s->_val[len] = 0;
  SQHash h = Hash(s->_val, len);
  s->_hash = h;
  SQString*& head = _buckets[h & (_buckets.size() - 1)];
  for (SQString* e = head; e; e = e->_nextInBucket) {
    if (e->_hash == h && e->_len == len && std::memcmp(e->_val, s->_val, len) == 0) {
      s->_owner = nullptr;
      delete s;
      return e;
    }
  }
  s->_nextInBucket = head;
  head = s;
  if (++_count > static_cast<SQInteger>(_buckets.size())) Grow();
  return s;
}

void SQStringTable::Remove(SQString* s) {
  SQString** link = &_buckets[s->_hash & (_buckets.size() - 1)];
  while (*link != s) link = &(*link)->_nextInBucket;
  *link = s->_nextInBucket;
  --_count;
}

void SQStringTable::Grow() {
  std::vector<SQString*> old(_buckets.size() * 2, nullptr);
  old.swap(_buckets);
  for (SQString* head : old) {
    for (SQString* s = head; s;) {
      SQString* next = s->_nextInBucket;
      SQString*& slot = _buckets[s->_hash & (_buckets.size() - 1)];
      s->_nextInBucket = slot;
      slot = s;
      s = next;
    }
  }
}
