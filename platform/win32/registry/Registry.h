// Win32 the registry values the system reads.
#pragma once

#include "platform/win32/WinTypes.h"
