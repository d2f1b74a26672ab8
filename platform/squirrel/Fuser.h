// Rewrites the common runs of a compiled function's instructions into the fused opcodes of
// Opcodes.h, once, when the function is made.
#pragma once
#include "platform/squirrel/Function.h"
#include "platform/squirrel/Opcodes.h"
#include <vector>

namespace vost::squirrel {

// One pass over a function's code. Each instruction that starts a run the interpreter has a fused
// opcode for becomes that opcode; the run's other instructions stay as compiled (the fused one
// reads its operands there, so no run starts inside another), and no run spans an instruction that
// a jump (or a trap, or a foreach's end) lands on. The runs are matched by their layouts in
// Opcodes.h (VOST_SQ_FUSED_RUNS).
class SQFuser {
 public:
  explicit SQFuser(const std::vector<SQInstruction>& code);
  // The fused form of the whole code.
  std::vector<SQInstruction> Fused() const;

 private:
  // A run found: the fused opcode, its a and flags; kOpLoadnull when there is none.
  struct Run {
    SQOpcode op = kOpLoadnull;
    unsigned a = 0;
    unsigned flags = 0;
    bool Found() const { return IsFused(op); }
    // How many instructions the run takes, 1 when there is none.
    unsigned Span() const { return Found() ? RunSpan(op) : 1; }
    // The run's first instruction rewritten into the fused one (Opcodes.h).
    SQInstruction Made(const SQInstruction& first) const;
  };
  // The longest run that starts at i.
  Run RunAt(size_t i) const;
  // Whether `layout`'s run starts at i: all its instructions there, none after the first a jump's
  // target, and what follows as it needs; its a and flags go into `run`.
  bool Matches(const SQRunLayout& layout, size_t i, Run& run) const;
  // Whether instruction i can be `part` of a run; what it tells the fused instruction goes into `run`.
  bool Takes(SQRunPart part, size_t i, Run& run) const;
  // Whether the run's instruction k (at i + k) repeats the operand of an earlier one where its part
  // asks it to (kPartLocalAgain, kPartGetkAgain); true for every other part.
  bool Repeats(const SQRunLayout& layout, size_t i, unsigned k) const;
  // A loop's backward jump at i whose test the fused jump can run (kPartLoopBack).
  bool TakesLoopBack(size_t i, Run& run) const;
  // Whether instructions i to i + count - 1 exist and none after the first is a jump's target.
  bool Straight(size_t i, size_t count) const;
  // The opcode at i, or kNoOp past the end.
  unsigned OpAt(size_t i) const { return i < m_Code.size() ? m_Code[i].op : kNoOp; }

  static constexpr unsigned kNoOp = 0xFF;
  const std::vector<SQInstruction>& m_Code;
  std::vector<bool> m_Target;  // per instruction, whether a jump lands on it
};

}  // namespace vost::squirrel
