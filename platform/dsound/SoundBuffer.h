// A DirectSound buffer: the primary buffer (format and master volume of the output) or a
// secondary buffer of PCM data that the device mixes while it plays.
#pragma once

#include "platform/dsound/DSound.h"
#include "platform/dsound/Voice.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"

#include <vector>

namespace vost::dsound {

class SoundDevice;

// Checks a PCM format the way DirectSound does before it accepts it for a buffer.
bool IsPlayableFormat(const WAVEFORMATEX* format);

class SoundBuffer final : public com::ComObject<com::Implements<IDirectSoundBuffer, &IID_IDirectSoundBuffer>,
                                                     com::Implements<IDirectSoundNotify, &IID_IDirectSoundNotify>> {
 public:
  // Takes a reference on the device, which therefore outlives its buffers.
  SoundBuffer(SoundDevice* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes);

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* sizeWritten) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  HRESULT Restore() override;
  // Notification needs events signalled from the mixer; nothing here asks for it.
  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override;

  bool IsPrimary() const { return (m_Flags & DSBCAPS_PRIMARYBUFFER) != 0; }
  // Under the device's mix lock.
  void MixInto(float* mix, DWORD frames);
  float MasterGain() const { return m_GainLeft; }
  void Lose(bool restorable);

 private:
  ~SoundBuffer() override;
  bool Offers(REFIID iid) const override { return iid != IID_IDirectSoundNotify || Has(DSBCAPS_CTRLPOSITIONNOTIFY); }
  bool Has(DWORD control) const { return (m_Flags & control) != 0; }
  DWORD Frames() const { return DWORD(m_Data.size() / m_Format.nBlockAlign); }
  DWORD PlayFrame() const;
  DWORD WriteCursor() const;
  void UpdateGains();
  // A lock hands out a copy of its bytes, put in place by Unlock under the mix lock: the mixer
  // never reads bytes while a caller writes them (a ring that ran dry is written where it plays).
  struct Staged {
    DWORD offset;
    DWORD first;  // bytes up to the buffer's end; the rest wrap to its start
    std::vector<BYTE> bytes;
  };
  std::vector<Staged>::iterator FindStaged(const void* part1);

  com::ComPtr<SoundDevice> m_Device;
  DWORD m_Flags;
  WAVEFORMATEX m_Format;
  std::vector<BYTE> m_Data;
  std::vector<Staged> m_Staged;
  bool m_Playing = false;
  bool m_Looping = false;
  bool m_Lost = false;
  bool m_Restorable = true;
  LONG m_Volume = 0;
  LONG m_Pan = 0;
  DWORD m_Frequency;
  uint64_t m_Position = 0;  // frames, 32.32 fixed point
  float m_GainLeft = 1.0f;
  float m_GainRight = 1.0f;
};

}  // namespace vost::dsound
