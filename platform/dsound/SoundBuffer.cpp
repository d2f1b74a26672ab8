/*
 * Holds the PCM data and playing state of a DirectSound buffer and feeds them to the device's
 * mixer. Callers change that state through the COM methods while the device calls MixInto from its
 * rendering, so both sides meet under the device's mix lock. Sound data goes in through Lock,
 * which hands out a staged copy, and Unlock, which puts the copy in place. A lost buffer refuses
 * Lock and Play until Restore. The primary buffer has no data and matters to the mix only through
 * its gain.
 */
#include "platform/dsound/SoundBuffer.h"

#include "platform/dsound/SoundDevice.h"

#include <algorithm>
#include <cstring>

namespace vost::dsound {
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
  // 22050 Hz mono at 16 bits needs a block of 2 and 44100 bytes per second. Passing this check
  // also means nBlockAlign is 1 to 4, never zero, which Frames and SetCurrentPosition rely on when
  // they divide by it.
  return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 &&
         f->nAvgBytesPerSec == f->nSamplesPerSec * f->nBlockAlign;
}

SoundBuffer::SoundBuffer(SoundDevice* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
    : m_Device(device), m_Flags(flags), m_Format(format), m_Data(bytes, 0), m_Frequency(format.nSamplesPerSec) {
  // The device may be rendering already, and rendering walks the list that Attach changes.
  Guard guard(device->MixLock());
  device->Attach(this);
}

SoundBuffer::~SoundBuffer() {
  {
    // Once Detach is done under the lock, no later block can reach this buffer. The guard must end
    // before m_Device is released, because that may be the last reference to the device that owns
    // the mutex.
    Guard guard(m_Device->MixLock());
    m_Device->Detach(this);
  }
}

HRESULT SoundBuffer::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
  if (count > 0 && !positions) return DSERR_INVALIDPARAM;
  return DSERR_UNSUPPORTED;
}

