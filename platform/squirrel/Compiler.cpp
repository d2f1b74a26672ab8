#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/FuncState.h"
#include "platform/squirrel/Lexer.h"
#include "platform/squirrel/VM.h"
#include <cstring>
#include <memory>

namespace vost::squirrel {

namespace {

// EV_CONST is a constant's value, already loaded.
enum ExpKind { EV_VALUE, EV_LOCAL, EV_FIELD, EV_FIELDK, EV_NAME, EV_FREE, EV_CONST };
struct Exp {
  ExpKind kind = EV_VALUE;
  SQInteger idx = 0;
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
      : m_Ss(v->m_Ss), m_Lex(text, size), m_Source(m_Ss->String(source)) {}

  ObjectPtr CompileMain() {
    SQFuncState main(m_Ss, nullptr);
    main.m_Varparams = true;
    main.m_FirstLine = 1;
    m_Fs = &main;
    Lex();
    while (m_Lex.token != TK_EOF) ListedStatement(true);
    MarkLine();
    m_Fs->Emit(OP_RETURNNULL);
    return ObjectPtr(main.Finish(m_Ss->String("main"), m_Source));
  }

  [[noreturn]] void Error(const std::string& msg) {
    throw SQCompileError{msg, m_Lex.tokenLine, m_Lex.tokenColumn};
  }

 private:
  struct Depth {
    int& d;
    Depth(Compiler* c, int& depth) : d(depth) {
      if (++d > kMaxNesting) c->Error("script too deeply nested");
    }
    ~Depth() { --d; }
  };

  // Instructions take the line their statement starts on (set in Statement()).
  void Lex() {
    if (!m_Lex.Next()) {  // at the last character read
      m_Lex.tokenLine = m_Lex.line;
      m_Lex.tokenColumn = m_Lex.column > 1 && m_Lex.line == 1 ? m_Lex.column - 1 : m_Lex.column;
      Error(m_Lex.Error());
    }
  }
  void Expect(int tok) {
    if (m_Lex.token != tok) {
      const char* t = SQLexer::TokenText(tok);
      if (t) Error(std::string("expected '") + t + "'");
      Error(std::string("expected '") + static_cast<char>(tok) + "'");
    }
    Lex();
  }
  ObjectPtr ExpectIdentifier() {
    if (m_Lex.token != TK_IDENTIFIER) Error("expected 'IDENTIFIER'");
    ObjectPtr s = m_Ss->String(m_Lex.svalue.data(), static_cast<SQInteger>(m_Lex.svalue.size()));
    Lex();
    return s;
  }
  ObjectPtr CurrentString() { return m_Ss->String(m_Lex.svalue.data(), static_cast<SQInteger>(m_Lex.svalue.size())); }
  SQInteger Lit(const SQObject& o) { return m_Fs->Literal(o); }
  void OptionalSemicolon() {
    if (m_Lex.token == ';') {
      Lex();
      return;
    }
    if (!m_Lex.prevWasNewline && m_Lex.token != '}' && m_Lex.token != TK_EOF) Error("end of statement expected (; or lf)");
  }
  // A statement in a list ends with ';' or a line end unless its last token was '}' (or, inside
  // braces, ';'). At the top level an empty statement ';' thus needs an end of its own, and so
  // does a statement after `if (c) a;` or `const C = 1;`, as 2.2 parses them.
  void ListedStatement(bool topLevel = false) {
    Statement();
    if (m_Lex.prevToken != '}' && (topLevel || m_Lex.prevToken != ';')) OptionalSemicolon();
  }
  bool AtStatementEnd() const {
    return m_Lex.token == ';' || m_Lex.token == '}' || m_Lex.token == TK_EOF || m_Lex.prevWasNewline;
  }

  // Instructions from here on belong to the current token's line; with debug information on, the
  // debug hook hears of each new line.
  void MarkLine() {
    m_Fs->m_Line = m_Lex.tokenLine;
    if (m_Ss->m_Debuginfo && m_Fs->m_LastLineMark != m_Fs->m_Line) {
      m_Fs->m_LastLineMark = m_Fs->m_Line;
      m_Fs->Emit(OP_LINE, m_Fs->m_Line);
    }
  }

