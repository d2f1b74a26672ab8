#include "sdk/base/thread/FunctionCallback.h"

#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::Base::Template {

void function_callback::inner_bind(void*) {
  DebugLog("function_callback::inner_bind() グローバルな関数に対してbindは行えない");
}

}  // namespace VostGameSDK4th::Base::Template
