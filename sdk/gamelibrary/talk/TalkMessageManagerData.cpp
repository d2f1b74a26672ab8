/*
 * Stores messages and the message window's state field by field in a fixed order, and keeps the
 * backlog to its limit.
 */
#include "sdk/gamelibrary/talk/TalkMessageManagerData.h"

namespace VostGameSDK4th::GameLibrary {

// kFixedBytes in the header must match this layout: the three integers take 12 of its 24 bytes.
void MSG_INFO::Serialize(IArchive* archive) {
  archive->SerializeInt(m_VoiceType).SerializeString(m_Name).SerializeString(m_Text).SerializeString(m_VoiceFile);
  archive->SerializeInt(m_VoiceVolume).SerializeInt(m_VoicePan);
}

void TalkMessageManagerData::Serialize(IArchive* archive) {
  archive->SerializeBool(m_Window).SerializeBool(m_Complete).SerializeObject(&m_Current);
  archive->SerializeInt(m_GlyphInWait).SerializeInt(m_GlyphOutWait);
  archive->SerializeInt(m_InMotionKind).SerializeInt(m_InMotionFrames);
  archive->SerializeInt(m_OutMotionKind).SerializeInt(m_OutMotionFrames).SerializeInt(m_BacklogCapacity);
  SerializeRecordList(archive, m_Backlog, MSG_INFO::kFixedBytes);
}

void TalkMessageManagerData::PushLog(const MSG_INFO& message) {
  // A limit of 0 or less empties the list, the new entry included.
  m_Backlog.push_front(message);
  while (!m_Backlog.empty() && int64_t(m_Backlog.size()) > int64_t(m_BacklogCapacity)) m_Backlog.pop_back();
}

}  // namespace VostGameSDK4th::GameLibrary
