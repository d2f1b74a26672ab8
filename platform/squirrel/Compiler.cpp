#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/FuncState.h"
#include "platform/squirrel/Lexer.h"
#include "platform/squirrel/VM.h"
#include <cstring>
#include <memory>

namespace {

enum ExpKind { EV_VALUE, EV_LOCAL, EV_FIELD, EV_FIELDK, EV_NAME, EV_FREE };
struct Exp {
  ExpKind kind = EV_VALUE;
  SQInteger idx = 0;
  bool onBase = false;  // member of `base`: calls pass the current `this`
};

struct Loop {
  bool isSwitch;
  SQInteger traps;
  std::vector<SQInteger> breaks;
  std::vector<SQInteger> continues;
};

constexpr int kMaxNesting = 200;

class Compiler {
 public:
  Compiler(SQVM* v, const SQChar* text, SQInteger size, const SQChar* source)
      : _ss(v->_ss), _lex(text, size), _source(_ss->String(source)) {}

  ObjectPtr CompileMain() {
    SQFuncState main(_ss, nullptr);
    main._varparams = true;
    _fs = &main;
    Lex();
    while (_lex.token != TK_EOF) Statement();
    _fs->Emit(OP_RETURNNULL);
    return ObjectPtr(main.Finish(_ss->String("main"), _source));
  }

  [[noreturn]] void Error(const std::string& msg) {
    throw SQCompileError{msg, _lex.tokenLine, _lex.tokenColumn};
  }

 private:
  struct Depth {
    int& d;
    Depth(Compiler* c, int& depth) : d(depth) {
      if (++d > kMaxNesting) c->Error("script too deeply nested");
    }
    ~Depth() { --d; }
  };

  // Instructions take the line of the last token consumed before them.
  void Lex() {
    if (_fs) _fs->_line = _lex.tokenLine;
    if (!_lex.Next()) {
      _lex.tokenLine = _lex.line;
      _lex.tokenColumn = _lex.column;
      Error(_lex.Error());
    }
  }
  void Expect(int tok) {
    if (_lex.token != tok) {
      const char* t = SQLexer::TokenText(tok);
      if (t) Error(std::string("expected '") + t + "'");
      Error(std::string("expected '") + static_cast<char>(tok) + "'");
    }
    Lex();
  }
  ObjectPtr ExpectIdentifier() {
    if (_lex.token != TK_IDENTIFIER) Error("expected 'identifier'");
    ObjectPtr s = _ss->String(_lex.svalue.data(), static_cast<SQInteger>(_lex.svalue.size()));
    Lex();
    return s;
  }
  ObjectPtr CurrentString() { return _ss->String(_lex.svalue.data(), static_cast<SQInteger>(_lex.svalue.size())); }
  SQInteger Lit(const SQObject& o) { return _fs->Literal(o); }
  void OptionalSemicolon() {
    if (_lex.token == ';') {
      Lex();
      return;
    }
    if (!_lex.prevWasNewline && _lex.token != '}' && _lex.token != TK_EOF) Error("end of statement expected (; or lf)");
  }
  bool AtStatementEnd() const {
    return _lex.token == ';' || _lex.token == '}' || _lex.token == TK_EOF || _lex.prevWasNewline;
  }

  // ---- statements ----
  void Statement() {
    Depth depth(this, _depth);
    switch (_lex.token) {
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForeachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalDeclaration(); OptionalSemicolon(); break;
      case TK_RETURN:
      case TK_YIELD: {
        bool isYield = _lex.token == TK_YIELD;
        if (isYield) _fs->_generator = true;
        Lex();
        if (AtStatementEnd()) {
          _fs->Emit(isYield ? OP_LOADNULL : OP_RETURNNULL);
          if (isYield) _fs->Emit(OP_YIELD);
        } else {
          Expression();
          _fs->Emit(isYield ? OP_YIELD : OP_RETURN);
        }
        OptionalSemicolon();
        break;
      }
      case TK_BREAK:
      case TK_CONTINUE: JumpOut(_lex.token == TK_BREAK); break;
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case TK_ENUM: EnumStatement(); break;
      case TK_CONST: ConstStatement(); break;
      case '{': Block(); break;
      case TK_TRY: TryStatement(); break;
      case TK_THROW:
        Lex();
        Expression();
        _fs->Emit(OP_THROW);
        OptionalSemicolon();
        break;
      default:
        Expression();
        _fs->Emit(OP_POP);
        OptionalSemicolon();
        break;
    }
  }

