/*
 * Replaces runs of plain instructions with fused ones, giving a new array of the same length. The
 * constructor marks where jumps land; Fused then walks the code from the start and takes the
 * longest layout that matches at each position. A layout is checked part by part, and the checks
 * also gather the a and flags operands that go into the run's first instruction. Matching reads
 * the original code, which is held by reference and must outlive the fuser.
 */
#include "platform/squirrel/Fuser.h"
#include "platform/squirrel/Opcodes.h"
#include <algorithm>
#include <cstdint>

namespace vost::squirrel {

namespace {
bool IsArith(unsigned op) { return op >= kOpAdd && op <= kOpUshr; }
bool IsComparison(unsigned op) { return op >= kOpEq && op <= kOpGe; }
// Whether the instruction's arg is a jump offset.
bool Jumps(unsigned op) {
  // An opcode whose arg is an offset has to be listed here: its target would otherwise stay
  // unmarked, and a run could swallow an instruction that a jump enters.
  return op == kOpJmp || op == kOpJz || op == kOpJzk || op == kOpJnzk || op == kOpForeach || op == kOpPushtrap;
}
// Whether `op` is `one`, adding `flags` to `into` when it is.
bool IsWith(unsigned op, unsigned one, unsigned flags, unsigned& into) {
  if (op != one) return false;
  into |= flags;
  return true;
}
}  // namespace

SQInstruction SQFuser::Run::Made(const SQInstruction& first) const {
  SQInstruction f = first;
  f.op = op;
  f.a = static_cast<uint8_t>(a);
  f.b = static_cast<uint16_t>(flags);
  return f;
}

// An offset counts from the instruction after the jump: one at 4 with arg 2 lands on 7. m_Target
// has one entry more than the code because a jump may land just past the last instruction.
SQFuser::SQFuser(const std::vector<SQInstruction>& code) : m_Code(code), m_Target(code.size() + 1) {
  for (size_t k = 0; k < code.size(); ++k) {
    if (!Jumps(code[k].op)) continue;
    auto target = static_cast<int64_t>(k) + 1 + code[k].arg;
    if (target >= 0 && target <= static_cast<int64_t>(code.size())) m_Target[target] = true;
  }
}

std::vector<SQInstruction> SQFuser::Fused() const {
  std::vector<SQInstruction> fused;
  fused.reserve(m_Code.size());
  // The inner loop moves i on by the run's span, 1 when nothing matched: a run of three at 3
  // copies 4 and 5 and goes on at 6. Positions do not shift, so jump offsets stay valid.
  for (size_t i = 0; i < m_Code.size();) {
    Run r = RunAt(i);
    fused.push_back(r.Found() ? r.Made(m_Code[i]) : m_Code[i]);
    // The run's other instructions stay as compiled: the fused one reads its operands there.
    for (size_t end = std::min(i + r.Span(), m_Code.size()); ++i < end;) fused.push_back(m_Code[i]);
  }
  return fused;
}

bool SQFuser::Straight(size_t i, size_t count) const {
  // Testing i first keeps the subtraction from wrapping below zero.
  if (i >= m_Code.size() || count > m_Code.size() - i) return false;
  // A jump onto the first instruction is allowed, since the fused one does the whole run from
  // there.
  for (size_t k = i + 1; k < i + count; ++k)
    if (m_Target[k]) return false;
  return true;
}

SQFuser::Run SQFuser::RunAt(size_t i) const {
  Run best;
  for (const SQRunLayout& layout : run_table::kLayouts) {
    // Of two matching layouts with equal span, the earlier in the table wins.
    if (best.Found() && layout.span <= best.Span()) continue;
    // Each layout gets a fresh Run, as a failed match may already have left flags or an a in it.
    if (Run run{layout.op}; Matches(layout, i, run)) best = run;
  }
  return best;
}

bool SQFuser::Matches(const SQRunLayout& layout, size_t i, Run& run) const {
  if (!Straight(i, layout.span)) return false;
  for (unsigned k = 0; k < layout.span; ++k)
    if (!Takes(layout.parts[k], i + k, run) || !Repeats(layout, i, k)) return false;
  // Two locals at once as a call's last arguments, or before a third unless the second starts `a[i]`.
  return layout.op != kOpLoadlocal2 || OpAt(i + 2) == kOpCall || (OpAt(i + 2) == kOpLoadlocal && OpAt(i + 3) != kOpGet);
}

bool SQFuser::Takes(SQRunPart part, size_t i, Run& run) const {
  const unsigned op = OpAt(i);
  switch (part) {
    case kPartLocal:
    case kPartKey: return op == kOpLoadlocal;
    case kPartThis: return op == kOpLoadlocal && m_Code[i].arg == 0;
    case kPartOperand:
      // A float constant sets both flags, an integer constant falls through and sets kFuseConstant
      // alone, and a local sets neither, which tells the three apart.
      if (IsWith(op, kOpLoadfloat, kFuseConstant | kFuseFloat, run.flags)) return true;
      [[fallthrough]];
    case kPartIntOperand: return op == kOpLoadlocal || IsWith(op, kOpLoadint, kFuseConstant, run.flags);
    case kPartConstant: return op == kOpLoadint || IsWith(op, kOpLoadfloat, kFuseFloat, run.flags);
    case kPartChainConstant: return op == kOpLoadint || IsWith(op, kOpLoadfloat, kFuseChainFloat, run.flags);
    case kPartIntChain: return op == kOpLoadint;
    case kPartArith:
    case kPartCompare:
      if (!(part == kPartArith ? IsArith(op) : IsComparison(op))) return false;
      run.a = op;
      return true;
    case kPartOp2:
    case kPartOuterOp: return IsArith(op);
    case kPartJz: return op == kOpJz;
    case kPartCondJump:
      return op == kOpJz || IsWith(op, kOpJzk, kFuseKeepsValue, run.flags) ||
             IsWith(op, kOpJnzk, kFuseKeepsValue | kFuseJumpIfHolds, run.flags);
    case kPartStore: return op == kOpPoplocal;
    case kPartPop: return op == kOpPop;
    case kPartGet: return op == kOpGet;
    case kPartGetk: return op == kOpGetk;
    case kPartLoadk: return op == kOpLoadk;
    case kPartLocalAgain: return op == kOpLoadlocal;
    case kPartGetkAgain: return op == kOpGetk;
    case kPartPrepcallk: return op == kOpPrepcallk;
    case kPartDup2: return op == kOpDup2;
    case kPartSet: return op == kOpSet;
    case kPartStoreSlot:
      run.a = op;
      return op == kOpSet || op == kOpNewslot;
    case kPartSlotStore: return op == kOpSet || op == kOpNewslot;
    case kPartDelete: return op == kOpDelete;
    case kPartIncl:
      run.a = op == kOpIncl ? m_Code[i].a : 0;
      return op == kOpIncl;
    case kPartCompound:
      run.a = op == kOpCompound ? m_Code[i].a : 0;
      return op == kOpCompound;
    case kPartGetname: return op == kOpGetname;
    case kPartSetname: return op == kOpSetname;
    case kPartCall: return op == kOpCall;
    case kPartLoopBack: return TakesLoopBack(i, run);
  }
  return false;
}

bool SQFuser::Repeats(const SQRunLayout& layout, size_t i, unsigned k) const {
  auto sameArg = [&](SQRunPart first) {
    // The first earlier instruction with that part decides; a layout without one never matches.
    for (unsigned j = 0; j < k; ++j)
      if (layout.parts[j] == first) return m_Code[i + j].arg == m_Code[i + k].arg;
    return false;
  };
  switch (layout.parts[k]) {
    case kPartLocalAgain: return sameArg(kPartLocal);
    case kPartGetkAgain: return sameArg(kPartLoadk);
    default: return true;
  }
}

bool SQFuser::TakesLoopBack(size_t i, Run& run) const {
  if (OpAt(i) != kOpJmp || m_Code[i].arg >= 0) return false;
  // A jump at 20 with arg -11 leads back to 10, where the loop's test must start. The test is
  // matched in the original code, so it does not matter that Fused may have rewritten it already.
  const int64_t test = static_cast<int64_t>(i) + 1 + m_Code[i].arg;
  constexpr unsigned kTestJump = kRunPartAt<kOpLocalCompare, kPartCondJump>;
  Run t{kOpLocalCompare};
  if (test < 0 || !Matches(RunLayout(kOpLocalCompare), static_cast<size_t>(test), t)) return false;
  // An integer operand, a plain jz, and that jump leaving right after this one.
  if ((t.flags & (kFuseFloat | kFuseKeepsValue)) || test + kTestJump + 1 + m_Code[test + kTestJump].arg != static_cast<int64_t>(i) + 1)
    return false;
  // The jump carries the test's comparison opcode and flags. Exits by jzk and jnzk were both
  // refused above, as each sets kFuseKeepsValue.
  run.a = t.a;
  run.flags = t.flags;
  return true;
}

}  // namespace vost::squirrel
