// Code generation state of one function being compiled: instructions, literals, locals.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/SharedState.h"
#include <vector>

struct SQFuncState {
  struct Local {
    ObjectPtr name;
    SQInteger slot;
    SQInteger startOp;
  };
  struct CodeBlock {
    std::vector<SQInstruction> code;
    std::vector<SQInteger> lines;
  };

  SQFuncState(SQSharedState* ss, SQFuncState* parent);
  ~SQFuncState();

  SQInteger Pos() const { return static_cast<SQInteger>(_code.size()); }
  SQInteger Emit(SQOpcode op, SQInteger arg = 0, int a = 0, int b = 0);
  SQInteger EmitJump(SQOpcode op) { return Emit(op, 0); }
  void PatchTo(SQInteger jumpPos, SQInteger target);
  void PatchHere(SQInteger jumpPos) { PatchTo(jumpPos, Pos()); }
  void EmitJumpBack(SQOpcode op, SQInteger target) { Emit(op, target - (Pos() + 1)); }
  SQInteger Literal(const SQObject& value);
  SQInteger DeclareLocal(const ObjectPtr& name);
  SQInteger FindLocal(const SQObject& name) const;
  SQInteger FindOuter(const SQObject& name) const;
  SQInteger LocalCount() const { return static_cast<SQInteger>(_locals.size()); }
  void PopLocals(SQInteger keep);
  CodeBlock Cut(SQInteger from);
  void Append(const CodeBlock& block);
  SQFunctionProto* Finish(const ObjectPtr& name, const ObjectPtr& source);

  SQSharedState* _ss;
  SQFuncState* _parent;
  SQInteger _line = 0;
  SQInteger _nparams = 1;
  bool _varparams = false;
  bool _generator = false;
  SQInteger _traps = 0;
  std::vector<ObjectPtr> _outers;
  std::vector<ObjectPtr> _functions;

 private:
  std::vector<SQInstruction> _code;
  std::vector<SQInteger> _lines;
  std::vector<ObjectPtr> _literals;
  SQTable* _literalIndex;
  std::vector<Local> _locals;
  std::vector<SQLocalVarInfo> _localInfos;
  SQInteger _maxSlots = 1;
  SQInteger _lastTarget = -1;
};
