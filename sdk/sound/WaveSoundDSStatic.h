// Short sounds: the whole file decoded into one buffer of exactly its size.
#pragma once

#include "sdk/sound/WaveSoundDSBase.h"

#include <memory>

namespace VostGameSDK4th::Base::Sound {

class CDirectSound;

class CWaveSoundDSStatic : public IWaveSoundDSBase {
 public:
  explicit CWaveSoundDSStatic(CDirectSound* device);
  CWaveSoundDSStatic(const CWaveSoundDSStatic&) = delete;
  CWaveSoundDSStatic& operator=(const CWaveSoundDSStatic&) = delete;

  bool Open(const std::string& fileName) override;
  void Close() override;
  bool Play(bool loop, double startSeconds) override;
  bool Stop() override;
  bool Pause() override;
  bool Replay() override;
  bool SetPosition(double seconds) override;
  double GetPosition() override;
  bool SetVolume(LONG volume) override;
  LONG GetVolume() override;
  bool SetPan(LONG pan) override;
  LONG GetPan() override;
  bool SetFrequency(DWORD hertz) override;
  DWORD GetFrequency() override;
  bool IsPlay() override;
  bool IsPause() override;
  bool IsLoop() override;
  double GetLength() override;
  std::string GetFileName() override;
  ~CWaveSoundDSStatic() override;
  bool Restore() override;
  bool Load(const std::string& fileName, IAudioFile* file) override;

  CDirectSoundBuffer* GetBuffer() { return m_Buffer.get(); }

 private:
  // Playing or looping by the buffer's status, without restoring a lost buffer.
  bool _IsPlaying();
  bool _PlayBuffer();
  // Whether a sound that does not loop has reached its end, by its play cursor.
  bool _HasPlayedThrough();

  CDirectSound* device;
  std::unique_ptr<CDirectSoundBuffer> m_Buffer;
  std::string m_FileName;
  double m_Length = 0.0;
  DWORD m_BytesPerSecond = 0;
  bool m_Loop = false;
  bool m_Paused = false;
  // Whether the sound is meant to be playing: set by a successful Play or Replay, cleared by Stop
  // and Pause, refreshed by every status read. A lost buffer has lost its own playing flag.
  bool m_Playing = false;
  DWORD m_BufferBytes = 0;
};

}  // namespace VostGameSDK4th::Base::Sound
