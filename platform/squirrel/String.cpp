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
  SQHash h = 2166136261u;
  for (SQInteger i = 0; i < len; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return h;
}

SQString* SQStringTable::Add(const SQChar* text, SQInteger len) {
  SQHash h = Hash(text, len);
  SQString*& head = _buckets[h & (_buckets.size() - 1)];
  for (SQString* s = head; s; s = s->_nextInBucket)
    if (s->_hash == h && s->_len == len && std::memcmp(s->_val, text, len) == 0) return s;
  auto* s = new (len) SQString(this, len, h);
  std::memcpy(s->_val, text, len);
  s->_val[len] = 0;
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
