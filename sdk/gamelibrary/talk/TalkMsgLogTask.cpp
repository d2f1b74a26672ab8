/*
 * Keeps the latest messages in a deque and shows one at a time through a name-and-text pair. Show
 * opens an entry and records its index; ShowNewer walks that index towards 0, and HasVoice and
 * PlayVoice use it to find the voice, so a replay works only while the view is open.
 */
#include "sdk/gamelibrary/talk/TalkMsgLogTask.h"

namespace VostGameSDK4th::GameLibrary {

CTalkMsgLogTask::CTalkMsgLogTask(CTalkMessageManager* owner, CConfigData* config)
    : mediator<CTalkMessageManager>(owner), m_pConfig(config), m_Levels(config) {}

void CTalkMsgLogTask::Draw() {
  if (m_Open) m_Lines.Draw();
}

void CTalkMsgLogTask::PushEntry(const MSG_INFO& message) {
  // With a capacity of 60 the 61st push drops the oldest entry; a capacity of 0 or less empties
  // the deque, the new message included.
  m_Entries.push_front(message);
  while (int(m_Entries.size()) > m_Capacity && !m_Entries.empty()) m_Entries.pop_back();
}

MSG_INFO* CTalkMsgLogTask::GetEntry(int index) {
  if (index < 0 || index >= int(m_Entries.size())) return nullptr;
  return &m_Entries[size_t(index)];
}

void CTalkMsgLogTask::Close() {
  m_Open = false;
  m_Lines.Hide();
}

void CTalkMsgLogTask::Show(int index) {
  const MSG_INFO* entry = GetEntry(index);
  if (!entry) return Close();
  m_ShownIndex = index;
  m_Open = true;
  m_Lines.SetText(*entry);
  m_Lines.Show();
}

void CTalkMsgLogTask::ShowNewer() {
  if (!m_Open) return Show(0);
  if (m_ShownIndex <= 0) return Close();
  if (GetEntry(m_ShownIndex - 1)) Show(m_ShownIndex - 1);
}

bool CTalkMsgLogTask::HasVoice() {
  const MSG_INFO* entry = m_Open ? GetEntry(m_ShownIndex) : nullptr;
  if (!entry || entry->m_VoiceFile.empty()) return false;
  return m_Levels.Config(CONFIG_VOICE_VOLUME) != 0 && m_Levels.TypeVolume(m_pConfig->GetVoiceType(entry->m_VoiceFile)) != 0;
}

void CTalkMsgLogTask::PlayVoice() {
  // HasVoice has already found the entry, so the GetEntry result below can be dereferenced without
  // a null test.
  if (!HasVoice()) return;
  const MSG_INFO& entry = *GetEntry(m_ShownIndex);
  m_Levels.Play(m_Voice, entry.m_VoiceFile, entry.m_VoiceType, entry.m_VoiceVolume, entry.m_VoicePan);
}

}  // namespace VostGameSDK4th::GameLibrary
