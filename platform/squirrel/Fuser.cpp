#include "platform/squirrel/Fuser.h"
#include "platform/squirrel/Opcodes.h"
#include <algorithm>
#include <cstdint>

namespace vost::squirrel {

namespace {
bool IsArith(unsigned op) { return op >= kOpAdd && op <= kOpUshr; }
bool IsComparison(unsigned op) { return op >= kOpEq && op <= kOpGe; }
bool IsConditionalJump(unsigned op) { return op == kOpJz || op == kOpJzk || op == kOpJnzk; }
// Whether the instruction's arg is a jump offset.
bool Jumps(unsigned op) {
  return op == kOpJmp || IsConditionalJump(op) || op == kOpForeach || op == kOpPushtrap;
}
// An arithmetic run's tail (SQFuser::Tail), which picks its opcode among the family's.
constexpr unsigned kTailStore = 1, kTailChain = 2;
static_assert(kOpLocalArithStore == kOpLocalArith + kTailStore && kOpLocalArithChain == kOpLocalArith + kTailChain &&
              kOpLocalArithChainStore == kOpLocalArith + (kTailChain | kTailStore));
static_assert(kOpStackArithChain == kOpStackArithStore - kTailStore + kTailChain &&
              kOpStackArithChainStore == kOpStackArithStore - kTailStore + (kTailChain | kTailStore));
}  // namespace

SQInstruction SQFuser::Run::Made(const SQInstruction& first) const {
  SQInstruction f = first;
  f.op = op;
  f.a = static_cast<uint8_t>(a);
  f.b = static_cast<uint16_t>(flags);
  return f;
}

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
  for (size_t i = 0; i < m_Code.size();) {
    Run r = RunAt(i);
    fused.push_back(r.Found() ? r.Made(m_Code[i]) : m_Code[i]);
    // The run's other instructions stay as compiled: the fused one reads its operands there.
    for (size_t end = std::min(i + r.Span(), m_Code.size()); ++i < end;) fused.push_back(m_Code[i]);
  }
  return fused;
}

bool SQFuser::Straight(size_t i, size_t count) const {
  if (i + count > m_Code.size()) return false;
  for (size_t k = i + 1; k < i + count; ++k)
    if (m_Target[k]) return false;
  return true;
}

bool SQFuser::TakeOperand(size_t i, unsigned& flags) const {
  switch (OpAt(i)) {
    case kOpLoadlocal: flags = 0; return true;
    case kOpLoadint: flags = kFuseConstant; return true;
    case kOpLoadfloat: flags = kFuseConstant | kFuseFloat; return true;
    default: return false;
  }
}

unsigned SQFuser::Tail(size_t i, size_t length, bool floatChain, unsigned& flags) const {
  unsigned tail = 0;
  const bool floatLoad = floatChain && OpAt(i + length) == kOpLoadfloat;
  if ((OpAt(i + length) == kOpLoadint || floatLoad) && IsArith(OpAt(i + length + 1)) && Straight(i, length + 2)) {
    if (floatLoad) flags |= kFuseChainFloat;
    tail = kTailChain;
    length += 2;
  }
  if (OpAt(i + length) == kOpPoplocal && Straight(i, length + 1)) tail |= kTailStore;
  return tail;
}

SQFuser::Run SQFuser::Pair(size_t i, SQOpcode fused, unsigned second, unsigned a) const {
  return OpAt(i + 1) == second && Straight(i, 2) ? Run{fused, a, 0} : Run{};
}

SQFuser::Run SQFuser::RunAt(size_t i) const {
  const SQInstruction& in = m_Code[i];
  switch (in.op) {
    case kOpLoadlocal: return FromLocal(i);
    case kOpLoadint:
    case kOpLoadfloat: return FromConstant(i);
    case kOpJmp: return FromJump(i);
    case kOpDup2: return FromCompoundAssignment(i);
    case kOpIncl: return Pair(i, kOpInclStatement, kOpPop, in.a);
    case kOpGet: return Pair(i, kOpGetGet, kOpGet);
    case kOpSetname: return Pair(i, kOpSetnameStatement, kOpPop);
    case kOpCall: return Pair(i, kOpCallStatement, kOpPop);
    case kOpGetname: return i + 1 < m_Code.size() && m_Code[i + 1].arg == 0 ? Pair(i, kOpGetnameThis, kOpLoadlocal) : Run{};
    case kOpSet:
    case kOpNewslot: return Pair(i, kOpSetStatement, kOpPop, in.op);
    default: return FromOperator(i);
  }
}

