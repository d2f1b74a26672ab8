// A window with a DirectSound device on the virtual clock, and helpers to hear what it plays.
#pragma once

#include "platform/dsound/DSoundTesting.h"
#include "sdk/sound/DirectSound.h"
#include "sdk/sound/tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace SoundTesting {

inline HWND Window(int n = 1) { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x5000 + n)); }

// The window's device for the lifetime of the object, mixed only when the test advances it.
class DeviceWindow {
 public:
  explicit DeviceWindow(int n = 1) : window(Window(n)) {
    vost::dsound::testing::UseVirtualClock(true);
    frame = std::make_unique<VostGameSDK4th::Base::Sound::CDirectSoundFrame>(window);
    vost::dsound::testing::UseVirtualClock(false);
  }
  HWND window;
  std::unique_ptr<VostGameSDK4th::Base::Sound::CDirectSoundFrame> frame;
};

inline std::vector<short> Hear(DWORD frames) { return vost::dsound::testing::AdvanceVirtualClock(frames); }

// A sample at a volume and pan (hundredths of a decibel) as the mixer outputs it.
inline short AtLevel(short sample, LONG volume, LONG pan, bool left) {
  LONG attenuation = left ? volume - std::max<LONG>(pan, 0) : volume + std::min<LONG>(pan, 0);
  if (attenuation <= -10000) return 0;
  const float gain = float(std::pow(10.0, attenuation / 2000.0));  // the mixer's single precision
  return short(std::nearbyint(float(sample) * gain));
}

// The stereo samples of `source` from frame `first` on, at a volume and pan.
inline std::vector<short> Expected(const std::vector<short>& source, size_t first, size_t frames, LONG volume = 0,
                                   LONG pan = 0) {
  std::vector<short> out;
  for (size_t f = first; f < first + frames; ++f) {
    size_t at = (f % (source.size() / 2)) * 2;
    out.push_back(AtLevel(source[at], volume, pan, true));
    out.push_back(AtLevel(source[at + 1], volume, pan, false));
  }
  return out;
}

inline std::vector<short> Slice(const std::vector<short>& heard, size_t firstFrame, size_t frames) {
  return std::vector<short>(heard.begin() + firstFrame * 2, heard.begin() + (firstFrame + frames) * 2);
}

}  // namespace SoundTesting

namespace SoundTesting {

// Where two sample runs first differ ("same" when they do not), for readable failures.
inline std::string FirstDifference(const std::vector<short>& heard, const std::vector<short>& expected) {
  for (size_t i = 0; i < std::min(heard.size(), expected.size()); ++i)
    if (heard[i] != expected[i])
      return "frame " + std::to_string(i / 2) + ": heard " + std::to_string(heard[i]) + ", expected " +
             std::to_string(expected[i]);
  return heard.size() == expected.size() ? "same" : "sizes " + std::to_string(heard.size()) + " and " +
                                                       std::to_string(expected.size());
}

}  // namespace SoundTesting
