// The Squirrel compiler on arbitrary text: every input compiles or gives a compile error.
#include <cstddef>
#include <cstdint>

#include "platform/squirrel/squirrel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HSQUIRRELVM v = sq_open(1024);
  SQInteger top = sq_gettop(v);
  sq_compilebuffer(v, reinterpret_cast<const SQChar*>(data), static_cast<SQInteger>(size), "fuzz", SQFalse);
  sq_settop(v, top);
  return 0;
}
