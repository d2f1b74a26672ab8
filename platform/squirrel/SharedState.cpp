#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/UserData.h"
#include <cstring>
#include <vector>

namespace vost::squirrel {

SQRefCounted::SQRefCounted(SQSharedState* chainOwner) : m_ChainOwner(chainOwner) {
  if (!chainOwner) return;
  m_Next = chainOwner->m_Chain;
  if (m_Next) m_Next->m_Prev = this;
  chainOwner->m_Chain = this;
}

SQRefCounted::~SQRefCounted() {
  if (m_Weakref) {
    m_Weakref->m_Obj._type = OT_NULL;
    m_Weakref->m_Obj._unVal.pRefCounted = nullptr;
  }
  if (!m_ChainOwner) return;
  if (m_Prev) m_Prev->m_Next = m_Next;
  else m_ChainOwner->m_Chain = m_Next;
  if (m_Next) m_Next->m_Prev = m_Prev;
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
constexpr const char* kMetaNames[kMtLast] = {
    "_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof", "_nexti", "_cmp",
    "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};
}

SQSharedState::SQSharedState() {
  m_Registry = NewTable();
  m_Consts = NewTable();
  for (int i = 0; i < kMtLast; ++i) m_MetamethodNames[i] = String(kMetaNames[i]);
  m_ConstructorName = String("constructor");
}

SQSharedState::~SQSharedState() { CloseAll(); }

ObjectPtr SQSharedState::String(const SQChar* s, SQInteger len) {
  if (len < 0) len = static_cast<SQInteger>(std::strlen(s));
  return ObjectPtr(m_Strings.Add(s, len));
}

void SQSharedState::CloseAll() {
  std::vector<SQRefCounted*> all;
  for (SQRefCounted* r = m_Chain; r; r = r->m_Next) all.push_back(r);
  for (SQRefCounted* r : all) AddRef(r);
  for (SQRefCounted* r : all) r->Finalize();
  m_Registry.Null();
  m_Consts.Null();
  for (ObjectPtr* d : {&m_TableDelegate, &m_ArrayDelegate, &m_StringDelegate, &m_NumberDelegate, &m_ClosureDelegate,
                       &m_GeneratorDelegate, &m_ThreadDelegate, &m_ClassDelegate, &m_InstanceDelegate, &m_WeakrefDelegate})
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
