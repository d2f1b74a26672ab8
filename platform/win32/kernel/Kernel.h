// Win32 files, paths, threads, synchronisation, processes, time, code page, version, processor.
#pragma once

#include "platform/win32/WinTypes.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/Errors.h"
#include "platform/win32/kernel/FileApi.h"
#include "platform/win32/kernel/MemoryStatus.h"
#include "platform/win32/kernel/ModuleApi.h"
#include "platform/win32/kernel/ProcessApi.h"
#include "platform/win32/kernel/SyncApi.h"
#include "platform/win32/kernel/SystemApi.h"
#include "platform/win32/kernel/ThreadApi.h"
#include "platform/win32/kernel/TimeApi.h"
