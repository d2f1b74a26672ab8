#include "platform/squirrel/String.h"
#include <cstring>

namespace vost::squirrel {

SQString::~SQString() {
  if (m_Owner) m_Owner->Remove(this);
}

SQStringTable::SQStringTable() : m_Buckets(256, nullptr) {}

SQStringTable::~SQStringTable() {
  // Strings still referenced when the VM closes are detached; their owners free them.
  for (SQString* head : m_Buckets)
    for (SQString* s = head; s; s = s->m_NextInBucket) s->m_Owner = nullptr;
}

namespace {
// Text made of two pieces, read as one.
struct Pieces {
  const SQChar* a;
  SQInteger alen;
  const SQChar* b;
  bool Equals(const SQChar* text, SQInteger len) const {
    return std::memcmp(text, a, alen) == 0 && (len == alen || std::memcmp(text + alen, b, len - alen) == 0);
  }
};

SQHash Mix(SQHash h, SQChar c) { return (h ^ static_cast<unsigned char>(c)) * 16777619u; }

// Long strings hash about 32 sampled characters so building text stays linear. The samples are
// taken from the end: those in the second piece, then those in the first, each piece read by itself.
SQHash HashOf(const Pieces& text, SQInteger len) {
  SQInteger step = (len >> 5) + 1;
  SQHash h = 2166136261u ^ static_cast<SQHash>(len);
  SQInteger i = len;
  for (; i >= step && i > text.alen; i -= step) h = Mix(h, text.b[i - 1 - text.alen]);
  for (; i >= step; i -= step) h = Mix(h, text.a[i - 1]);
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
  SQString*& head = m_Buckets[h & (m_Buckets.size() - 1)];
  for (SQString* e = head; e; e = e->m_NextInBucket)
    if (e->m_Hash == h && e->m_Len == len && text.Equals(e->m_Val, len)) return e;
  m_Budget->Charge(sizeof(SQString) + len);
  SQString* s;
  try {
    s = new (len) SQString(this, len, h);
  } catch (...) {
    m_Budget->Refund(sizeof(SQString) + len);
    throw;
  }
  std::memcpy(s->m_Val, a, alen);
  if (blen) std::memcpy(s->m_Val + alen, b, blen);
  s->m_Val[len] = 0;
  s->m_NextInBucket = head;
  head = s;
  if (++m_Count > static_cast<SQInteger>(m_Buckets.size())) Grow();
  return s;
}

void SQStringTable::Remove(SQString* s) {
  SQString** link = &m_Buckets[s->m_Hash & (m_Buckets.size() - 1)];
  while (*link != s) link = &(*link)->m_NextInBucket;
  *link = s->m_NextInBucket;
  --m_Count;
  m_Budget->Refund(sizeof(SQString) + s->m_Len);
}

void SQStringTable::Grow() {
  std::vector<SQString*> old(m_Buckets.size() * 2, nullptr);
  old.swap(m_Buckets);
  for (SQString* head : old) {
    for (SQString* s = head; s;) {
      SQString* next = s->m_NextInBucket;
      SQString*& slot = m_Buckets[s->m_Hash & (m_Buckets.size() - 1)];
      s->m_NextInBucket = slot;
      slot = s;
      s = next;
    }
  }
}

}  // namespace vost::squirrel
