#include "platform/squirrel/String.h"
#include <cstring>

namespace vost::squirrel {

SQString::~SQString() {
  if (m_owner) m_owner->Remove(this);
}

SQStringTable::SQStringTable() : m_buckets(256, nullptr) {}

SQStringTable::~SQStringTable() {
  // Strings still referenced when the VM closes are detached; their owners free them.
  for (SQString* head : m_buckets)
    for (SQString* s = head; s; s = s->m_nextInBucket) s->m_owner = nullptr;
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
  std::memcpy(s->m_val, a, alen);
  if (blen) std::memcpy(s->m_val + alen, b, blen);
  s->m_val[len] = 0;
  SQHash h = Hash(s->m_val, len);
  s->m_hash = h;
  SQString*& head = m_buckets[h & (m_buckets.size() - 1)];
  for (SQString* e = head; e; e = e->m_nextInBucket) {
    if (e->m_hash == h && e->m_len == len && std::memcmp(e->m_val, s->m_val, len) == 0) {
      s->m_owner = nullptr;
      delete s;
      return e;
    }
  }
  s->m_nextInBucket = head;
  head = s;
  if (++m_count > static_cast<SQInteger>(m_buckets.size())) Grow();
  return s;
}

void SQStringTable::Remove(SQString* s) {
  SQString** link = &m_buckets[s->m_hash & (m_buckets.size() - 1)];
  while (*link != s) link = &(*link)->m_nextInBucket;
  *link = s->m_nextInBucket;
  --m_count;
}

void SQStringTable::Grow() {
  std::vector<SQString*> old(m_buckets.size() * 2, nullptr);
  old.swap(m_buckets);
  for (SQString* head : old) {
    for (SQString* s = head; s;) {
      SQString* next = s->m_nextInBucket;
      SQString*& slot = m_buckets[s->m_hash & (m_buckets.size() - 1)];
      s->m_nextInBucket = slot;
      slot = s;
      s = next;
    }
  }
}

}  // namespace vost::squirrel
