// Win32 special folders, shortcuts, opening documents.
#pragma once

#include "platform/win32/WinTypes.h"
