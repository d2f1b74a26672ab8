#include "sdk/sound/WaveSoundDSStream.h"

#include "sdk/sound/DirectSound.h"
#include "sdk/sound/DirectSoundBuffer.h"

#include <cstring>

namespace VostGameSDK4th::Base::Sound {
namespace {

constexpr DWORD kRefillMilliseconds = 1000;
constexpr DWORD kEndPollMilliseconds = 10;
constexpr DWORD kStartWaitMilliseconds = 500;
constexpr int kMostStartUps = 5;

void ZeroTail(void* part, DWORD filled, DWORD bytes) {
  if (part && filled < bytes) std::memset(static_cast<BYTE*>(part) + filled, 0, bytes - filled);
}

}  // namespace

CWaveSoundDSStream::CWaveSoundDSStream(CDirectSound* device) : device(device) {}

CWaveSoundDSStream::~CWaveSoundDSStream() {
  Close();
  m_Thread.Stop();
}

DWORD CWaveSoundDSStream::_RingBytes() {
  const WAVEFORMATEX* format = m_AudioFile.GetFormat();
  return format ? format->nAvgBytesPerSec * 3 : 0;
}

DWORD CWaveSoundDSStream::_Ahead(DWORD from, DWORD to) {
  return from <= to ? to - from : to + _RingBytes() - from;
}

bool CWaveSoundDSStream::Open(const std::string& name) {
  CCriticalLock guard(&lock);
  Close();
  if (!m_AudioFile.Open(name)) return false;
  if (!_CreateBuffer(m_AudioFile.GetFormat())) {
    m_AudioFile.Close();
    return false;
  }
  m_FileName = name;
  m_Loop = m_Paused = m_Starting = false;
  m_DataEnd = 0;
  m_ResumePosition = 0.0;
  SetPosition(0.0);
  return true;
}

bool CWaveSoundDSStream::Load(const std::string& name, IAudioFile* file) {
  if (!file || !file->GetFormat()) return false;
  return Open(name);
}

void CWaveSoundDSStream::Close() {
  if (IsPlay()) Stop();
  m_Thread.Stop();
  CCriticalLock guard(&lock);
  if (m_Buffer) m_Buffer->Release();
  m_Buffer.reset();
  m_AudioFile.Close();
  m_FileName.clear();
  m_ResumePosition = 0.0;
  m_Loop = m_Paused = m_Starting = false;
  m_DataEnd = 0;
}

bool CWaveSoundDSStream::_StartThread(const char* failureMessage) {
  m_StartEvent.Reset();
  if (m_Thread.Start(THREAD_PRIORITY_TIME_CRITICAL)) return true;
  m_Starting = false;
  DebugLog(failureMessage);
  return false;
}

bool CWaveSoundDSStream::Play(bool loopFlag, double startSeconds) {
  if (IsPlay()) Stop();
  m_Thread.Stop();  // a thread that ended by itself
  {
    CCriticalLock guard(&lock);
    if (!device || !m_Buffer) return false;
    m_ResumePosition = 0.0;
    m_Loop = loopFlag;
    m_Paused = false;
    m_Starting = true;
    m_DataEnd = 0;
    m_AudioFile.SetPosition(startSeconds);
    m_Buffer->SetCurrentPosition(0);
    if (!_StartThread("CWaveSoundDSStream::Play() サウンド再生スレッド作成失敗")) return false;
  }
  m_StartEvent.Wait(kStartWaitMilliseconds);
  return true;
}

bool CWaveSoundDSStream::Replay() {
  if (IsPlay()) Stop();
  m_Thread.Stop();
  {
    CCriticalLock guard(&lock);
    if (!device || !m_Buffer) return false;
    m_AudioFile.SetPosition(m_ResumePosition);
    m_Paused = false;
    m_Starting = true;
    m_DataEnd = 0;
    m_ResumePosition = 0.0;
    m_Buffer->SetCurrentPosition(0);
    if (!_StartThread("CWaveSoundDSStream::Replay() サウンド再生スレッド作成失敗")) return false;
  }
  m_StartEvent.Wait(kStartWaitMilliseconds);
  return true;
}

void CWaveSoundDSStream::_EndThread(bool pause) {
  m_Thread.RequestStop();
  m_Thread.Stop();
  CCriticalLock guard(&lock);
  // A thread that a restore had just started may have started the ring after the fade stopped it.
  if (m_Buffer) m_Buffer->Stop();
  if (pause) m_ResumePosition = GetPosition();
  m_Paused = pause;
  if (!pause) {
    m_ResumePosition = 0.0;
    m_Loop = false;
  }
  m_Starting = false;
  m_DataEnd = 0;
  m_AudioFile.SetPosition(0.0);
  if (m_Buffer) m_Buffer->SetCurrentPosition(0);
}

bool CWaveSoundDSStream::Stop() { return _FadeOutAndEndThread(false); }

bool CWaveSoundDSStream::Pause() { return _FadeOutAndEndThread(true); }

// IsPlay restores a lost ring first, so the stream is left with a working one. It is asked
// without the lock held: a restore waits for the streaming thread, which needs the lock.
bool CWaveSoundDSStream::_FadeOutAndEndThread(bool pause) {
  const bool playing = IsPlay();
  bool result;
  {
    CCriticalLock guard(&lock);
    result = device && m_Buffer;
    if (result && playing) result = FadeOutAndStop(*this, *m_Buffer);
  }
  _EndThread(pause);
  return result;
}

bool CWaveSoundDSStream::SetPosition(double seconds) {
  CCriticalLock guard(&lock);
  return device && m_Buffer && m_AudioFile.SetPosition(seconds);
}

// The position heard: the file's read position less what the ring holds ahead of the play
// cursor, wrapped into the file for a looping sound or one whose data has ended.
double CWaveSoundDSStream::GetPosition() {
  CCriticalLock guard(&lock);
  const WAVEFORMATEX* format = m_AudioFile.GetFormat();
  DWORD play = 0, write = 0;
  if (!device || !m_Buffer || !format || format->nAvgBytesPerSec == 0 || !m_Buffer->GetCurrentPosition(&play, &write))
    return 0.0;
  const double ahead = double(_Ahead(play, m_DataEnd)) / format->nAvgBytesPerSec;
  double position = m_AudioFile.GetPosition() - ahead;
  if (position < 0.0) position += m_AudioFile.GetLength();
  return position;
}

bool CWaveSoundDSStream::SetVolume(LONG value) {
  CCriticalLock guard(&lock);
  return SetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::SetVolume, value);
}

