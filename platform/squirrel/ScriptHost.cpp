/*
 * Runs a source in a fresh VM that is closed again before returning, and sets the options such a
 * run depends on. Most setters write to m_Ss, the state a VM shares with its threads, while the
 * stack limit is kept on the VM itself. Fusion and source parts act at compile time, so they are
 * set before the source is compiled.
 */
#include "platform/squirrel/ScriptHost.h"
#include "platform/squirrel/VM.h"
#include <algorithm>
#include <cstdio>
#include <utility>

namespace vost::squirrel {

bool RunSquirrelSource(const std::string& source, const std::string& name, SQPRINTFUNCTION print,
                       std::vector<SourcePart> parts, bool fused) {
  HSQUIRRELVM v = sq_open(1024);
  SetFusion(v, fused);
  sq_setprintfunc(v, print);
  sqstd_seterrorhandlers(v);
  SetSourceParts(v, name, std::move(parts));
  bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), name.c_str(), SQTrue));
  if (ok) {
    // The root table is the one argument counted by sq_call, and becomes the script's `this`.
    sq_pushroottable(v);
    ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
  }
  sq_close(v);
  return ok;
}

void SetSourceParts(HSQUIRRELVM v, const std::string& sourceName, std::vector<SourcePart> parts) {
  if (parts.empty())
    v->m_Ss->m_SourceParts.erase(sourceName);
  else
    v->m_Ss->m_SourceParts[sourceName] = std::move(parts);
}

void SetFusion(HSQUIRRELVM v, bool fused) { v->m_Ss->m_Fuse = fused; }

void SetStepLimit(HSQUIRRELVM v, int64_t steps) { v->m_Ss->m_StepsLeft = steps; }

void SetStepLimitHook(HSQUIRRELVM v, StepLimitHook hook, void* data) {
  v->m_Ss->m_StepLimitHook = hook;
  v->m_Ss->m_StepLimitData = data;
}

void SetMemoryLimit(HSQUIRRELVM v, SQInteger bytes) {
  v->m_Ss->m_Memory->m_Limit = static_cast<size_t>(std::max<SQInteger>(bytes, 0));
  v->m_Ss->m_MaxStringLength = std::min(v->m_Ss->m_MaxStringLength, bytes);
  // A slot takes 16 bytes, so 1048576 bytes allow 65536 elements. Taking the minimum means a
  // later, larger limit does not raise these caps again.
  v->m_Ss->m_MaxContainerSize = std::min(v->m_Ss->m_MaxContainerSize, bytes / 16);
  v->m_StackLimit = std::min(v->m_StackLimit, v->m_Ss->m_MaxContainerSize);  // and recursion with it
}

std::string FormatPrinted(const SQChar* fmt, va_list ap) {
  va_list again;
  va_copy(again, ap);
  // Measuring uses up a va_list, so it runs on the copy and leaves `ap` for the writing pass. A
  // negative result, meaning a format error, yields an empty string.
  int n = std::vsnprintf(nullptr, 0, fmt, again);
  va_end(again);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
  return out;
}

}  // namespace vost::squirrel
