#include "platform/dsound/SoundDevice.h"

#include "platform/dsound/DSoundTesting.h"
#include "platform/dsound/SoundBuffer.h"
#include "platform/win32/Windows.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

using Guard = std::lock_guard<std::mutex>;

constexpr WORD kOutputFrames = 1024;  // about 23 ms per callback

// What tests arranged; read when devices are created and levels set.
struct TestState {
  std::mutex lock;
  bool virtualClock = false;
  DWORD refusedLevels = 0;  // bit per level
  DWORD hardwareBuffers = 0;
  int playLosses = 0;
  std::vector<SoundDevice*> virtualDevices;
};

TestState& Tests() {
  static TestState state;
  return state;
}

void SDLCALL FillOutput(void* device, Uint8* stream, int bytes) {
  static_cast<SoundDevice*>(device)->Render(reinterpret_cast<short*>(stream), DWORD(bytes) / 4);
}

}  // namespace

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice() { CloseOutput(); }

HRESULT SoundDevice::Initialize(const GUID* deviceGuid) {
  if (initialized) return DSERR_ALREADYINITIALIZED;
  if (deviceGuid && *deviceGuid != GUID{}) return DSERR_NODRIVER;  // only the default output
  HRESULT result = OpenOutput();
  initialized = result == DS_OK;
  return result;
}

