#include "platform/dsound/SoundBuffer.h"

#include "platform/dsound/SoundDevice.h"

#include <algorithm>
#include <cstring>

namespace {
// How far the write cursor runs ahead of the play cursor: the data the mixer may already
// have taken for its next block.
constexpr DWORD kWriteLeadDivisor = 100;  // 10 ms

using Guard = std::lock_guard<std::mutex>;
}  // namespace

bool IsPlayableFormat(const WAVEFORMATEX* f) {
  if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f->nChannels < 1 || f->nChannels > 2) return false;
  if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
  if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 &&
         f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

SoundBuffer::SoundBuffer(SoundDevice* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
    : device(device), flags(flags), format(format), data(bytes, 0), frequency(format.nSamplesPerSec) {
  Guard guard(device->MixLock());
  device->Attach(this);
}

SoundBuffer::~SoundBuffer() {
  {
    Guard guard(device->MixLock());
    device->Detach(this);
  }
}

HRESULT SoundBuffer::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
  if (count > 0 && !positions) return DSERR_INVALIDPARAM;
  return DSERR_UNSUPPORTED;
}

DWORD SoundBuffer::PlayFrame() const {
  DWORD frames = Frames();
  return frames == 0 ? 0 : DWORD(position >> DirectSoundMixer::kFractionBits) % frames;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  Guard guard(device->MixLock());
  if (IsPrimary()) {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  if (play) *play = PlayFrame() * format.nBlockAlign;
  if (write) *write = WriteCursor();
  return DS_OK;
}

DWORD SoundBuffer::WriteCursor() const {
  DWORD lead = playing ? std::max<DWORD>(1, frequency / kWriteLeadDivisor) : 0;
  return DWORD((uint64_t(PlayFrame()) + lead) % Frames()) * format.nBlockAlign;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX out, DWORD sizeAllocated, DWORD* sizeWritten) {
  if (!out && !sizeWritten) return DSERR_INVALIDPARAM;
  Guard guard(device->MixLock());
  if (out) {
    DWORD size = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
    std::memcpy(out, &format, size);
    if (sizeWritten) *sizeWritten = size;
  } else {
    *sizeWritten = sizeof(WAVEFORMATEX);
  }
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* out) {
  if (!out) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  Guard guard(device->MixLock());
  *out = volume;
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* out) {
  if (!out) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  Guard guard(device->MixLock());
  *out = pan;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* out) {
  if (!out) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  Guard guard(device->MixLock());
  *out = frequency;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  Guard guard(device->MixLock());
  *status = (playing ? DSBSTATUS_PLAYING : 0) | (playing && looping ? DSBSTATUS_LOOPING : 0) |
            (lost ? DSBSTATUS_BUFFERLOST : 0);
  return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                          DWORD* bytes2, DWORD lockFlags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  Guard guard(device->MixLock());
  if (IsPrimary() && device->CooperativeLevel() < DSSCL_WRITEPRIMARY) return DSERR_PRIOLEVELNEEDED;
  if (lost) return DSERR_BUFFERLOST;
  const DWORD size = DWORD(data.size());
  if (size == 0) return DSERR_INVALIDPARAM;
  if (lockFlags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursor();
  if (lockFlags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  DWORD first = std::min(bytes, size - offset);
  *part1 = data.data() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? data.data() : nullptr;
  if (bytes2) *bytes2 = part2 ? bytes - first : 0;
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD playFlags) {
  if (reserved != 0 || (priority != 0 && !Has(DSBCAPS_LOCDEFER))) return DSERR_INVALIDPARAM;
  const bool injectedLoss = !IsPrimary() && TakeInjectedPlayLoss();
  Guard guard(device->MixLock());
  if (injectedLoss) {
    lost = true;
    restorable = false;
    playing = false;
  }
  if (IsPrimary() && !(playFlags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  if (lost) return DSERR_BUFFERLOST;
  if (!IsPrimary() && position >= (uint64_t(Frames()) << DirectSoundMixer::kFractionBits)) position = 0;
  playing = true;
  looping = (playFlags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  Guard guard(device->MixLock());
  if (offset >= data.size()) return DSERR_INVALIDPARAM;
  position = uint64_t(offset / format.nBlockAlign) << DirectSoundMixer::kFractionBits;
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX newFormat) {
  if (!IsPrimary()) return DSERR_INVALIDCALL;
  Guard guard(device->MixLock());
  if (device->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!IsPlayableFormat(newFormat)) return DSERR_BADFORMAT;
  format = *newFormat;
  return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG value) {
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (value < DSBVOLUME_MIN || value > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  Guard guard(device->MixLock());
  volume = value;
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG value) {
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (value < DSBPAN_LEFT || value > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  Guard guard(device->MixLock());
  pan = value;
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD value) {
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (value == DSBFREQUENCY_ORIGINAL) value = format.nSamplesPerSec;
  if (value < DSBFREQUENCY_MIN || value > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  Guard guard(device->MixLock());
  frequency = value;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  Guard guard(device->MixLock());
  playing = false;
  return DS_OK;
}

bool SoundBuffer::InBuffer(const void* part, DWORD bytes) const {
  const BYTE* p = static_cast<const BYTE*>(part);
  return p >= data.data() && bytes <= data.size() && size_t(p - data.data()) <= data.size() - bytes;
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  if (!part1 || !InBuffer(part1, bytes1)) return DSERR_INVALIDPARAM;
  if (part2 && (part2 != data.data() || !InBuffer(part2, bytes2))) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT SoundBuffer::Restore() {
  Guard guard(device->MixLock());
  if (!lost) return DS_OK;
  if (!restorable) return DSERR_BUFFERLOST;
  lost = false;
  std::fill(data.begin(), data.end(), BYTE(0));
  return DS_OK;
}

void SoundBuffer::Lose(bool canRestore) {
  Guard guard(device->MixLock());
  lost = true;
  restorable = canRestore;
  playing = false;
}

void SoundBuffer::UpdateGains() { DirectSoundMixer::GainsFor(volume, pan, &gainLeft, &gainRight); }

void SoundBuffer::MixInto(float* mix, DWORD frames) {
  if (!playing || IsPrimary()) return;
  DirectSoundMixer::Voice voice{data.data(), Frames(), format.nChannels, format.wBitsPerSample, position,
                                DirectSoundMixer::StepFor(frequency), gainLeft, gainRight, looping};
  playing = DirectSoundMixer::MixVoice(voice, mix, frames);
  position = voice.position;
}