LONG CWaveSoundDSStream::GetVolume() {
  CCriticalLock guard(&lock);
  return GetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::GetVolume);
}

bool CWaveSoundDSStream::SetPan(LONG value) {
  CCriticalLock guard(&lock);
  return SetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::SetPan, value);
}

LONG CWaveSoundDSStream::GetPan() {
  CCriticalLock guard(&lock);
  return GetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::GetPan);
}

bool CWaveSoundDSStream::SetFrequency(DWORD value) {
  CCriticalLock guard(&lock);
  return SetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::SetFrequency, value);
}

DWORD CWaveSoundDSStream::GetFrequency() {
  CCriticalLock guard(&lock);
  return GetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::GetFrequency);
}

bool CWaveSoundDSStream::_IsPlayingNow() {
  CCriticalLock guard(&lock);
  DWORD status = 0;
  return device && m_Buffer && ((m_Buffer->GetStatus(&status) == 1 && IDSoundBuffer::IsPlayingStatus(status)) || m_Starting);
}

bool CWaveSoundDSStream::IsPlay() {
  {
    CCriticalLock guard(&lock);
    if (!device || !m_Buffer) return false;
    DWORD status = 0;
    int result = m_Buffer->GetStatus(&status);
    if (result == 1) return IDSoundBuffer::IsPlayingStatus(status) || m_Starting;
    if (result != -1) return false;
  }
  return Restore() && _IsPlayingNow();
}

bool CWaveSoundDSStream::IsPause() { return m_Paused; }
bool CWaveSoundDSStream::IsLoop() { return m_Loop; }

double CWaveSoundDSStream::GetLength() {
  CCriticalLock guard(&lock);
  return m_AudioFile.GetLength();
}

std::string CWaveSoundDSStream::GetFileName() {
  CCriticalLock guard(&lock);
  return m_FileName;
}

bool CWaveSoundDSStream::_CreateBuffer(const WAVEFORMATEX* format) {
  if (m_Buffer) m_Buffer->Release();
  m_Buffer.reset();
  if (!device || !format) return false;
  m_Buffer = std::make_unique<CDirectSoundBuffer>(device);
  if (!m_Buffer->Create(format, format->nAvgBytesPerSec * 3, false)) {
    m_Buffer->Release();
    m_Buffer.reset();
    return false;
  }
  return true;
}

