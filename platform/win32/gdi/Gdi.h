// Win32 device contexts, DIB sections, fonts and text.
#pragma once

#include "platform/win32/WinTypes.h"
