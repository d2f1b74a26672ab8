// Compiled functions, closures over them, native closures and generators.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

namespace vost::squirrel {

struct SQInstruction {
  uint8_t op;
  uint8_t a;
  uint16_t b;
  SQInt32 arg;
};

struct SQLocalVarInfo {
  ObjectPtr name;
  SQInteger pos;
  SQInteger startOp;
  SQInteger endOp;
};

struct SQLineInfo {
  SQInteger line;
  SQInteger op;
};

// Where a constant member name was last found on an instance, per literal: the class's identity
// and the encoded member index it gave.
struct SQMemberCache {
  uint64_t classId = 0;
  SQInteger encoded = 0;
  SQInteger tableNode = -1;  // where the name was last found in a table
};

struct SQFunctionProto : SQRefCounted {
  std::vector<SQInstruction> m_code;
  std::vector<ObjectPtr> m_literals;
  std::vector<SQMemberCache> m_memberCaches;  // one per literal
  std::vector<ObjectPtr> m_functions;
  std::vector<SQLocalVarInfo> m_localvarinfos;
  std::vector<SQLineInfo> m_lineinfos;
  ObjectPtr m_name;
  ObjectPtr m_sourcename;
  SQInteger m_nparams = 1;  // including `this`
  SQInteger m_ndefaults = 0;
  SQInteger m_firstLine = 0;  // the last m_ndefaults parameters have default values
  SQInteger m_nlocals = 1;  // slots reserved for parameters and locals
  SQInteger m_noutervalues = 0;
  bool m_varparams = false;
  bool m_bgenerator = false;

  explicit SQFunctionProto(SQSharedState* ss) : SQRefCounted(ss) {}
  void Finalize() override {
    m_literals.clear();
    m_functions.clear();
    m_localvarinfos.clear();
  }
  SQInteger LineAt(const SQInstruction* ip) const;
};

// The `this` a bound environment gives: the object, or null once it is gone.
inline SQObject BoundThis(const ObjectPtr& env);

struct SQClosure : SQRefCounted {
  ObjectPtr m_function;  // the prototype
  std::vector<ObjectPtr> m_outervalues;
  std::vector<ObjectPtr> m_defaultparams;  // values of the trailing default parameters
  ObjectPtr m_env;  // weak reference to the `this` of every call (bindenv), or null
  SQClosure(SQSharedState* ss, SQFunctionProto* proto) : SQRefCounted(ss), m_function(proto) {}
  SQFunctionProto* Proto() const { return As<SQFunctionProto>(m_function); }
  void Finalize() override {
    m_outervalues.clear();
    m_defaultparams.clear();
    m_env.Null();
    m_function.Null();
  }
};

struct SQNativeClosure : SQRefCounted {
  SQFUNCTION m_function;
  std::vector<ObjectPtr> m_outervalues;
  ObjectPtr m_name;
  SQInteger m_nparamscheck = 0;
  std::vector<SQInteger> m_typecheck;  // type masks of the parameters, `this` first
  ObjectPtr m_env;  // as SQClosure::m_env
  SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQRefCounted(ss), m_function(f) {}
  void Finalize() override {
    m_outervalues.clear();
    m_env.Null();
    m_name.Null();
  }
};

struct SQTrap {
  SQInteger frame;  // index of the call frame that set the trap
  SQInteger target;  // instruction index of the handler
  SQInteger stacktop;  // operand stack height (relative to the frame base)
};

struct SQGenerator : SQRefCounted {
  enum State { eRunning, eSuspended, eDead };
  ObjectPtr m_genclosure;
  std::vector<ObjectPtr> m_stack;  // the frame's slots while suspended, `this` first
  std::vector<ObjectPtr> m_vargs;
  std::vector<SQTrap> m_traps;  // frame-relative
  SQInteger m_ip = 0;
  State m_state = eSuspended;
  SQGenerator(SQSharedState* ss, SQClosure* c) : SQRefCounted(ss), m_genclosure(c) {}
  void Finalize() override {
    m_stack.clear();
    m_vargs.clear();
    m_genclosure.Null();
    m_state = eDead;
  }
};

}  // namespace vost::squirrel
