/*
 * Plays a sound from one buffer: Load sizes it by the file's length, fills it and resets the
 * state, after which Play, Stop, Pause and Replay only move, start or stop it. When _PlayBuffer or
 * IsPlay finds the buffer lost, Restore opens the file again by name and carries the settings
 * over. m_Playing, m_Paused and m_Loop hold what a lost buffer can no longer tell.
 */
#include "sdk/sound/WaveSoundDSStatic.h"

#include "sdk/sound/DirectSound.h"
#include "sdk/sound/DirectSoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace VostGameSDK4th::Base::Sound {
CWaveSoundDSStatic::CWaveSoundDSStatic(CDirectSound* device) : device(device) {}

CWaveSoundDSStatic::~CWaveSoundDSStatic() { Close(); }

bool CWaveSoundDSStatic::Open(const std::string& name) {
  Close();
  CAudioFile file;
  if (!file.Open(name)) return false;
  bool loaded = Load(name, &file);
  file.Close();
  return loaded;
}

// Reads from the caller's open file and leaves closing it to the caller. A failure leaves the
// sound without a buffer.
bool CWaveSoundDSStatic::Load(const std::string& name, IAudioFile* file) {
  Close();
  const WAVEFORMATEX* format = file ? file->GetFormat() : nullptr;
  if (!format) return false;
  // 1.5 s at 176400 bytes per second gives 264600 bytes; a length that comes to 0 bytes is
  // refused.
  const DWORD bytes = DWORD(int64_t(file->GetLength() * format->nAvgBytesPerSec));
  if (bytes == 0) return false;
  m_Buffer = std::make_unique<CDirectSoundBuffer>(device);
  if (!m_Buffer->Create(format, bytes, false)) {
    m_Buffer.reset();
    return false;
  }
  void* part = nullptr;
  DWORD partBytes = 0;
  // Locking from offset 0 for the whole size cannot wrap, so no second part is asked for.
  if (m_Buffer->Lock(0, bytes, &part, &partBytes, nullptr, nullptr) != 1) {
    Close();
    return false;
  }
  file->Read(part, partBytes, false, nullptr);
  if (!m_Buffer->Unlock(part, partBytes, nullptr, 0)) {
    Close();
    return false;
  }
  m_FileName = name;
  m_Length = file->GetLength();
  m_BytesPerSecond = format->nAvgBytesPerSec;
  m_BufferBytes = bytes;
  m_Loop = m_Paused = m_Playing = false;
  // Needs m_BytesPerSecond set above: SetPosition refuses while it is 0.
  SetPosition(0.0);
  return true;
}

void CWaveSoundDSStatic::Close() {
  // Stop fades through the buffer, so it has to run before the release.
  Stop();
  if (m_Buffer) m_Buffer->Release();
  m_Buffer.reset();
  m_FileName.clear();
  m_Length = 0.0;
  m_BytesPerSecond = 0;
  m_BufferBytes = 0;
  m_Loop = m_Paused = m_Playing = false;
}

// A lost buffer is rebuilt once and played again.
bool CWaveSoundDSStatic::_PlayBuffer() {
  switch (m_Buffer->Play(m_Loop)) {
    case 1:
      m_Playing = true;
      return true;
    case -1:
      // Restore replaces m_Buffer or may leave none, hence the second check. A second loss counts
      // as failure and is not retried.
      m_Playing = Restore() && m_Buffer && m_Buffer->Play(m_Loop) == 1;
      return m_Playing;
    default:
      return false;
  }
}

bool CWaveSoundDSStatic::Play(bool loopFlag, double startSeconds) {
  m_Paused = false;
  if (!device || !m_Buffer) return false;
  if (IsPlay()) Stop();
  // Set before starting, so that playback begins at the requested place and not where the cursor
  // was left.
  SetPosition(startSeconds);
  m_Loop = loopFlag;
  return _PlayBuffer();
}

bool CWaveSoundDSStatic::Stop() {
  // Cleared before IsPlay, which may restore a lost buffer: with m_Playing still set, Restore
  // could start the sound that is being stopped.
  m_Paused = m_Playing = false;
  if (!device || !m_Buffer) return false;
  if (!IsPlay()) return true;
  bool stopped = FadeOutAndStop(*this, *m_Buffer);
  SetPosition(0.0);
  return stopped;
}

bool CWaveSoundDSStatic::Pause() {
  if (!device || !m_Buffer || m_Paused) return false;
  // Set before IsPlay so that a restore inside it records the pause and carries it to the new
  // buffer.
  m_Paused = true;
  m_Playing = false;
  if (!IsPlay()) return true;
  // Unlike Stop, this leaves the cursor where the fade ended, and Replay goes on from there.
  return FadeOutAndStop(*this, *m_Buffer);
}

