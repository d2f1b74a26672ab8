#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/UserData.h"
#include <cstring>
#include <vector>

namespace vost::squirrel {

SQRefCounted::SQRefCounted(SQSharedState* chainOwner) : m_chainOwner(chainOwner) {
  if (!chainOwner) return;
  m_next = chainOwner->m_chain;
  if (m_next) m_next->m_prev = this;
  chainOwner->m_chain = this;
}

SQRefCounted::~SQRefCounted() {
  if (m_weakref) {
    m_weakref->m_obj._type = OT_NULL;
    m_weakref->m_obj._unVal.pRefCounted = nullptr;
  }
  if (!m_chainOwner) return;
  if (m_prev) m_prev->m_next = m_next;
  else m_chainOwner->m_chain = m_next;
  if (m_next) m_next->m_prev = m_prev;
}

void DestroyObject(SQRefCounted* r) {
  static thread_local bool destroying = false;
  static thread_local std::vector<SQRefCounted*> pending;
  if (destroying) {
    pending.push_back(r);
    return;
  }
  destroying = true;
  delete r;
  while (!pending.empty()) {
    SQRefCounted* next = pending.back();
    pending.pop_back();
    delete next;
  }
  destroying = false;
}

namespace {
constexpr const char* kMetaNames[MT_LAST] = {
    "_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof", "_nexti", "_cmp",
    "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};
}

SQSharedState::SQSharedState() {
  m_registry = NewTable();
  m_consts = NewTable();
  for (int i = 0; i < MT_LAST; ++i) m_metamethodNames[i] = String(kMetaNames[i]);
  m_constructorName = String("constructor");
}

SQSharedState::~SQSharedState() { CloseAll(); }

ObjectPtr SQSharedState::String(const SQChar* s, SQInteger len) {
  if (len < 0) len = static_cast<SQInteger>(std::strlen(s));
  return ObjectPtr(m_strings.Add(s, len));
}

void SQSharedState::CloseAll() {
  std::vector<SQRefCounted*> all;
  for (SQRefCounted* r = m_chain; r; r = r->m_next) all.push_back(r);
  for (SQRefCounted* r : all) AddRef(r);
  for (SQRefCounted* r : all) r->Finalize();
  m_registry.Null();
  m_consts.Null();
  for (ObjectPtr* d : {&m_tableDelegate, &m_arrayDelegate, &m_stringDelegate, &m_numberDelegate, &m_closureDelegate,
                       &m_generatorDelegate, &m_threadDelegate, &m_classDelegate, &m_instanceDelegate, &m_weakrefDelegate})
    d->Null();
  for (SQRefCounted* r : all) ReleaseRef(r);
}

const SQChar* TypeName(SQObjectType t) {
  switch (t) {
    case OT_NULL: return "null";
    case OT_INTEGER: return "integer";
    case OT_FLOAT: return "float";
    case OT_BOOL: return "bool";
    case OT_STRING: return "string";
    case OT_TABLE: return "table";
    case OT_ARRAY: return "array";
    case OT_USERDATA: return "userdata";
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
    case OT_FUNCPROTO: return "function";
    case OT_GENERATOR: return "generator";
    case OT_USERPOINTER: return "userpointer";
    case OT_THREAD: return "thread";
    case OT_CLASS: return "class";
    case OT_INSTANCE: return "instance";
    case OT_WEAKREF: return "weakref";
  }
  return "unknown";
}

}  // namespace vost::squirrel
