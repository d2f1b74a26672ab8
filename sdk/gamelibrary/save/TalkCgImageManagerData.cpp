/*
 * Moves the layer records between memory and an archive stream, with one call sequence serving
 * both saving and loading. The manager hands its list to the record helper, each record then runs
 * its own field sequence and nests the particle set-up inside it, and the screen-wide shake and
 * blur settings follow the list. No field carries a tag, so the order of calls is the format:
 * moving or inserting one shifts everything behind it in existing saves.
 */
#include "sdk/gamelibrary/save/TalkCgImageManagerData.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

void ParticleInitializeInfo::Serialize(IArchive* archive) {
  // Each name is stored with its own length, so the offsets of the numbers below depend on the
  // names. With five empty names the record is 20 bytes of lengths plus 28 of numbers, the 48 of
  // kFixedBytes.
  SerializeStrings(archive, m_ImageFile);
  archive->SerializeFloat(m_SpeedFactor).SerializeFloat(m_SwayFactor);
  archive->SerializeInt(m_Direction).SerializeInt(m_WindowWidth).SerializeInt(m_Amount);
  archive->SerializeFloat(m_EmitterX).SerializeFloat(m_EmitterY);
}

// The stored order grew with the format: the ten reserved ints lead, the id precedes the type,
// the animation frame precedes its text, and the cut-in values and later fields come last.
void TalkCgImageManagerData::GraphicsData::Serialize(IArchive* a) {
  SerializeArray(a, m_Reserved);
  a->SerializeBool(m_Valid).SerializeBool(m_Shown).SerializeInt(m_Id).SerializeInt(m_Type);
  a->SerializeString(m_FileName).SerializeInt(m_AnimeParam1).SerializeInt(m_AnimeParam2).SerializeBool(m_AnimeFlag);
  a->SerializeInt(m_DrawMode).SerializeUInt(m_Color).SerializeInt(m_Width).SerializeInt(m_Height);
  a->SerializeUInt(m_TextEffectColor).SerializeInt(m_TextEffect).SerializeInt(m_TextFaceType);
  a->SerializeInt(m_ReservedWidth).SerializeInt(m_ReservedHeight).SerializeInt(m_AuraKind);
  a->SerializeFloat(m_ScrollSpeedX).SerializeFloat(m_ScrollSpeedY).SerializeInt(m_ParticleKind);
  // Nested in place: at least 48 bytes, more when the particle names are not empty.
  a->SerializeObject(&m_ParticleInfo);
  SerializeArray(a, m_Matrix);
  a->SerializeInt(m_SandSpeed).SerializeInt(m_SandRotation).SerializeInt(m_SandMaxCount);
  a->SerializeInt(m_RainSpeed).SerializeInt(m_RainRotation).SerializeInt(m_RainMaxCount);
  a->SerializeInt(m_RainExSpeed).SerializeInt(m_RainExExtra).SerializeInt(m_RainExMaxCount);
  a->SerializeInt(m_RainExCenterX).SerializeInt(m_RainExCenterY).SerializeInt(m_PosX).SerializeInt(m_PosY);
  a->SerializeInt(m_Rotate).SerializeInt(m_RotateCenterX).SerializeInt(m_RotateCenterY);
  a->SerializeFloat(m_ScaleX).SerializeFloat(m_ScaleY).SerializeInt(m_ScaleCenterX).SerializeInt(m_ScaleCenterY);
  a->SerializeInt(m_Bright).SerializeBool(m_BlurOn).SerializeInt(m_Blur);
  a->SerializeInt(m_InMotionKind).SerializeInt(m_InMotionFrames).SerializeInt(m_OutMotionKind).SerializeInt(m_OutMotionFrames);
  a->SerializeBool(m_WaveOn).SerializeInt(m_WaveSpeed).SerializeInt(m_WavePitch).SerializeInt(m_WaveAmplitude);
  a->SerializeBool(m_AnimeRunning).SerializeBool(m_AnimeLoop).SerializeInt(m_AnimeFrame).SerializeString(m_AnimeText);
  a->SerializeInt(m_AnimeEndPosX).SerializeInt(m_AnimeEndPosY).SerializeInt(m_AnimeEndBright).SerializeInt(m_AnimeEndBlur);
  a->SerializeFloat(m_AnimeEndScaleX).SerializeFloat(m_AnimeEndScaleY);
  a->SerializeInt(m_AnimeEndScaleCenterX).SerializeInt(m_AnimeEndScaleCenterY);
  a->SerializeInt(m_AnimeEndRotate).SerializeInt(m_AnimeEndRotateCenterX).SerializeInt(m_AnimeEndRotateCenterY);
  a->SerializeInt(m_ZangekiKind).SerializeInt(m_ZangekiParam1).SerializeInt(m_ZangekiParam2);
  a->SerializeInt(m_DesignPosX).SerializeInt(m_DesignPosY).SerializeInt(m_AnimeEndPosZ);
  a->SerializeBool(m_ReservedFlag).SerializeDouble(m_MoviePosition).SerializeInt(m_MovieLoop).SerializeInt(m_ReservedValue);
}

void TalkCgImageManagerData::Serialize(IArchive* archive) {
  // kFixedBytes is the size of a layer whose strings are all empty: 40 reserved, 264 in single
  // ints and floats, 48 particle set-up, 64 matrix, 8 for the double, 8 for two string lengths and
  // 8 one-byte flags make 440. A field added to the record must be added to this sum too.
  SerializeRecordList(archive, m_GraphicsList, GraphicsData::kFixedBytes);
  archive->SerializeBool(m_ShakeOn).SerializeInt(m_ShakeKind);
  archive->SerializeBool(m_MotionBlurOn).SerializeInt(m_MotionBlurLevel);
}

TalkCgImageManagerData::GraphicsData* TalkCgImageManagerData::Find(int id) {
  // The pointer leads into a std::list, so adding or erasing other layers leaves it valid; it
  // dangles once its own record is erased.
  auto found = std::find_if(m_GraphicsList.begin(), m_GraphicsList.end(), [id](const GraphicsData& g) { return g.m_Id == id; });
  return found == m_GraphicsList.end() ? nullptr : &*found;
}

void TalkCgImageManagerData::Remove(int id) {
  auto found = std::find_if(m_GraphicsList.begin(), m_GraphicsList.end(), [id](const GraphicsData& g) { return g.m_Id == id; });
  // With duplicate ids a later record survives, and Find returns that one from then on.
  if (found != m_GraphicsList.end()) m_GraphicsList.erase(found);
}

}  // namespace VostGameSDK4th::GameLibrary
