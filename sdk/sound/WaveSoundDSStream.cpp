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

bool IsPlayingStatus(DWORD status) { return status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING); }

void ZeroTail(void* part, DWORD filled, DWORD bytes) {
  if (part && filled < bytes) std::memset(static_cast<BYTE*>(part) + filled, 0, bytes - filled);
}

}  // namespace

CWaveSoundDSStream::CWaveSoundDSStream(CDirectSound* device) : device(device) {}

CWaveSoundDSStream::~CWaveSoundDSStream() {
  Close();
  thread.Stop();
}

DWORD CWaveSoundDSStream::_RingBytes() {
  const WAVEFORMATEX* format = audioFile.GetFormat();
  return format ? format->nAvgBytesPerSec * 3 : 0;
}

DWORD CWaveSoundDSStream::_Ahead(DWORD from, DWORD to) {
  return from <= to ? to - from : to + _RingBytes() - from;
}

bool CWaveSoundDSStream::Open(const std::string& name) {
  CCriticalLock guard(&lock);
  Close();
  if (!audioFile.Open(name)) return false;
  if (!_CreateBuffer(audioFile.GetFormat())) {
    audioFile.Close();
    return false;
  }
  fileName = name;
  loop = paused = starting = false;
  dataEnd = 0;
  resumePosition = 0.0;
  SetPosition(0.0);
  return true;
}

bool CWaveSoundDSStream::Load(const std::string& name, IAudioFile* file) {
  if (!file || !file->GetFormat()) return false;
  return Open(name);
}

void CWaveSoundDSStream::Close() {
  if (IsPlay()) Stop();
  thread.Stop();
  CCriticalLock guard(&lock);
  if (buffer) buffer->Release();
  buffer.reset();
  audioFile.Close();
  fileName.clear();
  resumePosition = 0.0;
  loop = paused = starting = false;
  dataEnd = 0;
}

bool CWaveSoundDSStream::_StartThread(const char* failureMessage) {
  startEvent.Reset();
  if (thread.Start(THREAD_PRIORITY_TIME_CRITICAL)) return true;
  starting = false;
  DebugLog(failureMessage);
  return false;
}

bool CWaveSoundDSStream::Play(bool loopFlag, double startSeconds) {
  if (IsPlay()) Stop();
  thread.Stop();  // a thread that ended by itself
  {
    CCriticalLock guard(&lock);
    if (!device || !buffer) return false;
    resumePosition = 0.0;
    loop = loopFlag;
    paused = false;
    starting = true;
    dataEnd = 0;
    audioFile.SetPosition(startSeconds);
    buffer->SetCurrentPosition(0);
    if (!_StartThread("CWaveSoundDSStream::Play() サウンド再生スレッド作成失敗")) return false;
  }
  startEvent.Wait(kStartWaitMilliseconds);
  return true;
}

bool CWaveSoundDSStream::Replay() {
  if (IsPlay()) Stop();
  thread.Stop();
  {
    CCriticalLock guard(&lock);
    if (!device || !buffer) return false;
    audioFile.SetPosition(resumePosition);
    paused = false;
    starting = true;
    dataEnd = 0;
    resumePosition = 0.0;
    buffer->SetCurrentPosition(0);
    if (!_StartThread("CWaveSoundDSStream::Replay() サウンド再生スレッド作成失敗")) return false;
  }
  startEvent.Wait(kStartWaitMilliseconds);
  return true;
}

void CWaveSoundDSStream::_EndThread(bool pause) {
  thread.RequestStop();
  thread.Stop();
  CCriticalLock guard(&lock);
  // A thread that a restore had just started may have started the ring after the fade stopped it.
  if (buffer) buffer->Stop();
  if (pause) resumePosition = GetPosition();
  paused = pause;
  if (!pause) {
    resumePosition = 0.0;
    loop = false;
  }
  starting = false;
  dataEnd = 0;
  audioFile.SetPosition(0.0);
  if (buffer) buffer->SetCurrentPosition(0);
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
    result = device && buffer;
    if (result && playing) result = FadeOutAndStop(*this, *buffer);
  }
  _EndThread(pause);
  return result;
}

bool CWaveSoundDSStream::SetPosition(double seconds) {
  CCriticalLock guard(&lock);
  return device && buffer && audioFile.SetPosition(seconds);
}

// The position heard: the file's read position less what the ring holds ahead of the play
// cursor, wrapped into the file for a looping sound or one whose data has ended.
double CWaveSoundDSStream::GetPosition() {
  CCriticalLock guard(&lock);
  const WAVEFORMATEX* format = audioFile.GetFormat();
  DWORD play = 0, write = 0;
  if (!device || !buffer || !format || format->nAvgBytesPerSec == 0 || !buffer->GetCurrentPosition(&play, &write))
    return 0.0;
  const double ahead = double(_Ahead(play, dataEnd)) / format->nAvgBytesPerSec;
  double position = audioFile.GetPosition() - ahead;
  if (position < 0.0) position += audioFile.GetLength();
  return position;
}

bool CWaveSoundDSStream::SetVolume(LONG value) {
  CCriticalLock guard(&lock);
  return SetBufferValue(device, buffer.get(), &CDirectSoundBuffer::SetVolume, value);
}