  void ScopedStatement() {
    SQInteger keep = _fs->LocalCount();
    Statement();
    _fs->PopLocals(keep);
  }

  void Block() {
    Expect('{');
    SQInteger keep = _fs->LocalCount();
    while (_lex.token != '}') {
      if (_lex.token == TK_EOF) Error("expected '}'");
      Statement();
    }
    Lex();
    _fs->PopLocals(keep);
  }

  void Condition() {
    Expect('(');
    Expression();
    Expect(')');
  }

  void IfStatement() {
    Lex();
    Condition();
    SQInteger jz = _fs->EmitJump(OP_JZ);
    ScopedStatement();
    if (_lex.token == TK_ELSE) {
      SQInteger jmp = _fs->EmitJump(OP_JMP);
      _fs->PatchHere(jz);
      Lex();
      ScopedStatement();
      _fs->PatchHere(jmp);
    } else {
      _fs->PatchHere(jz);
    }
  }

  void BeginLoop(bool isSwitch) { _loops.push_back(Loop{isSwitch, _fs->_traps, {}, {}}); }
  void EndLoop(SQInteger breakTarget, SQInteger continueTarget) {
    Loop l = std::move(_loops.back());
    _loops.pop_back();
    for (SQInteger j : l.breaks) _fs->PatchTo(j, breakTarget);
    for (SQInteger j : l.continues) _fs->PatchTo(j, continueTarget);
  }

