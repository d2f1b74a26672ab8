// A DirectSound buffer: the primary buffer (format and master volume of the output) or a
// secondary buffer of PCM data that the device mixes while it plays.
#pragma once

#include "platform/dsound/DSound.h"
#include "platform/dsound/Mixer.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/com/ComPtr.h"

#include <vector>

class SoundDevice;

// Checks a PCM format the way DirectSound does before it accepts it for a buffer.
bool IsPlayableFormat(const WAVEFORMATEX* format);

class SoundBuffer final : public vost::com::ComObject<vost::com::Implements<IDirectSoundBuffer, &IID_IDirectSoundBuffer>,
                                                     vost::com::Implements<IDirectSoundNotify, &IID_IDirectSoundNotify>> {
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

  bool IsPrimary() const { return (flags & DSBCAPS_PRIMARYBUFFER) != 0; }
  // Under the device's mix lock.
  void MixInto(float* mix, DWORD frames);
  float MasterGain() const { return gainLeft; }
  void Lose(bool restorable);

 private:
  ~SoundBuffer() override;
  bool Offers(REFIID iid) const override { return iid != IID_IDirectSoundNotify || Has(DSBCAPS_CTRLPOSITIONNOTIFY); }
  bool Has(DWORD control) const { return (flags & control) != 0; }
  DWORD Frames() const { return DWORD(data.size() / format.nBlockAlign); }
  DWORD PlayFrame() const;
  DWORD WriteCursor() const;
  void UpdateGains();
  bool InBuffer(const void* part, DWORD bytes) const;

  vost::com::ComPtr<SoundDevice> device;
  DWORD flags;
  WAVEFORMATEX format;
  std::vector<BYTE> data;
  bool playing = false;
  bool looping = false;
  bool lost = false;
  bool restorable = true;
  LONG volume = 0;
  LONG pan = 0;
  DWORD frequency;
  uint64_t position = 0;  // frames, 32.32 fixed point
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
};