LONG CWaveSoundDSStream::GetVolume() {
  CCriticalLock guard(&lock);
  return GetBufferValue(device, buffer.get(), &CDirectSoundBuffer::GetVolume);
}

bool CWaveSoundDSStream::SetPan(LONG value) {
  CCriticalLock guard(&lock);
  return SetBufferValue(device, buffer.get(), &CDirectSoundBuffer::SetPan, value);
}

LONG CWaveSoundDSStream::GetPan() {
  CCriticalLock guard(&lock);
  return GetBufferValue(device, buffer.get(), &CDirectSoundBuffer::GetPan);
}

bool CWaveSoundDSStream::SetFrequency(DWORD value) {
  CCriticalLock guard(&lock);
  return SetBufferValue(device, buffer.get(), &CDirectSoundBuffer::SetFrequency, value);
}

DWORD CWaveSoundDSStream::GetFrequency() {
  CCriticalLock guard(&lock);
  return GetBufferValue(device, buffer.get(), &CDirectSoundBuffer::GetFrequency);
}

bool CWaveSoundDSStream::_IsPlayingNow() {
  CCriticalLock guard(&lock);
  DWORD status = 0;
  return device && buffer && ((buffer->GetStatus(&status) == 1 && IsPlayingStatus(status)) || starting);
}

bool CWaveSoundDSStream::IsPlay() {
  {
    CCriticalLock guard(&lock);
    if (!device || !buffer) return false;
    DWORD status = 0;
    int result = buffer->GetStatus(&status);
    if (result == 1) return IsPlayingStatus(status) || starting;
    if (result != -1) return false;
  }
  return Restore() && _IsPlayingNow();
}

bool CWaveSoundDSStream::IsPause() { return paused; }
bool CWaveSoundDSStream::IsLoop() { return loop; }

double CWaveSoundDSStream::GetLength() {
  CCriticalLock guard(&lock);
  return audioFile.GetLength();
}

std::string CWaveSoundDSStream::GetFileName() {
  CCriticalLock guard(&lock);
  return fileName;
}

bool CWaveSoundDSStream::_CreateBuffer(const WAVEFORMATEX* format) {
  if (buffer) buffer->Release();
  buffer.reset();
  if (!device || !format) return false;
  buffer = std::make_unique<CDirectSoundBuffer>(device);
  if (!buffer->Create(format, format->nAvgBytesPerSec * 3, false)) {
    buffer->Release();
    buffer.reset();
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
    if (!device || !buffer || !audioFile.GetFormat()) return false;
    if (buffer->GetStatus(&status) == 1) return true;
    wasPlaying = _IsPlayingNow() || thread.IsRunning();
    if (wasPlaying) buffer->Stop();
  }
  thread.RequestStop();
  thread.Stop();
  CCriticalLock guard(&lock);
  if (!_RebuildBuffer()) return false;
  starting = wasPlaying;
  if (!wasPlaying) return true;
  if (!thread.Start(THREAD_PRIORITY_TIME_CRITICAL)) {
    starting = false;
    DebugLog("CWaveSoundDSStream::Restore() サウンド再生スレッド作成失敗");
    return false;
  }
  return true;
}

// Called with the lock still held from the failed write or Play: a caller's IsPlay must not find
// the lost ring in between, or its Restore would replace this thread and its count of start-ups.
CWaveSoundDSStream::Run CWaveSoundDSStream::_RestoreAfterLoss() {
  return _RestoreInnerThread() ? Run::Lost : Run::NotRestored;
}

bool CWaveSoundDSStream::_RestoreInnerThread() {
  DebugLog("CWaveSoundDSStream::_RestoreInnerThread()");
  CCriticalLock guard(&lock);
  DWORD status = 0;
  if (!device || !buffer || !audioFile.GetFormat()) return false;
  if (buffer->GetStatus(&status) == 1) return true;
  buffer->Stop();
  if (!_RebuildBuffer()) return false;
  starting = true;
  return true;
}

// A new, silent ring with the old one's volume, pan, frequency and the position heard.
bool CWaveSoundDSStream::_RebuildBuffer() {
  const RestoreState state = RecordForRestore(*this);
  const double resume = resumePosition;
  if (!_CreateBuffer(audioFile.GetFormat()) || !device || !buffer) return false;
  buffer->SetCurrentPosition(0);
  ApplyAfterRestore(*this, state);
  resumePosition = resume;
  paused = state.paused;
  loop = state.loop;
  dataEnd = 0;
  return true;
}

int CWaveSoundDSStream::_WriteBuffer(DWORD offset, DWORD bytes, DWORD* written) {
  *written = 0;
  if (!device || !buffer) return -1;
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2) != 1) return -1;
  bool ended = false;
  auto fill = [&](void* part, DWORD partBytes) {
    if (!part || partBytes == 0) return;
    DWORD got = 0;
    if (!ended) {
      int end = 0;
      got = audioFile.Read(part, partBytes, loop, &end);
      *written += got;
      ended = !loop && end != 0;
    }
    ZeroTail(part, got, partBytes);
  };
  fill(part1, bytes1);
  fill(part2, bytes2);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return ended ? 1 : 0;
}

