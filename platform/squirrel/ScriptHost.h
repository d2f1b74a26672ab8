// Runs one script source in a VM of its own, for tools and tests.
#pragma once
#include "platform/squirrel/squirrel.h"
#include <cstdarg>
#include <string>

namespace vost::squirrel {

// Compiles `source` under `name` and calls it with the root table as `this`; everything the script
// and the standard error printers write goes to `print`. False when it does not compile or stops
// with an error.
bool RunSquirrelSource(const std::string& source, const std::string& name, SQPRINTFUNCTION print);

// What a print function's format and arguments make, however long.
std::string FormatPrinted(const SQChar* fmt, va_list ap);

}  // namespace vost::squirrel
