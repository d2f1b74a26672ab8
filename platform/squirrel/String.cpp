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

namespace {
// Text made of two pieces, read as one.
struct Pieces {
  const SQChar* a;
  SQInteger alen;
  const SQChar* b;
  unsigned char At(SQInteger i) const { return static_cast<unsigned char>(i < alen ? a[i] : b[i - alen]); }
  bool Equals(const SQChar* text, SQInteger len) const {
    return std::memcmp(text, a, alen) == 0 && (len == alen || std::memcmp(text + alen, b, len - alen) == 0);
  }
};

// Long strings hash about 32 sampled characters so building text stays linear.
template <class Text>
SQHash HashOf(const Text& text, SQInteger len) {
  SQInteger step = (len >> 5) + 1;
  SQHash h = 2166136261u ^ static_cast<SQHash>(len);
  for (SQInteger i = len; i >= step; i -= step) h = (h ^ text.At(i - 1)) * 16777619u;
  return h;
}
}  // namespace

SQHash SQStringTable::Hash(const SQChar* text, SQInteger len) { return HashOf(Pieces{text, len, nullptr}, len); }

SQString* SQStringTable::Add(const SQChar* text, SQInteger len) {
  return Concat(text, len, nullptr, 0);
}

SQString* SQStringTable::Concat(const SQChar* a, SQInteger alen, const SQChar* b, SQInteger blen) {
  SQInteger len = alen + blen;
  Pieces text{a, alen, b};
  SQHash h = HashOf(text, len);
  SQString*& head = m_buckets[h & (m_buckets.size() - 1)];
  for (SQString* e = head; e; e = e->m_nextInBucket)
    if (e->m_hash == h && e->m_len == len && text.Equals(e->m_val, len)) return e;
  auto* s = new (len) SQString(this, len, h);
  std::memcpy(s->m_val, a, alen);
  if (blen) std::memcpy(s->m_val + alen, b, blen);
  s->m_val[len] = 0;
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
