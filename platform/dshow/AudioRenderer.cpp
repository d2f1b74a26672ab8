/*
 * Streams a movie's sound into a looping DirectSound buffer and derives a clock from how far that
 * buffer has played. Connect creates the buffer, Start fills it and launches the thread that runs
 * Feed, and Feed repeats Poll, which counts the played frames, and Fill, which writes as many new
 * ones. Elapsed reads the same counters from other threads, so m_Lock guards them. m_HaltLock is
 * taken before m_Lock, and the thread is joined with m_Lock free because Feed needs it.
 */
#include "platform/dshow/AudioRenderer.h"

#include "platform/dsound/SoundDevice.h"
#include "platform/win32/kernel/SyncApi.h"
#include "platform/win32/winmm/Winmm.h"

#include <algorithm>
#include <cstring>

namespace vost::dshow {

namespace {

constexpr WORD kFrameBytes = MovieSound::kChannels * sizeof(short);
constexpr DWORD kRingFrames = 2 * MovieSound::kRate;  // two seconds ahead of what plays
constexpr DWORD kRefillMilliseconds = 20;

}  // namespace

AudioRenderer::AudioRenderer()
    : m_Device(com::ComPtr<IDirectSound>::Adopt(dsound::AcquireDeviceOfCallingThread())),
      m_Input(com::ComPtr<LinkedPin>::Adopt(new LinkedPin(PINDIR_INPUT))),
      m_HaltEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

AudioRenderer::~AudioRenderer() {
  Disconnect();
  CloseHandle(m_HaltEvent);
}

HRESULT AudioRenderer::EnumPins(IEnumPins** pins) { return EnumOnePin(m_Input.Get(), pins); }

HRESULT AudioRenderer::FindPin(LPCWSTR id, IPin** pin) { return FindOnePin(m_Input.Get(), "Audio Input pin (rendered)", id, pin); }

HRESULT AudioRenderer::Connect(IPin* from, std::shared_ptr<MovieSound> sound) {
  if (!from || !sound) return E_POINTER;
  if (!m_Device) return VFW_E_CANNOT_RENDER;
  std::lock_guard hold(m_Lock);
  if (m_Buffer) return VFW_E_ALREADY_CONNECTED;
  WAVEFORMATEX format{WAVE_FORMAT_PCM, MovieSound::kChannels, MovieSound::kRate, MovieSound::kRate * kFrameBytes,
                      kFrameBytes, 16, 0};
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = kRingFrames * kFrameBytes;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  const HRESULT created = m_Device->CreateSoundBuffer(&desc, &buffer, nullptr);
  if (FAILED(created)) return created;
  m_Buffer = com::ComPtr<IDirectSoundBuffer>::Adopt(buffer);
  m_Buffer->SetVolume(m_Volume);
  m_Buffer->SetPan(m_Pan);
  m_Sound = std::move(sound);
  m_Input->SetConnected(from);
  return S_OK;
}

void AudioRenderer::Disconnect() {
  Halt();
  std::lock_guard hold(m_Lock);
  m_Buffer.Reset();
  m_Sound.reset();
  m_Input->SetConnected(nullptr);
}

bool AudioRenderer::IsConnected() {
  std::lock_guard hold(m_Lock);
  return bool(m_Buffer);
}

// An earlier run must have been halted first, since assigning to a std::thread that is still
// joinable ends the process.
void AudioRenderer::Start(double from, double stop) {
  std::lock_guard halting(m_HaltLock);
  {
    std::lock_guard hold(m_Lock);
    if (!m_Buffer) return;
    m_Sound->Seek(from);
    // Rounded to the nearest frame; a stop before the start gives 0 frames and so only silence.
    m_FramesLeft = uint64_t(std::max(0.0, stop - from) * MovieSound::kRate + 0.5);
    m_Written = m_Played = m_SoundFrames = 0;
    m_LastPlayFrame = 0;
    m_SoundEnded = m_DrainSeen = false;
    m_Buffer->SetCurrentPosition(0);
    Fill();
    m_Buffer->Play(0, 0, DSBPLAY_LOOPING);
  }
  // The event is manual-reset and still set from the last Halt; left set, it would end Feed after
  // one pass.
  ResetEvent(m_HaltEvent);
  m_Thread = std::thread(&AudioRenderer::Feed, this);
}

void AudioRenderer::Halt() {
  std::lock_guard halting(m_HaltLock);
  SetEvent(m_HaltEvent);
  if (m_Thread.joinable()) m_Thread.join();
  std::lock_guard hold(m_Lock);
  if (m_Buffer) m_Buffer->Stop();
}

void AudioRenderer::Poll() {
  DWORD play = 0;
  if (FAILED(m_Buffer->GetCurrentPosition(&play, nullptr))) return;
  const DWORD frame = play / kFrameBytes;
  // The play position wraps, so the ring length is added before the modulo: from frame kRingFrames
  // - 100 to frame 50 counts 150. A whole lap between two looks would go uncounted, so looks must
  // come less than two seconds apart.
  m_Played += (frame + kRingFrames - m_LastPlayFrame) % kRingFrames;
  m_LastPlayFrame = frame;
}

void AudioRenderer::Fill() {
  if (m_Played > m_Written) {
    // The ring ran dry: what played meanwhile was old, so the sound skips as far to stay in time.
    const uint64_t behind = m_Played - m_Written;
    const uint64_t skipped = std::min(behind, m_FramesLeft);
    m_Sound->Skip(DWORD(skipped));
    // Skipped frames count as sound too, so that Drained compares m_Played with the same time
    // line.
    m_SoundFrames += skipped;
    m_FramesLeft -= skipped;
    m_Written = m_Played;
  }
  const DWORD free = DWORD(kRingFrames - (m_Written - m_Played));
  if (free == 0) return;
  void* parts[2] = {};
  DWORD bytes[2] = {};
  if (FAILED(m_Buffer->Lock(DWORD(m_Written % kRingFrames) * kFrameBytes, free * kFrameBytes, &parts[0], &bytes[0],
                            &parts[1], &bytes[1], 0)))
    return;
  for (int part = 0; part < 2; ++part) {
    if (!parts[part]) continue;
    short* out = static_cast<short*>(parts[part]);
    const DWORD frames = bytes[part] / kFrameBytes;
    DWORD got = 0;
    if (!m_SoundEnded) {
      got = m_Sound->Read(out, DWORD(std::min<uint64_t>(frames, m_FramesLeft)));
      m_SoundFrames += got;
      m_FramesLeft -= got;
      // A short read, at the end of the data or the stop time, ends the sound. If the sound fills
      // a part exactly, the next read returns 0 and ends it then.
      m_SoundEnded = got < frames;
    }
    std::memset(out + size_t(got) * MovieSound::kChannels, 0, size_t(frames - got) * kFrameBytes);
  }
  m_Buffer->Unlock(parts[0], bytes[0], parts[1], bytes[1]);
  m_Written += free;
}

double AudioRenderer::Elapsed() {
  std::lock_guard hold(m_Lock);
  if (!m_Buffer) return 0.0;
  if (!m_DrainSeen) Poll();
  if (!Drained()) return double(m_Played) / MovieSound::kRate;
  if (!m_DrainSeen) {
    // The sound is over: the clock goes on from here on the platform's clock.
    m_DrainSeen = true;
    m_DrainTick = timeGetTime();
    m_Buffer->Stop();
  }
  // m_Played stays put once m_DrainSeen is set, so the sum carries on without a jump; the unsigned
  // difference survives a wrap of the tick count.
  return double(m_Played) / MovieSound::kRate + double(timeGetTime() - m_DrainTick) / 1000.0;
}

// The renderer's thread: keeps the ring filled until halted.
void AudioRenderer::Feed() {
  do {
    std::lock_guard hold(m_Lock);
    // In a do-while, continue goes to the condition, so the lock is released and the wait still
    // happens.
    if (m_DrainSeen) continue;
    Poll();
    Fill();
  } while (WaitForSingleObject(m_HaltEvent, kRefillMilliseconds) != WAIT_OBJECT_0);
}

HRESULT AudioRenderer::SetVolume(long volume) {
  std::lock_guard hold(m_Lock);
  m_Volume = volume;
  return m_Buffer ? m_Buffer->SetVolume(volume) : S_OK;
}

HRESULT AudioRenderer::SetPan(long pan) {
  std::lock_guard hold(m_Lock);
  m_Pan = pan;
  return m_Buffer ? m_Buffer->SetPan(pan) : S_OK;
}

}  // namespace vost::dshow