// A lost buffer no longer reports playing: the stream counts as playing while its thread runs.
// That is read without another restore, so a buffer that stays lost makes this give up rather
// than call itself again through IsPlay.
bool CWaveSoundDSStream::Restore() {
  DebugLog("CWaveSoundDSStream::Restore()");
  bool wasPlaying;
  {
    CCriticalLock guard(&lock);
    DWORD status = 0;
    if (!device || !m_Buffer || !m_AudioFile.GetFormat()) return false;
    if (m_Buffer->GetStatus(&status) == 1) return true;
    wasPlaying = _IsPlayingNow() || m_Thread.IsRunning();
    if (wasPlaying) m_Buffer->Stop();
  }
  m_Thread.RequestStop();
  m_Thread.Stop();
  CCriticalLock guard(&lock);
  if (!_RebuildBuffer()) return false;
  m_Starting = wasPlaying;
  if (!wasPlaying) return true;
  if (!m_Thread.Start(THREAD_PRIORITY_TIME_CRITICAL)) {
    m_Starting = false;
    DebugLog("CWaveSoundDSStream::Restore() サウンド再生スレッド作成失敗");
    return false;
  }
  return true;
}

// Called with the lock still held from the failed write or Play: a caller's IsPlay must not find
// the lost ring in between, or its Restore would replace this thread and its count of start-ups.
CWaveSoundDSStream::Run CWaveSoundDSStream::_RestoreAfterLoss() {
  return _RestoreInnerThread() ? Run::kLost : Run::kNotRestored;
}

bool CWaveSoundDSStream::_RestoreInnerThread() {
  DebugLog("CWaveSoundDSStream::_RestoreInnerThread()");
  CCriticalLock guard(&lock);
  DWORD status = 0;
  if (!device || !m_Buffer || !m_AudioFile.GetFormat()) return false;
  if (m_Buffer->GetStatus(&status) == 1) return true;
  m_Buffer->Stop();
  if (!_RebuildBuffer()) return false;
  m_Starting = true;
  return true;
}

// A new, silent ring with the old one's volume, pan, frequency and the position heard.
bool CWaveSoundDSStream::_RebuildBuffer() {
  const RestoreState state = RecordForRestore(*this);
  const double resume = m_ResumePosition;
  if (!_CreateBuffer(m_AudioFile.GetFormat()) || !device || !m_Buffer) return false;
  m_Buffer->SetCurrentPosition(0);
  ApplyAfterRestore(*this, state);
  m_ResumePosition = resume;
  m_Paused = state.paused;
  m_Loop = state.loop;
  m_DataEnd = 0;
  return true;
}

int CWaveSoundDSStream::_WriteBuffer(DWORD offset, DWORD bytes, DWORD* written) {
  *written = 0;
  if (!device || !m_Buffer) return -1;
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (m_Buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2) != 1) return -1;
  bool ended = false;
  auto fill = [&](void* part, DWORD partBytes) {
    if (!part || partBytes == 0) return;
    DWORD got = 0;
    if (!ended) {
      int end = 0;
      got = m_AudioFile.Read(part, partBytes, m_Loop, &end);
      *written += got;
      ended = !m_Loop && end != 0;
    }
    ZeroTail(part, got, partBytes);
  };
  fill(part1, bytes1);
  fill(part2, bytes2);
  m_Buffer->Unlock(part1, bytes1, part2, bytes2);
  return ended ? 1 : 0;
}

int CWaveSoundDSStream::_WriteBufferZero(DWORD offset, DWORD bytes) {
  if (!device || !m_Buffer) return -1;
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (m_Buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2) != 1) {
    DebugLog("CWaveSoundDSStream::_WriteBufferZero() Lock()に失敗しました");
    return -1;
  }
  ZeroTail(part1, 0, bytes1);
  ZeroTail(part2, 0, bytes2);
  m_Buffer->Unlock(part1, bytes1, part2, bytes2);
  return 0;
}

void CWaveSoundDSStream::_StopPlayback() {
  m_Buffer->Stop();
  m_ResumePosition = 0.0;
  m_Loop = m_Paused = m_Starting = false;
  m_DataEnd = 0;
  m_AudioFile.SetPosition(0.0);
  m_Buffer->SetCurrentPosition(0);
}

// A loss, or an underrun (the play cursor has overtaken the data written), starts the thread over:
// the ring is zeroed and filled again from the file's position, at most five times. After the
// last the buffer is stopped, so that the ring does not go on repeating what it holds.
void CWaveSoundDSStream::ThreadProc() {
  for (int startUp = 1; startUp <= kMostStartUps; ++startUp) {
    Feed feed;
    bool dataEnded = false;
    Run run = _StartUp(feed, dataEnded);
    if (run == Run::kEnded && !dataEnded) run = _Refill(feed);
    if (run == Run::kEnded) run = _WaitForEnd(feed);
    if (run == Run::kNotRestored) break;
    if (run != Run::kLost || !m_Thread.IsRunning()) return;
  }
  CCriticalLock guard(&lock);
  m_Starting = false;
  if (m_Buffer) m_Buffer->Stop();
}

