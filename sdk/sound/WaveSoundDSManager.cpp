#include "sdk/sound/WaveSoundDSManager.h"

#include "sdk/sound/WaveSoundDS.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Sound {

CWaveSoundDSManager* CWaveSoundDSManager::GetInstance() { return StaticInstance<CWaveSoundDSManager>::Get(); }

void CWaveSoundDSManager::Register(CWaveSoundDS* sound) {
  CCriticalLock guard(&lock);
  if (closing && sound == current) return;
  (closing ? deferred : records).push_back(Record{sound->GetDevice(), sound, true});
}

void CWaveSoundDSManager::Unregister(CWaveSoundDS* sound) {
  CCriticalLock guard(&lock);
  if (closing && sound == current) return;
  auto found = std::find_if(records.begin(), records.end(), [sound](const Record& r) { return r.sound == sound; });
  if (found == records.end()) return;
  if (closing)
    found->alive = false;
  else
    records.erase(found);
}

// Sounds registered while the walk runs wait in the deferred list; sounds that go meanwhile
// are only marked, so the walk never loses its place.
void CWaveSoundDSManager::CloseAll(CDirectSound* device) {
  CCriticalLock guard(&lock);
  closing = true;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].device != device || !records[i].alive) continue;
    current = records[i].sound;
    current->Close();
    current = nullptr;
  }
  closing = false;
  records.insert(records.end(), deferred.begin(), deferred.end());
  deferred.clear();
  std::erase_if(records, [](const Record& r) { return !r.alive; });
}

bool CWaveSoundDSManager::IsRegistered(CWaveSoundDS* sound) {
  CCriticalLock guard(&lock);
  return std::any_of(records.begin(), records.end(), [sound](const Record& r) { return r.sound == sound && r.alive; });
}

}  // namespace VostGameSDK4th::Base::Sound
