/*
 * Passes the stored state of the sound channels through an archive, group by group; changing the
 * field order would break records already stored.
 */
#include "sdk/gamelibrary/talk/TalkSoundManagerData.h"

namespace VostGameSDK4th::GameLibrary {

void TalkSoundManagerData::SOUND_DATA::Serialize(IArchive* archive) {
  archive->SerializeBool(m_Loop).SerializeString(m_File).SerializeInt(m_Volume).SerializeInt(m_Pan);
  archive->SerializeDouble(m_Position);
}

void TalkSoundManagerData::Serialize(IArchive* archive) {
  for (auto& group : m_Sound)
    for (SOUND_DATA& channel : group) channel.Serialize(archive);
}

}  // namespace VostGameSDK4th::GameLibrary
