// Compiled functions, closures over them, native closures and generators.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <vector>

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
};

struct SQFunctionProto : SQRefCounted {
  std::vector<SQInstruction> _code;
  std::vector<ObjectPtr> _literals;
  std::vector<SQMemberCache> _memberCaches;  // one per literal
  std::vector<ObjectPtr> _functions;
  std::vector<SQLocalVarInfo> _localvarinfos;
  std::vector<SQLineInfo> _lineinfos;
  ObjectPtr _name;
  ObjectPtr _sourcename;
  SQInteger _nparams = 1;  // including `this`
  SQInteger _nlocals = 1;  // slots reserved for parameters and locals
  SQInteger _noutervalues = 0;
  bool _varparams = false;
  bool _bgenerator = false;

  explicit SQFunctionProto(SQSharedState* ss) : SQRefCounted(ss) {}
  void Finalize() override {
    _literals.clear();
    _functions.clear();
    _localvarinfos.clear();
  }
  SQInteger LineAt(const SQInstruction* ip) const;
};

struct SQClosure : SQRefCounted {
  ObjectPtr _function;  // the prototype
  std::vector<ObjectPtr> _outervalues;
  ObjectPtr _ownerclass;  // the class a method was added to, for `base`
  SQClosure(SQSharedState* ss, SQFunctionProto* proto) : SQRefCounted(ss), _function(proto) {}
  SQFunctionProto* Proto() const { return _funcproto(_function); }
  void Finalize() override {
    _outervalues.clear();
    _ownerclass.Null();
    _function.Null();
  }
};

struct SQNativeClosure : SQRefCounted {
  SQFUNCTION _function;
  std::vector<ObjectPtr> _outervalues;
  ObjectPtr _name;
  SQInteger _nparamscheck = 0;
  std::vector<SQInteger> _typecheck;  // type masks of the parameters, `this` first
  SQNativeClosure(SQSharedState* ss, SQFUNCTION f) : SQRefCounted(ss), _function(f) {}
  void Finalize() override {
    _outervalues.clear();
    _name.Null();
  }
};

struct SQTrap {
  SQInteger frame;  // index of the call frame that set the trap
  SQInteger target;  // instruction index of the handler
  SQInteger stacktop;  // operand stack height (relative to the frame base)
};

struct SQGenerator : SQRefCounted {
  enum State { eRunning, eSuspended, eDead };
  ObjectPtr _genclosure;
  std::vector<ObjectPtr> _stack;  // the frame's slots while suspended, `this` first
  std::vector<ObjectPtr> _vargs;
  std::vector<SQTrap> _traps;  // frame-relative
  SQInteger _ip = 0;
  State _state = eSuspended;
  SQGenerator(SQSharedState* ss, SQClosure* c) : SQRefCounted(ss), _genclosure(c) {}
  void Finalize() override {
    _stack.clear();
    _vargs.clear();
    _genclosure.Null();
    _state = eDead;
  }
};