// Zeroes the ring, writes two seconds ahead of the write cursor and starts the buffer; Ended
// here means "on to the next phase".
CWaveSoundDSStream::Run CWaveSoundDSStream::_StartUp(Feed& feed, bool& dataEnded) {
  {
    CCriticalLock guard(&lock);
    if (!m_Thread.IsRunning()) return Run::kStopped;
    if (!device || !m_Buffer || !m_AudioFile.GetFormat()) {
      m_Starting = false;
      return Run::kStopped;
    }
    const DWORD ring = _RingBytes(), twoSeconds = ring / 3 * 2;
    if (_WriteBufferZero(0, ring) != 0) return _RestoreAfterLoss();
    DWORD write = 0, written = 0;
    m_Buffer->GetCurrentPosition(&feed.lastPlay, &write);
    const int result = _WriteBuffer(write, twoSeconds, &written);
    feed.fill = (write + twoSeconds) % ring;
    m_DataEnd = (write + written) % ring;
    if (result == -1) {
      DebugLog("CWaveSoundDSStream::ThreadProc() バッファ初期化中にロスト");
      return _RestoreAfterLoss();
    }
    dataEnded = result == 1 && !m_Loop;
    if (m_Buffer->Play(true) != 1) return _RestoreAfterLoss();
    m_Starting = false;
    m_StartEvent.Set();
  }
  m_Thread.Sleep(kRefillMilliseconds);
  return m_Thread.IsRunning() ? Run::kEnded : Run::kStopped;
}

// The play cursor has reached the fill position since the thread last looked: it has moved at least
// as far as there was data ahead of it then, or the write cursor stands past the fill position (more
// than the two seconds the thread ever writes ahead of it).
bool CWaveSoundDSStream::_IsOvertaken(const Feed& feed, DWORD play, DWORD write) {
  const DWORD twoSeconds = _RingBytes() / 3 * 2;
  return _Ahead(feed.lastPlay, play) >= _Ahead(feed.lastPlay, feed.fill) || _Ahead(write, feed.fill) > twoSeconds;
}

// Tops the ring up to two seconds ahead of the write cursor once a second.
CWaveSoundDSStream::Run CWaveSoundDSStream::_Refill(Feed& feed) {
  for (;;) {
    {
      CCriticalLock guard(&lock);
      if (!m_Thread.IsRunning()) return Run::kStopped;
      const DWORD ring = _RingBytes(), twoSeconds = ring / 3 * 2;
      DWORD play = 0, write = 0, written = 0;
      m_Buffer->GetCurrentPosition(&play, &write);
      if (_IsOvertaken(feed, play, write)) return _RestoreAfterLoss();
      feed.lastPlay = play;
      const DWORD wanted = twoSeconds - _Ahead(write, feed.fill);
      const int result = wanted ? _WriteBuffer(feed.fill, wanted, &written) : 0;
      if (result == -1) return _RestoreAfterLoss();
      if (wanted) m_DataEnd = (feed.fill + written) % ring;
      feed.fill = (feed.fill + wanted) % ring;
      if (result == 1 && !m_Loop) return Run::kEnded;
    }
    m_Thread.Sleep(kRefillMilliseconds);
    if (!m_Thread.IsRunning()) return Run::kStopped;
  }
}

// The data has ended: keep silence ahead of the write cursor and stop the buffer once the
// play cursor has passed the end of the data (after wrapping first when the end lies behind it).
CWaveSoundDSStream::Run CWaveSoundDSStream::_WaitForEnd(Feed& feed) {
  DWORD lastPlay = 0, write = 0;
  bool waitingForWrap;
  {
    CCriticalLock guard(&lock);
    m_Buffer->GetCurrentPosition(&lastPlay, &write);
    waitingForWrap = m_DataEnd <= lastPlay;
  }
  for (;;) {
    m_Thread.Sleep(kEndPollMilliseconds);
    if (!m_Thread.IsRunning()) return Run::kStopped;
    CCriticalLock guard(&lock);
    if (!m_Thread.IsRunning()) return Run::kStopped;
    const DWORD ring = _RingBytes(), oneSecond = ring / 3, twoSeconds = oneSecond * 2;
    DWORD play = 0;
    m_Buffer->GetCurrentPosition(&play, &write);
    const DWORD ahead = _Ahead(write, feed.fill);
    if (ahead <= oneSecond && _WriteBufferZero(feed.fill, twoSeconds - ahead) == 0)
      feed.fill = (feed.fill + twoSeconds - ahead) % ring;
    bool wrapped = lastPlay > play;
    lastPlay = play;
    if (waitingForWrap) {
      if (!wrapped) continue;
      waitingForWrap = false;
      wrapped = false;
    }
    if (play > m_DataEnd || wrapped) {
      _StopPlayback();
      return Run::kEnded;
    }
  }
}

}  // namespace VostGameSDK4th::Base::Sound
