// Compiled functions, closures over them, native closures and generators.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

namespace vost::squirrel {

// An opcode, two small operands and a 32-bit one (Opcodes.h). A fused instruction keeps the rest
// of its operands in its run's own instructions, so every instruction stays this size: the loop
// steps through them in eight-byte strides.
struct SQInstruction {
  uint8_t op;
  uint8_t a;
  uint16_t b;
  SQInt32 arg;
};
static_assert(sizeof(SQInstruction) == 8, "an instruction is eight bytes");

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

// Where a constant member name was last looked for in a class (of an instance, or the class
// itself), per literal: the class's identity and the encoded member index it gave, or
// kNoMember when it has none, or kRootNext when it has none and a name read past an instance of
// it goes straight to the root table's own slots (no `_get`, none of the instances' default methods).
struct SQMemberCache {
  static constexpr SQInteger kNoMember = -1;
  static constexpr SQInteger kRootNext = -2;
  uint64_t classId = 0;
  SQInteger encoded = 0;
  SQInteger tableNode = -1;  // where the name was last found in a table
  SQInteger rootNode = -1;  // where the name was last found in the root table, past `this`
};

struct SQFunctionProto : SQRefCounted {
  std::vector<SQInstruction> m_Code;
  std::vector<ObjectPtr> m_Literals;
  std::vector<SQMemberCache> m_MemberCaches;  // one per literal
  std::vector<ObjectPtr> m_Functions;
  std::vector<SQLocalVarInfo> m_Localvarinfos;
  std::vector<ObjectPtr> m_Outernames;  // the free variables, in the order the function lists them
  std::vector<SQLineInfo> m_Lineinfos;
  ObjectPtr m_Name;
  ObjectPtr m_Sourcename;
  SQInteger m_Nparams = 1;  // including `this`
  SQInteger m_Ndefaults = 0;
  SQInteger m_FirstLine = 0;  // the last m_Ndefaults parameters have default values
  SQInteger m_Nlocals = 1;  // slots reserved for parameters and locals
  bool m_Varparams = false;
  bool m_Bgenerator = false;

  explicit SQFunctionProto(SQSharedState* ss) : SQRefCounted(ss, sizeof(SQFunctionProto)) {}
  void Finalize() override {
    m_Literals.clear();
    m_Functions.clear();
    m_Localvarinfos.clear();
    m_Outernames.clear();
  }
  void VisitReferences(SQReferenceVisitor& v) override {
    v.Values(m_Literals);
    v.Values(m_Functions);
    for (const SQLocalVarInfo& l : m_Localvarinfos) v.Value(l.name);
    v.Values(m_Outernames);
    v.Value(m_Name);
    v.Value(m_Sourcename);
  }
  bool ReportedByCollection() const override { return false; }
  SQInteger LineAt(const SQInstruction* ip) const;
};

// The `this` a bound environment gives: the object, or null once it is gone.
inline SQObject BoundThis(const ObjectPtr& env);

struct SQClosure : SQRefCounted {
  ObjectPtr m_Function;  // the prototype
  std::vector<ObjectPtr> m_Outervalues;
  std::vector<ObjectPtr> m_Defaultparams;  // values of the trailing default parameters
  ObjectPtr m_Env;  // weak reference to the `this` of every call (bindenv), or null
  SQClosure(SQSharedState* ss, SQFunctionProto* proto) : SQRefCounted(ss, sizeof(SQClosure)), m_Function(proto) {}
  SQFunctionProto* Proto() const { return As<SQFunctionProto>(m_Function); }
  void Finalize() override {
    m_Outervalues.clear();
    m_Defaultparams.clear();
    m_Env.Null();
    m_Function.Null();
  }
  void VisitReferences(SQReferenceVisitor& v) override {
    v.Value(m_Function);
    v.Values(m_Outervalues);
    v.Values(m_Defaultparams);
    v.Value(m_Env);
  }
};

struct SQNativeClosure : SQRefCounted {
  SQFUNCTION m_Function;
  std::vector<ObjectPtr> m_Outervalues;
  ObjectPtr m_Name;
  SQInteger m_Nparamscheck = 0;
  std::vector<SQInteger> m_Typecheck;  // type masks of the parameters, `this` first
  ObjectPtr m_Env;  // as SQClosure::m_Env
  SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQRefCounted(ss, sizeof(SQNativeClosure)), m_Function(f) {}
  void Finalize() override {
    m_Outervalues.clear();
    m_Env.Null();
    m_Name.Null();
  }
  void VisitReferences(SQReferenceVisitor& v) override {
    v.Values(m_Outervalues);
    v.Value(m_Name);
    v.Value(m_Env);
  }
};

struct SQTrap {
  SQInteger frame;  // index of the call frame that set the trap
  SQInteger target;  // instruction index of the handler
  SQInteger stacktop;  // operand stack height (relative to the frame base)
};

struct SQGenerator : SQRefCounted {
  enum State { kRunning, kSuspended, kDead };
  ObjectPtr m_Genclosure;
  std::vector<ObjectPtr> m_Stack;  // the frame's slots while suspended, `this` first
  std::vector<ObjectPtr> m_Vargs;
  std::vector<SQTrap> m_Traps;  // frame-relative
  SQInteger m_Ip = 0;
  State m_State = kSuspended;
  SQGenerator(SQSharedState* ss, SQClosure* c) : SQRefCounted(ss, sizeof(SQGenerator)), m_Genclosure(c) {}
  void Finalize() override {
    m_Stack.clear();
    m_Vargs.clear();
    m_Genclosure.Null();
    m_State = kDead;
  }
  void VisitReferences(SQReferenceVisitor& v) override {
    v.Value(m_Genclosure);
    v.Values(m_Stack);
    v.Values(m_Vargs);
  }
};

}  // namespace vost::squirrel
