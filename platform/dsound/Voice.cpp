/*
 * Adds playing voices into a float mix and turns the finished mix into 16-bit samples. MixVoice
 * picks a sample reader from the voice's bits and channels once per call, then MixWith picks the
 * straight or the interpolating loop, so the inner loops test no format. Samples keep 16-bit scale
 * as floats, which lets the sum run past that range until ToPcm16 clips it. Each call leaves the
 * voice's 32.32 position where the next call carries on.
 */
#include "platform/dsound/Voice.h"

#include "platform/dsound/DSound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vost::dsound {
namespace {

constexpr uint64_t kOne = uint64_t(1) << kFractionBits;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Puts 8-bit samples on the 16-bit scale: 128 is silence, 0 becomes -32768 and 255 becomes 32512.
struct Unsigned8 {
  static float Get(const BYTE* data, DWORD index) { return float((int(data[index]) - 128) * 256); }
};

struct Signed16 {
  static float Get(const BYTE* data, DWORD index) {
    int16_t s;
    // Copied bytewise, as `data` is a byte pointer with no promise of 16-bit alignment.
    std::memcpy(&s, data + size_t(index) * 2, 2);
    return float(s);
  }
};

template <typename Source, int Channels>
struct Reader {
  static float Left(const BYTE* data, DWORD frame) { return Source::Get(data, frame * Channels); }
  static float Right(const BYTE* data, DWORD frame) {
    // Mono adds 0 here, so both sides read the same sample; in stereo, frame 3 reads sample 7.
    return Source::Get(data, frame * Channels + (Channels - 1));
  }
};

// Frames played one for one: a straight loop the compiler can vectorise.
template <typename R>
void AddRun(const Voice& v, DWORD first, float* mix, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    mix[2 * i] += R::Left(v.data, first + i) * v.gainLeft;
    mix[2 * i + 1] += R::Right(v.data, first + i) * v.gainRight;
  }
}

template <typename R>
bool MixUnitStep(Voice& v, float* mix, DWORD frames) {
  DWORD frame = DWORD(v.position >> kFractionBits);
  while (frames > 0) {
    // A run ends at the buffer's end: at frame 8 of 10 with 5 wanted, a looping voice adds 2
    // frames, then 3, and stops at frame 3.
    DWORD run = std::min(frames, v.frames - frame);
    AddRun<R>(v, frame, mix, run);
    mix += 2 * run;
    frames -= run;
    frame += run;
    if (frame == v.frames) {
      if (!v.loop) {
        v.position = uint64_t(v.frames) << kFractionBits;
        return false;
      }
      frame = 0;
    }
  }
  v.position = uint64_t(frame) << kFractionBits;
  return true;
}

// Any other rate: linear interpolation between neighbouring frames; the frame after the
// last is the first for a looping buffer and the last itself otherwise.
template <typename R>
bool MixResampled(Voice& v, float* mix, DWORD frames) {
  const uint64_t end = uint64_t(v.frames) << kFractionBits;
  for (DWORD i = 0; i < frames; ++i) {
    DWORD frame = DWORD(v.position >> kFractionBits);
    DWORD next = frame + 1 < v.frames ? frame + 1 : (v.loop ? 0 : frame);
    float t = float(uint32_t(v.position)) * kFractionScale;
    float l0 = R::Left(v.data, frame), r0 = R::Right(v.data, frame);
    mix[2 * i] += (l0 + (R::Left(v.data, next) - l0) * t) * v.gainLeft;
    mix[2 * i + 1] += (r0 + (R::Right(v.data, next) - r0) * t) * v.gainRight;
    v.position += v.step;
    if (v.position >= end) {
      if (!v.loop) {
        v.position = end;
        return false;
      }
      // A remainder, not one subtraction, because a step can be longer than a very short buffer.
      v.position %= end;
    }
  }
  return true;
}

template <typename R>
bool MixWith(Voice& v, float* mix, DWORD frames) {
  // The unit-step path drops the fraction of the position, so a voice standing between two frames
  // has to be interpolated even at 44100 Hz.
  if (v.step == kOne && uint32_t(v.position) == 0) return MixUnitStep<R>(v, mix, frames);
  return MixResampled<R>(v, mix, frames);
}

}  // namespace

// Widened before the shift, which would otherwise lose the frequency; 22050 Hz gives exactly half
// a frame.
uint64_t StepFor(DWORD frequency) { return (uint64_t(frequency) << kFractionBits) / kOutputRate; }

void GainsFor(LONG volume, LONG pan, float* left, float* right) {
  auto gain = [](LONG hundredthsOfDecibel) {
    // The bottom of the scale is true silence rather than a gain of 0.00001; -600 gives about
    // 0.501.
    return hundredthsOfDecibel <= DSBVOLUME_MIN ? 0.0f : float(std::pow(10.0, hundredthsOfDecibel / 2000.0));
  };
  *left = gain(volume - std::max<LONG>(pan, 0));
  *right = gain(volume + std::min<LONG>(pan, 0));
}

bool MixVoice(Voice& voice, float* mix, DWORD frames) {
  // An empty voice counts as finished, which also keeps a zero length away from the remainder in
  // MixResampled.
  if (voice.frames == 0 || frames == 0) return voice.frames != 0;
  const bool stereo = voice.channels == 2;
  if (voice.bits == 8)
    return stereo ? MixWith<Reader<Unsigned8, 2>>(voice, mix, frames)
                  : MixWith<Reader<Unsigned8, 1>>(voice, mix, frames);
  return stereo ? MixWith<Reader<Signed16, 2>>(voice, mix, frames)
                : MixWith<Reader<Signed16, 1>>(voice, mix, frames);
}

void ToPcm16(const float* mix, float gain, short* out, DWORD frames) {
  for (DWORD i = 0; i < frames * 2; ++i) {
    float s = std::nearbyint(mix[i] * gain);
    // Clamped while still a float, since converting an out-of-range value to short is undefined.
    out[i] = short(std::clamp(s, -32768.0f, 32767.0f));
  }
}

}  // namespace vost::dsound
