/*
 * Keeps one record for each registered sound and closes the sounds of a device on request. Because
 * closing a sound may bring registrations and removals while the list is being walked, the closing
 * flag sends new records to a second list and turns removals into marks. Both are settled when the
 * walk ends.
 */
#include "sdk/sound/WaveSoundDSManager.h"

#include "sdk/sound/WaveSoundDS.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Sound {

CWaveSoundDSManager* CWaveSoundDSManager::GetInstance() { return StaticInstance<CWaveSoundDSManager>::Get(); }

void CWaveSoundDSManager::Register(CWaveSoundDS* sound) {
  CCriticalLock guard(&lock);
  if (closing && sound == current) return;
  (closing ? m_Deferred : m_Records).push_back(Record{sound->GetDevice(), sound, true});
}

void CWaveSoundDSManager::Unregister(CWaveSoundDS* sound) {
  CCriticalLock guard(&lock);
  if (closing && sound == current) return;
  // An unknown sound is ignored.
  auto found = std::find_if(m_Records.begin(), m_Records.end(), [sound](const Record& r) { return r.sound == sound; });
  if (found == m_Records.end()) return;
  if (closing)
    found->alive = false;
  else
    m_Records.erase(found);
}

// Sounds registered while the walk runs wait in the deferred list; sounds that go meanwhile
// are only marked, so the walk never loses its place.
void CWaveSoundDSManager::CloseAll(CDirectSound* device) {
  CCriticalLock guard(&lock);
  closing = true;
  // With A, B and C listed, B going while A is closed keeps index 1 as a dead record, and C is
  // still met at index 2.
  for (size_t i = 0; i < m_Records.size(); ++i) {
    if (m_Records[i].device != device || !m_Records[i].alive) continue;
    current = m_Records[i].sound;
    current->Close();
    current = nullptr;
  }
  closing = false;
  // Joined only after the walk, so these sounds are not closed by it.
  m_Records.insert(m_Records.end(), m_Deferred.begin(), m_Deferred.end());
  m_Deferred.clear();
  std::erase_if(m_Records, [](const Record& r) { return !r.alive; });
}

bool CWaveSoundDSManager::IsRegistered(CWaveSoundDS* sound) {
  CCriticalLock guard(&lock);
  return std::any_of(m_Records.begin(), m_Records.end(),
                     [sound](const Record& r) { return r.sound == sound && r.alive; });
}

}  // namespace VostGameSDK4th::Base::Sound
