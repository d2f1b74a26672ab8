#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/FuncState.h"
#include "platform/squirrel/Lexer.h"
#include "platform/squirrel/VM.h"
#include <pthread.h>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace vost::squirrel {

namespace {

// kEvConst is a constant's value, already loaded.
enum ExpKind { kEvValue, kEvLocal, kEvField, kEvFieldk, kEvName, kEvFree, kEvConst };
struct Exp {
  ExpKind kind = kEvValue;
  SQInteger idx = 0;
  // A field's container when it is a local's slot (OwnLocal; read by the instruction before
  // keyAt), else -1; and where the key's code starts (kEvFieldk: where its literal goes).
  SQInteger object = -1;
  SQInteger keyAt = 0;
  // A value that is a local's slot, else -1: a local in parentheses `(a)`, an assignment to one
  // `(a = v)`, a comma expression ending in either `(0, a)`. Its last instruction loads or stores
  // the local; 2.2 still reads the value from the local where it is used.
  SQInteger local = -1;
  // A kEvField's key when it is a local's slot (read by the key's last instruction), else -1.
  SQInteger key = -1;
};

struct Loop {
  bool isSwitch;
  SQInteger traps;
  std::vector<SQInteger> breaks;
  std::vector<SQInteger> continues;
};

// Levels of nesting a script may have: a statement inside another, an expression inside another
// (in parentheses, an argument, an index, a table's or array's value), a prefix operator's operand
// each count one; a function literal three (its body, the statement in it, its expression). 2.2.4
// compiles 1,000 function literals and 10,000 of most of the rest before its stack runs out.
// A level's stack, measured (bytes, GCC 12): release 140 to 1,140, the sanitized build 800 to
// 8,830 (an index); at this limit a compile needs up to 4.6 MB and 35 MB (CompileScript).
constexpr int kMaxNesting = 4000;
// A compile whose thread's stack is too small for kMaxNesting runs again on a thread of its own
// with this much (reserved, touched only as deep as the script goes).
constexpr size_t kCompileStackBytes = size_t{64} << 20;

// Thrown where the compile reaches its thread's stack floor (CStackFloor) before kMaxNesting.
struct OutOfStack {};

class Compiler {
 public:
  Compiler(SQVM* v, const SQChar* text, SQInteger size, const SQChar* source)
      : m_Ss(v->m_Ss), m_Lex(text, size), m_Source(m_Ss->String(source)), m_StackFloor(CStackFloor()) {}

