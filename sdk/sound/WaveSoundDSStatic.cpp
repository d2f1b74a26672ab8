#include "sdk/sound/WaveSoundDSStatic.h"

#include "sdk/sound/DirectSound.h"
#include "sdk/sound/DirectSoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace VostGameSDK4th::Base::Sound {
namespace {

bool IsPlayingStatus(DWORD status) { return status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING); }

}  // namespace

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

bool CWaveSoundDSStatic::Load(const std::string& name, IAudioFile* file) {
  Close();
  const WAVEFORMATEX* format = file ? file->GetFormat() : nullptr;
  if (!format) return false;
  const DWORD bytes = DWORD(int64_t(file->GetLength() * format->nAvgBytesPerSec));
  if (bytes == 0) return false;
  buffer = std::make_unique<CDirectSoundBuffer>(device);
  if (!buffer->Create(format, bytes, false)) {
    buffer.reset();
    return false;
  }
  void* part = nullptr;
  DWORD partBytes = 0;
  if (buffer->Lock(0, bytes, &part, &partBytes, nullptr, nullptr) != 1) {
    Close();
    return false;
  }
  file->Read(part, partBytes, false, nullptr);
  if (!buffer->Unlock(part, partBytes, nullptr, 0)) {
    Close();
    return false;
  }
  fileName = name;
  length = file->GetLength();
  bytesPerSecond = format->nAvgBytesPerSec;
  bufferBytes = bytes;
  loop = paused = playing = false;
  SetPosition(0.0);
  return true;
}

void CWaveSoundDSStatic::Close() {
  Stop();
  if (buffer) buffer->Release();
  buffer.reset();
  fileName.clear();
  length = 0.0;
  bytesPerSecond = 0;
  bufferBytes = 0;
  loop = paused = playing = false;
}

// A lost buffer is rebuilt once and played again.
bool CWaveSoundDSStatic::_PlayBuffer() {
  switch (buffer->Play(loop)) {
    case 1:
      playing = true;
      return true;
    case -1:
      playing = Restore() && buffer && buffer->Play(loop) == 1;
      return playing;
    default:
      return false;
  }
}

bool CWaveSoundDSStatic::Play(bool loopFlag, double startSeconds) {
  paused = false;
  if (!device || !buffer) return false;
  if (IsPlay()) Stop();
  SetPosition(startSeconds);
  loop = loopFlag;
  return _PlayBuffer();
}

bool CWaveSoundDSStatic::Stop() {
  paused = playing = false;
  if (!device || !buffer) return false;
  if (!IsPlay()) return true;
  bool stopped = FadeOutAndStop(*this, *buffer);
  SetPosition(0.0);
  return stopped;
}

bool CWaveSoundDSStatic::Pause() {
  if (!device || !buffer || paused) return false;
  paused = true;
  playing = false;
  if (!IsPlay()) return true;
  return FadeOutAndStop(*this, *buffer);
}

bool CWaveSoundDSStatic::Replay() {
  if (!device || !buffer || !paused) return false;
  paused = false;
  return _PlayBuffer();
}

bool CWaveSoundDSStatic::SetPosition(double seconds) {
  if (!device || !buffer || bytesPerSecond == 0) return false;
  return buffer->SetCurrentPosition(DWORD(std::max(std::trunc(seconds * bytesPerSecond), 0.0)));
}

double CWaveSoundDSStatic::GetPosition() {
  DWORD play = 0;
  if (!device || !buffer || bytesPerSecond == 0 || !buffer->GetCurrentPosition(&play, nullptr)) return 0.0;
  return double(play) / bytesPerSecond;
}

bool CWaveSoundDSStatic::SetVolume(LONG value) {
  return SetBufferValue(device, buffer.get(), &CDirectSoundBuffer::SetVolume, value);
}

LONG CWaveSoundDSStatic::GetVolume() { return GetBufferValue(device, buffer.get(), &CDirectSoundBuffer::GetVolume); }

bool CWaveSoundDSStatic::SetPan(LONG value) {
  return SetBufferValue(device, buffer.get(), &CDirectSoundBuffer::SetPan, value);
}

LONG CWaveSoundDSStatic::GetPan() { return GetBufferValue(device, buffer.get(), &CDirectSoundBuffer::GetPan); }

bool CWaveSoundDSStatic::SetFrequency(DWORD value) {
  return SetBufferValue(device, buffer.get(), &CDirectSoundBuffer::SetFrequency, value);
}

DWORD CWaveSoundDSStatic::GetFrequency() { return GetBufferValue(device, buffer.get(), &CDirectSoundBuffer::GetFrequency); }

bool CWaveSoundDSStatic::_IsPlaying() {
  DWORD status = 0;
  return device && buffer && buffer->GetStatus(&status) == 1 && IsPlayingStatus(status);
}

bool CWaveSoundDSStatic::IsPlay() {
  if (!device || !buffer) return false;
  DWORD status = 0;
  switch (buffer->GetStatus(&status)) {
    case 1:
      playing = IsPlayingStatus(status);
      return playing;
    case -1:
      return Restore() && _IsPlaying();
    default:
      return false;
  }
}

bool CWaveSoundDSStatic::IsPause() { return paused; }
bool CWaveSoundDSStatic::IsLoop() { return loop; }
double CWaveSoundDSStatic::GetLength() { return length; }
std::string CWaveSoundDSStatic::GetFileName() { return fileName; }

// A buffer that has played through without looping reads its cursor as 0 (the start, where the
// next Play begins) or as its end; a sound lost right at its start is therefore not started again.
bool CWaveSoundDSStatic::_HasPlayedThrough() {
  DWORD play = 0;
  return !buffer->GetCurrentPosition(&play, nullptr) || play == 0 || play >= bufferBytes;
}

// Rebuilds the buffer from the file. The lost buffer no longer says whether it was playing: the
// state from before the loss decides (a sound that does not loop and had reached its end is
// over). A buffer that stays lost makes this fail rather than call itself again.
bool CWaveSoundDSStatic::Restore() {
  if (!device || !buffer) return false;
  DWORD status = 0;
  if (buffer->GetStatus(&status) == 1) return true;
  buffer->Restore();
  const std::string name = fileName;
  const RestoreState state = RecordForRestore(*this);
  const bool wasPlaying = playing && (loop || !_HasPlayedThrough());
  buffer->Release();  // drop the lost buffer before Open fades and stops it
  if (!Open(name) || !device || !buffer) return false;
  ApplyAfterRestore(*this, state);
  loop = state.loop;
  if (wasPlaying)
    playing = buffer->Play(loop) == 1;
  else
    paused = state.paused;
  return true;
}

}  // namespace VostGameSDK4th::Base::Sound