  void JumpOut(bool isBreak) {
    Lex();
    SQInteger n = static_cast<SQInteger>(_loops.size()) - 1;
    while (n >= 0 && !isBreak && _loops[n].isSwitch) --n;
    if (n < 0)
      Error(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
    if (_fs->_traps > _loops[n].traps) _fs->Emit(OP_POPTRAP, _fs->_traps - _loops[n].traps);
    SQInteger j = _fs->EmitJump(OP_JMP);
    (isBreak ? _loops[n].breaks : _loops[n].continues).push_back(j);
    OptionalSemicolon();
  }

  void WhileStatement() {
    Lex();
    SQInteger start = _fs->Pos();
    Condition();
    SQInteger jz = _fs->EmitJump(OP_JZ);
    BeginLoop(false);
    ScopedStatement();
    _fs->EmitJumpBack(OP_JMP, start);
    _fs->PatchHere(jz);
    EndLoop(_fs->Pos(), start);
  }

  void DoWhileStatement() {
    Lex();
    SQInteger start = _fs->Pos();
    BeginLoop(false);
    ScopedStatement();
    Expect(TK_WHILE);
    SQInteger condPos = _fs->Pos();
    Condition();
    _fs->Emit(OP_JZ, 1);
    _fs->EmitJumpBack(OP_JMP, start);
    EndLoop(_fs->Pos(), condPos);
    OptionalSemicolon();
  }

  void CommaExpressions() {
    for (;;) {
      Expression();
      _fs->Emit(OP_POP);
      if (_lex.token != ',') break;
      Lex();
    }
  }

  void ForStatement() {
    Lex();
    Expect('(');
    SQInteger keep = _fs->LocalCount();
    if (_lex.token == TK_LOCAL) LocalDeclaration();
    else if (_lex.token != ';') CommaExpressions();
    Expect(';');
    SQInteger condPos = _fs->Pos();
    SQInteger jz = -1;
    if (_lex.token != ';') {
      Expression();
      jz = _fs->EmitJump(OP_JZ);
    }
    Expect(';');
    SQInteger incrStart = _fs->Pos();
    if (_lex.token != ')') CommaExpressions();
    SQFuncState::CodeBlock incr = _fs->Cut(incrStart);
    Expect(')');
    BeginLoop(false);
    ScopedStatement();
    SQInteger continuePos = _fs->Pos();
    _fs->Append(incr);
    _fs->EmitJumpBack(OP_JMP, condPos);
    if (jz >= 0) _fs->PatchHere(jz);
    EndLoop(_fs->Pos(), continuePos);
    _fs->PopLocals(keep);
  }

  void ForeachStatement() {
    Lex();
    Expect('(');
    ObjectPtr first = ExpectIdentifier(), key, val;
    if (_lex.token == ',') {
      Lex();
      key = first;
      val = ExpectIdentifier();
    } else {
      val = first;
    }
    Expect(TK_IN);
    Expression();
    Expect(')');
    SQInteger keep = _fs->LocalCount();
    SQInteger base = _fs->DeclareLocal(ObjectPtr());
    _fs->DeclareLocal(ObjectPtr());
    _fs->DeclareLocal(key);
    _fs->DeclareLocal(val);
    if (base > 0xFFFF) Error("too many local variables");
    _fs->Emit(OP_POPLOCAL, base);
    _fs->Emit(OP_LOADNULL);
    _fs->Emit(OP_POPLOCAL, base + 1);
    SQInteger loop = _fs->Pos();
    SQInteger exit = _fs->Emit(OP_FOREACH, 0, 0, static_cast<int>(base));
    BeginLoop(false);
    ScopedStatement();
    _fs->EmitJumpBack(OP_JMP, loop);
    _fs->PatchHere(exit);
    EndLoop(_fs->Pos(), loop);
    _fs->PopLocals(keep);
  }

  void SwitchStatement() {
    Lex();
    Condition();
    Expect('{');
    SQInteger keep = _fs->LocalCount();
    SQInteger tmp = _fs->DeclareLocal(ObjectPtr());
    _fs->Emit(OP_POPLOCAL, tmp);
    BeginLoop(true);
    SQInteger skip = -1, fall = -1;
    while (_lex.token == TK_CASE) {
      Lex();
      if (skip >= 0) _fs->PatchHere(skip);
      _fs->Emit(OP_LOADLOCAL, tmp);
      Expression();
      _fs->Emit(OP_EQ);
      skip = _fs->EmitJump(OP_JZ);
      Expect(':');
      if (fall >= 0) _fs->PatchHere(fall);
      CaseBody();
      fall = _fs->EmitJump(OP_JMP);
    }
    if (skip >= 0) _fs->PatchHere(skip);
    if (_lex.token == TK_DEFAULT) {
      Lex();
      Expect(':');
      if (fall >= 0) _fs->PatchHere(fall);
      fall = -1;
      CaseBody();
    }
    Expect('}');
    if (fall >= 0) _fs->PatchHere(fall);
    EndLoop(_fs->Pos(), _fs->Pos());
    _fs->PopLocals(keep);
  }

  void CaseBody() {
    SQInteger keep = _fs->LocalCount();
    while (_lex.token != TK_CASE && _lex.token != TK_DEFAULT && _lex.token != '}') {
      if (_lex.token == TK_EOF) Error("expected '}'");
      Statement();
    }
    _fs->PopLocals(keep);
  }

  void TryStatement() {
    Lex();
    SQInteger trap = _fs->Emit(OP_PUSHTRAP);
    ++_fs->_traps;
    ScopedStatement();
    --_fs->_traps;
    _fs->Emit(OP_POPTRAP, 1);
    SQInteger jmp = _fs->EmitJump(OP_JMP);
    _fs->PatchHere(trap);
    Expect(TK_CATCH);
    Expect('(');
    ObjectPtr name = ExpectIdentifier();
    Expect(')');
    SQInteger keep = _fs->LocalCount();
    _fs->Emit(OP_POPLOCAL, _fs->DeclareLocal(name));
    Statement();
    _fs->PopLocals(keep);
    _fs->PatchHere(jmp);
  }

  void LocalDeclaration() {
    Lex();
    if (_lex.token == TK_FUNCTION) {
      Lex();
      ObjectPtr name = ExpectIdentifier();
      FunctionBody(name);
      _fs->Emit(OP_POPLOCAL, _fs->DeclareLocal(name));
      return;
    }
    for (;;) {
      ObjectPtr name = ExpectIdentifier();
      if (_lex.token == '=') {
        Lex();
        Expression();
      } else {
        _fs->Emit(OP_LOADNULL);
      }
      _fs->Emit(OP_POPLOCAL, _fs->DeclareLocal(name));
      if (_lex.token != ',') break;
      Lex();
    }
  }

  // `function a.b::c()` and `class a.b` store into the named slot: pushes the owner and the
  // key, and returns the last name.
  ObjectPtr DottedTarget() {
    ObjectPtr name = ExpectIdentifier();
    if (_lex.token != '.' && _lex.token != TK_DOUBLE_COLON) {
      _fs->Emit(OP_LOADLOCAL, 0);
      _fs->Emit(OP_LOADK, Lit(name));
      return name;
    }
    Discharge(ResolveName(name));
    for (;;) {
      Lex();
      name = ExpectIdentifier();
      if (_lex.token != '.' && _lex.token != TK_DOUBLE_COLON) break;
      _fs->Emit(OP_GETK, Lit(name));
    }
    _fs->Emit(OP_LOADK, Lit(name));
    return name;
  }

  void FunctionStatement() {
    Lex();
    FunctionBody(DottedTarget());
    _fs->Emit(OP_NEWSLOT);
    _fs->Emit(OP_POP);
  }

  void ClassStatement() {
    Lex();
    DottedTarget();
    ClassBody();
    _fs->Emit(OP_NEWSLOT);
    _fs->Emit(OP_POP);
  }

  ObjectPtr ConstantValue() {
    bool negate = false;
    if (_lex.token == '-') {
      negate = true;
      Lex();
    }
    ObjectPtr v;
    switch (_lex.token) {
      case TK_INTEGER: v = ObjectPtr::Integer(negate ? -_lex.ivalue : _lex.ivalue); break;
      case TK_FLOAT: v = ObjectPtr::Float(negate ? -_lex.fvalue : _lex.fvalue); break;
      case TK_STRING_LITERAL:
        if (negate) Error("scalar expected : integer,float");
        v = CurrentString();
        break;
      default: Error("scalar expected : integer,float or string");
    }
    Lex();
    return v;
  }

  void ConstStatement() {
    Lex();
    ObjectPtr name = ExpectIdentifier();
    Expect('=');
    ObjectPtr v = ConstantValue();
    _table(_ss->_consts)->NewSlot(name, v);
    OptionalSemicolon();
  }

  void EnumStatement() {
    Lex();
    ObjectPtr name = ExpectIdentifier();
    ObjectPtr values(_ss->NewTable());
    Expect('{');
    SQInteger next = 0;
    while (_lex.token != '}') {
      ObjectPtr key = ExpectIdentifier();
      ObjectPtr v = ObjectPtr::Integer(next);
      if (_lex.token == '=') {
        Lex();
        v = ConstantValue();
      }
      if (type(v) == OT_INTEGER) next = _integer(v) + 1;
      _table(values)->NewSlot(key, v);
      if (_lex.token == ',') Lex();
    }
    Lex();
    _table(_ss->_consts)->NewSlot(name, values);
  }

  // ---- functions and classes ----
  void FunctionBody(const ObjectPtr& name) {
    Expect('(');
    auto child = std::make_unique<SQFuncState>(_ss, _fs);
    while (_lex.token != ')') {
      if (_lex.token == TK_VARPARAMS) {
        Lex();
        child->_varparams = true;
        if (_lex.token != ')') Error("expected ')'");
        break;
      }
      child->DeclareLocal(ExpectIdentifier());
      ++child->_nparams;
      if (_lex.token == ',') Lex();
      else if (_lex.token != ')') Error("expected ')' or ','");
    }
    Lex();
    if (_lex.token == ':') {
      Lex();
      Expect('(');
      while (_lex.token != ')') {
        ObjectPtr free = ExpectIdentifier();
        Discharge(ResolveName(free));
        child->_outers.push_back(free);
        if (_lex.token == ',') Lex();
        else if (_lex.token != ')') Error("expected ')' or ','");
      }
      Lex();
    }
    SQFuncState* parent = _fs;
    std::vector<Loop> savedLoops;
    savedLoops.swap(_loops);
    _fs = child.get();
    _fs->_line = _lex.tokenLine;
    Block();
    _fs->Emit(OP_RETURNNULL);
    ObjectPtr proto(child->Finish(name, _source));
    _fs = parent;
    _fs->_line = _lex.tokenLine;
    _loops.swap(savedLoops);
    _fs->_functions.push_back(proto);
    _fs->Emit(OP_CLOSURE, static_cast<SQInteger>(_fs->_functions.size()) - 1);
  }

  void Attributes() {
    Expect(TK_ATTR_OPEN);
    _fs->Emit(OP_NEWTABLE);
    while (_lex.token != TK_ATTR_CLOSE) {
      _fs->Emit(OP_LOADK, Lit(ExpectIdentifier()));
      if (_lex.token == '=') {
        Lex();
        Expression();
      } else {
        _fs->Emit(OP_LOADNULL);
      }
      _fs->Emit(OP_TABLESLOT);
      if (_lex.token == ',') Lex();
    }
    Lex();
  }

  void ClassBody() {
    bool hasBase = false, hasAttrs = false;
    if (_lex.token == TK_EXTENDS) {
      Lex();
      Discharge(Postfix(Primary()));
      hasBase = true;
    }
    if (_lex.token == TK_ATTR_OPEN) {
      Attributes();
      hasAttrs = true;
    }
    Expect('{');
    _fs->Emit(OP_NEWCLASS, 0, hasBase, hasAttrs);
    while (_lex.token != '}') {
      SQFuncState::CodeBlock attrs;
      bool memberAttrs = false, isStatic = false;
      if (_lex.token == TK_ATTR_OPEN) {
        SQInteger start = _fs->Pos();
        Attributes();
        attrs = _fs->Cut(start);
        memberAttrs = true;
      }
      if (_lex.token == TK_STATIC) {
        isStatic = true;
        Lex();
      }
      if (_lex.token == TK_FUNCTION || _lex.token == TK_CONSTRUCTOR) {
        ObjectPtr name;
        if (_lex.token == TK_CONSTRUCTOR) {
          name = _ss->_constructorName;
          Lex();
        } else {
          Lex();
          name = ExpectIdentifier();
        }
        _fs->Emit(OP_LOADK, Lit(name));
        FunctionBody(name);
      } else if (_lex.token == '[') {
        Lex();
        Expression();
        Expect(']');
        Expect('=');
        Expression();
      } else if (_lex.token == TK_IDENTIFIER) {
        _fs->Emit(OP_LOADK, Lit(ExpectIdentifier()));
        Expect('=');
        Expression();
      } else {
        Error("expected 'identifier'");
      }
      if (memberAttrs) _fs->Append(attrs);
      _fs->Emit(OP_CLASSSLOT, 0, isStatic, memberAttrs);
      if (_lex.token == ';' || _lex.token == ',') Lex();
    }
    Lex();
  }

  // ---- expressions ----
  Exp ResolveName(const ObjectPtr& name) {
    Exp e;
    SQInteger slot = _fs->FindLocal(name);
    if (slot >= 0) {
      e.kind = EV_LOCAL;
      e.idx = slot;
      return e;
    }
    SQInteger outer = _fs->FindOuter(name);
    if (outer >= 0) {
      e.kind = EV_FREE;
      e.idx = outer;
      return e;
    }
    ObjectPtr constant;
    if (_table(_ss->_consts)->Get(name, constant)) {
      _fs->Emit(OP_LOADK, Lit(constant));
      return e;
    }
    e.kind = EV_NAME;
    e.idx = Lit(name);
    return e;
  }

  void Discharge(const Exp& e) {
    switch (e.kind) {
      case EV_VALUE: break;
      case EV_LOCAL: _fs->Emit(OP_LOADLOCAL, e.idx); break;
      case EV_FIELD: _fs->Emit(OP_GET); break;
      case EV_FIELDK: _fs->Emit(OP_GETK, e.idx); break;
      case EV_NAME: _fs->Emit(OP_GETNAME, e.idx); break;
      case EV_FREE: _fs->Emit(OP_LOADFREE, e.idx); break;
    }
  }

  void Expression() { Discharge(Assignment()); }

  static SQOpcode CompoundOp(int tok) {
    switch (tok) {
      case TK_PLUSEQ: return OP_ADD;
      case TK_MINUSEQ: return OP_SUB;
      case TK_MULEQ: return OP_MUL;
      case TK_DIVEQ: return OP_DIV;
      default: return OP_MOD;
    }
  }

  Exp Assignment() {
    Depth depth(this, _depth);
    Exp e = Ternary();
    int op = _lex.token;
    if (op != '=' && op != TK_NEWSLOT && op != TK_PLUSEQ && op != TK_MINUSEQ && op != TK_MULEQ &&
        op != TK_DIVEQ && op != TK_MODEQ)
      return e;
    Lex();
    switch (e.kind) {
      case EV_LOCAL:
        if (op == TK_NEWSLOT) Error("can't 'create' a local slot");
        if (op != '=') _fs->Emit(OP_LOADLOCAL, e.idx);
        Expression();
        if (op != '=') _fs->Emit(CompoundOp(op));
        _fs->Emit(OP_SETLOCAL, e.idx);
        break;
      case EV_FIELDK:
      case EV_FIELD:
        if (e.kind == EV_FIELDK) _fs->Emit(OP_LOADK, e.idx);
        if (op != '=' && op != TK_NEWSLOT) {
          _fs->Emit(OP_DUP2);
          _fs->Emit(OP_GET);
        }
        Expression();
        if (op != '=' && op != TK_NEWSLOT) _fs->Emit(CompoundOp(op));
        _fs->Emit(op == TK_NEWSLOT ? OP_NEWSLOT : OP_SET);
        break;
      case EV_NAME:
        if (op == TK_NEWSLOT) {
          _fs->Emit(OP_LOADLOCAL, 0);
          _fs->Emit(OP_LOADK, e.idx);
          Expression();
          _fs->Emit(OP_NEWSLOT);
          break;
        }
        if (op != '=') _fs->Emit(OP_GETNAME, e.idx);
        Expression();
        if (op != '=') _fs->Emit(CompoundOp(op));
        _fs->Emit(OP_SETNAME, e.idx);
        break;
      default: Error("can't assign expression");
    }
    return Exp{};
  }

  Exp Ternary() {
    Exp e = Binary(1);
    if (_lex.token != '?') return e;
    Discharge(e);
    Lex();
    SQInteger jz = _fs->EmitJump(OP_JZ);
    Expression();
    SQInteger jmp = _fs->EmitJump(OP_JMP);
    Expect(':');
    _fs->PatchHere(jz);
    Expression();
    _fs->PatchHere(jmp);
    return Exp{};
  }

  static SQOpcode BinaryOp(int tok, int level) {
    struct Entry {
      int tok;
      int level;
      SQOpcode op;
    };
    static constexpr Entry kTable[] = {
        {TK_OR, 1, OP_JNZK}, {TK_AND, 2, OP_JZK}, {'|', 3, OP_BOR}, {'^', 4, OP_BXOR}, {'&', 5, OP_BAND},
        {TK_EQ, 6, OP_EQ}, {TK_NE, 6, OP_NE}, {'<', 7, OP_LT}, {TK_LE, 7, OP_LE}, {'>', 7, OP_GT},
        {TK_GE, 7, OP_GE}, {TK_IN, 7, OP_IN}, {TK_INSTANCEOF, 7, OP_INSTANCEOF}, {TK_SHIFTL, 8, OP_SHL},
        {TK_SHIFTR, 8, OP_SHR}, {TK_USHIFTR, 8, OP_USHR}, {'+', 9, OP_ADD}, {'-', 9, OP_SUB},
        {'*', 10, OP_MUL}, {'/', 10, OP_DIV}, {'%', 10, OP_MOD},
    };
    for (const Entry& e : kTable)
      if (e.tok == tok && e.level == level) return e.op;
    return OP_LOADNULL;
  }

  Exp Binary(int level) {
    if (level > 10) return Unary();
    Exp e = Binary(level + 1);
    for (;;) {
      SQOpcode op = BinaryOp(_lex.token, level);
      if (op == OP_LOADNULL) return e;
      Discharge(e);
      Lex();
      if (op == OP_JZK || op == OP_JNZK) {
        SQInteger j = _fs->EmitJump(op);
        Discharge(Binary(level + 1));
        _fs->PatchHere(j);
      } else {
        Discharge(Binary(level + 1));
        _fs->Emit(op);
      }
      e = Exp{};
    }
  }

  void Increment(const Exp& e, bool decrement, bool postfix) {
    switch (e.kind) {
      case EV_LOCAL: _fs->Emit(OP_INCL, e.idx, decrement, postfix); break;
      case EV_FIELDK:
        _fs->Emit(OP_LOADK, e.idx);
        _fs->Emit(OP_INCF, 0, decrement, postfix);
        break;
      case EV_FIELD: _fs->Emit(OP_INCF, 0, decrement, postfix); break;
      case EV_NAME: _fs->Emit(OP_INCN, e.idx, decrement, postfix); break;
      default: Error("can't '++' or '--' an expression");
    }
  }

  Exp Unary() {
    Depth depth(this, _depth);
    SQOpcode op;
    switch (_lex.token) {
      case '-': op = OP_NEG; break;
      case '!': op = OP_NOT; break;
      case '~': op = OP_BNOT; break;
      case TK_TYPEOF: op = OP_TYPEOF; break;
      case TK_CLONE: op = OP_CLONE; break;
      case TK_RESUME: op = OP_RESUME; break;
      case TK_DELETE: {
        Lex();
        Exp e = Unary();
        if (e.kind == EV_FIELDK) _fs->Emit(OP_LOADK, e.idx);
        else if (e.kind != EV_FIELD) Error("can't delete an expression");
        _fs->Emit(OP_DELETE);
        return Exp{};
      }
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        bool dec = _lex.token == TK_MINUSMINUS;
        Lex();
        Increment(Unary(), dec, false);
        return Exp{};
      }
      case TK_DELEGATE: {
        Lex();
        Discharge(Binary(1));
        Expect(':');
        Discharge(Binary(1));
        _fs->Emit(OP_DELEGATE);
        return Exp{};
      }
      default: return Postfix(Primary());
    }
    Lex();
    Discharge(Unary());
    _fs->Emit(op);
    return Exp{};
  }

