/*
 * Implements the DirectSound device: it opens an output, creates buffers and mixes them into
 * 16-bit stereo. Initialize connects the device either to SDL, whose callback calls Render, or to
 * the virtual clock, where AdvanceVirtualClock calls it. Buffers attach themselves on construction
 * and detach on destruction, and Render sums the attached ones under the mix lock. Two
 * process-wide records stand beside the devices: what tests arranged, and which window each device
 * got its cooperative level for. Where the test lock and a mix lock are both needed, the test lock
 * comes first.
 */
#include "platform/dsound/SoundDevice.h"

#include "platform/dsound/DSoundTesting.h"
#include "platform/dsound/SoundBuffer.h"
#include "platform/win32/Windows.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace vost::dsound {
namespace {

using Guard = std::lock_guard<std::mutex>;

constexpr WORD kOutputFrames = 1024;  // about 23 ms per callback

// What tests arranged; read when devices are created and levels set.
struct TestState {
  std::mutex lock;
  bool virtualClock = false;
  // Level 2 is bit value 4, level 3 is 8.
  DWORD refusedLevels = 0;  // bit per level
  DWORD hardwareBuffers = 0;
  int playLosses = 0;
  // Plain pointers in order of initialisation; CloseOutput takes a device out before it is gone.
  std::vector<SoundDevice*> virtualDevices;
};

// Built on first use, so it is there even for code that runs during static initialisation.
TestState& Tests() {
  static TestState state;
  return state;
}

void SDLCALL FillOutput(void* device, Uint8* stream, int bytes) {
  // A frame is two 16-bit samples, 4 bytes, so a 4096-byte request is 1024 frames. SDL calls this
  // on its own audio thread.
  static_cast<SoundDevice*>(device)->Render(reinterpret_cast<short*>(stream), DWORD(bytes) / 4);
}

// The devices given a cooperative level, oldest first, with the window they were given it for.
struct DeviceWindows {
  std::mutex lock;
  std::vector<std::pair<SoundDevice*, HWND>> devices;

  void Set(SoundDevice* device, HWND window) {
    Guard guard(lock);
    // Removing the old entry first keeps one entry per device and moves the device to the newest
    // place, which the search in AcquireDeviceOfCallingThread prefers.
    Forget(device);
    devices.emplace_back(device, window);
  }
  void Remove(SoundDevice* device) {
    Guard guard(lock);
    Forget(device);
  }

 private:
  // Expects the caller to hold the lock, which Set and Remove do.
  void Forget(SoundDevice* device) {
    std::erase_if(devices, [&](const auto& entry) { return entry.first == device; });
  }
};

DeviceWindows& Windows() {
  static DeviceWindows windows;
  return windows;
}

}  // namespace

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice() {
  Windows().Remove(this);
  // Has to happen while the members are still alive, since a callback may be inside Render until
  // the output is closed.
  CloseOutput();
}

// The returned device carries an added reference that the caller must release; null when no device
// has a cooperative level.
IDirectSound* AcquireDeviceOfCallingThread() {
  DeviceWindows& windows = Windows();
  Guard guard(windows.lock);
  const DWORD thread = GetCurrentThreadId();
  if (windows.devices.empty()) return nullptr;
  // Searches from the newest entry. With A and C set for windows of thread 1 and B for thread 2,
  // thread 1 gets C and thread 2 gets B; any other thread falls back to the newest, C.
  const auto mine = std::find_if(windows.devices.rbegin(), windows.devices.rend(), [&](const auto& entry) {
    return GetWindowThreadProcessId(entry.second, nullptr) == thread;
  });
  SoundDevice* found = mine != windows.devices.rend() ? mine->first : windows.devices.back().first;
  found->AddRef();
  return found;
}

HRESULT SoundDevice::Initialize(const GUID* deviceGuid) {
  if (m_Initialized) return DSERR_ALREADYINITIALIZED;
  if (deviceGuid && *deviceGuid != GUID{}) return DSERR_NODRIVER;  // only the default output
  HRESULT result = OpenOutput();
  // A failed attempt leaves the device uninitialised, so Initialize may be tried again.
  m_Initialized = result == DS_OK;
  return result;
}

