// Compiles script text straight to bytecode in one pass.
#pragma once
#include "platform/squirrel/ObjectPtr.h"
#include <string>

namespace vost::squirrel {

struct SQCompileError {
  std::string message;
  SQInteger line;
  SQInteger column;
};

// Compiles `text` into a function prototype; on failure returns false and fills `error`.
bool CompileScript(SQVM* v, const SQChar* text, SQInteger size, const SQChar* sourcename, ObjectPtr& proto,
                   SQCompileError& error);

}  // namespace vost::squirrel