  Exp Primary() {
    Exp e;
    switch (_lex.token) {
      case TK_STRING_LITERAL: _fs->Emit(OP_LOADK, Lit(CurrentString())); break;
      case TK_INTEGER: _fs->Emit(OP_LOADINT, _lex.ivalue); break;
      case TK_FLOAT: {
        SQInt32 bits;
        std::memcpy(&bits, &_lex.fvalue, sizeof bits);
        _fs->Emit(OP_LOADFLOAT, bits);
        break;
      }
      case TK_TRUE: _fs->Emit(OP_LOADTRUE); break;
      case TK_FALSE: _fs->Emit(OP_LOADFALSE); break;
      case TK_NULL: _fs->Emit(OP_LOADNULL); break;
      case TK_VARGC: _fs->Emit(OP_VARGC); break;
      case TK_VARGV: {
        Lex();
        int close = _lex.token == '[' ? ']' : ')';
        if (_lex.token != '[' && _lex.token != '(') Error("expected '['");
        Lex();
        Expression();
        Expect(close);
        _fs->Emit(OP_VARGV);
        return e;
      }
      case TK_IDENTIFIER: {
        ObjectPtr name = CurrentString();
        Lex();
        return ResolveName(name);
      }
      case TK_THIS:
        Lex();
        e.kind = EV_LOCAL;
        e.idx = 0;
        return e;
      case TK_DOUBLE_COLON:
        Lex();
        _fs->Emit(OP_LOADROOT);
        e.kind = EV_FIELDK;
        e.idx = Lit(ExpectIdentifier());
        return e;
      case TK_BASE: {
        Lex();
        _fs->Emit(OP_LOADBASE);
        if (_lex.token != '.') return e;
        Lex();
        ObjectPtr name = _lex.token == TK_CONSTRUCTOR ? _ss->_constructorName : CurrentString();
        if (_lex.token != TK_CONSTRUCTOR && _lex.token != TK_IDENTIFIER) Error("expected 'identifier'");
        Lex();
        e.kind = EV_FIELDK;
        e.idx = Lit(name);
        e.onBase = true;
        return e;
      }
      case '(':
        Lex();
        Expression();
        Expect(')');
        return e;
      case '[': {
        Lex();
        _fs->Emit(OP_NEWARRAY);
        while (_lex.token != ']') {
          Expression();
          _fs->Emit(OP_APPEND);
          if (_lex.token == ',') Lex();
          else if (_lex.token != ']') Error("expected ']'");
        }
        Lex();
        return e;
      }
      case '{': TableConstructor(); return e;
      case TK_FUNCTION:
        Lex();
        FunctionBody(ObjectPtr());
        return e;
      case TK_CLASS:
        Lex();
        ClassBody();
        return e;
      default: Error("expression expected");
    }
    Lex();
    return e;
  }

