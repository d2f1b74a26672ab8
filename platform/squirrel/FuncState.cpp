#include "platform/squirrel/FuncState.h"

namespace vost::squirrel {

SQFuncState::SQFuncState(SQSharedState* ss, SQFuncState* parent)
    : m_ss(ss), m_parent(parent), m_literalIndex(ss->NewTable()) {
  AddRef(m_literalIndex);
  m_locals.push_back(Local{ss->String("this"), 0, 0});
}

SQFuncState::~SQFuncState() { ReleaseRef(m_literalIndex); }

SQInteger SQFuncState::Emit(SQOpcode op, SQInteger arg, int a, int b) {
  if (op == OP_POP && !m_code.empty() && m_code.back().op == OP_SETLOCAL && m_lastTarget != Pos()) {
    m_code.back().op = OP_POPLOCAL;  // store-and-discard in one step
    return Pos() - 1;
  }
  m_code.push_back(SQInstruction{op, static_cast<uint8_t>(a), static_cast<uint16_t>(b), static_cast<SQInt32>(arg)});
  m_lines.push_back(m_line);
  return Pos() - 1;
}

void SQFuncState::PatchTo(SQInteger jumpPos, SQInteger target) {
  m_code[jumpPos].arg = static_cast<SQInt32>(target - (jumpPos + 1));
  if (target > m_lastTarget) m_lastTarget = target;
}

SQInteger SQFuncState::Literal(const SQObject& value) {
  ObjectPtr idx;
  if (m_literalIndex->Get(value, idx)) return AsInteger(idx);
  m_literals.push_back(ObjectPtr(value));
  SQInteger n = static_cast<SQInteger>(m_literals.size()) - 1;
  m_literalIndex->NewSlot(value, ObjectPtr::Integer(n));
  return n;
}

SQInteger SQFuncState::DeclareLocal(const ObjectPtr& name) {
  SQInteger slot = m_locals.empty() ? 0 : m_locals.back().slot + 1;
  m_locals.push_back(Local{name, slot, Pos()});
  if (slot + 1 > m_maxSlots) m_maxSlots = slot + 1;
  return slot;
}

SQInteger SQFuncState::FindLocal(const SQObject& name) const {
  for (SQInteger i = static_cast<SQInteger>(m_locals.size()) - 1; i >= 0; --i)
    if (RawEqual(m_locals[i].name, name)) return m_locals[i].slot;
  return -1;
}

SQInteger SQFuncState::FindOuter(const SQObject& name) const {
  for (SQInteger i = 0; i < static_cast<SQInteger>(m_outers.size()); ++i)
    if (RawEqual(m_outers[i], name)) return i;
  return -1;
}

void SQFuncState::PopLocals(SQInteger keep) {
  while (static_cast<SQInteger>(m_locals.size()) > keep) {
    const Local& l = m_locals.back();
    if (GetType(l.name) == OT_STRING) m_localInfos.push_back(SQLocalVarInfo{l.name, l.slot, l.startOp, Pos()});
    m_locals.pop_back();
  }
}

SQFuncState::CodeBlock SQFuncState::Cut(SQInteger from) {
  CodeBlock b;
  b.code.assign(m_code.begin() + from, m_code.end());
  b.lines.assign(m_lines.begin() + from, m_lines.end());
  m_code.resize(from);
  m_lines.resize(from);
  return b;
}

void SQFuncState::Append(const CodeBlock& block) {
  m_code.insert(m_code.end(), block.code.begin(), block.code.end());
  m_lines.insert(m_lines.end(), block.lines.begin(), block.lines.end());
}

SQFunctionProto* SQFuncState::Finish(const ObjectPtr& name, const ObjectPtr& source) {
  PopLocals(0);
  auto* p = new SQFunctionProto(m_ss);
  p->m_code = std::move(m_code);
  for (SQInteger i = 0; i < static_cast<SQInteger>(m_lines.size()); ++i)
    if (p->m_lineinfos.empty() || p->m_lineinfos.back().line != m_lines[i]) p->m_lineinfos.push_back(SQLineInfo{m_lines[i], i});
  p->m_literals = std::move(m_literals);
  p->m_memberCaches.resize(p->m_literals.size());
  p->m_functions = std::move(m_functions);
  p->m_localvarinfos = std::move(m_localInfos);
  p->m_name = name;
  p->m_sourcename = source;
  p->m_nparams = m_nparams;
  p->m_firstLine = m_firstLine;
  p->m_ndefaults = m_ndefaults;
  p->m_nlocals = m_maxSlots;
  p->m_noutervalues = static_cast<SQInteger>(m_outers.size());
  p->m_varparams = m_varparams;
  p->m_bgenerator = m_generator;
  return p;
}

SQInteger SQFunctionProto::LineAt(const SQInstruction* ip) const {
  SQInteger op = ip - m_code.data();
  SQInteger line = m_lineinfos.empty() ? 0 : m_lineinfos[0].line;
  for (const SQLineInfo& li : m_lineinfos) {
    if (li.op > op) break;
    line = li.line;
  }
  return line;
}

}  // namespace vost::squirrel
