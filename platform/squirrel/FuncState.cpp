#include "platform/squirrel/FuncState.h"

SQFuncState::SQFuncState(SQSharedState* ss, SQFuncState* parent)
    : _ss(ss), _parent(parent), _literalIndex(ss->NewTable()) {
  AddRef(_literalIndex);
  _locals.push_back(Local{ss->String("this"), 0, 0});
}

SQFuncState::~SQFuncState() { ReleaseRef(_literalIndex); }

SQInteger SQFuncState::Emit(SQOpcode op, SQInteger arg, int a, int b) {
  if (op == OP_POP && !_code.empty() && _code.back().op == OP_SETLOCAL && _lastTarget != Pos()) {
    _code.back().op = OP_POPLOCAL;  // store-and-discard in one step
    return Pos() - 1;
  }
  _code.push_back(SQInstruction{op, static_cast<uint8_t>(a), static_cast<uint16_t>(b), static_cast<SQInt32>(arg)});
  _lines.push_back(_line);
  return Pos() - 1;
}

void SQFuncState::PatchTo(SQInteger jumpPos, SQInteger target) {
  _code[jumpPos].arg = static_cast<SQInt32>(target - (jumpPos + 1));
  if (target > _lastTarget) _lastTarget = target;
}

SQInteger SQFuncState::Literal(const SQObject& value) {
  ObjectPtr idx;
  if (_literalIndex->Get(value, idx)) return _integer(idx);
  _literals.push_back(ObjectPtr(value));
  SQInteger n = static_cast<SQInteger>(_literals.size()) - 1;
  _literalIndex->NewSlot(value, ObjectPtr::Integer(n));
  return n;
}

SQInteger SQFuncState::DeclareLocal(const ObjectPtr& name) {
  SQInteger slot = _locals.empty() ? 0 : _locals.back().slot + 1;
  _locals.push_back(Local{name, slot, Pos()});
  if (slot + 1 > _maxSlots) _maxSlots = slot + 1;
  return slot;
}

SQInteger SQFuncState::FindLocal(const SQObject& name) const {
  for (SQInteger i = static_cast<SQInteger>(_locals.size()) - 1; i >= 0; --i)
    if (RawEqual(_locals[i].name, name)) return _locals[i].slot;
  return -1;
}

SQInteger SQFuncState::FindOuter(const SQObject& name) const {
  for (SQInteger i = 0; i < static_cast<SQInteger>(_outers.size()); ++i)
    if (RawEqual(_outers[i], name)) return i;
  return -1;
}

void SQFuncState::PopLocals(SQInteger keep) {
  while (static_cast<SQInteger>(_locals.size()) > keep) {
    const Local& l = _locals.back();
    if (type(l.name) == OT_STRING) _localInfos.push_back(SQLocalVarInfo{l.name, l.slot, l.startOp, Pos()});
    _locals.pop_back();
  }
}

SQFuncState::CodeBlock SQFuncState::Cut(SQInteger from) {
  CodeBlock b;
  b.code.assign(_code.begin() + from, _code.end());
  b.lines.assign(_lines.begin() + from, _lines.end());
  _code.resize(from);
  _lines.resize(from);
  return b;
}

void SQFuncState::Append(const CodeBlock& block) {
  _code.insert(_code.end(), block.code.begin(), block.code.end());
  _lines.insert(_lines.end(), block.lines.begin(), block.lines.end());
}

SQFunctionProto* SQFuncState::Finish(const ObjectPtr& name, const ObjectPtr& source) {
  PopLocals(0);
  auto* p = new SQFunctionProto(_ss);
  p->_code = std::move(_code);
  for (SQInteger i = 0; i < static_cast<SQInteger>(_lines.size()); ++i)
    if (p->_lineinfos.empty() || p->_lineinfos.back().line != _lines[i]) p->_lineinfos.push_back(SQLineInfo{_lines[i], i});
  p->_literals = std::move(_literals);
  p->_memberCaches.resize(p->_literals.size());
  p->_functions = std::move(_functions);
  p->_localvarinfos = std::move(_localInfos);
  p->_name = name;
  p->_sourcename = source;
  p->_nparams = _nparams;
  p->_nlocals = _maxSlots;
  p->_noutervalues = static_cast<SQInteger>(_outers.size());
  p->_varparams = _varparams;
  p->_bgenerator = _generator;
  return p;
}

SQInteger SQFunctionProto::LineAt(const SQInstruction* ip) const {
  SQInteger op = ip - _code.data();
  SQInteger line = _lineinfos.empty() ? 0 : _lineinfos[0].line;
  for (const SQLineInfo& li : _lineinfos) {
    if (li.op > op) break;
    line = li.line;
  }
  return line;
}
