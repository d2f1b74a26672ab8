// CoCreateInstance over the classes the platform's libraries register (DirectDraw, the
// movie filter graph...). Only in-process servers exist.
#pragma once

#include "platform/win32/WinTypes.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_ALL 0x17
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u)

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

// Makes a new object of the class and asks it for `iid`.
typedef HRESULT (*VostComClassFactory)(REFIID iid, void** object);
// Registers (or, with a null factory, removes) the class; the last registration wins.
void VostRegisterComClass(REFCLSID clsid, VostComClassFactory factory);