// Drops the fraction of the 32.32 position and wraps it: with 1000 frames, 5.5 gives frame 5 and a
// position resting at the end, 1000, gives 0.
DWORD SoundBuffer::PlayFrame() const {
  DWORD frames = Frames();
  return frames == 0 ? 0 : DWORD(m_Position >> kFractionBits) % frames;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  Guard guard(m_Device->MixLock());
  // The primary buffer has zero frames, and WriteCursor takes a remainder by the frame count, so
  // it has to be answered here.
  if (IsPrimary()) {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  if (play) *play = PlayFrame() * m_Format.nBlockAlign;
  if (write) *write = WriteCursor();
  return DS_OK;
}

// At 22050 Hz the lead is 220 frames. With play frame 1900 of 2000 and 2-byte frames, the cursor
// wraps to frame 120, byte 240. A stopped buffer has no lead, so both cursors agree. Needs a
// buffer with data.
DWORD SoundBuffer::WriteCursor() const {
  DWORD lead = m_Playing ? std::max<DWORD>(1, m_Frequency / kWriteLeadDivisor) : 0;
  return DWORD((uint64_t(PlayFrame()) + lead) % Frames()) * m_Format.nBlockAlign;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX out, DWORD sizeAllocated, DWORD* sizeWritten) {
  if (!out && !sizeWritten) return DSERR_INVALIDPARAM;
  Guard guard(m_Device->MixLock());
  if (out) {
    // A smaller caller structure gets only the leading bytes: 16 allocated leaves out cbSize.
    DWORD size = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
    std::memcpy(out, &m_Format, size);
    if (sizeWritten) *sizeWritten = size;
  } else {
    *sizeWritten = sizeof(WAVEFORMATEX);
  }
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* out) {
  if (!out) return DSERR_INVALIDPARAM;
  // m_Flags never changes after construction, so it can be read before taking the lock.
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  Guard guard(m_Device->MixLock());
  *out = m_Volume;
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* out) {
  if (!out) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  Guard guard(m_Device->MixLock());
  *out = m_Pan;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* out) {
  if (!out) return DSERR_INVALIDPARAM;
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  Guard guard(m_Device->MixLock());
  *out = m_Frequency;
  return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  Guard guard(m_Device->MixLock());
  *status = (m_Playing ? DSBSTATUS_PLAYING : 0) | (m_Playing && m_Looping ? DSBSTATUS_LOOPING : 0) |
            (m_Lost ? DSBSTATUS_BUFFERLOST : 0);
  return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                          DWORD* bytes2, DWORD lockFlags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  Guard guard(m_Device->MixLock());
  if (IsPrimary() && m_Device->CooperativeLevel() < DSSCL_WRITEPRIMARY) return DSERR_PRIOLEVELNEEDED;
  if (m_Lost) return DSERR_BUFFERLOST;
  const DWORD size = DWORD(m_Data.size());
  // Only the primary buffer has no data; it must be turned away before WriteCursor divides by the
  // frame count.
  if (size == 0) return DSERR_INVALIDPARAM;
  if (lockFlags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursor();
  if (lockFlags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // Locking 300 bytes at offset 900 of 1000 gives a first part of 100, and the other 200 wrap to
  // the start.
  const DWORD first = std::min(bytes, size - offset);
  // Several locks may be open at once. Growing or erasing in m_Staged moves the entries, but a
  // moved vector keeps its heap block, so pointers already handed out stay valid.
  Staged& staged = m_Staged.emplace_back(Staged{offset, first, {}});
  staged.bytes.resize(part2 ? bytes : first);
  // The copy starts with the present data, so bytes the caller leaves alone return unchanged in
  // Unlock.
  std::copy_n(m_Data.begin() + offset, first, staged.bytes.begin());
  std::copy(m_Data.begin(), m_Data.begin() + ptrdiff_t(staged.bytes.size() - first), staged.bytes.begin() + first);
  *part1 = staged.bytes.data();
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? staged.bytes.data() + first : nullptr;
  if (bytes2) *bytes2 = part2 ? bytes - first : 0;
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD playFlags) {
  if (reserved != 0 || (priority != 0 && !Has(DSBCAPS_LOCDEFER))) return DSERR_INVALIDPARAM;
  // Asked before the mix lock is taken: AdvanceVirtualClock holds the test lock while Render takes
  // the mix lock, so the opposite order here could deadlock.
  const bool injectedLoss = !IsPrimary() && TakeInjectedPlayLoss();
  Guard guard(m_Device->MixLock());
  if (injectedLoss) {
    m_Lost = true;
    m_Restorable = false;
    m_Playing = false;
  }
  if (IsPrimary() && !(playFlags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  if (m_Lost) return DSERR_BUFFERLOST;
  // A buffer that played to its end starts over, while one stopped midway resumes where it was.
  if (!IsPrimary() && m_Position >= (uint64_t(Frames()) << kFractionBits)) m_Position = 0;
  m_Playing = true;
  m_Looping = (playFlags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  Guard guard(m_Device->MixLock());
  if (offset >= m_Data.size()) return DSERR_INVALIDPARAM;
  // Rounds down to a whole frame: offset 7 with 4-byte frames becomes frame 1.
  m_Position = uint64_t(offset / m_Format.nBlockAlign) << kFractionBits;
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX newFormat) {
  if (!IsPrimary()) return DSERR_INVALIDCALL;
  Guard guard(m_Device->MixLock());
  if (m_Device->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!IsPlayableFormat(newFormat)) return DSERR_BADFORMAT;
  // Changes what GetFormat reports; Render mixes at the output's own rate regardless.
  m_Format = *newFormat;
  return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG value) {
  if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (value < DSBVOLUME_MIN || value > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  Guard guard(m_Device->MixLock());
  m_Volume = value;
  // Done under the same lock as the new volume, so a block is never mixed with half of the change.
  // On the primary buffer the left gain becomes the master gain.
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG value) {
  if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (value < DSBPAN_LEFT || value > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  Guard guard(m_Device->MixLock());
  m_Pan = value;
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD value) {
  if (!Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (value == DSBFREQUENCY_ORIGINAL) value = m_Format.nSamplesPerSec;
  if (value < DSBFREQUENCY_MIN || value > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  Guard guard(m_Device->MixLock());
  // The position counts frames of the data, so a new rate changes the speed from the next block on
  // without a jump.
  m_Frequency = value;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  Guard guard(m_Device->MixLock());
  // The position stays, which lets Play resume.
  m_Playing = false;
  return DS_OK;
}

// The address of the staged bytes identifies a lock; it is unique because Lock never stages an
// empty block. Call under the mix lock.
std::vector<SoundBuffer::Staged>::iterator SoundBuffer::FindStaged(const void* part1) {
  return std::find_if(m_Staged.begin(), m_Staged.end(),
                      [part1](const Staged& staged) { return staged.bytes.data() == part1; });
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  Guard guard(m_Device->MixLock());
  const auto staged = part1 ? FindStaged(part1) : m_Staged.end();
  // Also catches a second Unlock of the same pointer, since the first erased its entry. Fewer
  // bytes than were locked are fine, more are not.
  if (staged == m_Staged.end() || bytes1 > staged->first) return DSERR_INVALIDPARAM;
  const DWORD wrapped = DWORD(staged->bytes.size()) - staged->first;
  // Both parts are checked before anything is copied, so a refused Unlock changes nothing and the
  // lock stays open.
  if (part2 && (part2 != staged->bytes.data() + staged->first || bytes2 > wrapped)) return DSERR_INVALIDPARAM;
  std::copy_n(staged->bytes.begin(), bytes1, m_Data.begin() + staged->offset);
  if (part2) std::copy_n(staged->bytes.begin() + staged->first, bytes2, m_Data.begin());
  m_Staged.erase(staged);
  return DS_OK;
}

HRESULT SoundBuffer::Restore() {
  Guard guard(m_Device->MixLock());
  if (!m_Lost) return DS_OK;
  if (!m_Restorable) return DSERR_BUFFERLOST;
  m_Lost = false;
  // Playing does not start again by itself, as Lose cleared m_Playing; the caller refills the
  // buffer and calls Play.
  std::fill(m_Data.begin(), m_Data.end(), BYTE(0));
  return DS_OK;
}

void SoundBuffer::Lose(bool canRestore) {
  Guard guard(m_Device->MixLock());
  m_Lost = true;
  m_Restorable = canRestore;
  m_Playing = false;
}

void SoundBuffer::UpdateGains() { GainsFor(m_Volume, m_Pan, &m_GainLeft, &m_GainRight); }

// Must not take the mix lock itself: Render already holds it, and std::mutex cannot be locked
// twice by one thread.
void SoundBuffer::MixInto(float* mix, DWORD frames) {
  if (!m_Playing || IsPrimary()) return;
  Voice voice{m_Data.data(), Frames(), m_Format.nChannels, m_Format.wBitsPerSample, m_Position,
                                StepFor(m_Frequency), m_GainLeft, m_GainRight, m_Looping};
  // The result decides whether the buffer still plays, and the position is copied back so the next
  // block goes on where this one ended.
  m_Playing = MixVoice(voice, mix, frames);
  m_Position = voice.position;
}

}  // namespace vost::dsound