HRESULT SoundDevice::OpenOutput() {
  TestState& tests = Tests();
  {
    Guard guard(tests.lock);
    if (tests.virtualClock) {
      virtualClock = true;
      tests.virtualDevices.push_back(this);
      return DS_OK;
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
  SDL_AudioSpec want{};
  want.freq = int(DirectSoundMixer::kOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kOutputFrames;
  want.callback = FillOutput;
  want.userdata = this;
  SDL_AudioSpec have{};
  output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DSERR_NODRIVER;
  }
  SDL_PauseAudioDevice(output, 0);
  return DS_OK;
}

void SoundDevice::CloseOutput() {
  if (virtualClock) {
    TestState& tests = Tests();
    Guard guard(tests.lock);
    std::erase(tests.virtualDevices, this);
  } else if (output != 0) {
    SDL_CloseAudioDevice(output);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  output = 0;
  virtualClock = false;
}

HRESULT SoundDevice::GetCaps(LPDSCAPS caps) {
  if (!caps || caps->dwSize != DSCAPS_SIZE) return DSERR_INVALIDPARAM;
  if (!initialized) return DSERR_UNINITIALIZED;
  DWORD hardware;
  {
    Guard guard(Tests().lock);
    hardware = Tests().hardwareBuffers;
  }
  std::memset(caps, 0, sizeof(DSCAPS));
  caps->dwSize = DSCAPS_SIZE;
  caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                  DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                  DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  caps->dwPrimaryBuffers = 1;
  caps->dwMaxHwMixingAllBuffers = caps->dwFreeHwMixingAllBuffers = hardware;
  caps->dwMaxHwMixingStaticBuffers = caps->dwFreeHwMixingStaticBuffers = hardware;
  caps->dwMaxHwMixingStreamingBuffers = caps->dwFreeHwMixingStreamingBuffers = hardware;
  return DS_OK;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND window, DWORD newLevel) {
  if (!initialized) return DSERR_UNINITIALIZED;
  if (!window || newLevel < DSSCL_NORMAL || newLevel > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  if (newLevel == DSSCL_WRITEPRIMARY) return DSERR_UNSUPPORTED;  // the primary buffer is mixed, not written
  {
    Guard guard(Tests().lock);
    if (Tests().refusedLevels & (1u << newLevel)) return DSERR_ALLOCATED;
  }
  Guard guard(mixLock);
  level = newLevel;
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || desc->dwSize < DSBUFFERDESC_SIZE32) return DSERR_INVALIDPARAM;
  if (!initialized) return DSERR_UNINITIALIZED;
  {
    Guard guard(mixLock);
    if (level == 0) return DSERR_PRIOLEVELNEEDED;
  }
  if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && (desc->dwFlags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
  if (desc->dwFlags & (DSBCAPS_CTRL3D | DSBCAPS_CTRLFX)) return DSERR_UNSUPPORTED;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return CreatePrimary(desc, buffer);
  return CreateSecondary(desc, buffer);
}

HRESULT SoundDevice::CreatePrimary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer) {
  if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)return DSERR_INVALIDPARAM;
  if (desc->dwFlags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_INVALIDPARAM;
  {
    Guard guard(mixLock);
    if (primary) {
      primary->AddRef();
      *buffer = primary;
      return DS_OK;
    }
  }
  // The output's own format until the owner sets another.
  const WAVEFORMATEX output{WAVE_FORMAT_PCM, 2, DirectSoundMixer::kOutputRate, DirectSoundMixer::kOutputRate * 4, 4, 16, 0};
  *buffer = new SoundBuffer(this, desc->dwFlags, output, 0);
  return DS_OK;
}

HRESULT SoundDevice::CreateSecondary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer) {
  if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  if (!IsPlayableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign) return DSERR_INVALIDPARAM;
  *buffer = new SoundBuffer(this, desc->dwFlags, *desc->lpwfxFormat, desc->dwBufferBytes);
  return DS_OK;
}

void SoundDevice::Attach(SoundBuffer* buffer) {
  if (buffer->IsPrimary())
    primary = buffer;
  else
    buffers.push_back(buffer);
}

void SoundDevice::Detach(SoundBuffer* buffer) {
  if (primary == buffer) primary = nullptr;
  std::erase(buffers, buffer);
}

void SoundDevice::Render(short* out, DWORD frames) {
  Guard guard(mixLock);
  mix.assign(size_t(frames) * 2, 0.0f);
  for (SoundBuffer* buffer : buffers) buffer->MixInto(mix.data(), frames);
  DirectSoundMixer::ToPcm16(mix.data(), primary ? primary->MasterGain() : 1.0f, out, frames);
}

HRESULT DirectSoundCreateInstance(REFIID iid, void** out) { return vost::com::QueryNewObject(new SoundDevice, iid, out); }

bool VostRegisterDirectSoundClass() {
  static const bool registered = (VostRegisterComClass(CLSID_DirectSound, &DirectSoundCreateInstance), true);
  return registered;
}

HRESULT DirectSoundCreate(const GUID* deviceGuid, LPDIRECTSOUND* out, LPUNKNOWN outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  auto device = vost::com::ComPtr<SoundDevice>::Adopt(new SoundDevice);
  const HRESULT result = device->Initialize(deviceGuid);
  if (result != DS_OK) return result;
  *out = device.Detach();
  return DS_OK;
}

bool TakeInjectedPlayLoss() {
  Guard guard(Tests().lock);
  if (Tests().playLosses <= 0) return false;
  --Tests().playLosses;
  return true;
}

namespace DirectSoundTesting {

void LoseAtNextPlays(int count) {
  Guard guard(Tests().lock);
  Tests().playLosses = count;
}

int PlayLossesLeft() {
  Guard guard(Tests().lock);
  return Tests().playLosses;
}

void UseVirtualClock(bool on) {
  Guard guard(Tests().lock);
  Tests().virtualClock = on;
}

std::vector<short> AdvanceVirtualClock(DWORD frames) {
  std::vector<short> first(size_t(frames) * 2, 0), scratch(size_t(frames) * 2);
  Guard guard(Tests().lock);
  for (size_t i = 0; i < Tests().virtualDevices.size(); ++i)
    Tests().virtualDevices[i]->Render(i == 0 ? first.data() : scratch.data(), frames);
  return first;
}

void RefuseCooperativeLevel(DWORD level) {
  Guard guard(Tests().lock);
  Tests().refusedLevels |= 1u << level;
}

void AllowCooperativeLevels() {
  Guard guard(Tests().lock);
  Tests().refusedLevels = 0;
}

void SetHardwareMixingBuffers(DWORD count) {
  Guard guard(Tests().lock);
  Tests().hardwareBuffers = count;
}

void LoseBuffer(LPDIRECTSOUNDBUFFER buffer, bool restorable) {
  static_cast<SoundBuffer*>(buffer)->Lose(restorable);
}

}  // namespace DirectSoundTesting
