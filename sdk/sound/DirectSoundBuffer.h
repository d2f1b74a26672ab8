// Every DirectSound buffer of the sound layer, each operation under the buffer's own lock,
// a lost buffer reported apart from other failures.
#pragma once

#include "platform/dsound/DSound.h"
#include "sdk/sound/SoundRuntime.h"

namespace VostGameSDK4th::Base::Sound {

class CDirectSound;

class IDSoundBuffer {
 public:
  virtual bool Create(const WAVEFORMATEX* format, DWORD bufferBytes, bool positionNotify) = 0;
  virtual void Release() = 0;
  virtual bool SetFormat(const WAVEFORMATEX* format) = 0;
  virtual bool GetFormat(WAVEFORMATEX* format) = 0;
  virtual bool SetVolume(LONG volume) = 0;
  virtual bool GetVolume(LONG* volume) = 0;
  virtual bool SetPan(LONG pan) = 0;
  virtual bool GetPan(LONG* pan) = 0;
  virtual bool SetFrequency(DWORD frequency) = 0;
  virtual bool GetFrequency(DWORD* frequency) = 0;
  virtual bool SetCurrentPosition(DWORD position) = 0;
  virtual bool GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  // 1 played, -1 buffer lost, 0 other failure (the same for Lock and Restore).
  virtual int Play(bool loop) = 0;
  virtual bool Stop() = 0;
  virtual int Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2) = 0;
  virtual bool Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  // 0 when the call failed, -1 when the buffer is lost, else 1; the status is stored in all but the first.
  virtual int GetStatus(DWORD* status) = 0;
  virtual int Restore() = 0;
  virtual IDirectSoundNotify* GetNotify() = 0;
  virtual ~IDSoundBuffer() = default;

  // Whether a status GetStatus stored says the buffer plays, once or looping.
  static bool IsPlayingStatus(DWORD status) { return status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING); }
};

class CDirectSoundBuffer : public IDSoundBuffer {
 public:
  explicit CDirectSoundBuffer(CDirectSound* device);
  CDirectSoundBuffer(const CDirectSoundBuffer&) = delete;
  CDirectSoundBuffer& operator=(const CDirectSoundBuffer&) = delete;

  bool Create(const WAVEFORMATEX* format, DWORD bufferBytes, bool positionNotify) override;
  void Release() override;
  bool SetFormat(const WAVEFORMATEX* format) override;
  bool GetFormat(WAVEFORMATEX* format) override;
  bool SetVolume(LONG volume) override;
  bool GetVolume(LONG* volume) override;
  bool SetPan(LONG pan) override;
  bool GetPan(LONG* pan) override;
  bool SetFrequency(DWORD frequency) override;
  bool GetFrequency(DWORD* frequency) override;
  bool SetCurrentPosition(DWORD position) override;
  bool GetCurrentPosition(DWORD* play, DWORD* write) override;
  int Play(bool loop) override;
  bool Stop() override;
  int Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2) override;
  bool Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  int GetStatus(DWORD* status) override;
  int Restore() override;
  IDirectSoundNotify* GetNotify() override;
  ~CDirectSoundBuffer() override;

  // The wrapped buffer, for tests that inject faults.
  IDirectSoundBuffer* GetInterface() { return m_Buffer; }

 protected:
  // Runs one DirectSound call under the lock; false without a buffer.
  template <typename Call>
  bool _Call(Call call);
  template <typename Call>
  int _CallLosable(Call call);

  CDirectSound* device;
  IDirectSoundBuffer* m_Buffer = nullptr;
  IDirectSoundNotify* m_Notify = nullptr;
  CCriticalSection lock;
};

class CDirectSoundPrimaryBuffer : public CDirectSoundBuffer {
 public:
  explicit CDirectSoundPrimaryBuffer(CDirectSound* device) : CDirectSoundBuffer(device) {}
  // `bufferBytes` is not used: the primary buffer's size is the device's.
  virtual bool CreatePrimary(const WAVEFORMATEX* format, DWORD bufferBytes);
  ~CDirectSoundPrimaryBuffer() override;
};

}  // namespace VostGameSDK4th::Base::Sound
