// Sounds of the demo game made by code: 16-bit stereo at 44.1 kHz, kept as WAV bytes or encoded
// as Ogg Vorbis, the two kinds the sound layer reads.
#pragma once

#include <cstdint>
#include <vector>

namespace DemoData {

constexpr int kDemoSoundRate = 44100;

// One note: a tone with its overtones, a short attack and a decay to silence at its end.
struct DemoNote {
  double start = 0, length = 0;     // seconds
  double frequency = 440;           // Hz
  double level = 0.3;               // peak, 1.0 = full scale
  double pan = 0;                   // -1 left .. 1 right
  double vibrato = 0;               // depth as a fraction of the frequency, at 5.5 Hz
  int overtones = 1;                // 1 = a pure tone
};

// The notes mixed into `seconds` of interleaved stereo samples, clipped to the 16-bit range.
std::vector<short> SynthesizeNotes(const std::vector<DemoNote>& notes, double seconds);

std::vector<uint8_t> WavBytes(const std::vector<short>& stereo);
// Ogg Vorbis at a middling quality; empty when the encoder refuses.
std::vector<uint8_t> OggBytes(const std::vector<short>& stereo);

}  // namespace DemoData
