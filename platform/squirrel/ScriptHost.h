// Runs one script source in a VM of its own, for tools and tests.
#pragma once

#include <string>

#include "platform/squirrel/squirrel.h"

// Compiles `source` under `name` and calls it with the root table as `this`; everything the script
// and the standard error printers write goes to `print`. False when it does not compile or stops
// with an error.
bool RunSquirrelSource(const std::string& source, const std::string& name, SQPRINTFUNCTION print);
