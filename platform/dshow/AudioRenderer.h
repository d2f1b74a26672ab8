// The audio renderer: plays a movie's sound through a streaming secondary buffer of the calling
// thread's DirectSound device, so the game's mix, volume and balance apply to it, and gives the
// graph its clock while the sound plays.
#pragma once

#include "platform/dsound/DSound.h"
#include "platform/dshow/BaseVideoRenderer.h"
#include "platform/dshow/MovieSound.h"

#include <memory>
#include <mutex>
#include <thread>

namespace vost::dshow {

class AudioRenderer : public com::ComObject<com::Implements<IBaseFilter, &IID_IBaseFilter>> {
 public:
  // Takes the calling thread's DirectSound device (none: nothing can connect).
  AudioRenderer();

  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;

  // Connects the sound from `from`: a secondary buffer for it on the device.
  HRESULT Connect(IPin* from, std::shared_ptr<MovieSound> sound);
  void Disconnect();
  bool IsConnected();

  // Plays the sound from `from` seconds up to `stop`: the ring is filled before the buffer
  // starts, then refilled by the renderer's thread.
  void Start(double from, double stop);
  // Stops the buffer and the thread; any thread may call it.
  void Halt();
  // Seconds since Start: the sound's played frames while it plays, then the platform's clock
  // from the end of the sound on.
  double Elapsed();

  HRESULT SetVolume(long volume);
  HRESULT SetPan(long pan);

 private:
  ~AudioRenderer() override;
  // Counts the frames the buffer played since the last look. Under m_Lock.
  void Poll();
  // Writes sound (silence after its end) into the free part of the ring. Under m_Lock.
  void Fill();
  bool Drained() const { return m_SoundEnded && m_Played >= m_SoundFrames; }
  void Feed();

  com::ComPtr<IDirectSound> m_Device;
  com::ComPtr<LinkedPin> m_Input;
  std::mutex m_HaltLock;  // one Start or Halt at a time; taken before m_Lock
  std::mutex m_Lock;
  std::shared_ptr<MovieSound> m_Sound;
  com::ComPtr<IDirectSoundBuffer> m_Buffer;
  long m_Volume = 0, m_Pan = 0;
  uint64_t m_Written = 0;      // frames written into the ring since Start, silence included
  uint64_t m_Played = 0;       // frames played since Start
  uint64_t m_SoundFrames = 0;  // frames of sound written since Start
  uint64_t m_FramesLeft = 0;   // frames of sound before the stop time
  DWORD m_LastPlayFrame = 0;
  bool m_SoundEnded = false;
  DWORD m_DrainTick = 0;
  bool m_DrainSeen = false;
  HANDLE m_HaltEvent;
  std::thread m_Thread;
};

}  // namespace vost::dshow
