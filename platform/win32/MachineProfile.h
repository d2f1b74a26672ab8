// Figures of the simulated graphics card that DirectDraw and Direct3D both report.
#pragma once

#include "platform/win32/WinTypes.h"

// Texture memory in bytes: VOST_TEXTURE_MEMORY_MB from the environment, else 256 MiB.
DWORD VostGetTextureMemoryBytes();
// Tests pin the figure; 0 returns to the environment's.
void VostSetTextureMemoryBytes(DWORD bytes);
