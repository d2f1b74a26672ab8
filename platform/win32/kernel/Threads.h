// Inside the kernel layer: thread numbers handed out before a thread runs.
#pragma once

#include "platform/win32/WinTypes.h"

namespace vost::kernel {

DWORD NewThreadId();
// The calling thread takes the number its creator handed out.
void AdoptThreadId(DWORD id);
// The nice value a thread of that priority runs at in a process running at `processNice`: lower
// priorities two steps lower a step (at most 19), normal and higher the process's own.
int NiceForPriority(int priority, int processNice);

}  // namespace vost::kernel
