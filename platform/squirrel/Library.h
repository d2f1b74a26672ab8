// Built-in functions registered when a VM opens.
#pragma once
#include "platform/squirrel/VM.h"

namespace vost::squirrel {

void RegisterBaseLibrary(SQVM* v);
void RegisterDefaultDelegates(SQVM* v);
ObjectPtr MakeWeakRef(SQVM* v, const SQObject& o);
// Adds native functions to the table on top of the stack.
void RegisterFunctions(SQVM* v, const SQRegFunction* fns);
// A native function's argument where its type mask admits only a number (or only a string): read
// without a failure path, which the mask has ruled out.
SQInteger NumberArgument(SQVM* v, SQInteger idx);
const SQChar* StringArgument(SQVM* v, SQInteger idx);

}  // namespace vost::squirrel
