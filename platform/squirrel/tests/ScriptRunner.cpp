/*
 * Collects what scripts print in one string shared by the whole process, emptied whenever a VM is
 * opened or a script is run.
 */
#include "platform/squirrel/tests/ScriptRunner.h"
#include "platform/squirrel/ScriptHost.h"
#include <cstdarg>
#include <cstdio>

std::string& CapturedOutput() {
  static std::string out;
  return out;
}

void CapturePrint(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  CapturedOutput() += vost::squirrel::FormatPrinted(fmt, ap);
  va_end(ap);
}

HSQUIRRELVM OpenCapturingVm() {
  CapturedOutput().clear();
  HSQUIRRELVM v = sq_open(1024);
  sqstd_seterrorhandlers(v);
  sq_setprintfunc(v, CapturePrint);
  return v;
}

// Returns a copy, so the next run's clear leaves the caller's text intact.
std::string RunScript(const std::string& source, const char* name, bool fused) {
  CapturedOutput().clear();
  vost::squirrel::RunSquirrelSource(source, name, CapturePrint, {}, fused);
  return CapturedOutput();
}
