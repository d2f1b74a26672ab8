/*
 * Passes the flag, the count and the texts to the archive in one fixed order.
 */
#include "sdk/gamelibrary/talk/TalkSelectionManagerData.h"

namespace VostGameSDK4th::GameLibrary {

void TalkSelectionManagerData::Serialize(IArchive* archive) {
  archive->SerializeBool(m_Active).SerializeInt(m_Count);
  SerializeStrings(archive, m_Text);
}

}  // namespace VostGameSDK4th::GameLibrary
