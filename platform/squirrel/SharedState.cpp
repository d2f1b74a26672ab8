#include "platform/squirrel/SharedState.h"
#include "platform/squirrel/UserData.h"
#include <cstring>
#include <vector>

SQRefCounted::SQRefCounted(SQSharedState* chainOwner) : _chainOwner(chainOwner) {
  if (!chainOwner) return;
  _next = chainOwner->_chain;
  if (_next) _next->_prev = this;
  chainOwner->_chain = this;
}

SQRefCounted::~SQRefCounted() {
  if (_weakref) {
    _weakref->_obj._type = OT_NULL;
    _weakref->_obj._unVal.pRefCounted = nullptr;
  }
  if (!_chainOwner) return;
  if (_prev) _prev->_next = _next;
  else _chainOwner->_chain = _next;
  if (_next) _next->_prev = _prev;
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
  _registry = NewTable();
  _consts = NewTable();
  for (int i = 0; i < MT_LAST; ++i) _metamethodNames[i] = String(kMetaNames[i]);
  _constructorName = String("constructor");
}

SQSharedState::~SQSharedState() { CloseAll(); }

ObjectPtr SQSharedState::String(const SQChar* s, SQInteger len) {
  if (len < 0) len = static_cast<SQInteger>(std::strlen(s));
  return ObjectPtr(_strings.Add(s, len));
}

void SQSharedState::CloseAll() {
  std::vector<SQRefCounted*> all;
  for (SQRefCounted* r = _chain; r; r = r->_next) all.push_back(r);
  for (SQRefCounted* r : all) AddRef(r);
  for (SQRefCounted* r : all) r->Finalize();
  _registry.Null();
  _consts.Null();
  for (ObjectPtr* d : {&_tableDelegate, &_arrayDelegate, &_stringDelegate, &_numberDelegate, &_closureDelegate,
                       &_generatorDelegate, &_threadDelegate, &_classDelegate, &_instanceDelegate, &_weakrefDelegate})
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
