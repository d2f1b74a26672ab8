// Tests: while a hook is set, ShellExecuteA hands it the verb and the file, starts nothing and
// reports success; null restores the opener.
#pragma once

#include "platform/win32/WinTypes.h"

typedef void (*VostShellExecuteHook)(LPCSTR verb, LPCSTR file);
void VostSetShellExecuteHook(VostShellExecuteHook hook);
