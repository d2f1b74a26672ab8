// The message a program's top-level windows get when the room windows have on the desktop
// changed, as when a window manager starts after the program and frames its windows.
#pragma once

#define WM_SETTINGCHANGE 0x001A
#define SPI_SETWORKAREA 0x002F
