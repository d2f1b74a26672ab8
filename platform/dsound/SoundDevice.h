// The DirectSound device object: buffers, cooperative level and the audio output.
#pragma once

#include "platform/dsound/DSound.h"
#include "platform/win32/com/ComObject.h"

#include <mutex>
#include <vector>

namespace vost::dsound {

class SoundBuffer;

// The device that sound of the calling thread's windows goes to, with a reference for the caller:
// the newest device given a cooperative level for a window of this thread, else the newest device
// given one at all; null when there is none. The movie graph plays its sound there.
IDirectSound* AcquireDeviceOfCallingThread();

// Whether tests arranged for this Play to find its buffer lost (counts the loss down).
bool TakeInjectedPlayLoss();

class SoundDevice final : public com::ComObject<com::Implements<IDirectSound, &IID_IDirectSound>> {
 public:
  SoundDevice();

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
  HRESULT GetCaps(LPDSCAPS caps) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Initialize(const GUID* device) override;

  // Guards every buffer's state against the mixer.
  std::mutex& MixLock() { return m_MixLock; }
  // Under MixLock.
  DWORD CooperativeLevel() const { return m_Level; }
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

  std::mutex m_MixLock;
  bool m_Initialized = false;
  bool m_VirtualClock = false;
  DWORD m_Level = 0;
  DWORD m_Output = 0;  // the SDL audio device, 0 while none is open
  std::vector<SoundBuffer*> m_Buffers;
  SoundBuffer* m_Primary = nullptr;
  std::vector<float> m_Mix;
};

}  // namespace vost::dsound
