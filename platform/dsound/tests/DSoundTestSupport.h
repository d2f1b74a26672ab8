// Shared helpers of the DirectSound tests: devices on the virtual clock and PCM buffers.
#pragma once

#include "platform/dsound/DSound.h"
#include "platform/dsound/DSoundTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

inline HWND TestWindow() { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x1000)); }

inline WAVEFORMATEX PcmFormat(DWORD rate, WORD channels, WORD bits) {
  WORD align = WORD(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// A device stepped by hand, at the normal cooperative level.
class VirtualDevice {
 public:
  VirtualDevice() {
    vost::dsound::testing::UseVirtualClock(true);
    EXPECT_EQ(DirectSoundCreate(nullptr, &m_Device, nullptr), DS_OK);
    vost::dsound::testing::UseVirtualClock(false);
    EXPECT_EQ(m_Device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  }
  ~VirtualDevice() { m_Device->Release(); }
  IDirectSound* operator->() { return m_Device; }
  IDirectSound* Get() { return m_Device; }

  // A secondary buffer with every control, holding `bytes` of the given samples.
  IDirectSoundBuffer* Buffer(const WAVEFORMATEX& format, const void* samples, DWORD bytes,
                             DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY) {
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &f, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_Device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    void* part = nullptr;
    DWORD partBytes = 0;
    EXPECT_EQ(buffer->Lock(0, bytes, &part, &partBytes, nullptr, nullptr, 0), DS_OK);
    std::memcpy(part, samples, partBytes);
    buffer->Unlock(part, partBytes, nullptr, 0);
    return buffer;
  }

 private:
  IDirectSound* m_Device = nullptr;
};