HRESULT SoundDevice::OpenOutput() {
  TestState& tests = Tests();
  {
    Guard guard(tests.lock);
    if (tests.virtualClock) {
      // Settled here for the device's life: switching the virtual clock later does not affect it,
      // and CloseOutput uses the flag to undo the right kind of output.
      m_VirtualClock = true;
      tests.virtualDevices.push_back(this);
      return DS_OK;
    }
  }
  // SDL counts these calls, so each success needs one SDL_QuitSubSystem, made below on failure or
  // in CloseOutput.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
  SDL_AudioSpec want{};
  want.freq = int(vost::dsound::kOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kOutputFrames;
  want.callback = FillOutput;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The last 0 allows no format changes: SDL converts for the hardware, and Render can count on
  // the format asked for.
  m_Output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_Output == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return DSERR_NODRIVER;
  }
  // SDL opens devices paused; callbacks begin only now.
  SDL_PauseAudioDevice(m_Output, 0);
  return DS_OK;
}

void SoundDevice::CloseOutput() {
  if (m_VirtualClock) {
    TestState& tests = Tests();
    // Waits for an AdvanceVirtualClock in progress, which holds this lock while it renders the
    // listed devices.
    Guard guard(tests.lock);
    std::erase(tests.virtualDevices, this);
  } else if (m_Output != 0) {
    // Never call this with the mix lock held: the callback being waited for may itself be waiting
    // for that lock.
    SDL_CloseAudioDevice(m_Output);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  m_Output = 0;
  m_VirtualClock = false;
}

HRESULT SoundDevice::GetCaps(LPDSCAPS caps) {
  if (!caps || caps->dwSize != DSCAPS_SIZE) return DSERR_INVALIDPARAM;
  if (!m_Initialized) return DSERR_UNINITIALIZED;
  DWORD hardware;
  {
    Guard guard(Tests().lock);
    hardware = Tests().hardwareBuffers;
  }
  std::memset(caps, 0, sizeof(DSCAPS));
  // The memset cleared the caller's size too, so it is written back. Fields not set below, such as
  // those for 3D and memory, report 0.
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
  if (!m_Initialized) return DSERR_UNINITIALIZED;
  if (!window || newLevel < DSSCL_NORMAL || newLevel > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  if (newLevel == DSSCL_WRITEPRIMARY) return DSERR_UNSUPPORTED;  // the primary buffer is mixed, not written
  {
    Guard guard(Tests().lock);
    // The test lock is released at the end of this block, before the mix lock is taken.
    if (Tests().refusedLevels & (1u << newLevel)) return DSERR_ALLOCATED;
  }
  {
    Guard guard(m_MixLock);
    m_Level = newLevel;
  }
  // Only a level that was accepted gets recorded, so a refused call keeps the earlier window.
  Windows().Set(this, window);
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!desc || desc->dwSize < DSBUFFERDESC_SIZE32) return DSERR_INVALIDPARAM;
  if (!m_Initialized) return DSERR_UNINITIALIZED;
  {
    Guard guard(m_MixLock);
    // Zero means no level yet, as SetCooperativeLevel stores only 1 to 3.
    if (m_Level == 0) return DSERR_PRIOLEVELNEEDED;
  }
  if ((desc->dwFlags & DSBCAPS_LOCHARDWARE) && (desc->dwFlags & DSBCAPS_LOCSOFTWARE)) return DSERR_INVALIDPARAM;
  // Refused at creation so that a caller does not count on 3D or effects the mixer lacks.
  if (desc->dwFlags & (DSBCAPS_CTRL3D | DSBCAPS_CTRLFX)) return DSERR_UNSUPPORTED;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return CreatePrimary(desc, buffer);
  return CreateSecondary(desc, buffer);
}

HRESULT SoundDevice::CreatePrimary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer) {
  if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)return DSERR_INVALIDPARAM;
  if (desc->dwFlags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_INVALIDPARAM;
  {
    // The lock ends with this block because the SoundBuffer constructor below takes it again.
    Guard guard(m_MixLock);
    // While a primary buffer exists, everyone shares it; the flags of a later request are ignored
    // and the first ones stay.
    if (m_Primary) {
      m_Primary->AddRef();
      *buffer = m_Primary;
      return DS_OK;
    }
  }
  // The output's own format until the owner sets another.
  const WAVEFORMATEX output{WAVE_FORMAT_PCM, 2, vost::dsound::kOutputRate, vost::dsound::kOutputRate * 4, 4, 16, 0};
  *buffer = new SoundBuffer(this, desc->dwFlags, output, 0);
  return DS_OK;
}

