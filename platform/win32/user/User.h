// Win32 windows, messages, dialogs, message boxes, input, display modes.
#pragma once

#include "platform/win32/WinTypes.h"
