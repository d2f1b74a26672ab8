#include "sdk/sound/WaveSound.h"

#include "sdk/sound/DirectSound.h"
#include "sdk/sound/WaveSoundDS.h"

#include <algorithm>
#include <mutex>

namespace VostGameSDK4th::Base::Sound {
namespace {

constexpr size_t kTableSlots = 100000;

// Every wave sound of the process, for muting. The loader thread registers sounds while the
// application thread walks the table, so both go under the table's lock. A plain lock: nothing
// done under it reaches back into the table (muting only sets the buffers' volumes).
struct SoundTable {
  std::mutex lock;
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
  std::lock_guard<std::mutex> guard(table.lock);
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
    std::lock_guard<std::mutex> guard(table.lock);
    std::replace(std::begin(table.slots), std::end(table.slots), this, static_cast<CWaveSound*>(nullptr));
  }
  Close();
}

bool CWaveSound::Open(const std::string& fileName) {
  Close();
  if (!_CreateDS()) return false;
  if (m_pTarget->Open(fileName)) return true;
  Close();
  return false;
}

bool CWaveSound::_CreateDS() {
  m_pTarget.reset();
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(window);
  if (!device) return false;
  m_pTarget = std::make_unique<CWaveSoundDS>(device);
  return true;
}

bool CWaveSound::SetVolume(LONG value) {
  volume = value;
  if (!m_pTarget) return false;
  bool audible;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    audible = Table().audible;
  }
  return m_pTarget->SetVolume(audible ? value : DSBVOLUME_MIN);
}

bool CWaveSound::Restore() { return m_pTarget && m_pTarget->Restore(); }

void SilenceAllSoundVolume() {
  SoundTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!table.audible) return;
  table.audible = false;
  for (CWaveSound* sound : table.slots)
    if (sound && sound->m_pTarget) sound->m_pTarget->SetVolume(DSBVOLUME_MIN);
}

void ResumeAllSoundVolume() {
  SoundTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  if (table.audible) return;
  table.audible = true;
  for (CWaveSound* sound : table.slots)
    if (sound && sound->m_pTarget) sound->m_pTarget->SetVolume(sound->volume);
}

}  // namespace VostGameSDK4th::Base::Sound
