#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/UserData.h"
#include "platform/squirrel/VM.h"
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace vost::squirrel {

void SQSharedState::FindWrittenPlace(const SQChar*& source, SQInteger& line) const {
  if (m_SourceParts.empty() || !source) return;
  const auto found = m_SourceParts.find(source);
  if (found == m_SourceParts.end()) return;
  const std::vector<SourcePart>& parts = found->second;
  // The last part that begins on or before the line: of two on one line, the later holds it.
  const auto after = std::upper_bound(parts.begin(), parts.end(), line,
                                      [](SQInteger at, const SourcePart& part) { return at < part.firstLine; });
  if (after == parts.begin()) return;
  const SourcePart& part = *std::prev(after);
  source = part.file.c_str();
  line = part.fileLine + (line - part.firstLine);
}

SQRefCounted::SQRefCounted(SQSharedState* chainOwner, size_t bytes) : m_ChainOwner(chainOwner) {
  if (!chainOwner) return;
  m_Charged = static_cast<uint32_t>(std::min<size_t>(bytes, UINT32_MAX));
  chainOwner->m_Memory->Charge(m_Charged);
  m_Next = chainOwner->m_Chain;
  if (m_Next) m_Next->m_Prev = this;
  chainOwner->m_Chain = this;
}

SQRefCounted::~SQRefCounted() {
  if (m_Weakref) {
    m_Weakref->m_Obj._type = OT_NULL;
    m_Weakref->m_Obj._unVal.pRefCounted = nullptr;
  }
  Detach();
}

void SQRefCounted::Detach() {
  if (!m_ChainOwner) return;
  if (m_Prev) m_Prev->m_Next = m_Next;
  else m_ChainOwner->m_Chain = m_Next;
  if (m_Next) m_Next->m_Prev = m_Prev;
  m_ChainOwner->m_Memory->Refund(m_Charged);
  m_ChainOwner = nullptr;
  m_Prev = m_Next = nullptr;
}

// Objects waiting to be freed are linked through m_Next once they have left their chain, so
// freeing allocates nothing (it runs in destructors and while closing, where a failure would end
// the host).
void DestroyObject(SQRefCounted* r) {
  static thread_local bool destroying = false;
  static thread_local SQRefCounted* pending = nullptr;
  if (destroying) {
    r->Detach();
    r->m_Next = pending;
    pending = r;
    return;
  }
  destroying = true;
  delete r;
  while (pending) {
    SQRefCounted* next = pending;
    pending = next->m_Next;
    next->m_Next = nullptr;
    delete next;
  }
  destroying = false;
}

namespace {
constexpr const char* kMetaNames[kMtLast] = {
    "_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof", "_nexti", "_cmp",
    "_call", "_cloned", "_newslot", "_delslot", "_tostring", "_newmember", "_inherited"};
}

void SQMemoryBudget::Charge(size_t bytes) {
  if (t_nesting > 0 && m_Used + bytes > m_Limit) throw std::bad_alloc();
  m_Used += bytes;
}

SQSharedState::SQSharedState() {
  m_Strings.m_Budget = m_Memory;
  m_Registry = NewTable();
  m_Consts = NewTable();
  for (int i = 0; i < kMtLast; ++i) m_MetamethodNames[i] = String(kMetaNames[i]);
  m_ConstructorName = String("constructor");
  m_OutOfMemoryText = String(kOutOfMemory);
}

SQSharedState::~SQSharedState() {
  CloseAll();
  // The names are strings the budget counts: released before the budget is given up.
  for (ObjectPtr& name : m_MetamethodNames) name.Null();
  m_ConstructorName.Null();
  m_OutOfMemoryText.Null();
  m_Memory->AbandonState();
}

int SQSharedState::MetaMethodIndex(const SQObject& name) const {
  for (int i = 0; i < kMtLast; ++i)
    if (RawEqual(name, m_MetamethodNames[i])) return i;
  return -1;
}

ObjectPtr SQSharedState::String(const SQChar* s, SQInteger len) {
  if (len < 0) len = static_cast<SQInteger>(std::strlen(s));
  return ObjectPtr(m_Strings.Add(s, len));
}

// Allocates nothing, so closing never fails, however little memory is left. Every object is held
// once more while all drop their references; releasing that hold then frees each object alone (the
// object after it in the chain is still held, so the walk's next step stays valid).
void SQSharedState::CloseAll() {
  for (SQRefCounted* r = m_Chain; r; r = r->m_Next) AddRef(r);
  for (SQRefCounted* r = m_Chain; r; r = r->m_Next) r->Finalize();
  m_Registry.Null();
  m_Consts.Null();
  for (ObjectPtr* d : {&m_TableDelegate, &m_ArrayDelegate, &m_StringDelegate, &m_NumberDelegate, &m_ClosureDelegate,
                       &m_GeneratorDelegate, &m_ThreadDelegate, &m_ClassDelegate, &m_InstanceDelegate, &m_WeakrefDelegate})
    d->Null();
  for (SQRefCounted* r = m_Chain; r;) {
    SQRefCounted* next = r->m_Next;
    ReleaseRef(r);
    r = next;
  }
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