  // ---- statements ----
  void Statement() {
    Depth depth(this, m_Depth);
    MarkLine();
    switch (m_Lex.token) {
      case ';': Lex(); break;
      case TK_IF: IfStatement(); break;
      case TK_WHILE: WhileStatement(); break;
      case TK_DO: DoWhileStatement(); break;
      case TK_FOR: ForStatement(); break;
      case TK_FOREACH: ForeachStatement(); break;
      case TK_SWITCH: SwitchStatement(); break;
      case TK_LOCAL: LocalDeclaration(); break;
      case TK_RETURN:
      case TK_YIELD: {
        bool isYield = m_Lex.token == TK_YIELD;
        if (isYield) m_Fs->m_Generator = true;
        Lex();
        if (AtStatementEnd()) {
          m_Fs->Emit(isYield ? OP_LOADNULL : OP_RETURNNULL);
          if (isYield) m_Fs->Emit(OP_YIELD);
        } else {
          Expression();
          if (!isYield && m_Fs->m_Traps == 0) m_Fs->MakeTailCall();
          m_Fs->Emit(isYield ? OP_YIELD : OP_RETURN);
        }
        break;
      }
      case TK_BREAK:
      case TK_CONTINUE: JumpOut(m_Lex.token == TK_BREAK); break;
      case TK_FUNCTION: FunctionStatement(); break;
      case TK_CLASS: ClassStatement(); break;
      case TK_ENUM: EnumStatement(); break;
      case TK_CONST: ConstStatement(); break;
      case '{': Block(); break;
      case TK_TRY: TryStatement(); break;
      case TK_THROW:
        Lex();
        Expression();
        m_Fs->Emit(OP_THROW);
        break;
      default:
        CommaExpression();
        m_Fs->Emit(OP_POP);
        break;
    }
  }

  // `a, b, c`: each value but the last is dropped.
  void CommaExpression() {
    Expression();
    while (m_Lex.token == ',') {
      m_Fs->Emit(OP_POP);
      Lex();
      Expression();
    }
  }

  void ScopedStatement() {
    SQInteger keep = m_Fs->LocalCount();
    Statement();
    m_Fs->PopLocals(keep);
  }

  void Block() {
    Expect('{');
    SQInteger keep = m_Fs->LocalCount();
    while (m_Lex.token != '}') {
      if (m_Lex.token == TK_EOF) Error("expression expected");
      ListedStatement();
    }
    Lex();
    m_Fs->PopLocals(keep);
  }

  void Condition() {
    Expect('(');
    Expression();
    Expect(')');
  }

  void IfStatement() {
    Lex();
    Condition();
    SQInteger jz = m_Fs->EmitJump(OP_JZ);
    ScopedStatement();
    if (m_Lex.token != '}' && m_Lex.token != TK_ELSE) OptionalSemicolon();
    if (m_Lex.token == TK_ELSE) {
      SQInteger jmp = m_Fs->EmitJump(OP_JMP);
      m_Fs->PatchHere(jz);
      Lex();
      ScopedStatement();
      if (m_Lex.token != '}') OptionalSemicolon();
      m_Fs->PatchHere(jmp);
    } else {
      m_Fs->PatchHere(jz);
    }
  }

  void BeginLoop(bool isSwitch) { m_Loops.push_back(Loop{isSwitch, m_Fs->m_Traps, {}, {}}); }
  void EndLoop(SQInteger breakTarget, SQInteger continueTarget) {
    Loop l = std::move(m_Loops.back());
    m_Loops.pop_back();
    for (SQInteger j : l.breaks) m_Fs->PatchTo(j, breakTarget);
    for (SQInteger j : l.continues) m_Fs->PatchTo(j, continueTarget);
  }

