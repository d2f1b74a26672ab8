// The DirectSound device object: buffers, cooperative level and the audio output.
#pragma once

#include "platform/dsound/DSound.h"
#include "platform/win32/com/ComObject.h"

#include <mutex>
#include <vector>

class SoundBuffer;

// Whether tests arranged for this Play to find its buffer lost (counts the loss down).
bool TakeInjectedPlayLoss();

class SoundDevice final : public vost::com::ComObject<vost::com::Implements<IDirectSound, &IID_IDirectSound>> {
 public:
  SoundDevice();

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
  HRESULT GetCaps(LPDSCAPS caps) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Initialize(const GUID* device) override;

  // Guards every buffer's state against the mixer.
  std::mutex& MixLock() { return mixLock; }
  // Under MixLock.
  DWORD CooperativeLevel() const { return level; }
  void Attach(SoundBuffer* buffer);
  void Detach(SoundBuffer* buffer);

  // Mixes the next `frames` output frames of every playing buffer into `out` (stereo).
  void Render(short* out, DWORD frames);

 private:
  ~SoundDevice() override;
  HRESULT OpenOutput();
  void CloseOutput();
  HRESULT CreatePrimary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer);
  HRESULT CreateSecondary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer);

  std::mutex mixLock;
  bool initialized = false;
  bool virtualClock = false;
  DWORD level = 0;
  DWORD output = 0;  // the SDL audio device, 0 while none is open
  std::vector<SoundBuffer*> buffers;
  SoundBuffer* primary = nullptr;
  std::vector<float> mix;
};
