// The standard error printers: error message, call stack and locals through the print function.
#include "platform/squirrel/Compiler.h"
#include "platform/squirrel/VM.h"

using namespace vost::squirrel;

namespace vost::squirrel {
namespace {
// Reads the value on top of the stack and leaves it there for the caller to pop. Containers and
// other objects print only their kind, so nothing is walked and cycles do no harm. A type without
// a case prints nothing.
void PrintLocal(SQPRINTFUNCTION pf, HSQUIRRELVM v, const SQChar* name) {
  const SQObject& o = v->Top();
  switch (GetType(o)) {
    case OT_NULL: pf(v, "[%s] NULL\n", name); break;
    case OT_INTEGER: pf(v, "[%s] %d\n", name, AsInteger(o)); break;
    // A whole float prints without a decimal point: 2.0 comes out as 2, just like the integer.
    case OT_FLOAT: pf(v, "[%s] %.14g\n", name, static_cast<double>(AsFloat(o))); break;
    case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
    case OT_STRING: pf(v, "[%s] \"%s\"\n", name, As<SQString>(o)->m_Val); break;
    case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
    case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
    case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
    case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
    case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
    case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
    case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
    case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
    case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
    case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
    case OT_BOOL: pf(v, "[%s] %s\n", name, AsInteger(o) ? "true" : "false"); break;
    default: break;
  }
}

// Called with `this` at stack index 1 and the thrown value at 2. A thrown value that is not a
// string makes sq_getstring fail and is reported as unknown. Returning 0 tells the VM that no
// result was pushed.
SQInteger PrintRuntimeError(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return 0;
  const SQChar* msg = "unknown";
  if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_getstring(v, 2, &msg)))
    pf(v, "\nAN ERROR HAS OCCURED [%s]\n", msg);
  else
    pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
  sqstd_printcallstack(v);
  return 0;
}

void PrintCompilerError(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  if (SQPRINTFUNCTION pf = sq_getprintfunc(v)) pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}
}  // namespace
}  // namespace vost::squirrel

void sqstd_printcallstack(HSQUIRRELVM v) {
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (!pf) return;
  pf(v, "\nCALLSTACK\n");
  SQStackInfos si;
  // Level 0 is the error printer itself.
  SQInteger level = 1;
  // Walks outward from the failing function until a level has no frame, which is how the depth is
  // found.
  for (; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level)
    pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname, si.source, si.line);
  pf(v, "\nLOCALS\n");
  // Levels 1 to 9 only, so deep recursion lists all its calls above but the locals of at most nine
  // frames.
  for (level = 1; level < 10 && SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
    for (SQUnsignedInteger i = 0;; ++i) {
      // Pushes the local's value and returns its name; past the last local it returns null and
      // pushes nothing, so the break has nothing to pop.
      const SQChar* name = sq_getlocal(v, level, i);
      if (!name) break;
      PrintLocal(pf, v, name);
      // Balances the push by sq_getlocal; without it the stack would grow by one value per local.
      sq_pop(v, 1);
    }
  }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v) {
  sq_setcompilererrorhandler(v, PrintCompilerError);
  // Leaves the new closure on the stack, with no free variables, for sq_seterrorhandler to pop, so
  // the caller's stack ends as it began.
  sq_newclosure(v, PrintRuntimeError, 0);
  sq_seterrorhandler(v);
}
