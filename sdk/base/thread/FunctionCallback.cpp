/*
 * Logs a rebind where there is no object to bind, and deletes a shared callback with its last
 * holder.
 */
#include "sdk/base/thread/FunctionCallback.h"

#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::Base::Template {

void function_callback::inner_bind(void*) {
  DebugLog("function_callback::inner_bind() グローバルな関数に対してbindは行えない");
}

void function_callback_obj<void>::_Release() {
  if (--m_Ref->m_Count <= 0) delete m_Ref;
}

}  // namespace VostGameSDK4th::Base::Template