bool CWaveSoundDSStatic::Replay() {
  if (!device || !m_Buffer || !m_Paused) return false;
  m_Paused = false;
  return _PlayBuffer();
}

bool CWaveSoundDSStatic::SetPosition(double seconds) {
  if (!device || !m_Buffer || m_BytesPerSecond == 0) return false;
  // Negative times are clamped to 0 before the cast, since converting a negative double to DWORD
  // is undefined. 0.5 s at 176400 bytes per second is byte 88200.
  return m_Buffer->SetCurrentPosition(DWORD(std::max(std::trunc(seconds * m_BytesPerSecond), 0.0)));
}

double CWaveSoundDSStatic::GetPosition() {
  DWORD play = 0;
  if (!device || !m_Buffer || m_BytesPerSecond == 0 || !m_Buffer->GetCurrentPosition(&play, nullptr)) return 0.0;
  return double(play) / m_BytesPerSecond;
}

bool CWaveSoundDSStatic::SetVolume(LONG value) {
  return SetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::SetVolume, value);
}

LONG CWaveSoundDSStatic::GetVolume() { return GetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::GetVolume); }

bool CWaveSoundDSStatic::SetPan(LONG value) {
  return SetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::SetPan, value);
}

LONG CWaveSoundDSStatic::GetPan() { return GetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::GetPan); }

bool CWaveSoundDSStatic::SetFrequency(DWORD value) {
  return SetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::SetFrequency, value);
}

DWORD CWaveSoundDSStatic::GetFrequency() {
  return GetBufferValue(device, m_Buffer.get(), &CDirectSoundBuffer::GetFrequency);
}

bool CWaveSoundDSStatic::_IsPlaying() {
  DWORD status = 0;
  return device && m_Buffer && m_Buffer->GetStatus(&status) == 1 && IDSoundBuffer::IsPlayingStatus(status);
}

bool CWaveSoundDSStatic::IsPlay() {
  if (!device || !m_Buffer) return false;
  DWORD status = 0;
  switch (m_Buffer->GetStatus(&status)) {
    case 1:
      m_Playing = IDSoundBuffer::IsPlayingStatus(status);
      return m_Playing;
    case -1:
      // _IsPlaying does not restore, so a buffer lost again at once reads as not playing instead
      // of recursing.
      return Restore() && _IsPlaying();
    default:
      return false;
  }
}

bool CWaveSoundDSStatic::IsPause() { return m_Paused; }
bool CWaveSoundDSStatic::IsLoop() { return m_Loop; }
double CWaveSoundDSStatic::GetLength() { return m_Length; }
std::string CWaveSoundDSStatic::GetFileName() { return m_FileName; }

// A buffer that has played through without looping reads its cursor as 0 (the start, where the
// next Play begins) or as its end; a sound lost right at its start is therefore not started again.
bool CWaveSoundDSStatic::_HasPlayedThrough() {
  DWORD play = 0;
  // An unreadable cursor also counts as played through, so the sound is not started again.
  return !m_Buffer->GetCurrentPosition(&play, nullptr) || play == 0 || play >= m_BufferBytes;
}

// Rebuilds the buffer from the file. The lost buffer no longer says whether it was playing: the
// state from before the loss decides (a sound that does not loop and had reached its end is
// over). A buffer that stays lost makes this fail rather than call itself again.
bool CWaveSoundDSStatic::Restore() {
  if (!device || !m_Buffer) return false;
  DWORD status = 0;
  if (m_Buffer->GetStatus(&status) == 1) return true;
  m_Buffer->Restore();
  // A copy, because Open closes first and clears m_FileName.
  const std::string name = m_FileName;
  // Settings and cursor are read from the old buffer, so both lines must come before its release.
  const RestoreState state = RecordForRestore(*this);
  const bool wasPlaying = m_Playing && (m_Loop || !_HasPlayedThrough());
  m_Buffer->Release();  // drop the lost buffer before Open fades and stops it
  if (!Open(name) || !device || !m_Buffer) return false;
  ApplyAfterRestore(*this, state);
  // Load has reset the flag, and the Play below needs it.
  m_Loop = state.loop;
  if (wasPlaying)
    m_Playing = m_Buffer->Play(m_Loop) == 1;
  else
    m_Paused = state.paused;
  return true;
}

}  // namespace VostGameSDK4th::Base::Sound
