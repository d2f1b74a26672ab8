// Code generation state of one function being compiled: instructions, literals, locals.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/Opcodes.h"
#include "platform/squirrel/SharedState.h"
#include <algorithm>
#include <vector>

namespace vost::squirrel {

struct SQFuncState {
  struct Local {
    ObjectPtr name;
    SQInteger slot;
    SQInteger startOp;
    bool counted;  // among the slots 2.2 would give (RoomFor)
  };
  struct CodeBlock {
    std::vector<SQInstruction> code;
    std::vector<SQInteger> lines;
  };

  SQFuncState(SQSharedState* ss, SQFuncState* parent);
  ~SQFuncState();

  SQInteger Pos() const { return static_cast<SQInteger>(m_Code.size()); }
  const SQInstruction& At(SQInteger pos) const { return m_Code[pos]; }
  SQInteger Emit(SQOpcode op, SQInteger arg = 0, int a = 0, int b = 0);
  SQInteger EmitJump(SQOpcode op) { return Emit(op, 0); }
  void PatchTo(SQInteger jumpPos, SQInteger target);
  void PatchHere(SQInteger jumpPos) { PatchTo(jumpPos, Pos()); }
  void SetArg(SQInteger pos, SQInteger arg) { m_Code[pos].arg = static_cast<SQInt32>(arg); }
  void EmitJumpBack(SQOpcode op, SQInteger target) { Emit(op, target - (Pos() + 1)); }
  SQInteger Literal(const SQObject& value);
  // Turns a call that ends the code so far into a tail call.
  void MakeTailCall() {
    if (!m_Code.empty() && m_Code.back().op == kOpCall) m_Code.back().op = kOpTailcall;
  }
  SQInteger DeclareLocal(const ObjectPtr& name, bool counted = true);
  // A slot of its own for a value an expression sets aside; it has no name, so no report or
  // lookup sees it, and 2.2 has no such slot. Given back with PopLocals.
  SQInteger DeclareTemporary() { return DeclareLocal(ObjectPtr(), false); }
  // 2.2 computes in the function's own slots and refuses a value that needs a slot past both 256
  // and the most the function has used so far (its locals and the values its expressions hold,
  // m_Held): whether `values` more fit. A foreach's, catch's or parameter's local is placed without
  // that check, which raises the most used (m_Reached) for what follows.
  static constexpr SQInteger kReferenceSlots = 256;
  bool RoomFor(SQInteger values) {
    const SQInteger needed = m_Counted + m_Held + values;
    if (needed <= m_Reached) return true;
    if (needed > kReferenceSlots) return false;
    m_Reached = needed;
    return true;
  }
  // The slot the next local takes.
  SQInteger NextSlot() const { return m_Locals.empty() ? 0 : m_Locals.back().slot + 1; }
  SQInteger FindLocal(const SQObject& name) const;
  SQInteger FindOuter(const SQObject& name) const;
  SQInteger LocalCount() const { return static_cast<SQInteger>(m_Locals.size()); }
  void PopLocals(SQInteger keep);
  // Ends a foreach's locals (container, iterator, key, value and three nameless ones): the iterator
  // is listed first.
  void PopLoopLocals(SQInteger keep) {
    PopLocals(keep);
    std::rotate(m_LocalInfos.end() - 3, m_LocalInfos.end() - 1, m_LocalInfos.end());
  }
  CodeBlock Cut(SQInteger from);
  void Append(const CodeBlock& block);
  SQFunctionProto* Finish(const ObjectPtr& name, const ObjectPtr& source);

  SQSharedState* m_Ss;
  SQFuncState* m_Parent;
  SQInteger m_Line = 0;
  SQInteger m_FirstLine = 0;  // where the function starts, for the debug hook
  SQInteger m_LastLineMark = -1;
  SQInteger m_Nparams = 1;
  SQInteger m_Ndefaults = 0;  // trailing parameters with default values
  bool m_Varparams = false;
  bool m_Generator = false;
  SQInteger m_Traps = 0;
  SQInteger m_Held = 0;  // values unfinished expressions hold, as 2.2 counts them (RoomFor)
  std::vector<ObjectPtr> m_Outers;
  std::vector<ObjectPtr> m_Functions;

 private:
  // A forward jump that lands on a return on the same line returns at once (`return c ? a : b`):
  // one dispatch fewer, and line events are unchanged.
  void ThreadJumpsToReturns();

  std::vector<SQInstruction> m_Code;
  std::vector<SQInteger> m_Lines;
  std::vector<ObjectPtr> m_Literals;
  SQTable* m_LiteralIndex;
  std::vector<Local> m_Locals;
  std::vector<SQLocalVarInfo> m_LocalInfos;
  SQInteger m_MaxSlots = 1;
  SQInteger m_Counted = 1;  // the counted locals, `this` first
  SQInteger m_Reached = 1;
  SQInteger m_LastTarget = -1;
};

}  // namespace vost::squirrel