  void TableConstructor() {
    Lex();
    _fs->Emit(OP_NEWTABLE);
    while (_lex.token != '}') {
      if (_lex.token == TK_FUNCTION) {
        Lex();
        ObjectPtr name = ExpectIdentifier();
        _fs->Emit(OP_LOADK, Lit(name));
        FunctionBody(name);
      } else if (_lex.token == '[') {
        Lex();
        Expression();
        Expect(']');
        Expect('=');
        Expression();
      } else {
        _fs->Emit(OP_LOADK, Lit(ExpectIdentifier()));
        Expect('=');
        Expression();
      }
      _fs->Emit(OP_TABLESLOT);
      if (_lex.token == ',') Lex();
      else if (_lex.token != '}' && !_lex.prevWasNewline && _lex.token != TK_FUNCTION && _lex.token != '[' &&
               _lex.token != TK_IDENTIFIER)
        Error("expected '}'");
    }
    Lex();
  }

  SQInteger Arguments() {
    Lex();
    SQInteger n = 0;
    while (_lex.token != ')') {
      Expression();
      ++n;
      if (_lex.token == ',') Lex();
      else if (_lex.token != ')') Error("expected ')' or ','");
    }
    Lex();
    if (n > 250) Error("too many arguments");
    return n;
  }

  Exp Postfix(Exp e) {
    for (;;) {
      switch (_lex.token) {
        case '.': {
          Discharge(e);
          Lex();
          if (_lex.token == TK_PARENT) {
            Lex();
            _fs->Emit(OP_GETPARENT);
            e = Exp{};
            break;
          }
          ObjectPtr name = _lex.token == TK_CONSTRUCTOR ? _ss->_constructorName : CurrentString();
          if (_lex.token != TK_CONSTRUCTOR && _lex.token != TK_IDENTIFIER) Error("expected 'identifier'");
          Lex();
          e = Exp{EV_FIELDK, Lit(name), false};
          break;
        }
        case '[':
          if (_lex.prevWasNewline) return e;
          Discharge(e);
          Lex();
          Expression();
          Expect(']');
          e = Exp{EV_FIELD, 0, false};
          break;
        case '(': {
          if (e.kind == EV_FIELDK && e.onBase) {
            _fs->Emit(OP_GETK, e.idx);
            _fs->Emit(OP_LOADLOCAL, 0);
          } else if (e.kind == EV_FIELDK) {
            _fs->Emit(OP_PREPCALLK, e.idx);
          } else if (e.kind == EV_FIELD) {
            _fs->Emit(OP_PREPCALL);
          } else {
            Discharge(e);
            _fs->Emit(OP_LOADLOCAL, 0);
          }
          SQInteger n = Arguments();
          _fs->Emit(OP_CALL, n + 1);
          e = Exp{};
          break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
          if (_lex.prevWasNewline) return e;
          Increment(e, _lex.token == TK_MINUSMINUS, true);
          Lex();
          return Exp{};
        default: return e;
      }
    }
  }

  SQSharedState* _ss;
  SQLexer _lex;
  ObjectPtr _source;
  SQFuncState* _fs = nullptr;
  std::vector<Loop> _loops;
  int _depth = 0;
};

}  // namespace

bool CompileScript(SQVM* v, const SQChar* text, SQInteger size, const SQChar* sourcename, ObjectPtr& proto,
                   SQCompileError& error) {
  try {
    Compiler c(v, text, size, sourcename ? sourcename : "unnamedbuffer");
    proto = c.CompileMain();
    return true;
  } catch (const SQCompileError& e) {
    error = e;
    return false;
  }
}
