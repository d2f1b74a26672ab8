/*
 * Collects the bytecode of one function during compilation and packs it into a prototype.
 * Instructions and their source lines grow in step, one line for each instruction, so code that
 * cuts or appends must treat both lists alike. Jumps are emitted first and patched once their
 * target is known. Finish comes last, because it moves the literals and nested functions out, and
 * LineAt later maps an instruction back to its line.
 */
#include "platform/squirrel/FuncState.h"
#include "platform/squirrel/Fuser.h"

namespace vost::squirrel {

SQFuncState::SQFuncState(SQSharedState* ss, SQFuncState* parent)
    : m_Ss(ss), m_Parent(parent), m_LiteralIndex(ss->NewTable()) {
  // The index table is held by a raw pointer, so this reference is paired with the ReleaseRef in
  // the destructor.
  AddRef(m_LiteralIndex);
  m_Locals.push_back(Local{ss->String("this"), 0, 0, true});
}

SQFuncState::~SQFuncState() { ReleaseRef(m_LiteralIndex); }

SQInteger SQFuncState::Emit(SQOpcode op, SQInteger arg, int a, int b) {
  // When a jump lands at the current position, the pop is also reached without the store before
  // it, so the two must stay separate.
  if (op == kOpPop && !m_Code.empty() && m_Code.back().op == kOpSetlocal && m_LastTarget != Pos()) {
    m_Code.back().op = kOpPoplocal;  // store-and-discard in one step
    return Pos() - 1;
  }
  m_Code.push_back(SQInstruction{op, static_cast<uint8_t>(a), static_cast<uint16_t>(b), static_cast<SQInt32>(arg)});
  m_Lines.push_back(m_Line);
  return Pos() - 1;
}

void SQFuncState::PatchTo(SQInteger jumpPos, SQInteger target) {
  // Offsets count from the instruction after the jump: from 4 to 10 is 5, from 10 back to 4 is -7.
  m_Code[jumpPos].arg = static_cast<SQInt32>(target - (jumpPos + 1));
  if (target > m_LastTarget) m_LastTarget = target;
}

SQInteger SQFuncState::Literal(const SQObject& value) {
  ObjectPtr idx;
  if (m_LiteralIndex->Get(value, idx)) return AsInteger(idx);
  m_Literals.push_back(ObjectPtr(value));
  SQInteger n = static_cast<SQInteger>(m_Literals.size()) - 1;
  m_LiteralIndex->NewSlot(value, ObjectPtr::Integer(n));
  return n;
}

SQInteger SQFuncState::DeclareLocal(const ObjectPtr& name, bool counted) {
  SQInteger slot = NextSlot();
  m_Locals.push_back(Local{name, slot, Pos(), counted});
  m_Counted += counted;
  m_Reached = std::max(m_Reached, m_Counted);
  if (slot + 1 > m_MaxSlots) m_MaxSlots = slot + 1;
  return slot;
}

SQInteger SQFuncState::FindLocal(const SQObject& name) const {
  // Searches backwards so an inner local hides an outer one of the same name.
  for (SQInteger i = static_cast<SQInteger>(m_Locals.size()) - 1; i >= 0; --i)
    if (RawEqual(m_Locals[i].name, name)) return m_Locals[i].slot;
  return -1;
}

SQInteger SQFuncState::FindOuter(const SQObject& name) const {
  for (SQInteger i = 0; i < static_cast<SQInteger>(m_Outers.size()); ++i)
    if (RawEqual(m_Outers[i], name)) return i;
  return -1;
}

void SQFuncState::PopLocals(SQInteger keep) {
  while (static_cast<SQInteger>(m_Locals.size()) > keep) {
    const Local& l = m_Locals.back();
    if (GetType(l.name) == OT_STRING) m_LocalInfos.push_back(SQLocalVarInfo{l.name, l.slot, l.startOp, Pos()});
    m_Counted -= l.counted;
    m_Locals.pop_back();
  }
}

// Jumps inside the block stay valid when it is appended elsewhere, because their offsets are
// relative.
SQFuncState::CodeBlock SQFuncState::Cut(SQInteger from) {
  CodeBlock b;
  b.code.assign(m_Code.begin() + from, m_Code.end());
  b.lines.assign(m_Lines.begin() + from, m_Lines.end());
  m_Code.resize(from);
  m_Lines.resize(from);
  return b;
}

void SQFuncState::Append(const CodeBlock& block) {
  m_Code.insert(m_Code.end(), block.code.begin(), block.code.end());
  m_Lines.insert(m_Lines.end(), block.lines.begin(), block.lines.end());
}

void SQFuncState::ThreadJumpsToReturns() {
  for (SQInteger k = 0; k < Pos(); ++k) {
    SQInstruction& jump = m_Code[k];
    if (jump.op != kOpJmp || jump.arg < 0) continue;
    SQInteger target = k + 1 + jump.arg;
    const SQInstruction& t = m_Code[target];
    // The line must match, or an error in the return would be reported at another line.
    if ((t.op == kOpReturn || t.op == kOpReturnnull) && m_Lines[target] == m_Lines[k]) jump = t;
  }
}

SQFunctionProto* SQFuncState::Finish(const ObjectPtr& name, const ObjectPtr& source) {
  PopLocals(0);
  ThreadJumpsToReturns();
  auto* p = new SQFunctionProto(m_Ss);
  p->m_Code = m_Ss->m_Fuse ? SQFuser(m_Code).Fused() : m_Code;
  // Starts an entry just where the line changes. Positions come from the unfused code, so fusing
  // must keep instruction indexes.
  for (SQInteger i = 0; i < static_cast<SQInteger>(m_Lines.size()); ++i)
    if (p->m_Lineinfos.empty() || p->m_Lineinfos.back().line != m_Lines[i]) p->m_Lineinfos.push_back(SQLineInfo{m_Lines[i], i});
  p->m_Literals = std::move(m_Literals);
  p->m_MemberCaches.resize(p->m_Literals.size());
  p->m_Functions = std::move(m_Functions);
  p->m_Localvarinfos = std::move(m_LocalInfos);
  p->m_Name = name;
  p->m_Sourcename = source;
  p->m_Nparams = m_Nparams;
  p->m_FirstLine = m_FirstLine;
  p->m_Ndefaults = m_Ndefaults;
  p->m_Nlocals = m_MaxSlots;
  p->m_Outernames = m_Outers;
  p->m_Varparams = m_Varparams;
  p->m_Bgenerator = m_Generator;
  return p;
}

SQInteger SQFunctionProto::LineAt(const SQInstruction* ip) const {
  SQInteger op = ip - m_Code.data();
  SQInteger line = m_Lineinfos.empty() ? 0 : m_Lineinfos[0].line;
  for (const SQLineInfo& li : m_Lineinfos) {
    // Entries ascend by position, so the last one at or before `op` applies.
    if (li.op > op) break;
    line = li.line;
  }
  return line;
}

}  // namespace vost::squirrel
