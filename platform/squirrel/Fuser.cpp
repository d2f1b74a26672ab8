#include "platform/squirrel/Fuser.h"
#include "platform/squirrel/Opcodes.h"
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
bool FitsLocal(SQInt32 slot) { return slot >= 0 && slot <= UINT16_MAX; }
// The instruction at the start of a run, turned into the fused opcode standing for `span` of them.
SQInstruction Fuse(SQInstruction first, SQOpcode op, unsigned span) {
  first.op = op;
  first.span = static_cast<uint8_t>(span);
  return first;
}
}  // namespace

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
  for (size_t i = 0; i < m_Code.size(); ++i) fused.push_back(FusedAt(i));
  return fused;
}

bool SQFuser::Straight(size_t i, size_t count) const {
  if (i + count > m_Code.size()) return false;
  for (size_t k = i + 1; k < i + count; ++k)
    if (m_Target[k]) return false;
  return true;
}

bool SQFuser::TakeOperand(size_t i, SQInstruction& f) const {
  switch (OpAt(i)) {
    case kOpLoadlocal: f.b = 0; break;
    case kOpLoadint: f.b = kFuseConstant; break;
    case kOpLoadfloat: f.b = kFuseConstant | kFuseFloat; break;
    default: return false;
  }
  f.c = m_Code[i].arg;
  return true;
}

void SQFuser::TakeTail(size_t i, SQInstruction& f) const {
  size_t next = i + f.span;
  if (OpAt(next) == kOpLoadint && IsArith(OpAt(next + 1)) && Straight(i, f.span + 2)) {
    f.b |= kFuseChain;
    f.op2 = m_Code[next + 1].op;
    f.d = m_Code[next].arg;
    f.span += 2;
    next += 2;
  }
  if (OpAt(next) == kOpPoplocal && FitsLocal(m_Code[next].arg) && Straight(i, f.span + 1)) {
    f.b |= kFuseStore;
    f.dest = static_cast<uint16_t>(m_Code[next].arg);
    f.span += 1;
  }
}

SQInstruction SQFuser::FusedAt(size_t i) const {
  const SQInstruction& in = m_Code[i];
  unsigned next = OpAt(i + 1);
  switch (in.op) {
    case kOpLoadlocal: return FromLocal(i);
    case kOpLoadint:
    case kOpLoadfloat: return FromConstant(i);
    case kOpJmp: return FromJump(i);
    case kOpDup2: return FromCompoundAssignment(i);
    case kOpIncl: return next == kOpPop && Straight(i, 2) ? Fuse(in, kOpInclStatement, 2) : in;
    case kOpGet: return next == kOpGet && Straight(i, 2) ? Fuse(in, kOpGetGet, 2) : in;
    case kOpSetname: return next == kOpPop && Straight(i, 2) ? Fuse(in, kOpSetnameStatement, 2) : in;
    case kOpCall: return next == kOpPop && Straight(i, 2) ? Fuse(in, kOpCallStatement, 2) : in;
    case kOpGetname:
      return next == kOpLoadlocal && m_Code[i + 1].arg == 0 && Straight(i, 2) ? Fuse(in, kOpGetnameThis, 2) : in;
    case kOpSet:
    case kOpNewslot:
      if (next != kOpPop || !Straight(i, 2)) return in;
      {
        SQInstruction f = Fuse(in, kOpSetStatement, 2);
        f.a = in.op;
        return f;
      }
    default: return FromOperator(i);
  }
}

