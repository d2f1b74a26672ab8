/*
 * Passes the whole talk state to the archive, field by field. The order of the calls is the stored
 * layout, so moving one changes how existing saves are read.
 */
#include "sdk/gamelibrary/talk/TalkManagerData.h"

namespace VostGameSDK4th::GameLibrary {

// The skip flag is stored before the cut-in wait.
void TalkManagerData::Serialize(IArchive* archive) {
  archive->SerializeObject(&m_Cg).SerializeObject(&m_Message).SerializeObject(&m_Sound).SerializeObject(&m_Selection);
  archive->SerializeString(m_ScriptName).SerializeUInt(m_CommandId);
  archive->SerializeBool(m_WaitUnscaled).SerializeBool(m_WaitHeld);
  archive->SerializeBool(m_WaitEndsOnFirstInput).SerializeBool(m_WaitEndsOnSecondInput);
  archive->SerializeInt(m_WaitFrames).SerializeBool(m_Skip).SerializeBool(m_CutInWait);
  SerializeArray(archive, m_Values);
}

}  // namespace VostGameSDK4th::GameLibrary
