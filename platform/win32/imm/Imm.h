// Win32 input-method contexts.
#pragma once

#include "platform/win32/WinTypes.h"
