// Scripts compiled and run: every input ends in output or an error, within a step limit and a
// memory limit (the engine's size limits, lowered here; libFuzzer's -rss_limit_mb above them).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/squirrel/ScriptHost.h"
#include "platform/squirrel/squirrel.h"

namespace {
void Discard(HSQUIRRELVM, const SQChar*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, Discard);
  sqstd_seterrorhandlers(v);
  vost::squirrel::SetStepLimit(v, 20000);
  vost::squirrel::SetMemoryLimit(v, 4 << 20);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const SQChar*>(data), static_cast<SQInteger>(size), "fuzz", SQFalse))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
  }
  sq_close(v);
  return 0;
}
