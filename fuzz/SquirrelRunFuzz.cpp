// Scripts compiled and run: every input ends in output or an error, within a step limit and a
// memory limit (the engine's size limits, lowered here; libFuzzer's -rss_limit_mb above them).
// Each script runs twice, with the interpreter's fused steps and without: the two runs must print
// and fail alike, or the harness stops there with both outputs (unless runs in one mode disagree
// among themselves, as where addresses decide).
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/squirrel/ScriptHost.h"
#include "platform/squirrel/squirrel.h"

namespace {

std::string* g_printed = nullptr;

void Capture(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  *g_printed += vost::squirrel::FormatPrinted(fmt, ap);
  va_end(ap);
}

// Objects print with their addresses, which two runs need not share: each becomes "0x@".
std::string WithoutAddresses(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "0x") != 0) {
      out += text[i++];
      continue;
    }
    out += "0x@";
    for (i += 2; i < text.size() && (std::isxdigit(static_cast<unsigned char>(text[i])) || text[i] == 'x'); ++i) {
    }
  }
  return out;
}

// What one run shows: everything printed (the error handler's reports too) and how it ended.
std::string Run(const uint8_t* data, size_t size, bool fused) {
  std::string printed;
  g_printed = &printed;
  HSQUIRRELVM v = sq_open(1024);
  vost::squirrel::SetFusion(v, fused);
  sq_setprintfunc(v, Capture);
  sqstd_seterrorhandlers(v);
  vost::squirrel::SetStepLimit(v, 20000);
  vost::squirrel::SetMemoryLimit(v, 4 << 20);
  if (SQ_FAILED(sq_compilebuffer(v, reinterpret_cast<const SQChar*>(data), static_cast<SQInteger>(size), "fuzz", SQTrue))) {
    printed += "\n[does not compile]";
  } else {
    sq_pushroottable(v);
    printed += SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)) ? "\n[ran]" : "\n[failed]";
  }
  sq_close(v);
  g_printed = nullptr;
  return WithoutAddresses(printed);
}

// Whether every further run in each mode repeats what it showed: a script that orders objects by
// their addresses (`{} < {}`) shows what the allocator decides, which no two runs need share.
bool Repeatable(const uint8_t* data, size_t size, const std::string& fused, const std::string& plain) {
  for (int again = 0; again < 4; ++again)
    if (Run(data, size, true) != fused || Run(data, size, false) != plain) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string fused = Run(data, size, true);
  const std::string plain = Run(data, size, false);
  if (fused != plain && Repeatable(data, size, fused, plain)) {
    std::fprintf(stderr, "fused and plain runs differ\n--- fused:\n%s\n--- plain:\n%s\n", fused.c_str(), plain.c_str());
    std::abort();
  }
  return 0;
}
