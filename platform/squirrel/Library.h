// Built-in functions registered when a VM opens.
#pragma once
#include "platform/squirrel/VM.h"

namespace vost::squirrel {

void RegisterBaseLibrary(SQVM* v);
void RegisterDefaultDelegates(SQVM* v);
ObjectPtr MakeWeakRef(SQVM* v, const SQObject& o);
// Adds native functions to the table on top of the stack.
void RegisterFunctions(SQVM* v, const SQRegFunction* fns);

}  // namespace vost::squirrel