int CWaveSoundDSStream::_WriteBufferZero(DWORD offset, DWORD bytes) {
  if (!device || !buffer) return -1;
  void *part1 = nullptr, *part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  if (buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2) != 1) {
    DebugLog("CWaveSoundDSStream::_WriteBufferZero() Lock()に失敗しました");
    return -1;
  }
  ZeroTail(part1, 0, bytes1);
  ZeroTail(part2, 0, bytes2);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return 0;
}

void CWaveSoundDSStream::_StopPlayback() {
  buffer->Stop();
  resumePosition = 0.0;
  loop = paused = starting = false;
  dataEnd = 0;
  audioFile.SetPosition(0.0);
  buffer->SetCurrentPosition(0);
}

// A loss, or an underrun (the play cursor has overtaken the data written), starts the thread over:
// the ring is zeroed and filled again from the file's position, at most five times. After the
// last the buffer is stopped, so that the ring does not go on repeating what it holds.
void CWaveSoundDSStream::ThreadProc() {
  for (int startUp = 1; startUp <= kMostStartUps; ++startUp) {
    Feed feed;
    bool dataEnded = false;
    Run run = _StartUp(feed, dataEnded);
    if (run == Run::Ended && !dataEnded) run = _Refill(feed);
    if (run == Run::Ended) run = _WaitForEnd(feed);
    if (run == Run::NotRestored) break;
    if (run != Run::Lost || !thread.IsRunning()) return;
  }
  CCriticalLock guard(&lock);
  starting = false;
  if (buffer) buffer->Stop();
}

// Zeroes the ring, writes two seconds ahead of the write cursor and starts the buffer; Ended
// here means "on to the next phase".
CWaveSoundDSStream::Run CWaveSoundDSStream::_StartUp(Feed& feed, bool& dataEnded) {
  {
    CCriticalLock guard(&lock);
    if (!thread.IsRunning()) return Run::Stopped;
    if (!device || !buffer || !audioFile.GetFormat()) {
      starting = false;
      return Run::Stopped;
    }
    const DWORD ring = _RingBytes(), twoSeconds = ring / 3 * 2;
    if (_WriteBufferZero(0, ring) != 0) return _RestoreAfterLoss();
    DWORD write = 0, written = 0;
    buffer->GetCurrentPosition(&feed.lastPlay, &write);
    const int result = _WriteBuffer(write, twoSeconds, &written);
    feed.fill = (write + twoSeconds) % ring;
    dataEnd = (write + written) % ring;
    if (result == -1) {
      DebugLog("CWaveSoundDSStream::ThreadProc() バッファ初期化中にロスト");
      return _RestoreAfterLoss();
    }
    dataEnded = result == 1 && !loop;
    if (buffer->Play(true) != 1) return _RestoreAfterLoss();
    starting = false;
    startEvent.Set();
  }
  thread.Sleep(kRefillMilliseconds);
  return thread.IsRunning() ? Run::Ended : Run::Stopped;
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
      if (!thread.IsRunning()) return Run::Stopped;
      const DWORD ring = _RingBytes(), twoSeconds = ring / 3 * 2;
      DWORD play = 0, write = 0, written = 0;
      buffer->GetCurrentPosition(&play, &write);
      if (_IsOvertaken(feed, play, write)) return _RestoreAfterLoss();
      feed.lastPlay = play;
      const DWORD wanted = twoSeconds - _Ahead(write, feed.fill);
      const int result = wanted ? _WriteBuffer(feed.fill, wanted, &written) : 0;
      if (result == -1) return _RestoreAfterLoss();
      if (wanted) dataEnd = (feed.fill + written) % ring;
      feed.fill = (feed.fill + wanted) % ring;
      if (result == 1 && !loop) return Run::Ended;
    }
    thread.Sleep(kRefillMilliseconds);
    if (!thread.IsRunning()) return Run::Stopped;
  }
}

// The data has ended: keep silence ahead of the write cursor and stop the buffer once the
// play cursor has passed the end of the data (after wrapping first when the end lies behind it).
CWaveSoundDSStream::Run CWaveSoundDSStream::_WaitForEnd(Feed& feed) {
  DWORD lastPlay = 0, write = 0;
  bool waitingForWrap;
  {
    CCriticalLock guard(&lock);
    buffer->GetCurrentPosition(&lastPlay, &write);
    waitingForWrap = dataEnd <= lastPlay;
  }
  for (;;) {
    thread.Sleep(kEndPollMilliseconds);
    if (!thread.IsRunning()) return Run::Stopped;
    CCriticalLock guard(&lock);
    if (!thread.IsRunning()) return Run::Stopped;
    const DWORD ring = _RingBytes(), oneSecond = ring / 3, twoSeconds = oneSecond * 2;
    DWORD play = 0;
    buffer->GetCurrentPosition(&play, &write);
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
    if (play > dataEnd || wrapped) {
      _StopPlayback();
      return Run::Ended;
    }
  }
}

}  // namespace VostGameSDK4th::Base::Sound
