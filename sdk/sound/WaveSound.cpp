#include "sdk/sound/WaveSound.h"

#include "sdk/sound/DirectSound.h"
#include "sdk/sound/SoundForward.h"
#include "sdk/sound/WaveSoundDS.h"

#include <algorithm>
#include <mutex>

namespace VostGameSDK4th::Base::Sound {
namespace {

constexpr size_t kTableSlots = 100000;

// Every wave sound of the process, for muting. The loader thread registers sounds while the
// application thread walks the table, so both go under the table's lock.
struct SoundTable {
  std::recursive_mutex lock;
  CWaveSound* slots[kTableSlots] = {};
  bool audible = true;
};

SoundTable& Table() {
  static SoundTable table;
  return table;
}

}  // namespace

CWaveSound::CWaveSound(HWND window) : window(window) {
  SoundTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  for (CWaveSound*& slot : table.slots) {
    if (!slot) {
      slot = this;
      break;
    }
  }
}

CWaveSound::~CWaveSound() {
  {
    SoundTable& table = Table();
    std::lock_guard<std::recursive_mutex> guard(table.lock);
    std::replace(std::begin(table.slots), std::end(table.slots), this, static_cast<CWaveSound*>(nullptr));
  }
  Close();
}

bool CWaveSound::Open(const std::string& fileName) {
  Close();
  if (!_CreateDS()) {
    delete impl;
    impl = nullptr;
    return false;
  }
  if (impl->Open(fileName)) return true;
  Close();
  return false;
}

bool CWaveSound::_CreateDS() {
  delete impl;
  impl = nullptr;
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(window);
  if (!device) return false;
  impl = new CWaveSoundDS(device);
  return true;
}

void CWaveSound::Close() {
  if (impl) impl->Close();
  delete impl;
  impl = nullptr;
}

bool CWaveSound::SetVolume(LONG value) {
  volume = value;
  if (!impl) return false;
  bool audible;
  {
    std::lock_guard<std::recursive_mutex> guard(Table().lock);
    audible = Table().audible;
  }
  return impl->SetVolume(audible ? value : DSBVOLUME_MIN);
}

bool CWaveSound::Play(bool loop, double startSeconds) { return ForwardSound(impl, &ISound::Play, false, loop, startSeconds); }
bool CWaveSound::Stop() { return ForwardSound(impl, &ISound::Stop, false); }
bool CWaveSound::Pause() { return ForwardSound(impl, &ISound::Pause, false); }
bool CWaveSound::Replay() { return ForwardSound(impl, &ISound::Replay, false); }
bool CWaveSound::SetPosition(double seconds) { return ForwardSound(impl, &ISound::SetPosition, false, seconds); }
double CWaveSound::GetPosition() { return ForwardSound(impl, &ISound::GetPosition, 0.0); }
LONG CWaveSound::GetVolume() { return ForwardSound(impl, &ISound::GetVolume, LONG(0)); }
bool CWaveSound::SetPan(LONG pan) { return ForwardSound(impl, &ISound::SetPan, false, pan); }
LONG CWaveSound::GetPan() { return ForwardSound(impl, &ISound::GetPan, LONG(0)); }
bool CWaveSound::SetFrequency(DWORD hertz) { return ForwardSound(impl, &ISound::SetFrequency, false, hertz); }
DWORD CWaveSound::GetFrequency() { return ForwardSound(impl, &ISound::GetFrequency, DWORD(0)); }
bool CWaveSound::IsPlay() { return ForwardSound(impl, &ISound::IsPlay, false); }
bool CWaveSound::IsPause() { return ForwardSound(impl, &ISound::IsPause, false); }
bool CWaveSound::IsLoop() { return ForwardSound(impl, &ISound::IsLoop, false); }
double CWaveSound::GetLength() { return ForwardSound(impl, &ISound::GetLength, 0.0); }
std::string CWaveSound::GetFileName() { return ForwardSound(impl, &ISound::GetFileName, std::string()); }
bool CWaveSound::Restore() { return impl && impl->Restore(); }

void SilenceAllSoundVolume() {
  SoundTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  if (!table.audible) return;
  table.audible = false;
  for (CWaveSound* sound : table.slots)
    if (sound && sound->impl) sound->impl->SetVolume(DSBVOLUME_MIN);
}

void ResumeAllSoundVolume() {
  SoundTable& table = Table();
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  if (table.audible) return;
  table.audible = true;
  for (CWaveSound* sound : table.slots)
    if (sound && sound->impl) sound->impl->SetVolume(sound->volume);
}

}  // namespace VostGameSDK4th::Base::Sound