  ObjectPtr CompileMain() {
    SQFuncState main(m_Ss, nullptr);
    main.m_Varparams = true;
    main.m_FirstLine = 1;
    m_Fs = &main;
    Lex();
    while (m_Lex.token != kTkEof) ListedStatement(true);
    MarkLine();
    m_Fs->Emit(kOpReturnnull);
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
      if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < c->m_StackFloor) throw OutOfStack{};
    }
    ~Depth() { --d; }
  };

  // A value that needs a slot of its own where 2.2 has none left is refused as there (RoomFor).
  void NeedSlots(SQInteger values) {
    if (!m_Fs->RoomFor(values)) Error("internal compiler error: too many locals");
  }
  // Runs `compute` while `values` slots stay taken, as 2.2 keeps an operand while it computes the
  // next.
  template <class Compute>
  void Holding(SQInteger values, Compute compute) {
    m_Fs->m_Held += values;
    compute();
    m_Fs->m_Held -= values;
  }

  // Instructions take the line their statement starts on (set in Statement()).
  void Lex() {
    if (!m_Lex.Next()) Error(m_Lex.Error());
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
    if (m_Lex.token != kTkIdentifier) Error("expected 'IDENTIFIER'");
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
    if (!m_Lex.prevWasNewline && m_Lex.token != '}' && m_Lex.token != kTkEof) Error("end of statement expected (; or lf)");
  }
  // A statement in a list ends with ';' or a line end unless its last token was '}' (or, inside
  // braces, ';'). At the top level an empty statement ';' thus needs an end of its own, and so
  // does a statement after `if (c) a;` or `const C = 1;`, as 2.2 parses them.
  void ListedStatement(bool topLevel = false) {
    Statement();
    if (m_Lex.prevToken != '}' && (topLevel || m_Lex.prevToken != ';')) OptionalSemicolon();
  }
  bool AtStatementEnd() const {
    return m_Lex.token == ';' || m_Lex.token == '}' || m_Lex.token == kTkEof || m_Lex.prevWasNewline;
  }

  // Instructions from here on belong to the current token's line; with debug information on, the
  // debug hook hears of each new line.
  void MarkLine() {
    m_Fs->m_Line = m_Lex.tokenLine;
    if (m_Ss->m_Debuginfo && m_Fs->m_LastLineMark != m_Fs->m_Line) {
      m_Fs->m_LastLineMark = m_Fs->m_Line;
      m_Fs->Emit(kOpLine, m_Fs->m_Line);
    }
  }

  // ---- statements ----
  void Statement() {
    Depth depth(this, m_Depth);
    MarkLine();
    switch (m_Lex.token) {
      case ';': Lex(); break;
      case kTkIf: IfStatement(); break;
      case kTkWhile: WhileStatement(); break;
      case kTkDo: DoWhileStatement(); break;
      case kTkFor: ForStatement(); break;
      case kTkForeach: ForeachStatement(); break;
      case kTkSwitch: SwitchStatement(); break;
      case kTkLocal: LocalDeclaration(); break;
      case kTkReturn:
      case kTkYield: {
        bool isYield = m_Lex.token == kTkYield;
        if (isYield) m_Fs->m_Generator = true;
        Lex();
        if (AtStatementEnd()) {
          m_Fs->Emit(isYield ? kOpLoadnull : kOpReturnnull);
          if (isYield) m_Fs->Emit(kOpYield);
        } else {
          Expression();
          // A script's or chunk's own body keeps its frame: reports and stack infos show it.
          if (!isYield && m_Fs->m_Traps == 0 && m_Fs->m_Parent) m_Fs->MakeTailCall();
          m_Fs->Emit(isYield ? kOpYield : kOpReturn);
        }
        break;
      }
      case kTkBreak:
      case kTkContinue: JumpOut(m_Lex.token == kTkBreak); break;
      case kTkFunction: FunctionStatement(); break;
      case kTkClass: ClassStatement(); break;
      case kTkEnum: EnumStatement(); break;
      case kTkConst: ConstStatement(); break;
      case '{': Block(); break;
      case kTkTry: TryStatement(); break;
      case kTkThrow:
        Lex();
        Expression();
        m_Fs->Emit(kOpThrow);
        break;
      default:
        CommaExpression();
        m_Fs->Emit(kOpPop);
        break;
    }
  }

  // `a, b, c`: each value but the last is dropped. Returns the last one's own local (OwnLocal).
  SQInteger CommaExpression() {
    SQInteger local = Expression();
    while (m_Lex.token == ',') {
      m_Fs->Emit(kOpPop);
      Lex();
      local = Expression();
    }
    return local;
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
      if (m_Lex.token == kTkEof) Error("expression expected");
      ListedStatement();
    }
    Lex();
    m_Fs->PopLocals(keep);
  }

  SQInteger Condition() {
    Expect('(');
    SQInteger local = Expression();
    Expect(')');
    return local;
  }

  void IfStatement() {
    Lex();
    Condition();
    SQInteger jz = m_Fs->EmitJump(kOpJz);
    ScopedStatement();
    if (m_Lex.token != '}' && m_Lex.token != kTkElse) OptionalSemicolon();
    if (m_Lex.token == kTkElse) {
      SQInteger jmp = m_Fs->EmitJump(kOpJmp);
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
    if (m_Fs->m_Traps > m_Loops[n].traps) m_Fs->Emit(kOpPoptrap, m_Fs->m_Traps - m_Loops[n].traps);
    SQInteger j = m_Fs->EmitJump(kOpJmp);
    (isBreak ? m_Loops[n].breaks : m_Loops[n].continues).push_back(j);
  }

  void WhileStatement() {
    Lex();
    SQInteger start = m_Fs->Pos();
    Condition();
    SQInteger jz = m_Fs->EmitJump(kOpJz);
    BeginLoop(false);
    ScopedStatement();
    m_Fs->EmitJumpBack(kOpJmp, start);
    m_Fs->PatchHere(jz);
    EndLoop(m_Fs->Pos(), start);
  }

  void DoWhileStatement() {
    Lex();
    SQInteger start = m_Fs->Pos();
    BeginLoop(false);
    ScopedStatement();
    Expect(kTkWhile);
    SQInteger condPos = m_Fs->Pos();
    Condition();
    m_Fs->Emit(kOpJz, 1);
    m_Fs->EmitJumpBack(kOpJmp, start);
    EndLoop(m_Fs->Pos(), condPos);
  }

  void CommaExpressions() {
    for (;;) {
      Expression();
      m_Fs->Emit(kOpPop);
      if (m_Lex.token != ',') break;
      Lex();
    }
  }

  void ForStatement() {
    Lex();
    Expect('(');
    SQInteger keep = m_Fs->LocalCount();
    if (m_Lex.token == kTkLocal) LocalDeclaration();
    else if (m_Lex.token != ';') CommaExpressions();
    Expect(';');
    SQInteger condPos = m_Fs->Pos();
    SQInteger jz = -1;
    if (m_Lex.token != ';') {
      Expression();
      jz = m_Fs->EmitJump(kOpJz);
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
    m_Fs->EmitJumpBack(kOpJmp, condPos);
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
    Expect(kTkIn);
    SQInteger container = Expression();
    Expect(')');
    SQInteger keep = m_Fs->LocalCount();
    SQInteger base = m_Fs->DeclareLocal(ObjectPtr(), container < 0);  // 2.2 walks a local where it stands
    m_Fs->DeclareLocal(m_Ss->String("@ITERATOR@"));  // names no script can use, shown in error reports
    m_Fs->DeclareLocal(GetType(key) == OT_NULL ? m_Ss->String("@INDEX@") : key);
    m_Fs->DeclareLocal(val);
    m_Fs->DeclareTemporary();  // the table a walk is bounded in, its count then and the walk's place
    m_Fs->DeclareTemporary();  // (SQVM::StepWalk)
    m_Fs->DeclareTemporary();
    if (base > 0xFFFF) Error("too many local variables");
    m_Fs->Emit(kOpPoplocal, base);
    m_Fs->Emit(kOpLoadnull);  // position, key and value start empty: a report shows no earlier loop's
    m_Fs->Emit(kOpSetlocal, base + 1);
    m_Fs->Emit(kOpSetlocal, base + 2);
    m_Fs->Emit(kOpPoplocal, base + 3);
    SQInteger loop = m_Fs->Pos();
    SQInteger exit = m_Fs->Emit(kOpForeach, 0, 0, static_cast<int>(base));
    BeginLoop(false);
    SQInteger bodyAt = m_Fs->Pos();
    ScopedStatement();
    // 2.2 steps a local container where it stands: after a body that reassigns the local, the
    // next step goes on, from the same position, in what the local holds then.
    SQInteger next = loop;
    if (container >= 0 && WritesLocal(bodyAt, container)) {
      next = m_Fs->Pos();
      m_Fs->Emit(kOpLoadlocal, container);
      m_Fs->Emit(kOpPoplocal, base);
    }
    m_Fs->EmitJumpBack(kOpJmp, loop);
    m_Fs->PatchHere(exit);
    EndLoop(m_Fs->Pos(), next);
    m_Fs->PopLoopLocals(keep);
  }

  void SwitchStatement() {
    Lex();
    SQInteger subject = Condition();
    Expect('{');
    SQInteger keep = m_Fs->LocalCount();
    // A local subject is read at each case, after the case's value, as 2.2 reads it: a case that
    // changes the local is compared with what it holds then. Any other subject is kept aside, in a
    // slot 2.2 keeps until the switch ends.
    const SQInteger held = subject >= 0 ? 0 : 1;
    if (subject >= 0) DropLocalRead();
    else subject = SetAside();
    m_Fs->m_Held += held;
    BeginLoop(true);
    SQInteger skip = -1, fall = -1;
    while (m_Lex.token == kTkCase) {
      Lex();
      if (skip >= 0) m_Fs->PatchHere(skip);
      m_Fs->Emit(kOpLoadlocal, subject);
      SQInteger valueAt = m_Fs->Pos();
      Expression();
      if (WritesLocal(valueAt, subject)) ReadLocalAfter(valueAt, subject);
      m_Fs->Emit(kOpEq);
      skip = m_Fs->EmitJump(kOpJz);
      Expect(':');
      if (fall >= 0) m_Fs->PatchHere(fall);
      CaseBody();
      fall = m_Fs->EmitJump(kOpJmp);
    }
    if (skip >= 0) m_Fs->PatchHere(skip);
    if (m_Lex.token == kTkDefault) {
      Lex();
      Expect(':');
      if (fall >= 0) m_Fs->PatchHere(fall);
      fall = -1;
      CaseBody();
    }
    Expect('}');
    if (fall >= 0) m_Fs->PatchHere(fall);
    EndLoop(m_Fs->Pos(), m_Fs->Pos());
    m_Fs->m_Held -= held;
    m_Fs->PopLocals(keep);
  }

  void CaseBody() {
    SQInteger keep = m_Fs->LocalCount();
    while (m_Lex.token != kTkCase && m_Lex.token != kTkDefault && m_Lex.token != '}') {
      if (m_Lex.token == kTkEof) Error("expression expected");
      ListedStatement();
    }
    m_Fs->PopLocals(keep);
  }

  void TryStatement() {
    Lex();
    SQInteger trap = m_Fs->Emit(kOpPushtrap);
    ++m_Fs->m_Traps;
    ScopedStatement();
    --m_Fs->m_Traps;
    m_Fs->Emit(kOpPoptrap, 1);
    SQInteger jmp = m_Fs->EmitJump(kOpJmp);
    m_Fs->PatchHere(trap);
    Expect(kTkCatch);
    Expect('(');
    ObjectPtr name = ExpectIdentifier();
    Expect(')');
    SQInteger keep = m_Fs->LocalCount();
    m_Fs->Emit(kOpPoplocal, m_Fs->DeclareLocal(name));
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
        if (Expression() >= 0) NeedSlots(1);  // another local's value is copied to the new slot
      } else {
        NeedSlots(1);
        m_Fs->Emit(kOpLoadnull);
      }
      m_Fs->Emit(kOpPoplocal, m_Fs->DeclareLocal(name));
      if (m_Lex.token != ',') break;
      Lex();
    }
  }

  // `function a::b::c()` and `class a.b.c` store into the named slot (a function's names are
  // joined by `::` only, a class's by `.` only): pushes the owner and the key, and returns the
  // last name.
  ObjectPtr DottedTarget(int separator) {
    ObjectPtr name = ExpectIdentifier();
    if (m_Lex.token != separator) {
      m_Fs->Emit(kOpLoadlocal, 0);
      m_Fs->Emit(kOpLoadk, Lit(name));
      return name;
    }
    Discharge(ResolveName(name));
    for (;;) {
      Lex();
      name = ExpectIdentifier();
      if (m_Lex.token != separator) break;
      m_Fs->Emit(kOpGetk, Lit(name));
    }
    m_Fs->Emit(kOpLoadk, Lit(name));
    return name;
  }

  // Any other name after `class` is read as an expression (`::A`, `::A.B`) and refused, at the
  // token after it, when it names no slot.
  void ClassNameExpression() {
    Exp e = Postfix(Primary());
    if (e.kind == kEvFieldk) m_Fs->Emit(kOpLoadk, e.idx);
    else if (e.kind != kEvField) Error("invalid class name");
  }

  void FunctionStatement() {
    Lex();
    FunctionBody(DottedTarget(kTkDoubleColon));
    m_Fs->Emit(kOpNewslot);
    m_Fs->Emit(kOpPop);
  }

  void ClassStatement() {
    Lex();
    if (m_Lex.token == kTkIdentifier) DottedTarget('.');
    else ClassNameExpression();
    ClassBody();
    m_Fs->Emit(kOpNewslot);
    m_Fs->Emit(kOpPop);
  }

  ObjectPtr ConstantValue() {
    bool negate = false;
    if (m_Lex.token == '-') {
      negate = true;
      Lex();
    }
    ObjectPtr v;
    switch (m_Lex.token) {
      case kTkInteger: v = ObjectPtr::Integer(negate ? -m_Lex.ivalue : m_Lex.ivalue); break;
      case kTkFloat: v = ObjectPtr::Float(negate ? -m_Lex.fvalue : m_Lex.fvalue); break;
      case kTkStringLiteral:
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
      if (m_Lex.token == kTkVarparams) {
        if (child->m_Ndefaults > 0) Error("function with default parameters cannot have variable number of parameters");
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
    m_Fs->Emit(kOpReturnnull);
    ObjectPtr proto(child->Finish(name, m_Source));
    m_Fs = parent;  // the statement around the literal keeps the line it starts on
    m_Loops.swap(savedLoops);
    m_Fs->m_Functions.push_back(proto);
    m_Fs->Emit(kOpClosure, static_cast<SQInteger>(m_Fs->m_Functions.size()) - 1);
  }

  void Attributes() {
    Expect(kTkAttrOpen);
    m_Fs->Emit(kOpNewtable);
    while (m_Lex.token != kTkAttrClose) {
      m_Fs->Emit(kOpLoadk, Lit(ExpectIdentifier()));
      if (m_Lex.token == '=') {
        Lex();
        Expression();
      } else {
        m_Fs->Emit(kOpLoadnull);
      }
      m_Fs->Emit(kOpTableslot);
      if (m_Lex.token == ',') Lex();
    }
    Lex();
  }

  void ClassBody() {
    bool hasBase = false, hasAttrs = false;
    if (m_Lex.token == kTkExtends) {
      Lex();
      Discharge(Postfix(Primary()));
      hasBase = true;
    }
    if (m_Lex.token == kTkAttrOpen) {
      Attributes();
      hasAttrs = true;
    }
    Expect('{');
    m_Fs->Emit(kOpNewclass, 0, hasBase, hasAttrs);
    while (m_Lex.token != '}') {
      SQFuncState::CodeBlock attrs;
      bool memberAttrs = false, isStatic = false;
      if (m_Lex.token == kTkAttrOpen) {
        SQInteger start = m_Fs->Pos();
        Attributes();
        attrs = m_Fs->Cut(start);
        memberAttrs = true;
      }
      if (m_Lex.token == kTkStatic) {
        isStatic = true;
        Lex();
      }
      if (m_Lex.token == kTkFunction || m_Lex.token == kTkConstructor) {
        ObjectPtr name;
        if (m_Lex.token == kTkConstructor) {
          name = m_Ss->m_ConstructorName;
          Lex();
        } else {
          Lex();
          name = ExpectIdentifier();
        }
        m_Fs->Emit(kOpLoadk, Lit(name));
        FunctionBody(name);
      } else if (m_Lex.token == '[') {
        ComputedSlot();
      } else if (m_Lex.token == kTkIdentifier) {
        m_Fs->Emit(kOpLoadk, Lit(ExpectIdentifier()));
        NeedSlots(1);  // the key's slot, while the value is computed
        Expect('=');
        Holding(1, [&] { Expression(); });
      } else {
        Error("expected 'IDENTIFIER'");
      }
      if (memberAttrs) m_Fs->Append(attrs);
      m_Fs->Emit(kOpClassslot, 0, isStatic, memberAttrs);
      if (m_Lex.token == ';' || m_Lex.token == ',') Lex();
    }
    Lex();
  }

  // ---- expressions ----
  Exp ResolveName(const ObjectPtr& name) {
    Exp e;
    SQInteger slot = m_Fs->FindLocal(name);
    if (slot >= 0) {
      e.kind = kEvLocal;
      e.idx = slot;
      return e;
    }
    SQInteger outer = m_Fs->FindOuter(name);
    if (outer >= 0) {
      e.kind = kEvFree;
      e.idx = outer;
      return e;
    }
    NeedSlots(1);
    ObjectPtr constant;
    if (As<SQTable>(m_Ss->m_Consts)->Get(name, constant)) {
      if (GetType(constant) == OT_TABLE) constant = EnumMember(name, constant);
      m_Fs->Emit(kOpLoadk, Lit(constant));
      e.kind = kEvConst;
      return e;
    }
    e.kind = kEvName;
    e.idx = Lit(name);
    return e;
  }

  // An enum is only named with one of its members, `Color.Red`, read as its value here.
  ObjectPtr EnumMember(const ObjectPtr& enumName, const ObjectPtr& members) {
    Expect('.');
    ObjectPtr member = ExpectIdentifier(), value;
    if (!As<SQTable>(members)->Get(member, value))
      Error(std::string("invalid constant [") + As<SQString>(enumName)->m_Val + "." + As<SQString>(member)->m_Val + "]");
    return value;
  }

  void Discharge(const Exp& e) {
    switch (e.kind) {
      case kEvValue: break;
      case kEvLocal: m_Fs->Emit(kOpLoadlocal, e.idx); break;
      case kEvField:
        ReadContainerAfterKey(e);
        m_Fs->Emit(kOpGet);
        break;
      case kEvFieldk: m_Fs->Emit(kOpGetk, e.idx); break;
      case kEvName: m_Fs->Emit(kOpGetname, e.idx); break;
      case kEvFree: m_Fs->Emit(kOpLoadfree, e.idx); break;
      case kEvConst: break;
    }
  }

  // Returns the value's own local (OwnLocal), -1 when it has none.
  SQInteger Expression() {
    Exp e = Assignment();
    Discharge(e);
    return OwnLocal(e);
  }

  static SQOpcode CompoundOp(int tok) {
    switch (tok) {
      case kTkPluseq: return kOpAdd;
      case kTkMinuseq: return kOpSub;
      case kTkMuleq: return kOpMul;
      case kTkDiveq: return kOpDiv;
      default: return kOpMod;
    }
  }

  Exp Assignment() {
    Depth depth(this, m_Depth);
    Exp e = Ternary();
    int op = m_Lex.token;
    if (op != '=' && op != kTkNewslot && op != kTkPluseq && op != kTkMinuseq && op != kTkMuleq &&
        op != kTkDiveq && op != kTkModeq)
      return e;
    if (e.kind == kEvValue) Error("can't assign expression");
    Lex();
    // 2.2 keeps a name's key, and a field's container and key, while it computes the value.
    const SQInteger held = e.kind == kEvName ? 1 : e.kind == kEvField || e.kind == kEvFieldk ? 1 + (e.object < 0) : 0;
    m_Fs->m_Held += held;
    Exp assigned = AssignTo(e, op);
    m_Fs->m_Held -= held;
    return assigned;
  }

  Exp AssignTo(Exp e, int op) {
    switch (e.kind) {
      case kEvLocal:
        if (op == kTkNewslot) Error("can't 'create' a local slot");
        if (op == '=') {  // its value is the local itself: `(a = 1) + (a = 5)` is 10, as in 2.2
          Expression();
          m_Fs->Emit(kOpSetlocal, e.idx);
          Exp local;
          local.local = e.idx;
          return local;
        }
        {  // the local is read after the value, which may have changed it; the result is a copy
          SQInteger valueAt = m_Fs->Pos();
          Expression();
          NeedSlots(1);  // 2.2 computes the result in a slot of its own
          OperateOnTarget(valueAt, !WritesLocal(valueAt, e.idx), [&] { m_Fs->Emit(kOpLoadlocal, e.idx); }, op);
        }
        m_Fs->Emit(kOpSetlocal, e.idx);
        break;
      case kEvFieldk:
      case kEvField: FieldAssignment(e, op); break;
      case kEvName:
        if (op == kTkNewslot) {
          m_Fs->Emit(kOpLoadlocal, 0);
          m_Fs->Emit(kOpLoadk, e.idx);
          Expression();
          m_Fs->Emit(kOpNewslot);
          break;
        }
        if (op == '=') {
          Expression();
        } else {
          SQInteger valueAt = m_Fs->Pos();
          Expression();
          OperateOnTarget(valueAt, LoadsOnly(valueAt), [&] { m_Fs->Emit(kOpGetname, e.idx); }, op);
        }
        m_Fs->Emit(kOpSetname, e.idx);
        break;
      case kEvFree:
      case kEvConst:
        if (op == '=' || op == kTkNewslot) {  // refused once the value is read, as 2.2 does
          Expression();
          Error("free variables cannot be modified");
        }
        // `n += x` on a copy, as 2.2 compiles it: the result is the changed value, the
        // variable keeps its own.
        Discharge(e);
        Expression();
        m_Fs->Emit(CompoundOp(op));
        break;
      default: Error("can't assign expression");
    }
    return Exp{};
  }

  // A compound assignment's operation on its target, with its value compiled from valueAt on:
  // [value] -> [target op value]. The target is read after the value, which may change it or fail
  // first, as 2.2 does; when the value is a plain load (`readFirst`), it is read before, the shape
  // the fused steps take.
  template <typename ReadTarget>
  void OperateOnTarget(SQInteger valueAt, bool readFirst, ReadTarget read, int op) {
    if (readFirst) {
      SQFuncState::CodeBlock value = m_Fs->Cut(valueAt);
      read();
      m_Fs->Append(value);
    } else {
      SQInteger keep = m_Fs->LocalCount();
      SQInteger slot = SetAside();
      read();
      m_Fs->Emit(kOpLoadlocal, slot);
      m_Fs->PopLocals(keep);
    }
    m_Fs->Emit(CompoundOp(op));
  }

  // `obj[key] = v`, `<-` and the compound forms. A container or key that is a local's slot is read
  // when the value is stored, as 2.2 reads its registers: a value that changes the local stores
  // into what the local names then (`t[k] = (k = "y")` sets t.y), and so does a key that changes
  // the container (`a[(a = b, 0)] = 1` sets b[0]).
  void FieldAssignment(const Exp& e, int op) {
    bool compound = op != '=' && op != kTkNewslot;
    if (e.kind == kEvFieldk) m_Fs->Emit(kOpLoadk, e.idx);
    SQInteger valueAt = m_Fs->Pos();
    Expression();
    SQInstruction key = m_Fs->At(e.keyAt);  // a copy: the code is cut below
    bool keyIsOne = valueAt - e.keyAt == 1;
    bool lateKey = e.key >= 0 && WritesLocal(valueAt, e.key);
    bool lateObject = e.object >= 0 && WritesLocal(e.keyAt, e.object);
    // A compound form's get, operator and set run at once after its value, as 2.2 runs them.
    auto store = [&] { m_Fs->Emit(compound ? kOpCompound : op == kTkNewslot ? kOpNewslot : kOpSet, 0, compound ? CompoundOp(op) : 0); };
    if (!lateKey && !lateObject) {
      if (compound && LoadsOnly(valueAt)) {  // the target first: the shape the fused steps take
        OperateOnTarget(valueAt, true, [&] { m_Fs->Emit(kOpDup2), m_Fs->Emit(kOpGet); }, op);
        m_Fs->Emit(kOpSet);
      } else {
        store();
      }
      return;
    }
    // The value goes aside; a container or key it may have changed is loaded after it.
    SQInteger keep = m_Fs->LocalCount();
    SQFuncState::CodeBlock value = m_Fs->Cut(valueAt);
    SQFuncState::CodeBlock keyCode;
    if (lateObject || lateKey) keyCode = m_Fs->Cut(e.keyAt);
    if (lateObject) DropLocalRead();
    // A constant or a local's load moves after the value. Any other key is computed before it:
    // one that stores into its local keeps the store and has the local read late, another goes
    // aside when the container comes late.
    bool keyMoves = keyIsOne && Repeatable(key.op);
    SQInteger keySlot = -1;
    if (!keyCode.code.empty() && !keyMoves) {
      m_Fs->Append(keyCode);
      if (lateKey) {
        DropLocalRead();
      } else {
        ClearSlotsOf(value);
        keySlot = SetAside();
      }
    }
    m_Fs->Append(value);
    SQInteger slot = SetAside();
    if (lateObject) m_Fs->Emit(kOpLoadlocal, e.object);
    if (keyMoves) m_Fs->Append(keyCode);
    else if (lateKey) m_Fs->Emit(kOpLoadlocal, e.key);
    else if (keySlot >= 0) m_Fs->Emit(kOpLoadlocal, keySlot);
    m_Fs->Emit(kOpLoadlocal, slot);
    store();
    m_Fs->PopLocals(keep);
  }

  // A local container that its own key changes is read after the key, as 2.2 reads it when it is
  // indexed: `a[(a = b, 0)]` is b[0].
  void ReadContainerAfterKey(const Exp& field) {
    if (field.object >= 0 && WritesLocal(field.keyAt, field.object)) ReadLocalAfter(field.keyAt, field.object);
  }

  // Code moved after a value set aside was compiled without that slot: it may use the same slots
  // for values of its own. The next slots given out are above every slot it uses.
  void ClearSlotsOf(const SQFuncState::CodeBlock& later) {
    SQInteger highest = -1;
    for (const SQInstruction& in : later.code)
      if (in.op == kOpLoadlocal || in.op == kOpSetlocal || in.op == kOpPoplocal || in.op == kOpIncl)
        highest = std::max<SQInteger>(highest, in.arg);
    while (m_Fs->NextSlot() <= highest) m_Fs->DeclareTemporary();
  }

  // Stores the value on the stack's top in a slot of its own, given back with PopLocals.
  SQInteger SetAside() {
    SQInteger slot = m_Fs->DeclareTemporary();
    m_Fs->Emit(kOpPoplocal, slot);
    return slot;
  }

  // The local an expression reads where its value is used, as 2.2 reads a local's register: a
  // local, in parentheses too; -1 for every other expression.
  static SQInteger OwnLocal(const Exp& e) { return e.kind == kEvLocal ? e.idx : e.local; }

  // Whether an instruction loads the same value wherever it runs in an assignment.
  static bool Repeatable(unsigned op) {
    return op == kOpLoadk || op == kOpLoadint || op == kOpLoadfloat || op == kOpLoadnull || op == kOpLoadtrue ||
           op == kOpLoadfalse || op == kOpLoadlocal;
  }

  // Whether the code from `from` on stores into local `slot`.
  bool WritesLocal(SQInteger from, SQInteger slot) const {
    for (SQInteger k = from; k < m_Fs->Pos(); ++k) {
      const SQInstruction& in = m_Fs->At(k);
      if ((in.op == kOpSetlocal || in.op == kOpPoplocal || in.op == kOpIncl) && in.arg == slot) return true;
    }
    return false;
  }

  // Whether the code from `from` on is one load that can neither fail nor run anything: a
  // constant, a local or a free variable. Only then may a compound assignment read its target
  // first (the shape the fused steps take); any other value runs first, as in 2.2, so its errors
  // and metamethods come before the target's.
  bool LoadsOnly(SQInteger from) const {
    if (m_Fs->Pos() - from != 1) return false;
    unsigned op = m_Fs->At(from).op;
    return Repeatable(op) || op == kOpLoadfree;
  }

  Exp Ternary() {
    Exp e = Binary(1);
    if (m_Lex.token != '?') return e;
    Discharge(e);
    Lex();
    SQInteger jz = m_Fs->EmitJump(kOpJz);
    // 2.2 keeps the result's slot while it computes each branch in another.
    Holding(1, [&] { Expression(); });
    SQInteger jmp = m_Fs->EmitJump(kOpJmp);
    Expect(':');
    m_Fs->PatchHere(jz);
    Holding(1, [&] { Expression(); });
    m_Fs->PatchHere(jmp);
    return Exp{};
  }

  struct BinaryOperator {
    int level;  // 1 binds loosest (||), 10 tightest (* / %); 0 for a token that is none
    SQOpcode op;
  };
  static BinaryOperator BinaryOp(int tok) {
    struct Entry {
      int tok;
      BinaryOperator op;
    };
    static constexpr Entry kTable[] = {
        {kTkOr, {1, kOpJnzk}}, {kTkAnd, {2, kOpJzk}}, {'|', {3, kOpBor}}, {'^', {4, kOpBxor}}, {'&', {5, kOpBand}},
        {kTkEq, {6, kOpEq}}, {kTkNe, {6, kOpNe}}, {'<', {7, kOpLt}}, {kTkLe, {7, kOpLe}}, {'>', {7, kOpGt}},
        {kTkGe, {7, kOpGe}}, {kTkIn, {7, kOpIn}}, {kTkInstanceof, {7, kOpInstanceof}}, {kTkShiftl, {8, kOpShl}},
        {kTkShiftr, {8, kOpShr}}, {kTkUshiftr, {8, kOpUshr}}, {'+', {9, kOpAdd}}, {'-', {9, kOpSub}},
        {'*', {10, kOpMul}}, {'/', {10, kOpDiv}}, {'%', {10, kOpMod}},
    };
    for (const Entry& e : kTable)
      if (e.tok == tok) return e.op;
    return {0, kOpLoadnull};
  }

  // An operand and the operators binding at `level` or tighter after it, left to right. One frame
  // takes every level (precedence climbing): a nested expression's stack is not ten frames deep.
  Exp Binary(int level) {
    Exp e = Unary();
    for (;;) {
      const BinaryOperator found = BinaryOp(m_Lex.token);
      const int opLevel = found.level;
      const SQOpcode op = found.op;
      if (opLevel < level || opLevel == 0) return e;
      // 2.2 keeps the left operand in a slot of its own while it computes the right one (a local
      // in its place); the result takes the slot of an operand that is not a local, else a new one.
      const bool leftLocal = OwnLocal(e) >= 0;
      const bool logical = op == kOpJzk || op == kOpJnzk;
      if (logical && leftLocal) NeedSlots(1);  // the answer's slot, taken at the operator
      Discharge(e);
      Lex();
      if (logical) {
        SQInteger j = m_Fs->EmitJump(op);
        Holding(1, [&] { Discharge(Binary(opLevel + 1)); });
        m_Fs->PatchHere(j);
      } else {
        SQInteger rightAt = m_Fs->Pos();
        Holding(leftLocal ? 0 : 1, [&] {
          const Exp right = Binary(opLevel + 1);
          if (leftLocal && OwnLocal(right) >= 0) NeedSlots(1);
          Discharge(right);
        });
        if (SQInteger left = OwnLocal(e); left >= 0 && WritesLocal(rightAt, left)) ReadLocalAfter(rightAt, left);
        m_Fs->Emit(op);
      }
      e = Exp{};
    }
  }

  // `x op (value that changes x)`: 2.2 reads a local operand when the operator runs, after the
  // value (`y + (y = 5)` is 10), so the local's read, the instruction before valueAt, goes after it.
  void ReadLocalAfter(SQInteger valueAt, SQInteger local) {
    SQFuncState::CodeBlock value = m_Fs->Cut(valueAt);
    DropLocalRead();
    SQInteger keep = m_Fs->LocalCount();
    m_Fs->Append(value);
    SQInteger slot = SetAside();
    m_Fs->Emit(kOpLoadlocal, local);
    m_Fs->Emit(kOpLoadlocal, slot);
    m_Fs->PopLocals(keep);
  }

  // Takes back the value an own local's last instruction pushed (Exp::local): a load goes, an
  // assignment's store stays.
  void DropLocalRead() {
    if (m_Fs->At(m_Fs->Pos() - 1).op == kOpLoadlocal) m_Fs->Cut(m_Fs->Pos() - 1);
    else m_Fs->Emit(kOpPop);
  }

  void Increment(const Exp& e, bool decrement, bool postfix) {
    switch (e.kind) {
      case kEvLocal:
        NeedSlots(1);  // 2.2 gives the result a slot of its own
        m_Fs->Emit(kOpIncl, e.idx, decrement, postfix);
        break;
      case kEvFieldk:
        m_Fs->Emit(kOpLoadk, e.idx);
        m_Fs->Emit(kOpIncf, 0, decrement, postfix);
        break;
      case kEvField:
        ReadContainerAfterKey(e);
        m_Fs->Emit(kOpIncf, 0, decrement, postfix);
        break;
      case kEvName: m_Fs->Emit(kOpIncn, e.idx, decrement, postfix); break;
      case kEvValue:  // `--3`: the value one down, as 2.2 runs it (a value has no postfix form)
        if (e.local >= 0) {  // `++(a)`, `++(a = 5)` change the local, as 2.2 runs them
          DropLocalRead();
          m_Fs->Emit(kOpIncl, e.local, decrement, false);
          break;
        }
        [[fallthrough]];
      case kEvFree:
      case kEvConst:  // a copy, as compound assignment: the changed value, postfix too, as 2.2 has it
        Discharge(e);
        m_Fs->Emit(kOpLoadint, decrement ? -1 : 1);  // 2.2 adds -1: `--"s"` is "s-1"
        m_Fs->Emit(kOpAdd);
        break;
    }
  }

  // A prefix operator's operand: a level deeper.
  Exp PrefixOperand() {
    Depth depth(this, m_Depth);
    return Unary();
  }

  Exp Unary() {
    SQOpcode op;
    switch (m_Lex.token) {
      case '-': op = kOpNeg; break;
      case '!': op = kOpNot; break;
      case '~': op = kOpBnot; break;
      case kTkTypeof: op = kOpTypeof; break;
      case kTkClone: op = kOpClone; break;
      case kTkResume: op = kOpResume; break;
      case kTkDelete: {
        Lex();
        Exp e = PrefixOperand();
        switch (e.kind) {
          case kEvFieldk: m_Fs->Emit(kOpLoadk, e.idx); break;
          case kEvField: ReadContainerAfterKey(e); break;
          case kEvName:  // a bare name is a slot of `this`
            m_Fs->Emit(kOpLoadlocal, 0);
            m_Fs->Emit(kOpLoadk, e.idx);
            break;
          case kEvLocal:
          case kEvFree:
          case kEvConst: Error("cannot delete a local");
          default: Error("can't delete an expression");
        }
        m_Fs->Emit(kOpDelete);
        return Exp{};
      }
      case kTkPlusplus:
      case kTkMinusminus: {
        bool dec = m_Lex.token == kTkMinusminus;
        Lex();
        Increment(PrefixOperand(), dec, false);
        return Exp{};
      }
      case kTkDelegate: {
        // Each side is a comma expression, as 2.2 reads it: `f(delegate d : t, u)` passes one
        // argument, u with the delegate d.
        Depth depth(this, m_Depth);
        Lex();
        CommaExpression();
        Expect(':');
        Holding(1, [&] { CommaExpression(); });  // the parent's slot is kept meanwhile
        m_Fs->Emit(kOpDelegate);
        return Exp{};
      }
      default: return Postfix(Primary());
    }
    Lex();
    const Exp operand = PrefixOperand();
    if (OwnLocal(operand) >= 0) NeedSlots(1);  // 2.2 computes another value in the operand's slot
    Discharge(operand);
    m_Fs->Emit(op);
    return Exp{};
  }

  Exp Primary() {
    Exp e;
    // Every value but a local's takes a slot in 2.2, refused at its first word.
    if (m_Lex.token != kTkIdentifier && m_Lex.token != kTkThis && m_Lex.token != '(') NeedSlots(1);
    switch (m_Lex.token) {
      case kTkStringLiteral: m_Fs->Emit(kOpLoadk, Lit(CurrentString())); break;
      case kTkInteger: m_Fs->Emit(kOpLoadint, m_Lex.ivalue); break;
      case kTkFloat: {
        SQInt32 bits;
        std::memcpy(&bits, &m_Lex.fvalue, sizeof bits);
        m_Fs->Emit(kOpLoadfloat, bits);
        break;
      }
      case kTkTrue: m_Fs->Emit(kOpLoadtrue); break;
      case kTkFalse: m_Fs->Emit(kOpLoadfalse); break;
      case kTkNull: m_Fs->Emit(kOpLoadnull); break;
      case kTkVargc: m_Fs->Emit(kOpVargc); break;
      case kTkVargv: {
        Lex();
        Expect('[');
        Expression();
        Expect(']');
        m_Fs->Emit(kOpVargv);
        return e;
      }
      case kTkIdentifier: {
        ObjectPtr name = CurrentString();
        Lex();
        return ResolveName(name);
      }
      case kTkThis:
        Lex();
        e.kind = kEvLocal;
        e.idx = 0;
        return e;
      case kTkDoubleColon:
        Lex();
        m_Fs->Emit(kOpLoadroot);
        e.kind = kEvFieldk;
        e.idx = Lit(ExpectIdentifier());
        NeedSlots(2);  // the key beside the root table
        e.keyAt = m_Fs->Pos();
        return e;
      case '(': {
        Lex();
        e.local = CommaExpression();
        Expect(')');
        return e;
      }
      case '[': {
        Lex();
        m_Fs->Emit(kOpNewarray);
        Holding(1, [&] {
          while (m_Lex.token != ']') {  // the commas between items may be left out
            Expression();
            m_Fs->Emit(kOpAppend);
            if (m_Lex.token == ',') Lex();
          }
        });
        Lex();
        return e;
      }
      case '{': Holding(1, [&] { TableConstructor(); }); return e;
      case kTkFunction:
        Lex();
        FunctionBody(ObjectPtr());
        return e;
      case kTkClass:
        Lex();
        Holding(1, [&] { ClassBody(); });  // as a table's: the class's slot kept while its members compute
        return e;
      default: Error("expression expected");
    }
    Lex();
    return e;
  }

  // `[key] = value` in a table or class: a key that is a local's slot is read after the value, as
  // 2.2 reads it when the slot is made (`{[k] = (k = "y")}` makes y).
  void ComputedSlot() {
    Lex();
    SQInteger key = Expression();
    Expect(']');
    Expect('=');
    SQInteger valueAt = m_Fs->Pos();
    Holding(key >= 0 ? 0 : 1, [&] { Expression(); });
    if (key >= 0 && WritesLocal(valueAt, key)) ReadLocalAfter(valueAt, key);
  }

  void TableConstructor() {
    Lex();
    SQInteger made = m_Fs->Emit(kOpNewtable), slots = 0;
    for (; m_Lex.token != '}'; ++slots) {
      if (m_Lex.token == kTkFunction) {
        Lex();
        ObjectPtr name = ExpectIdentifier();
        m_Fs->Emit(kOpLoadk, Lit(name));
        FunctionBody(name);
      } else if (m_Lex.token == '[') {
        ComputedSlot();
      } else {
        m_Fs->Emit(kOpLoadk, Lit(ExpectIdentifier()));
        NeedSlots(1);  // the key's slot, while the value is computed
        Expect('=');
        Holding(1, [&] { Expression(); });
      }
      m_Fs->Emit(kOpTableslot);
      if (m_Lex.token == ',') Lex();
      else if (m_Lex.token != '}' && !m_Lex.prevWasNewline && m_Lex.token != kTkFunction && m_Lex.token != '[' &&
               m_Lex.token != kTkIdentifier)
        Error("expected '}'");
    }
    m_Fs->SetArg(made, slots);  // the table is made with room for them all
    Lex();
  }

  // The commas between arguments may be left out; one before the ')' is refused. Returns where
  // each argument's code starts. Each argument keeps a slot in 2.2 until the call.
  std::vector<SQInteger> Arguments() {
    Lex();
    std::vector<SQInteger> starts;
    while (m_Lex.token != ')') {
      starts.push_back(m_Fs->Pos());
      if (Expression() >= 0) NeedSlots(1);  // a local's value is copied to its place
      ++m_Fs->m_Held;
      if (m_Lex.token == ',') {
        Lex();
        if (m_Lex.token == ')') Error("expression expected, found ')'");
      }
    }
    Lex();
    m_Fs->m_Held -= static_cast<SQInteger>(starts.size());
    return starts;
  }

  // `f((f = g)(1))`: 2.2 reads a local callee when the call runs, after the arguments, which may
  // change it. Each argument goes aside in turn; the callee, `this` and they are loaded after.
  void ReadCalleeAfterArguments(SQInteger callee, const std::vector<SQInteger>& args) {
    std::vector<SQFuncState::CodeBlock> code(args.size());
    for (size_t i = args.size(); i-- > 0;) code[i] = m_Fs->Cut(args[i]);
    m_Fs->Cut(m_Fs->Pos() - 1);  // `this`
    DropLocalRead();
    SQInteger keep = m_Fs->LocalCount();
    for (const SQFuncState::CodeBlock& c : code) ClearSlotsOf(c);
    std::vector<SQInteger> slots;
    for (const SQFuncState::CodeBlock& c : code) {
      m_Fs->Append(c);
      slots.push_back(SetAside());
    }
    m_Fs->Emit(kOpLoadlocal, callee);
    m_Fs->Emit(kOpLoadlocal, 0);
    for (SQInteger slot : slots) m_Fs->Emit(kOpLoadlocal, slot);
    m_Fs->PopLocals(keep);
  }

  Exp Postfix(Exp e) {
    for (;;) {
      switch (m_Lex.token) {
        case '.': {
          Discharge(e);
          Lex();
          if (m_Lex.token == kTkParent) {
            Lex();
            m_Fs->Emit(kOpGetparent);
            e = Exp{};
            break;
          }
          ObjectPtr name = m_Lex.token == kTkConstructor ? m_Ss->m_ConstructorName : CurrentString();
          if (m_Lex.token != kTkConstructor && m_Lex.token != kTkIdentifier) Error("expected 'IDENTIFIER'");
          Lex();
          NeedSlots(OwnLocal(e) >= 0 ? 1 : 2);  // the key beside the container
          e = Exp{kEvFieldk, Lit(name), OwnLocal(e), m_Fs->Pos()};
          break;
        }
        case '[': {
          if (m_Lex.prevWasNewline) Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
          Discharge(e);
          Exp field{kEvField, 0, OwnLocal(e), m_Fs->Pos()};
          Lex();
          Holding(field.object >= 0 ? 0 : 1, [&] { field.key = Expression(); });
          Expect(']');
          e = field;
          break;
        }
        case '(': {
          // 2.2 takes a slot for the function called (unless a local holds it) and one for `this`.
          const SQInteger held = e.kind == kEvLocal ? 1 : 2;
          NeedSlots(held);
          SQInteger callee = -1;
          if (e.kind == kEvFieldk) {
            m_Fs->Emit(kOpPrepcallk, e.idx);
          } else if (e.kind == kEvField) {
            ReadContainerAfterKey(e);
            m_Fs->Emit(kOpPrepcall);
          } else {
            Discharge(e);
            callee = OwnLocal(e);
            m_Fs->Emit(kOpLoadlocal, 0);
          }
          std::vector<SQInteger> args;
          Holding(held, [&] { args = Arguments(); });
          if (callee >= 0 && !args.empty() && WritesLocal(args[0], callee)) ReadCalleeAfterArguments(callee, args);
          m_Fs->Emit(kOpCall, static_cast<SQInteger>(args.size()) + 1);
          e = Exp{};
          break;
        }
        case kTkPlusplus:
        case kTkMinusminus:  // after a value, as in 2.2, the expression ends before it: `5++` is refused there
          if (m_Lex.prevWasNewline || e.kind == kEvValue) return e;
          Increment(e, m_Lex.token == kTkMinusminus, true);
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
  uintptr_t m_StackFloor;
};

struct CompileJob {
  SQVM* v;
  const SQChar* text;
  SQInteger size;
  const SQChar* sourcename;
  ObjectPtr* proto;
  SQCompileError* error;
  bool compiled = false;
  std::exception_ptr failure;  // anything else the compile threw (out of memory)

  void Run() {
    try {
      Compiler c(v, text, size, sourcename ? sourcename : "unnamedbuffer");
      *proto = c.CompileMain();
      compiled = true;
    } catch (const SQCompileError& e) {
      *error = e;
    }
  }
  static void* RunOnThread(void* job) {
    auto* j = static_cast<CompileJob*>(job);
    try {
      j->Run();
    } catch (const OutOfStack&) {  // cannot be: the thread's stack holds kMaxNesting
      *j->error = SQCompileError{"script too deeply nested", 0, 0};
    } catch (...) {
      j->failure = std::current_exception();
    }
    return nullptr;
  }
};

// The compile again on a thread with kCompileStackBytes of stack, waited for.
bool CompileOnOwnStack(CompileJob& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kCompileStackBytes);
  pthread_t thread;
  const int made = pthread_create(&thread, &attributes, CompileJob::RunOnThread, &job);
  pthread_attr_destroy(&attributes);
  if (made != 0) throw std::bad_alloc();
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
  return job.compiled;
}

}  // namespace

bool CompileScript(SQVM* v, const SQChar* text, SQInteger size, const SQChar* sourcename, ObjectPtr& proto,
                   SQCompileError& error) {
  CompileJob job{v, text, size, sourcename, &proto, &error, false, nullptr};
  try {
    job.Run();
    return job.compiled;
  } catch (const OutOfStack&) {  // a deep script on a small stack (a thread's, or the sanitizers' large frames)
    return CompileOnOwnStack(job);
  }
}

}  // namespace vost::squirrel
