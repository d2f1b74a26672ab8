// Everything the framework takes from the Win32 layer.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/MachineProfile.h"
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/winmm/Winmm.h"
#include "platform/win32/shell/Shell.h"
#include "platform/win32/shell/ShellExecute.h"
#include "platform/win32/shell/ShellLink.h"
#include "platform/win32/registry/Registry.h"
#include "platform/win32/user/User.h"
#include "platform/win32/user/DisplayDevices.h"
#include "platform/win32/user/Present.h"
#include "platform/win32/imm/Imm.h"
#include "platform/win32/gdi/Gdi.h"