SQInstruction SQFuser::FromLocal(size_t i) const {
  const SQInstruction& in = m_Code[i];
  unsigned second = OpAt(i + 1), third = OpAt(i + 2);
  if (SQInstruction f = in; TakeOperand(i + 1, f)) {
    f.a = static_cast<uint8_t>(third);
    if (IsComparison(third) && IsConditionalJump(OpAt(i + 3)) && Straight(i, 4)) {
      unsigned jump = OpAt(i + 3);
      if (jump != kOpJz) f.b |= kFuseKeepsValue;
      if (jump == kOpJnzk) f.b |= kFuseJumpIfHolds;
      f.d = m_Code[i + 3].arg;
      return Fuse(f, kOpLocalCompare, 4);
    }
    if (IsArith(third) && Straight(i, 3)) {
      f = Fuse(f, kOpLocalArith, 3);
      TakeTail(i, f);
      return f;
    }
  }
  SQInstruction f = in;
  f.c = i + 1 < m_Code.size() ? m_Code[i + 1].arg : 0;
  if (IsArith(second) && Straight(i, 2)) {
    f.a = static_cast<uint8_t>(second);
    return Fuse(f, kOpArithLocal, 2);
  }
  if (second == kOpLoadlocal && third == kOpGet && Straight(i, 3)) return Fuse(f, kOpLocalIndexLocal, 3);
  // Two locals at once before a third, unless the second starts `a[i]`.
  if (second == kOpLoadlocal && third == kOpLoadlocal && OpAt(i + 3) != kOpGet && Straight(i, 2)) return Fuse(f, kOpLoadlocal2, 2);
  if (!Straight(i, 2)) return in;
  switch (second) {
    case kOpGet: return Fuse(f, kOpLocalIndex, 2);
    case kOpGetk: return Fuse(f, kOpLocalGetk, 2);
    case kOpLoadk: return Fuse(f, kOpLocalLoadk, 2);
    case kOpPrepcallk: return Fuse(f, kOpLocalPrepcallk, 2);
    default: return in;
  }
}

SQInstruction SQFuser::FromConstant(size_t i) const {
  SQInstruction f = m_Code[i];
  unsigned second = OpAt(i + 1);
  f.a = static_cast<uint8_t>(second);
  f.b = f.op == kOpLoadfloat ? kFuseFloat : 0;
  if (IsArith(second) && Straight(i, 2)) {
    f = Fuse(f, kOpConstArith, 2);
    if (OpAt(i + 2) == kOpPoplocal && FitsLocal(m_Code[i + 2].arg) && Straight(i, 3)) {
      f.b |= kFuseStore;
      f.dest = static_cast<uint16_t>(m_Code[i + 2].arg);
      f.span = 3;
    }
    return f;
  }
  if (IsComparison(second) && OpAt(i + 2) == kOpJz && Straight(i, 3)) {
    f.d = m_Code[i + 2].arg;
    return Fuse(f, kOpConstCompare, 3);
  }
  return m_Code[i];
}

SQInstruction SQFuser::FromOperator(size_t i) const {
  const SQInstruction& in = m_Code[i];
  SQInstruction f = in;
  f.a = in.op;
  if (IsComparison(in.op) && OpAt(i + 1) == kOpJz && Straight(i, 2)) {
    f.d = m_Code[i + 1].arg;
    return Fuse(f, kOpCompareJump, 2);
  }
  if (!IsArith(in.op)) return in;
  f = Fuse(f, kOpStackArith, 1);
  TakeTail(i, f);
  return f.span > 1 ? f : in;
}

SQInstruction SQFuser::FromCompoundAssignment(size_t i) const {
  const SQInstruction& in = m_Code[i];
  if (OpAt(i + 1) != kOpGet || !Straight(i, 2)) return in;
  SQInstruction f = in;
  if (TakeOperand(i + 2, f) && !(f.b & kFuseFloat) && IsArith(OpAt(i + 3)) && OpAt(i + 4) == kOpSet && Straight(i, 5)) {
    f.a = static_cast<uint8_t>(OpAt(i + 3));
    if (OpAt(i + 5) == kOpPop && Straight(i, 6)) {
      f.b |= kFuseStatement;
      return Fuse(f, kOpCompoundSet, 6);
    }
    return Fuse(f, kOpCompoundSet, 5);
  }
  return Fuse(in, kOpDup2Get, 2);
}

SQInstruction SQFuser::FromJump(size_t i) const {
  const SQInstruction& in = m_Code[i];
  if (in.arg >= 0) return in;
  size_t test = i + 1 + in.arg;  // a backward jump to a loop's test: `local op y, jz` past this jump
  SQInstruction f = in;
  if (OpAt(test) != kOpLoadlocal || !FitsLocal(m_Code[test].arg) || !TakeOperand(test + 1, f) || (f.b & kFuseFloat) ||
      !IsComparison(OpAt(test + 2)) || OpAt(test + 3) != kOpJz || !Straight(test, 4) ||
      static_cast<int64_t>(test) + 4 + m_Code[test + 3].arg != static_cast<int64_t>(i) + 1)
    return in;
  f.a = static_cast<uint8_t>(OpAt(test + 2));
  f.dest = static_cast<uint16_t>(m_Code[test].arg);
  f.d = in.arg + 4;
  return Fuse(f, kOpLoop, 1);
}

}  // namespace vost::squirrel
