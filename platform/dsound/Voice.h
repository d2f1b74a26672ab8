// The software mixer: adds playing buffers into one 44.1 kHz stereo output.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

namespace vost::dsound {

inline constexpr DWORD kOutputRate = 44100;
inline constexpr int kFractionBits = 32;

// One playing buffer as the mixer sees it.
struct Voice {
  const BYTE* data;
  DWORD frames;         // whole sample frames in the buffer
  WORD channels;        // 1 or 2
  WORD bits;            // 8 (unsigned) or 16 (signed)
  uint64_t position;    // frames, 32.32 fixed point
  uint64_t step;        // source frames per output frame, 32.32
  float gainLeft;
  float gainRight;
  bool loop;
};

// Source frames per output frame for a buffer played at `frequency` Hz.
uint64_t StepFor(DWORD frequency);

// Linear gain of the left and right channel for a volume and pan in hundredths of a decibel:
// the volume attenuates both, a pan attenuates only the channel it moves away from.
void GainsFor(LONG volume, LONG pan, float* left, float* right);

// Adds `frames` output frames of the voice into `mix` (interleaved left, right) and advances
// it. Returns false when a voice that does not loop has played its last frame.
bool MixVoice(Voice& voice, float* mix, DWORD frames);

// Rounds the mix to 16-bit samples, clipping what is out of range; `gain` is the master gain.
void ToPcm16(const float* mix, float gain, short* out, DWORD frames);

}  // namespace vost::dsound
