// Inside the kernel layer: thread numbers handed out before a thread runs.
#pragma once

#include "platform/win32/WinTypes.h"

namespace vost::kernel {

DWORD NewThreadId();
// The calling thread takes the number its creator handed out.
void AdoptThreadId(DWORD id);

}  // namespace vost::kernel
