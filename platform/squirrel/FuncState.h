// Code generation state of one function being compiled: instructions, literals, locals.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/SharedState.h"
#include <vector>

namespace vost::squirrel {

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

  SQInteger Pos() const { return static_cast<SQInteger>(m_code.size()); }
  SQInteger Emit(SQOpcode op, SQInteger arg = 0, int a = 0, int b = 0);
  SQInteger EmitJump(SQOpcode op) { return Emit(op, 0); }
  void PatchTo(SQInteger jumpPos, SQInteger target);
  void PatchHere(SQInteger jumpPos) { PatchTo(jumpPos, Pos()); }
  void EmitJumpBack(SQOpcode op, SQInteger target) { Emit(op, target - (Pos() + 1)); }
  SQInteger Literal(const SQObject& value);
  // Turns a call that ends the code so far into a tail call.
  void MakeTailCall() {
    if (!m_code.empty() && m_code.back().op == OP_CALL) m_code.back().op = OP_TAILCALL;
  }
  SQInteger DeclareLocal(const ObjectPtr& name);
  SQInteger FindLocal(const SQObject& name) const;
  SQInteger FindOuter(const SQObject& name) const;
  SQInteger LocalCount() const { return static_cast<SQInteger>(m_locals.size()); }
  void PopLocals(SQInteger keep);
  CodeBlock Cut(SQInteger from);
  void Append(const CodeBlock& block);
  SQFunctionProto* Finish(const ObjectPtr& name, const ObjectPtr& source);

  SQSharedState* m_ss;
  SQFuncState* m_parent;
  SQInteger m_line = 0;
  SQInteger m_firstLine = 0;  // where the function starts, for the debug hook
  SQInteger m_lastLineMark = -1;
  SQInteger m_nparams = 1;
  SQInteger m_ndefaults = 0;  // trailing parameters with default values
  bool m_varparams = false;
  bool m_generator = false;
  SQInteger m_traps = 0;
  std::vector<ObjectPtr> m_outers;
  std::vector<ObjectPtr> m_functions;

 private:
  std::vector<SQInstruction> m_code;
  std::vector<SQInteger> m_lines;
  std::vector<ObjectPtr> m_literals;
  SQTable* m_literalIndex;
  std::vector<Local> m_locals;
  std::vector<SQLocalVarInfo> m_localInfos;
  SQInteger m_maxSlots = 1;
  SQInteger m_lastTarget = -1;
};

}  // namespace vost::squirrel