HRESULT SoundDevice::CreateSecondary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer) {
  if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  // Comes after the null check and before the buffer is built, whose frame arithmetic needs a
  // valid block size.
  if (!IsPlayableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign) return DSERR_INVALIDPARAM;
  *buffer = new SoundBuffer(this, desc->dwFlags, *desc->lpwfxFormat, desc->dwBufferBytes);
  return DS_OK;
}

// Called from the SoundBuffer constructor with the mix lock held, so it must not lock.
void SoundDevice::Attach(SoundBuffer* buffer) {
  if (buffer->IsPrimary())
    m_Primary = buffer;
  else
    m_Buffers.push_back(buffer);
}

// Called from the buffer's destructor, so the device must not hold counted references to its
// buffers, or that destructor would never run.
void SoundDevice::Detach(SoundBuffer* buffer) {
  if (m_Primary == buffer) m_Primary = nullptr;
  std::erase(m_Buffers, buffer);
}

void SoundDevice::Render(short* out, DWORD frames) {
  // Held for the whole block: volume, position and data changes take effect between blocks.
  Guard guard(m_MixLock);
  // Starts from silence, two floats per frame, because the buffers share this array.
  m_Mix.assign(size_t(frames) * 2, 0.0f);
  for (SoundBuffer* buffer : m_Buffers) buffer->MixInto(m_Mix.data(), frames);
  // The primary volume is applied once to the finished sum, whether or not the primary buffer is
  // playing; without one the gain is 1.
  vost::dsound::ToPcm16(m_Mix.data(), m_Primary ? m_Primary->MasterGain() : 1.0f, out, frames);
}

bool TakeInjectedPlayLoss() {
  Guard guard(Tests().lock);
  if (Tests().playLosses <= 0) return false;
  --Tests().playLosses;
  return true;
}

// The object CoCreateInstance of CLSID_DirectSound hands out: not yet initialised, so the
// caller's IDirectSound::Initialize chooses the output.
// The object CoCreateInstance of CLSID_DirectSound hands out: not yet initialised, so the
// caller's IDirectSound::Initialize chooses the output.
HRESULT DirectSoundCreateInstance(REFIID iid, void** out) { return com::QueryNewObject(new SoundDevice, iid, out); }

}  // namespace vost::dsound

bool VostRegisterDirectSoundClass() {
  // The static makes repeated calls register once, and the comma makes the result true whatever
  // the registration returned.
  static const bool registered = (VostRegisterComClass(CLSID_DirectSound, &vost::dsound::DirectSoundCreateInstance), true);
  return registered;
}

HRESULT DirectSoundCreate(const GUID* deviceGuid, LPDIRECTSOUND* out, LPUNKNOWN outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // The ComPtr drops the new device if Initialize fails; on success Detach passes its reference to
  // the caller.
  auto device = vost::com::ComPtr<vost::dsound::SoundDevice>::Adopt(new vost::dsound::SoundDevice);
  const HRESULT result = device->Initialize(deviceGuid);
  if (result != DS_OK) return result;
  *out = device.Detach();
  return DS_OK;
}

namespace vost::dsound::testing {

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
  // The first vector stays silent when there is no virtual device. The others' output goes to
  // scratch, but they are still rendered so that their buffers advance.
  std::vector<short> first(size_t(frames) * 2, 0), scratch(size_t(frames) * 2);
  Guard guard(Tests().lock);
  for (size_t i = 0; i < Tests().virtualDevices.size(); ++i)
    Tests().virtualDevices[i]->Render(i == 0 ? first.data() : scratch.data(), frames);
  return first;
}

void RefuseCooperativeLevel(DWORD level) {
  Guard guard(Tests().lock);
  // Refusals add up: refusing 2 and then 3 leaves 4 | 8 = 12.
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
  // The cast is unchecked, so the buffer must be one this library created.
  static_cast<SoundBuffer*>(buffer)->Lose(restorable);
}

}  // namespace vost::dsound::testing
