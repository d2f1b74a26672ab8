// Rewrites the common runs of a compiled function's instructions into the fused opcodes of
// Opcodes.h, once, when the function is made.
#pragma once
#include "platform/squirrel/Function.h"
#include <vector>

namespace vost::squirrel {

// One pass over a function's code. Each instruction that starts a run the interpreter has a fused
// opcode for becomes that opcode; the run's other instructions stay, and no run spans an
// instruction that a jump (or a trap, or a foreach's end) lands on.
class SQFuser {
 public:
  explicit SQFuser(const std::vector<SQInstruction>& code);
  // The fused form of the whole code.
  std::vector<SQInstruction> Fused() const;

 private:
  // The fused instruction that replaces the one at i, or that instruction itself.
  SQInstruction FusedAt(size_t i) const;
  SQInstruction FromLocal(size_t i) const;
  SQInstruction FromConstant(size_t i) const;
  SQInstruction FromOperator(size_t i) const;
  SQInstruction FromCompoundAssignment(size_t i) const;
  SQInstruction FromJump(size_t i) const;
  // Whether instructions i to i + count - 1 exist and none after the first is a jump's target.
  bool Straight(size_t i, size_t count) const;
  // The opcode at i, or kNoOp past the end.
  unsigned OpAt(size_t i) const { return i < m_Code.size() ? m_Code[i].op : kNoOp; }
  // Takes a load of the second operand (a local, an integer or float constant) at i into f.
  bool TakeOperand(size_t i, SQInstruction& f) const;
  // Takes a `loadint k, op2` after the run that starts at i as its chain and a `poplocal` after that
  // as its store, each when it is there.
  void TakeTail(size_t i, SQInstruction& f) const;

  static constexpr unsigned kNoOp = 0xFF;
  const std::vector<SQInstruction>& m_Code;
  std::vector<bool> m_Target;  // per instruction, whether a jump lands on it
};

}  // namespace vost::squirrel