  void JumpOut(bool isBreak) {
    SQInteger n = static_cast<SQInteger>(m_Loops.size()) - 1;
    while (n >= 0 && !isBreak && m_Loops[n].isSwitch) --n;
    if (n < 0)
      Error(isBreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
    Lex();
    if (m_Fs->m_Traps > m_Loops[n].traps) m_Fs->Emit(OP_POPTRAP, m_Fs->m_Traps - m_Loops[n].traps);
    SQInteger j = m_Fs->EmitJump(OP_JMP);
    (isBreak ? m_Loops[n].breaks : m_Loops[n].continues).push_back(j);
  }

  void WhileStatement() {
    Lex();
    SQInteger start = m_Fs->Pos();
    Condition();
    SQInteger jz = m_Fs->EmitJump(OP_JZ);
    BeginLoop(false);
    ScopedStatement();
    m_Fs->EmitJumpBack(OP_JMP, start);
    m_Fs->PatchHere(jz);
    EndLoop(m_Fs->Pos(), start);
  }

  void DoWhileStatement() {
    Lex();
    SQInteger start = m_Fs->Pos();
    BeginLoop(false);
    ScopedStatement();
    Expect(TK_WHILE);
    SQInteger condPos = m_Fs->Pos();
    Condition();
    m_Fs->Emit(OP_JZ, 1);
    m_Fs->EmitJumpBack(OP_JMP, start);
    EndLoop(m_Fs->Pos(), condPos);
  }

  void CommaExpressions() {
    for (;;) {
      Expression();
      m_Fs->Emit(OP_POP);
      if (m_Lex.token != ',') break;
      Lex();
    }
  }

  void ForStatement() {
    Lex();
    Expect('(');
    SQInteger keep = m_Fs->LocalCount();
    if (m_Lex.token == TK_LOCAL) LocalDeclaration();
    else if (m_Lex.token != ';') CommaExpressions();
    Expect(';');
    SQInteger condPos = m_Fs->Pos();
    SQInteger jz = -1;
    if (m_Lex.token != ';') {
      Expression();
      jz = m_Fs->EmitJump(OP_JZ);
    }
    Expect(';');
    SQInteger incrStart = m_Fs->Pos();
    if (m_Lex.token != ')') CommaExpressions();
    SQFuncState::CodeBlock incr = m_Fs->Cut(incrStart);
    Expect(')');
    BeginLoop(false);
    ScopedStatement();
    SQInteger continuePos = m_Fs->Pos();
    m_Fs->Append(incr);
    m_Fs->EmitJumpBack(OP_JMP, condPos);
    if (jz >= 0) m_Fs->PatchHere(jz);
    EndLoop(m_Fs->Pos(), continuePos);
    m_Fs->PopLocals(keep);
  }

  void ForeachStatement() {
    Lex();
    Expect('(');
    ObjectPtr first = ExpectIdentifier(), key, val;
    if (m_Lex.token == ',') {
      Lex();
      key = first;
      val = ExpectIdentifier();
    } else {
      val = first;
    }
    Expect(TK_IN);
    Expression();
    Expect(')');
    SQInteger keep = m_Fs->LocalCount();
    SQInteger base = m_Fs->DeclareLocal(ObjectPtr());
    m_Fs->DeclareLocal(ObjectPtr());
    m_Fs->DeclareLocal(key);
    m_Fs->DeclareLocal(val);
    if (base > 0xFFFF) Error("too many local variables");
    m_Fs->Emit(OP_POPLOCAL, base);
    m_Fs->Emit(OP_LOADNULL);
    m_Fs->Emit(OP_POPLOCAL, base + 1);
    SQInteger loop = m_Fs->Pos();
    SQInteger exit = m_Fs->Emit(OP_FOREACH, 0, 0, static_cast<int>(base));
    BeginLoop(false);
    ScopedStatement();
    m_Fs->EmitJumpBack(OP_JMP, loop);
    m_Fs->PatchHere(exit);
    EndLoop(m_Fs->Pos(), loop);
    m_Fs->PopLocals(keep);
  }

  void SwitchStatement() {
    Lex();
    Condition();
    Expect('{');
    SQInteger keep = m_Fs->LocalCount();
    SQInteger tmp = m_Fs->DeclareLocal(ObjectPtr());
    m_Fs->Emit(OP_POPLOCAL, tmp);
    BeginLoop(true);
    SQInteger skip = -1, fall = -1;
    while (m_Lex.token == TK_CASE) {
      Lex();
      if (skip >= 0) m_Fs->PatchHere(skip);
      m_Fs->Emit(OP_LOADLOCAL, tmp);
      Expression();
      m_Fs->Emit(OP_EQ);
      skip = m_Fs->EmitJump(OP_JZ);
      Expect(':');
      if (fall >= 0) m_Fs->PatchHere(fall);
      CaseBody();
      fall = m_Fs->EmitJump(OP_JMP);
    }
    if (skip >= 0) m_Fs->PatchHere(skip);
    if (m_Lex.token == TK_DEFAULT) {
      Lex();
      Expect(':');
      if (fall >= 0) m_Fs->PatchHere(fall);
      fall = -1;
      CaseBody();
    }
    Expect('}');
    if (fall >= 0) m_Fs->PatchHere(fall);
    EndLoop(m_Fs->Pos(), m_Fs->Pos());
    m_Fs->PopLocals(keep);
  }

  void CaseBody() {
    SQInteger keep = m_Fs->LocalCount();
    while (m_Lex.token != TK_CASE && m_Lex.token != TK_DEFAULT && m_Lex.token != '}') {
      if (m_Lex.token == TK_EOF) Error("expression expected");
      ListedStatement();
    }
    m_Fs->PopLocals(keep);
  }

  void TryStatement() {
    Lex();
    SQInteger trap = m_Fs->Emit(OP_PUSHTRAP);
    ++m_Fs->m_Traps;
    ScopedStatement();
    --m_Fs->m_Traps;
    m_Fs->Emit(OP_POPTRAP, 1);
    SQInteger jmp = m_Fs->EmitJump(OP_JMP);
    m_Fs->PatchHere(trap);
    Expect(TK_CATCH);
    Expect('(');
    ObjectPtr name = ExpectIdentifier();
    Expect(')');
    SQInteger keep = m_Fs->LocalCount();
    m_Fs->Emit(OP_POPLOCAL, m_Fs->DeclareLocal(name));
    Statement();
    m_Fs->PopLocals(keep);
    m_Fs->PatchHere(jmp);
  }

  void LocalDeclaration() {
    Lex();
    for (;;) {
      ObjectPtr name = ExpectIdentifier();
      if (m_Lex.token == '=') {
        Lex();
        Expression();
      } else {
        m_Fs->Emit(OP_LOADNULL);
      }
      m_Fs->Emit(OP_POPLOCAL, m_Fs->DeclareLocal(name));
      if (m_Lex.token != ',') break;
      Lex();
    }
  }

  // `function a.b::c()` and `class a.b` store into the named slot: pushes the owner and the
  // key, and returns the last name.
  ObjectPtr DottedTarget() {
    ObjectPtr name = ExpectIdentifier();
    if (m_Lex.token != '.' && m_Lex.token != TK_DOUBLE_COLON) {
      m_Fs->Emit(OP_LOADLOCAL, 0);
      m_Fs->Emit(OP_LOADK, Lit(name));
      return name;
    }
    Discharge(ResolveName(name));
    for (;;) {
      Lex();
      name = ExpectIdentifier();
      if (m_Lex.token != '.' && m_Lex.token != TK_DOUBLE_COLON) break;
      m_Fs->Emit(OP_GETK, Lit(name));
    }
    m_Fs->Emit(OP_LOADK, Lit(name));
    return name;
  }

  void FunctionStatement() {
    Lex();
    FunctionBody(DottedTarget());
    m_Fs->Emit(OP_NEWSLOT);
    m_Fs->Emit(OP_POP);
  }

  void ClassStatement() {
    Lex();
    DottedTarget();
    ClassBody();
    m_Fs->Emit(OP_NEWSLOT);
    m_Fs->Emit(OP_POP);
  }

  ObjectPtr ConstantValue() {
    bool negate = false;
    if (m_Lex.token == '-') {
      negate = true;
      Lex();
    }
    ObjectPtr v;
    switch (m_Lex.token) {
      case TK_INTEGER: v = ObjectPtr::Integer(negate ? -m_Lex.ivalue : m_Lex.ivalue); break;
      case TK_FLOAT: v = ObjectPtr::Float(negate ? -m_Lex.fvalue : m_Lex.fvalue); break;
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
    As<SQTable>(m_Ss->m_Consts)->NewSlot(name, v);
    OptionalSemicolon();
  }

  void EnumStatement() {
    Lex();
    ObjectPtr name = ExpectIdentifier();
    ObjectPtr values(m_Ss->NewTable());
    Expect('{');
    SQInteger next = 0;
    while (m_Lex.token != '}') {
      ObjectPtr key = ExpectIdentifier();
      ObjectPtr v;
      if (m_Lex.token == '=') {
        Lex();
        v = ConstantValue();
      } else {
        v = ObjectPtr::Integer(next++);  // explicit values do not move the count
      }
      As<SQTable>(values)->NewSlot(key, v);
      if (m_Lex.token == ',') Lex();
    }
    Lex();
    As<SQTable>(m_Ss->m_Consts)->NewSlot(name, values);
  }

  // ---- functions and classes ----
  void FunctionBody(const ObjectPtr& name) {
    Expect('(');
    auto child = std::make_unique<SQFuncState>(m_Ss, m_Fs);
    while (m_Lex.token != ')') {
      if (m_Lex.token == TK_VARPARAMS) {
        Lex();
        child->m_Varparams = true;
        if (m_Lex.token != ')') Error("expected ')'");
        break;
      }
      child->DeclareLocal(ExpectIdentifier());
      ++child->m_Nparams;
      if (m_Lex.token == '=') {  // evaluated here, when the closure is made
        Lex();
        Expression();
        ++child->m_Ndefaults;
      } else if (child->m_Ndefaults > 0) {
        Error("expected '='");
      }
      if (m_Lex.token == ',') Lex();
      else if (m_Lex.token != ')') Error("expected ')' or ','");
    }
    Lex();
    if (m_Lex.token == ':') {
      Lex();
      Expect('(');
      while (m_Lex.token != ')') {
        ObjectPtr free = ExpectIdentifier();
        Discharge(ResolveName(free));
        child->m_Outers.push_back(free);
        if (m_Lex.token == ',') Lex();
        else if (m_Lex.token != ')') Error("expected ')' or ','");
      }
      Lex();
    }
    SQFuncState* parent = m_Fs;
    std::vector<Loop> savedLoops;
    savedLoops.swap(m_Loops);
    m_Fs = child.get();
    m_Fs->m_Line = m_Fs->m_FirstLine = m_Lex.tokenLine;
    Statement();
    MarkLine();
    m_Fs->Emit(OP_RETURNNULL);
    ObjectPtr proto(child->Finish(name, m_Source));
    m_Fs = parent;
    m_Fs->m_Line = m_Lex.tokenLine;
    m_Loops.swap(savedLoops);
    m_Fs->m_Functions.push_back(proto);
    m_Fs->Emit(OP_CLOSURE, static_cast<SQInteger>(m_Fs->m_Functions.size()) - 1);
  }

  void Attributes() {
    Expect(TK_ATTR_OPEN);
    m_Fs->Emit(OP_NEWTABLE);
    while (m_Lex.token != TK_ATTR_CLOSE) {
      m_Fs->Emit(OP_LOADK, Lit(ExpectIdentifier()));
      if (m_Lex.token == '=') {
        Lex();
        Expression();
      } else {
        m_Fs->Emit(OP_LOADNULL);
      }
      m_Fs->Emit(OP_TABLESLOT);
      if (m_Lex.token == ',') Lex();
    }
    Lex();
  }

  void ClassBody() {
    bool hasBase = false, hasAttrs = false;
    if (m_Lex.token == TK_EXTENDS) {
      Lex();
      Discharge(Postfix(Primary()));
      hasBase = true;
    }
    if (m_Lex.token == TK_ATTR_OPEN) {
      Attributes();
      hasAttrs = true;
    }
    Expect('{');
    m_Fs->Emit(OP_NEWCLASS, 0, hasBase, hasAttrs);
    while (m_Lex.token != '}') {
      SQFuncState::CodeBlock attrs;
      bool memberAttrs = false, isStatic = false;
      if (m_Lex.token == TK_ATTR_OPEN) {
        SQInteger start = m_Fs->Pos();
        Attributes();
        attrs = m_Fs->Cut(start);
        memberAttrs = true;
      }
      if (m_Lex.token == TK_STATIC) {
        isStatic = true;
        Lex();
      }
      if (m_Lex.token == TK_FUNCTION || m_Lex.token == TK_CONSTRUCTOR) {
        ObjectPtr name;
        if (m_Lex.token == TK_CONSTRUCTOR) {
          name = m_Ss->m_ConstructorName;
          Lex();
        } else {
          Lex();
          name = ExpectIdentifier();
        }
        m_Fs->Emit(OP_LOADK, Lit(name));
        FunctionBody(name);
      } else if (m_Lex.token == '[') {
        Lex();
        Expression();
        Expect(']');
        Expect('=');
        Expression();
      } else if (m_Lex.token == TK_IDENTIFIER) {
        m_Fs->Emit(OP_LOADK, Lit(ExpectIdentifier()));
        Expect('=');
        Expression();
      } else {
        Error("expected 'IDENTIFIER'");
      }
      if (memberAttrs) m_Fs->Append(attrs);
      m_Fs->Emit(OP_CLASSSLOT, 0, isStatic, memberAttrs);
      if (m_Lex.token == ';' || m_Lex.token == ',') Lex();
    }
    Lex();
  }

  // ---- expressions ----
  Exp ResolveName(const ObjectPtr& name) {
    Exp e;
    SQInteger slot = m_Fs->FindLocal(name);
    if (slot >= 0) {
      e.kind = EV_LOCAL;
      e.idx = slot;
      return e;
    }
    SQInteger outer = m_Fs->FindOuter(name);
    if (outer >= 0) {
      e.kind = EV_FREE;
      e.idx = outer;
      return e;
    }
    ObjectPtr constant;
    if (As<SQTable>(m_Ss->m_Consts)->Get(name, constant)) {
      m_Fs->Emit(OP_LOADK, Lit(constant));
      e.kind = EV_CONST;
      return e;
    }
    e.kind = EV_NAME;
    e.idx = Lit(name);
    return e;
  }

  void Discharge(const Exp& e) {
    switch (e.kind) {
      case EV_VALUE: break;
      case EV_LOCAL: m_Fs->Emit(OP_LOADLOCAL, e.idx); break;
      case EV_FIELD: m_Fs->Emit(OP_GET); break;
      case EV_FIELDK: m_Fs->Emit(OP_GETK, e.idx); break;
      case EV_NAME: m_Fs->Emit(OP_GETNAME, e.idx); break;
      case EV_FREE: m_Fs->Emit(OP_LOADFREE, e.idx); break;
      case EV_CONST: break;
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
    Depth depth(this, m_Depth);
    Exp e = Ternary();
    int op = m_Lex.token;
    if (op != '=' && op != TK_NEWSLOT && op != TK_PLUSEQ && op != TK_MINUSEQ && op != TK_MULEQ &&
        op != TK_DIVEQ && op != TK_MODEQ)
      return e;
    if (e.kind == EV_VALUE) Error("can't assign expression");
    Lex();
    switch (e.kind) {
      case EV_LOCAL:
        if (op == TK_NEWSLOT) Error("can't 'create' a local slot");
        if (op != '=') m_Fs->Emit(OP_LOADLOCAL, e.idx);
        Expression();
        if (op != '=') m_Fs->Emit(CompoundOp(op));
        m_Fs->Emit(OP_SETLOCAL, e.idx);
        break;
      case EV_FIELDK:
      case EV_FIELD:
        if (e.kind == EV_FIELDK) m_Fs->Emit(OP_LOADK, e.idx);
        if (op != '=' && op != TK_NEWSLOT) {
          m_Fs->Emit(OP_DUP2);
          m_Fs->Emit(OP_GET);
        }
        Expression();
        if (op != '=' && op != TK_NEWSLOT) m_Fs->Emit(CompoundOp(op));
        m_Fs->Emit(op == TK_NEWSLOT ? OP_NEWSLOT : OP_SET);
        break;
      case EV_NAME:
        if (op == TK_NEWSLOT) {
          m_Fs->Emit(OP_LOADLOCAL, 0);
          m_Fs->Emit(OP_LOADK, e.idx);
          Expression();
          m_Fs->Emit(OP_NEWSLOT);
          break;
        }
        if (op != '=') m_Fs->Emit(OP_GETNAME, e.idx);
        Expression();
        if (op != '=') m_Fs->Emit(CompoundOp(op));
        m_Fs->Emit(OP_SETNAME, e.idx);
        break;
      case EV_FREE:
      case EV_CONST:  // refused once the value is read, as 2.2 does
        Expression();
        Error("free variables cannot be modified");
      default: Error("can't assign expression");
    }
    return Exp{};
  }

  Exp Ternary() {
    Exp e = Binary(1);
    if (m_Lex.token != '?') return e;
    Discharge(e);
    Lex();
    SQInteger jz = m_Fs->EmitJump(OP_JZ);
    Expression();
    SQInteger jmp = m_Fs->EmitJump(OP_JMP);
    Expect(':');
    m_Fs->PatchHere(jz);
    Expression();
    m_Fs->PatchHere(jmp);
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
      SQOpcode op = BinaryOp(m_Lex.token, level);
      if (op == OP_LOADNULL) return e;
      Discharge(e);
      Lex();
      if (op == OP_JZK || op == OP_JNZK) {
        SQInteger j = m_Fs->EmitJump(op);
        Discharge(Binary(level + 1));
        m_Fs->PatchHere(j);
      } else {
        Discharge(Binary(level + 1));
        m_Fs->Emit(op);
      }
      e = Exp{};
    }
  }

  void Increment(const Exp& e, bool decrement, bool postfix) {
    switch (e.kind) {
      case EV_LOCAL: m_Fs->Emit(OP_INCL, e.idx, decrement, postfix); break;
      case EV_FIELDK:
        m_Fs->Emit(OP_LOADK, e.idx);
        m_Fs->Emit(OP_INCF, 0, decrement, postfix);
        break;
      case EV_FIELD: m_Fs->Emit(OP_INCF, 0, decrement, postfix); break;
      case EV_NAME: m_Fs->Emit(OP_INCN, e.idx, decrement, postfix); break;
      case EV_FREE:
      case EV_CONST:  // a copy: the result is the changed value, the variable keeps its own
        Discharge(e);
        if (!postfix) {
          m_Fs->Emit(OP_LOADINT, 1);
          m_Fs->Emit(decrement ? OP_SUB : OP_ADD);
        }
        break;
      default: Error("can't '++' or '--' an expression");
    }
  }

  Exp Unary() {
    Depth depth(this, m_Depth);
    SQOpcode op;
    switch (m_Lex.token) {
      case '-': op = OP_NEG; break;
      case '!': op = OP_NOT; break;
      case '~': op = OP_BNOT; break;
      case TK_TYPEOF: op = OP_TYPEOF; break;
      case TK_CLONE: op = OP_CLONE; break;
      case TK_RESUME: op = OP_RESUME; break;
      case TK_DELETE: {
        Lex();
        Exp e = Unary();
        if (e.kind == EV_FIELDK) m_Fs->Emit(OP_LOADK, e.idx);
        else if (e.kind != EV_FIELD) Error("can't delete an expression");
        m_Fs->Emit(OP_DELETE);
        return Exp{};
      }
      case TK_PLUSPLUS:
      case TK_MINUSMINUS: {
        bool dec = m_Lex.token == TK_MINUSMINUS;
        Lex();
        Increment(Unary(), dec, false);
        return Exp{};
      }
      case TK_DELEGATE: {
        Lex();
        Discharge(Binary(1));
        Expect(':');
        Discharge(Binary(1));
        m_Fs->Emit(OP_DELEGATE);
        return Exp{};
      }
      default: return Postfix(Primary());
    }
    Lex();
    Discharge(Unary());
    m_Fs->Emit(op);
    return Exp{};
  }

  Exp Primary() {
    Exp e;
    switch (m_Lex.token) {
      case TK_STRING_LITERAL: m_Fs->Emit(OP_LOADK, Lit(CurrentString())); break;
      case TK_INTEGER: m_Fs->Emit(OP_LOADINT, m_Lex.ivalue); break;
      case TK_FLOAT: {
        SQInt32 bits;
        std::memcpy(&bits, &m_Lex.fvalue, sizeof bits);
        m_Fs->Emit(OP_LOADFLOAT, bits);
        break;
      }
      case TK_TRUE: m_Fs->Emit(OP_LOADTRUE); break;
      case TK_FALSE: m_Fs->Emit(OP_LOADFALSE); break;
      case TK_NULL: m_Fs->Emit(OP_LOADNULL); break;
      case TK_VARGC: m_Fs->Emit(OP_VARGC); break;
      case TK_VARGV: {
        Lex();
        Expect('[');
        Expression();
        Expect(']');
        m_Fs->Emit(OP_VARGV);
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
        m_Fs->Emit(OP_LOADROOT);
        e.kind = EV_FIELDK;
        e.idx = Lit(ExpectIdentifier());
        return e;
      case '(':
        Lex();
        CommaExpression();
        Expect(')');
        return e;
      case '[': {
        Lex();
        m_Fs->Emit(OP_NEWARRAY);
        while (m_Lex.token != ']') {
          Expression();
          m_Fs->Emit(OP_APPEND);
          if (m_Lex.token == ',') Lex();
          else if (m_Lex.token != ']') Error("expected ']'");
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
    m_Fs->Emit(OP_NEWTABLE);
    while (m_Lex.token != '}') {
      if (m_Lex.token == TK_FUNCTION) {
        Lex();
        ObjectPtr name = ExpectIdentifier();
        m_Fs->Emit(OP_LOADK, Lit(name));
        FunctionBody(name);
      } else if (m_Lex.token == '[') {
        Lex();
        Expression();
        Expect(']');
        Expect('=');
        Expression();
      } else {
        m_Fs->Emit(OP_LOADK, Lit(ExpectIdentifier()));
        Expect('=');
        Expression();
      }
      m_Fs->Emit(OP_TABLESLOT);
      if (m_Lex.token == ',') Lex();
      else if (m_Lex.token != '}' && !m_Lex.prevWasNewline && m_Lex.token != TK_FUNCTION && m_Lex.token != '[' &&
               m_Lex.token != TK_IDENTIFIER)
        Error("expected '}'");
    }
    Lex();
  }

  SQInteger Arguments() {
    Lex();
    SQInteger n = 0;
    while (m_Lex.token != ')') {
      Expression();
      ++n;
      if (m_Lex.token == ',') {
        Lex();
        if (m_Lex.token == ')') Error("expression expected, found ')'");
      } else if (m_Lex.token != ')') {
        Error("expected ')' or ','");
      }
    }
    Lex();
    if (n > 250) Error("too many arguments");
    return n;
  }

  Exp Postfix(Exp e) {
    for (;;) {
      switch (m_Lex.token) {
        case '.': {
          Discharge(e);
          Lex();
          if (m_Lex.token == TK_PARENT) {
            Lex();
            m_Fs->Emit(OP_GETPARENT);
            e = Exp{};
            break;
          }
          ObjectPtr name = m_Lex.token == TK_CONSTRUCTOR ? m_Ss->m_ConstructorName : CurrentString();
          if (m_Lex.token != TK_CONSTRUCTOR && m_Lex.token != TK_IDENTIFIER) Error("expected 'IDENTIFIER'");
          Lex();
          e = Exp{EV_FIELDK, Lit(name)};
          break;
        }
        case '[':
          if (m_Lex.prevWasNewline) return e;
          Discharge(e);
          Lex();
          Expression();
          Expect(']');
          e = Exp{EV_FIELD, 0};
          break;
        case '(': {
          if (e.kind == EV_FIELDK) {
            m_Fs->Emit(OP_PREPCALLK, e.idx);
          } else if (e.kind == EV_FIELD) {
            m_Fs->Emit(OP_PREPCALL);
          } else {
            Discharge(e);
            m_Fs->Emit(OP_LOADLOCAL, 0);
          }
          SQInteger n = Arguments();
          m_Fs->Emit(OP_CALL, n + 1);
          e = Exp{};
          break;
        }
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
          if (m_Lex.prevWasNewline) return e;
          Increment(e, m_Lex.token == TK_MINUSMINUS, true);
          Lex();
          return Exp{};
        default: return e;
      }
    }
  }

  SQSharedState* m_Ss;
  SQLexer m_Lex;
  ObjectPtr m_Source;
  SQFuncState* m_Fs = nullptr;
  std::vector<Loop> m_Loops;
  int m_Depth = 0;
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

}  // namespace vost::squirrel
