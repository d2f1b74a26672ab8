#include "platform/squirrel/tests/ScriptRunner.h"
#include "platform/squirrel/ScriptHost.h"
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
  vost::squirrel::RunSquirrelSource(source, name, CapturePrint);
  return CapturedOutput();
}
