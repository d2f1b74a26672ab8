// A native's result pushed on the VM; each returns the count of results (1).
#pragma once

#include "sdk/gameframewithscript/Squirrel.h"

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

inline int PushInt(GameBase::CSquirrel* squirrel, int value) {
  sq_pushinteger(squirrel->GetVM(), value);
  return 1;
}
inline int PushFloat(GameBase::CSquirrel* squirrel, float value) {
  sq_pushfloat(squirrel->GetVM(), value);
  return 1;
}
inline int PushBool(GameBase::CSquirrel* squirrel, bool value) {
  sq_pushbool(squirrel->GetVM(), value ? SQTrue : SQFalse);
  return 1;
}
inline int PushString(GameBase::CSquirrel* squirrel, const std::string& value) {
  sq_pushstring(squirrel->GetVM(), value.c_str(), SQInteger(value.size()));
  return 1;
}

}  // namespace VostGameSDK4th::GameFrameWithScript
