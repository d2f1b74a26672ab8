// Long sounds: a ring buffer of three seconds, refilled once a second by a thread of its own.
#pragma once

#include "sdk/sound/WaveSoundDSBase.h"

#include <memory>

namespace VostGameSDK4th::Base::Sound {

class CDirectSound;

class CWaveSoundDSStream : public IWaveSoundDSBase {
 public:
  explicit CWaveSoundDSStream(CDirectSound* device);
  CWaveSoundDSStream(const CWaveSoundDSStream&) = delete;
  CWaveSoundDSStream& operator=(const CWaveSoundDSStream&) = delete;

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
  ~CWaveSoundDSStream() override;
  bool Restore() override;
  bool Load(const std::string& fileName, IAudioFile* file) override;

  CDirectSoundBuffer* GetBuffer() { return m_Buffer.get(); }

 private:
  // The streaming thread. A member rather than a base: the thread's Stop and the sound's Stop
  // differ in their results.
  class StreamThread : public CThread {
   public:
    explicit StreamThread(CWaveSoundDSStream* owner) : m_Owner(owner) {}
    ~StreamThread() override { Stop(); }
    void ThreadProc() override { m_Owner->ThreadProc(); }

   private:
    CWaveSoundDSStream* m_Owner;
  };
  // Lost: the ring was lost and has been restored, the thread starts over; NotRestored: it gives up.
  enum class Run { kEnded, kStopped, kLost, kNotRestored };
  // How far the thread has written (the fill position) and the play cursor when it last looked.
  struct Feed {
    DWORD fill = 0;
    DWORD lastPlay = 0;
  };

  void ThreadProc();
  // The ring's size (three seconds) and the distance from one offset forward to another.
  DWORD _RingBytes();
  DWORD _Ahead(DWORD from, DWORD to);
  bool _IsPlayingNow();
  bool _StartThread(const char* failureMessage);
  // Ends the streaming thread without holding the lock, then resets the state.
  void _EndThread(bool pause);
  bool _FadeOutAndEndThread(bool pause);
  Run _StartUp(Feed& feed, bool& dataEnded);
  Run _Refill(Feed& feed);
  Run _WaitForEnd(Feed& feed);
  bool _IsOvertaken(const Feed& feed, DWORD play, DWORD write);
  int _WriteBuffer(DWORD offset, DWORD bytes, DWORD* written);
  int _WriteBufferZero(DWORD offset, DWORD bytes);
  void _StopPlayback();
  bool _CreateBuffer(const WAVEFORMATEX* format);
  Run _RestoreAfterLoss();
  bool _RestoreInnerThread();
  bool _RebuildBuffer();

  CDirectSound* device;
  std::unique_ptr<CDirectSoundBuffer> m_Buffer;
  std::string m_FileName;
  CAudioFile m_AudioFile;
  bool m_Loop = false;
  bool m_Paused = false;
  bool m_Starting = false;
  DWORD m_DataEnd = 0;
  double m_ResumePosition = 0.0;
  CEventManual m_StartEvent;
  CCriticalSection lock;
  StreamThread m_Thread{this};
};

}  // namespace VostGameSDK4th::Base::Sound
