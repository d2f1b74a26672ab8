// Hooks through which tests drive the DirectSound layer without a sound card: a clock
// stepped by hand that captures the mixed output, and faults a real card can produce.
#pragma once

#include "platform/dsound/DSound.h"

#include <vector>

namespace vost::dsound::testing {

// Devices created while this is on open no audio output: their mixer runs only when
// AdvanceVirtualClock steps it.
void UseVirtualClock(bool on);

// Mixes `frames` output frames (44.1 kHz stereo) on every device that runs on the virtual
// clock and returns the interleaved samples of the oldest such device.
std::vector<short> AdvanceVirtualClock(DWORD frames);

// SetCooperativeLevel with this level fails from now on, as if another application held the
// card; AllowCooperativeLevels ends every refusal.
void RefuseCooperativeLevel(DWORD level);
void AllowCooperativeLevels();

// Hardware mixing buffers the device caps report (0, software mixing only, by default).
void SetHardwareMixingBuffers(DWORD count);

// Marks a buffer lost as on a device that was taken away; with `restorable` false, Restore
// keeps failing until the buffer is released.
void LoseBuffer(LPDIRECTSOUNDBUFFER buffer, bool restorable);

// The next `count` Play calls on secondary buffers find their buffer lost; how many are left.
void LoseAtNextPlays(int count);
int PlayLossesLeft();

}  // namespace vost::dsound::testing
