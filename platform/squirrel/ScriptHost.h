// Runs one script source in a VM of its own, for tools and tests.
#pragma once
#include "platform/squirrel/squirrel.h"
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace vost::squirrel {

// Where the lines of a script joined from several files were written: a part begins at a line of
// the joined text and runs on line by line through one file, up to the next part.
struct SourcePart {
  SQInteger firstLine;  // in the joined text
  std::string file;     // as messages name it
  SQInteger fileLine;   // the line of `file` at firstLine
};

// Compiles `source` under `name` and calls it with the root table as `this`; everything the script
// and the standard error printers write goes to `print`. False when it does not compile or stops
// with an error.
// `parts` tell where the lines of a joined source were written (see SetSourceParts); `fused` as
// SetFusion.
bool RunSquirrelSource(const std::string& source, const std::string& name, SQPRINTFUNCTION print,
                       std::vector<SourcePart> parts = {}, bool fused = true);

// Code that `v` compiles under `sourceName` from now on was joined from `parts` (in the order of
// their first lines): its compile errors, call stacks and stack infos name the file and line each
// line was written on. Parts given before under the same name are replaced.
void SetSourceParts(HSQUIRRELVM v, const std::string& sourceName, std::vector<SourcePart> parts);

// Whether functions `v` compiles from now on have their common instruction runs fused into the
// interpreter's faster steps (the default). A plain function runs as compiled: for comparing the
// two, which must print and fail alike.
void SetFusion(HSQUIRRELVM v, bool fused);

// Makes scripts on `v` and all its threads fail with "step limit reached" after `steps` more loop
// iterations and tail calls between them: for hosts that run scripts they do not trust.
void SetStepLimit(HSQUIRRELVM v, int64_t steps);

// Asked on `v` whenever the steps of SetStepLimit run out: it answers null to let the script go
// on (having granted more steps with SetStepLimit), or the error the script stops with. For hosts
// that watch how long a script runs without reading the clock on every step.
using StepLimitHook = const SQChar* (*)(HSQUIRRELVM v, void* data);
void SetStepLimitHook(HSQUIRRELVM v, StepLimitHook hook, void* data);

// Bounds what scripts on `v` and its threads may hold in memory to `bytes` in all (objects,
// strings, array and table storage), and the largest string, container and value stack (in slots
// of 16 bytes) to what `bytes` holds; beyond it they get "not enough memory" or "stack overflow".
// What the VM holds already stays.
void SetMemoryLimit(HSQUIRRELVM v, SQInteger bytes);

// The name `typeof` gives a value of type `t` ("integer", "float", "function", ...).
const SQChar* TypeName(SQObjectType t);

// What a print function's format and arguments make, however long.
std::string FormatPrinted(const SQChar* fmt, va_list ap);

}  // namespace vost::squirrel
