#include "platform/squirrel/ScriptHost.h"

namespace vost::squirrel {

bool RunSquirrelSource(const std::string& source, const std::string& name, SQPRINTFUNCTION print) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, print);
  sqstd_seterrorhandlers(v);
  bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), name.c_str(), SQTrue));
  if (ok) {
    sq_pushroottable(v);
    ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
  }
  sq_close(v);
  return ok;
}

}  // namespace vost::squirrel
