// Win32 multimedia timers and the clock.
#pragma once

#include "platform/win32/WinTypes.h"