SQFuser::Run SQFuser::FromLocal(size_t i) const {
  unsigned second = OpAt(i + 1), third = OpAt(i + 2);
  if (unsigned flags = 0; TakeOperand(i + 1, flags)) {
    if (IsComparison(third) && IsConditionalJump(OpAt(i + 3)) && Straight(i, 4)) {
      unsigned jump = OpAt(i + 3);
      if (jump != kOpJz) flags |= kFuseKeepsValue;
      if (jump == kOpJnzk) flags |= kFuseJumpIfHolds;
      return Run{kOpLocalCompare, third, flags};
    }
    if (IsArith(third) && Straight(i, 3)) {
      unsigned tail = Tail(i, 3, true, flags);
      return Run{static_cast<SQOpcode>(kOpLocalArith + tail), third, flags};
    }
  }
  if (IsArith(second) && Straight(i, 2)) return Run{kOpArithLocal, second, 0};
  if (second == kOpLoadlocal && third == kOpGet && Straight(i, 3)) return Run{kOpLocalIndexLocal};
  // Two locals at once before a third, unless the second starts `a[i]`.
  if (second == kOpLoadlocal && third == kOpLoadlocal && OpAt(i + 3) != kOpGet && Straight(i, 2)) return Run{kOpLoadlocal2};
  if (!Straight(i, 2)) return Run{};
  switch (second) {
    case kOpGet: return Run{kOpLocalIndex};
    case kOpGetk: return Run{kOpLocalGetk};
    case kOpLoadk: return Run{kOpLocalLoadk};
    case kOpPrepcallk: return Run{kOpLocalPrepcallk};
    default: return Run{};
  }
}

SQFuser::Run SQFuser::FromConstant(size_t i) const {
  unsigned second = OpAt(i + 1);
  unsigned flags = m_Code[i].op == kOpLoadfloat ? kFuseFloat : 0;
  if (IsArith(second) && Straight(i, 2)) {
    if (OpAt(i + 2) == kOpPoplocal && Straight(i, 3)) return Run{kOpConstArithStore, second, flags};
    return Run{kOpConstArith, second, flags};
  }
  if (IsComparison(second) && OpAt(i + 2) == kOpJz && Straight(i, 3)) return Run{kOpConstCompare, second, flags};
  return Run{};
}

SQFuser::Run SQFuser::FromOperator(size_t i) const {
  unsigned op = m_Code[i].op;
  if (IsComparison(op) && OpAt(i + 1) == kOpJz && Straight(i, 2)) return Run{kOpCompareJump, op, 0};
  if (!IsArith(op)) return Run{};
  unsigned flags = 0;
  unsigned tail = Tail(i, 1, false, flags);
  return tail ? Run{static_cast<SQOpcode>(kOpStackArithStore - kTailStore + tail), op, flags} : Run{};
}

SQFuser::Run SQFuser::FromCompoundAssignment(size_t i) const {
  if (OpAt(i + 1) != kOpGet || !Straight(i, 2)) return Run{};
  if (unsigned flags = 0; TakeOperand(i + 2, flags) && !(flags & kFuseFloat) && IsArith(OpAt(i + 3)) && OpAt(i + 4) == kOpSet && Straight(i, 5)) {
    if (OpAt(i + 5) == kOpPop && Straight(i, 6)) return Run{kOpCompoundSetStatement, OpAt(i + 3), flags};
    return Run{kOpCompoundSet, OpAt(i + 3), flags};
  }
  return Run{kOpDup2Get};
}

SQFuser::Run SQFuser::FromJump(size_t i) const {
  const SQInstruction& in = m_Code[i];
  if (in.arg >= 0) return Run{};
  size_t test = i + 1 + in.arg;  // a backward jump to a loop's test: `local op y, jz` past this jump
  unsigned flags = 0;
  if (OpAt(test) != kOpLoadlocal || !TakeOperand(test + 1, flags) || (flags & kFuseFloat) || !IsComparison(OpAt(test + 2)) ||
      OpAt(test + 3) != kOpJz || !Straight(test, 4) || static_cast<int64_t>(test) + 4 + m_Code[test + 3].arg != static_cast<int64_t>(i) + 1)
    return Run{};
  return Run{kOpLoop, OpAt(test + 2), flags};
}

}  // namespace vost::squirrel
