#include "platform/squirrel/tests/ScriptRunner.h"
#include <cstdarg>
#include <cstdio>

std::string& CapturedOutput() {
  static std::string out;
  return out;
}

void CapturePrint(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  CapturedOutput() += buf;
}

std::string RunScript(const std::string& source, const char* name) {
  CapturedOutput().clear();
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, CapturePrint);
  sqstd_seterrorhandlers(v);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), name, SQTrue))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
  }
  sq_close(v);
  return CapturedOutput();
}
